#pragma once
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/shotcheck/BallPalette.h"
#include "tools/shotcheck/ShotImage.h"

// Checks a screenshot of the game scene against the state snapshot taken with it: the picture
// has content, and at every ball view's screen point the pixels look like that ball's colour.
// Lighting and the containers' glass shift all ball colours alike, so the palette is first
// fitted to the shot (a gain and an offset per channel) and each ball must then look nearest
// to its own colour among all the washed palette colours.
class ShotCheck {
public:
    // A ball of the board and where its view is on the screen (pixels, top-left origin).
    struct ExpectedBall {
        int container = 0;  // board order, 0-based
        int slot = 0;       // bottom first, 0-based
        int colorId = 0;
        float x = 0, y = 0;
        float spacing = 0;  // screen distance between neighbouring slots of its container
    };

    struct Content {
        int distinctColors = 0;   // after cutting each channel to 5 bits
        float lumaStdDev = 0;     // of 0..255 luma
        float dominantShare = 0;  // of the pixels, the share of the most common colour
    };

    // What the pixels around one ball looked like.
    struct BallLook {
        ExpectedBall ball;
        int samples = 0;  // pixels of the sampled disc inside the picture
        ShotRgb median;   // per-channel median of the samples
        int seenId = 0;   // the colour id whose washed colour is nearest to the median; 0 if none
        bool matches() const { return seenId == ball.colorId; }
    };

    // How the shot shows the palette: channel c of a ball colour appears as gain[c] * c + offset[c].
    struct Wash {
        std::array<float, 3> gain{1, 1, 1};
        std::array<float, 3> offset{0, 0, 0};
    };

    struct Options {
        // The sampled disc: its radius and its drop below the ball's point, as shares of the
        // slot spacing. The ball above overlaps a ball's top, so its visible middle sits lower.
        float radiusShare = 0.4f;
        float dropShare = 0.35f;
        float minMatchShare = 0.8f;  // of the balls, the share that must show their colour
        float minGain = 0.2f;        // below it a channel barely follows the ball colours
        int minDistinctColors = 48;
        float minLumaStdDev = 6;
        float maxDominantShare = 0.9f;
        // Off for screens that cover the board (popups): only the picture's content is checked.
        bool checkBalls = true;
    };

    struct Report {
        Content content;
        Wash wash;
        std::vector<BallLook> balls;
        int matched = 0;
        std::vector<std::string> failures;  // empty when the screenshot passes
        bool ok() const { return failures.empty(); }
    };

    // The board's balls paired with their views: each container view's ball views (found by
    // their names under the container's path) ordered bottom first by screen height. nullopt
    // with pError set when the snapshot has no board or views and board disagree.
    static std::optional<std::vector<ExpectedBall>> ExpectedBalls(const nlohmann::json& pSnapshot, std::string& pError);
    static Content MeasureContent(const ShotImage& pImage);
    // The median colour of the disc the options place at the ball (seenId left 0).
    static BallLook Look(const ShotImage& pImage, const ExpectedBall& pBall, const Options& pOptions);
    // The per-channel least-squares fit of the looks' medians to their expected colours; the
    // identity when fewer than two colours are on the board.
    static Wash FitWash(const std::vector<BallLook>& pLooks, const BallPalette& pPalette);
    // Every check; the report lists each failure in words.
    static Report Run(const nlohmann::json& pSnapshot, const ShotImage& pImage, const BallPalette& pPalette,
                      const Options& pOptions);
};
