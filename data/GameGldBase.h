#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One comma-separated table: rows of text cells in file order, with cell access and key
// search that log a warning and answer "nothing" instead of failing.
class GameGldBase {
public:
    // A row's cells as parsed, one string each.
    using Cells = std::vector<std::string>;

    // A row as the table keeps it: its cells' text one after another, each after its length. A
    // table keeps thousands of rows for the whole run and most cells are a few characters, so a
    // row of a level table fits in one short string instead of a string per cell.
    class Row {
    public:
        Row() = default;
        Row(std::initializer_list<std::string_view> pCells);
        explicit Row(const Cells& pCells);
        std::size_t size() const { return m_Count; }
        bool empty() const { return m_Count == 0; }
        // The cell's text (a copy, which cannot be assigned to; a short cell needs no allocation).
        // pIndex < size().
        const std::string operator[](std::size_t pIndex) const { return std::string(View(pIndex)); }
        // The cell's text, valid while the row lives. pIndex < size().
        std::string_view View(std::size_t pIndex) const;
        bool operator==(const Row&) const = default;

    private:
        void Add(std::string_view pCell);
        std::string m_Packed;
        std::uint32_t m_Count = 0;
    };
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
    static std::vector<Cells> ParseCsv(std::string_view pText, const std::string& pName);
};
