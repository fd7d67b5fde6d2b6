/*
 * Keeps docs/analytics.md and the event catalogue in the code equal, row by row and in the same
 * order. The Markdown table is parsed into trimmed cells, which are compared with the five fields
 * of each entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ads/GameAnalysisCatalogue.h"

namespace {

// The cells of every table row of the document after its header rows.
std::vector<std::vector<std::string>> TableRows(const std::string& pPath) {
    // A file that cannot be opened yields no rows, which the size check then reports if the
    // catalogue has entries.
    std::ifstream in(pPath);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    int seen = 0;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0 && line.rfind("|-", 0) != 0) continue;
        // Title and separator lines are dropped once for the whole document, so the header of a
        // second table would count as rows.
        if (seen++ < 2) continue;
        std::vector<std::string> cells;
        // Dropping the leading bar avoids an empty first cell, and the closing bar merely ends the
        // last one: "| a | b |" gives a and b.
        std::stringstream cellsIn(line.substr(1));
        std::string cell;
        while (std::getline(cellsIn, cell, '|')) {
            const size_t first = cell.find_first_not_of(' ');
            const size_t last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST(AnalyticsCatalogue, TheDocumentShowsExactlyTheCodesCatalogue) {
    const auto rows = TableRows(std::string(BALLSORT_SOURCE_DIR) + "/docs/analytics.md");
    const auto& catalogue = GameAnalysisCatalogue();
    // Stops on a difference in size, because the loop indexes both lists with the same number.
    ASSERT_EQ(rows.size(), catalogue.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const GameAnalysisEvent& e = catalogue[i];
        EXPECT_EQ(rows[i], (std::vector<std::string>{e.Event, e.Kind, e.Payload, e.SentBy, e.When})) << "row " << i + 1;
    }
}

}  // namespace
