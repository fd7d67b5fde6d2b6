/*
 * Turns comma-separated text into an in-memory table and answers lookups by position or by key.
 * Init takes the text it is given or loads it, ParseCsv splits it into string cells, and every
 * parsed row is then packed into one read-only shared Row. Lookups decode cells from the packed
 * form on demand, so a read walks the row instead of indexing it. They rest on RowCount, which
 * reports no rows until Init has succeeded.
 */
#include "data/GameGldBase.h"

#include "engine/core/Log.h"
#include "engine/core/TextAssets.h"

GameGldBase::Row::Row(std::initializer_list<std::string_view> pCells) {
    for (std::string_view cell : pCells) Add(cell);
}

GameGldBase::Row::Row(const Cells& pCells) {
    // Sized once: a row whose text fits the string's own buffer allocates nothing.
    std::size_t bytes = 0;
    // Mirrors the encoding in Add, so the two must change together. A cell of 200 characters
    // counts 200 + 1 bytes, plus one more because 200 needs a second length byte: 202.
    for (const std::string& cell : pCells) {
        bytes += cell.size() + 1;
        for (std::size_t length = cell.size(); length >= 0x80; length >>= 7) ++bytes;
    }
    m_Packed.reserve(bytes);
    for (const std::string& cell : pCells) Add(cell);
}

// Each cell is its length, seven bits a byte with the high bit on every byte but the last, and
// then its text.
void GameGldBase::Row::Add(std::string_view pCell) {
    // A length of 200 is stored low bits first: 0xC8 (0x48 with the high bit set), then 0x01.
    // Lengths up to 127 take a single byte.
    std::size_t length = pCell.size();
    while (length >= 0x80) {
        m_Packed += static_cast<char>(0x80 | (length & 0x7F));
        length >>= 7;
    }
    m_Packed += static_cast<char>(length);
    m_Packed.append(pCell);
    ++m_Count;
}

// Cells have no stored offsets, so this decodes and skips each one before pIndex, and the cost
// grows with the index. There is no bounds check here; callers compare with size() first.
std::string_view GameGldBase::Row::View(std::size_t pIndex) const {
    std::string_view rest = m_Packed;
    for (std::size_t cell = 0;; ++cell) {
        std::size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(rest.front());
            rest.remove_prefix(1);
            // Undoes the split made by Add: 0xC8 then 0x01 gives 0x48 + (1 << 7) = 200.
            length |= std::size_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
        }
        if (cell == pIndex) return rest.substr(0, length);
        rest.remove_prefix(length);
    }
}

void GameGldBase::Init(const std::string& pPath, std::string_view pContent) {
    // Cleared first, so a failed load leaves no rows of an earlier table behind.
    All.reset();
    // Declared outside the branch because pContent becomes a view into it and is still read by
    // ParseCsv below.
    std::optional<std::string> loaded;
    if (pContent.empty()) {
        engine::Log::Info("GLD content is empty, loading [" + pPath + "] from the packaged resources");
        loaded = engine::TextAssets::Load(pPath);
        if (!loaded) {
            engine::Log::Warning("GLD初始化传入的地址[" + pPath + "]有错误，请检查地址及文件");
            return;
        }
        pContent = *loaded;
    }
    std::vector<Cells> parsed = ParseCsv(pContent, pPath);
    std::vector<RowPtr> rows;
    rows.reserve(parsed.size());
    for (const Cells& cells : parsed) rows.push_back(std::make_shared<const Row>(cells));
    All = std::move(rows);
}

int GameGldBase::RowCount() const { return All ? static_cast<int>(All->size()) : 0; }

std::string GameGldBase::Cell(int pRow, int pCol) const {
    const int rows = RowCount();
    // Also covers an unset All: RowCount is then 0, every row number fails here, and All is not
    // dereferenced.
    if (pRow < 0 || pRow >= rows) {
        engine::Log::Warning("GLD " + FilePath + " 总行数" + std::to_string(rows) + "不够" + std::to_string(pRow) +
                             "，检查GLD：");
        return {};
    }
    const Row& row = *(*All)[static_cast<std::size_t>(pRow)];
    const int cols = static_cast<int>(row.size());
    if (pCol < 0 || pCol >= cols) {
        engine::Log::Warning("GLD " + FilePath + " 第" + std::to_string(pRow) + "行总列数" + std::to_string(cols) +
                             "不够" + std::to_string(pCol) + "，检查GLD：");
        return {};
    }
    return row[static_cast<std::size_t>(pCol)];
}

