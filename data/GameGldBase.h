#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One comma-separated table: rows of text cells in file order, with cell access and key
// search that log a warning and answer "nothing" instead of failing.
class GameGldBase {
public:
    using Row = std::vector<std::string>;
    // Rows are shared read-only with whoever indexes them (the level map), never copied.
    using RowPtr = std::shared_ptr<const Row>;

    // The rows; unset until Init found some text.
    std::optional<std::vector<RowPtr>> All;
    // Names the table in the warnings of Cell; Init leaves it as it is.
    std::string FilePath;

    // Parses pContent, or the text resource at pPath when pContent is empty. A missing
    // resource logs a warning and leaves All unset.
    void Init(const std::string& pPath, std::string_view pContent = {});

    // Number of rows (0 while All is unset).
    int RowCount() const;
    // The cell, or "" with a warning when the row or the column is outside the table.
    std::string Cell(int pRow, int pCol) const;
    // The first row whose cell in pCol equals pKey exactly, or -1 with a warning.
    int GetStartIndex(const std::string& pKey, int pCol) const;
    // The last row of the run of non-empty cells in pCol that starts at pStartIndex, or -1
    // with an error when pStartIndex is outside the table or its own cell is empty.
    int GetEndIndex(int pStartIndex, int pCol) const;
    // The first column of pRow whose cell equals pKey exactly, or -1 with a warning.
    int GetStartColumn(const std::string& pKey, int pRow) const;

    // Splits CSV text into rows: one row per line (CR, LF or CR LF); cells split at commas and
    // kept untrimmed; a cell opening with a quote runs to its closing quote and may hold commas,
    // doubled quotes (one quote) and line ends (kept as CR LF); an empty line is a row with no
    // cells. A quote that is never closed is an ordinary character of its cell, with a warning
    // naming pName and the row.
    static std::vector<Row> ParseCsv(std::string_view pText, const std::string& pName);
};
