#include "data/GameByteReader.h"

#include <algorithm>
#include <array>

namespace {

// Whitespace that a key or value is trimmed of: ASCII space and control whitespace, plus the
// Unicode spaces that appear in translated texts (no-break, ideographic and the like).
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

bool IsAsciiSpace(char pChar) { return pChar == ' ' || (pChar >= '\t' && pChar <= '\r'); }

std::string_view Trim(std::string_view pText) {
    bool changed = true;
    while (changed && !pText.empty()) {
        changed = false;
        if (IsAsciiSpace(pText.front())) {
            pText.remove_prefix(1);
            changed = true;
            continue;
        }
        for (auto space : kWideSpaces)
            if (pText.starts_with(space)) {
                pText.remove_prefix(space.size());
                changed = true;
                break;
            }
    }
    changed = true;
    while (changed && !pText.empty()) {
        changed = false;
        if (IsAsciiSpace(pText.back())) {
            pText.remove_suffix(1);
            changed = true;
            continue;
        }
        for (auto space : kWideSpaces)
            if (pText.ends_with(space)) {
                pText.remove_suffix(space.size());
                changed = true;
                break;
            }
    }
    return pText;
}

// The two characters backslash and n stand for a line feed in stored texts.
std::string ExpandLineFeeds(std::string pText) {
    std::size_t pos = 0;
    while ((pos = pText.find("\\n", pos)) != std::string::npos) {
        pText.replace(pos, 2, "\n");
        ++pos;
    }
    return pText;
}

}  // namespace

GameByteReader::GameByteReader(std::vector<std::uint8_t> pBytes) : mBuffer(std::string(pBytes.begin(), pBytes.end())) {}

GameByteReader::GameByteReader(const std::optional<std::string>& pResourceText) : mBuffer(pResourceText) {
    if (mBuffer && mBuffer->starts_with("\xEF\xBB\xBF")) mBuffer->erase(0, 3);
}

bool GameByteReader::canRead() const { return mBuffer && mOffset >= 0 && mOffset < static_cast<std::int32_t>(mBuffer->size()); }

std::string GameByteReader::ReadLine(std::string_view pBuffer, int pStart, int pCount) {
    const auto size = static_cast<long long>(pBuffer.size());
    const long long start = std::clamp<long long>(pStart, 0, size);
    const long long end = std::clamp<long long>(start + std::max(pCount, 0), start, size);
    return std::string(pBuffer.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::optional<std::string> GameByteReader::ReadLine() { return ReadLine(true); }

std::optional<std::string> GameByteReader::ReadLine(bool pSkipEmptyLines) {
    if (!mBuffer) return std::nullopt;
    const std::string& buffer = *mBuffer;
    const auto length = static_cast<std::int32_t>(buffer.size());
    if (mOffset < 0) mOffset = 0;
    if (pSkipEmptyLines)
        while (mOffset < length && static_cast<unsigned char>(buffer[static_cast<std::size_t>(mOffset)]) < 32) ++mOffset;
    if (mOffset >= length) {
        mOffset = length;
        return std::nullopt;
    }
    std::int32_t end = mOffset;
    while (end < length && buffer[static_cast<std::size_t>(end)] != '\r' && buffer[static_cast<std::size_t>(end)] != '\n')
        ++end;
    std::string line = ReadLine(buffer, mOffset, end - mOffset);
    mOffset = std::min(end + 1, length);
    return line;
}

std::unordered_map<std::string, std::string> GameByteReader::ReadDictionary() {
    std::unordered_map<std::string, std::string> dictionary;
    while (canRead()) {
        auto line = ReadLine(true);
        if (!line) break;
        if (line->starts_with("//")) continue;
        // Key is the first non-empty text before an '='; the value is everything after that
        // '=' (further '=' included). A side that is missing leaves a single part: skipped.
        std::string_view rest = *line;
        std::string_view key;
        bool found = false;
        while (!rest.empty()) {
            const auto eq = rest.find('=');
            if (eq == std::string_view::npos) break;
            if (eq > 0) {
                key = rest.substr(0, eq);
                rest.remove_prefix(eq + 1);
                found = true;
                break;
            }
            rest.remove_prefix(1);
        }
        if (!found || rest.empty()) continue;
        dictionary[std::string(Trim(key))] = ExpandLineFeeds(std::string(Trim(rest)));
    }
    return dictionary;
}

GameBetterList<std::string>* GameByteReader::ReadCSV() {
    mTemp.Clear();
    std::string cell;
    bool insideQuotes = false;
    bool cellStarted = false;
    bool firstLine = true;
    while (canRead()) {
        // A record starts on the next non-empty line; a quoted cell left open continues on the
        // very next line, joined with a line feed. The LF of a CR LF ending is not a line of its
        // own there, or every line break inside the cell would come out doubled.
        if (!firstLine) {
            const std::string& buffer = *mBuffer;
            const auto at = static_cast<std::size_t>(mOffset);
            if (at > 0 && at < buffer.size() && buffer[at - 1] == '\r' && buffer[at] == '\n') ++mOffset;
        }
        auto read = ReadLine(firstLine);
        if (!read) return nullptr;
        const std::string line = ExpandLineFeeds(std::move(*read));
        if (!firstLine) cell += '\n';
        firstLine = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char ch = line[i];
            if (insideQuotes) {
                if (ch != '"') {
                    cell += ch;
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    insideQuotes = false;
                }
            } else if (ch == ',') {
                mTemp.Add(std::move(cell));
                cell.clear();
                cellStarted = false;
            } else if (ch == '"' && !cellStarted) {
                // Only a quote that opens a cell quotes it; elsewhere it is ordinary text.
                insideQuotes = true;
                cellStarted = true;
            } else {
                cell += ch;
                cellStarted = true;
            }
        }
        if (insideQuotes) continue;
        // A trailing comma leaves no final empty cell; an empty quoted cell does count.
        if (cellStarted) mTemp.Add(std::move(cell));
        return &mTemp;
    }
    return nullptr;
}
