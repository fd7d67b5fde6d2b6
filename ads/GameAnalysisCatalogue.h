#pragma once
#include <string>
#include <vector>

// One row of the catalogue of every analytics event the game sends.
struct GameAnalysisEvent {
    std::string Event;
    // "plain", "label" or "attributes".
    std::string Kind;
    std::string Payload;
    std::string SentBy;
    std::string When;
};

// The catalogue, in the order of docs/analytics.md (a test keeps the two equal).
const std::vector<GameAnalysisEvent>& GameAnalysisCatalogue();