// Reads through Cell, so a row too short for pCol logs a warning during the search and the search
// goes on.
int GameGldBase::GetStartIndex(const std::string& pKey, int pCol) const {
    for (int row = 0, rows = RowCount(); row < rows; ++row)
        if (Cell(row, pCol) == pKey) return row;
    engine::Log::Warning("未查找到匹配" + pKey + "的有效开始行");
    return -1;
}

int GameGldBase::GetEndIndex(int pStartIndex, int pCol) const {
    const int rows = RowCount();
    // The range tests come first, so a bad start row logs only this error and not Cell's warning
    // as well.
    if (pStartIndex < 0 || pStartIndex >= rows || Cell(pStartIndex, pCol).empty()) {
        engine::Log::Error("开始行" + std::to_string(pStartIndex) + "未查找到列" + std::to_string(pCol) + "匹配的有效开始行");
        return -1;
    }
    // For a column holding A, B, empty, C, a start of 0 gives 1. A row with no such column, such
    // as an empty line, ends the run too.
    int last = pStartIndex;
    while (last + 1 < rows && !Cell(last + 1, pCol).empty()) ++last;
    return last;
}

int GameGldBase::GetStartColumn(const std::string& pKey, int pRow) const {
    if (pRow < 0 || pRow >= RowCount()) {
        engine::Log::Warning("注意设定的行 超过了总行数!!!");
        return -1;
    }
    const Row& row = *(*All)[static_cast<std::size_t>(pRow)];
    for (std::size_t col = 0; col < row.size(); ++col)
        if (row.View(col) == pKey) return static_cast<int>(col);
    engine::Log::Warning("未查找到匹配" + pKey + "的有效开始列");
    return -1;
}

std::vector<GameGldBase::Cells> GameGldBase::ParseCsv(std::string_view pText, const std::string& pName) {
    // Drops a UTF-8 byte order mark; left in, it would become part of the first cell and break
    // exact key matches.
    if (pText.starts_with("\xEF\xBB\xBF")) pText.remove_prefix(3);
    std::vector<Cells> rows;
    const std::size_t n = pText.size();
    std::size_t i = 0;
    auto atLineEnd = [&] { return i < n && (pText[i] == '\r' || pText[i] == '\n'); };
    // Steps over the line end at i: CR, LF or CR LF.
    auto consumeLineEnd = [&] {
        if (pText[i] == '\r' && i + 1 < n && pText[i + 1] == '\n') i += 2;
        else ++i;
    };
    while (i < n) {
        Cells row;
        // Handled apart from other lines, because the cell loop below would turn an empty line
        // into one empty cell.
        if (atLineEnd()) {
            consumeLineEnd();
            rows.push_back(std::move(row));
            continue;
        }
        // Rows of a table mostly have as many cells as the one before.
        if (!rows.empty()) row.reserve(rows.back().size());
        while (true) {
            std::string cell;
            // A quote opens a quoted cell only as its first character; in ab"c it is plain text.
            if (i < n && pText[i] == '"') {
                const std::size_t quote = i;
                ++i;
                bool closed = false;
                while (i < n) {
                    const char ch = pText[i];
                    if (ch == '"') {
                        if (i + 1 < n && pText[i + 1] == '"') {
                            cell += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (ch == '\r' || ch == '\n') {
                        consumeLineEnd();
                        cell += "\r\n";
                        continue;
                    }
                    cell += ch;
                    ++i;
                }
                if (!closed) {
                    // A quote left open would swallow every later row into one cell. It is taken
                    // as an ordinary character instead, so only its own cell is odd.
                    engine::Log::Warning("CSV [" + pName + "] row " + std::to_string(rows.size()) +
                                         ": a quote is never closed; it is read as an ordinary character");
                    // Goes back to the quote so the loop below reads it as text: an unclosed "ab,c
                    // becomes the two cells "ab and c.
                    i = quote;
                    cell.clear();
                }
            }
            // Unquoted text, or text after a closing quote, runs to the next comma or line end.
            while (i < n && pText[i] != ',' && !atLineEnd()) cell += pText[i++];
            row.push_back(std::move(cell));
            // A comma promises another cell, even at the end of the text, so "a," gives two cells,
            // the second one empty.
            if (i < n && pText[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        // The line end belongs to the row just read, so a final one adds no extra row.
        if (atLineEnd()) consumeLineEnd();
        rows.push_back(std::move(row));
    }
    return rows;
}
