#include "tools/levelcheck/BoardSolver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>
#include <vector>

namespace {

constexpr int MaxSlots = 16;

// A container packed into 16 bits: ball i (0 = bottom) in bits 4i to 4i+3, 0 for no ball.
// Balls stand without gaps, so the count follows from the highest used nibble.
using Code = std::uint16_t;
using Codes = std::array<Code, MaxSlots>;

int Count(Code pCode) {
    if (pCode == 0) return 0;
    if (pCode < 0x10) return 1;
    if (pCode < 0x100) return 2;
    if (pCode < 0x1000) return 3;
    return 4;
}

int Ball(Code pCode, int pIndex) { return (pCode >> (4 * pIndex)) & 0xF; }

bool IsMonochrome(Code pCode, int pCount) {
    const int bottom = pCode & 0xF;
    for (int i = 1; i < pCount; ++i)
        if (Ball(pCode, i) != bottom) return false;
    return true;
}

bool IsFinished(Code pCode) {
    const int count = Count(pCode);
    return count == 0 || (count == 4 && IsMonochrome(pCode, count));
}

bool IsWon(const Codes& pCodes, int pCount) {
    for (int i = 0; i < pCount; ++i)
        if (!IsFinished(pCodes[i])) return false;
    return true;
}

int Estimate(const Codes& pCodes, int pCount) {
    std::array<int, 16> bestRun{};
    int balls = 0;
    for (int i = 0; i < pCount; ++i) {
        const Code code = pCodes[i];
        const int count = Count(code);
        if (count == 0) continue;
        balls += count;
        const int bottom = code & 0xF;
        int run = 1;
        while (run < count && Ball(code, run) == bottom) ++run;
        bestRun[bottom] = std::max(bestRun[bottom], run);
    }
    int kept = 0;
    for (int run : bestRun) kept += run;
    return balls - kept;
}

// The visited set keeps one 128-bit fingerprint per state: two independent sums of a hash of
// each container. A sum does not depend on the containers' order, so boards that differ only
// by container order meet without sorting, and a move updates it from the two containers it
// changes. Two states sharing a fingerprint is so unlikely that it is allowed for: the second
// would only be skipped, and every solution found is replayed move by move before a board
// counts as proven.
struct Key {
    std::uint64_t A;
    std::uint64_t B;
    bool operator==(const Key&) const = default;
    Key operator+(Key p) const { return {A + p.A, B + p.B}; }
    Key operator-(Key p) const { return {A - p.A, B - p.B}; }
};

std::uint64_t Finish(std::uint64_t pHash) {
    pHash ^= pHash >> 33;
    pHash *= 0xFF51AFD7ED558CCDull;
    pHash ^= pHash >> 33;
    pHash *= 0xC4CEB9FE1A85EC53ull;
    return pHash ^ (pHash >> 33);
}

Key ContainerKey(Code pCode) {
    return {Finish(pCode + 0x9E3779B97F4A7C15ull), Finish((pCode + 0xD6E8FEB86659FD93ull) * 0x94D049BB133111EBull)};
}

Key MakeKey(const Codes& pCodes, int pCount) {
    Key key{0, 0};
    for (int i = 0; i < pCount; ++i) key = key + ContainerKey(pCodes[i]);
    return key;
}

// An open-addressing set of fingerprints in one flat array.
class KeySet {
public:
    KeySet() : m_Slots(1 << 12) {}
    // False when pKey was already in.
    bool Insert(Key pKey) {
        if (pKey.A == 0 && pKey.B == 0) pKey.B = 1;  // all zero marks a free slot
        if ((m_Size + 1) * 2 > m_Slots.size()) Grow();
        if (!Place(m_Slots, pKey)) return false;
        ++m_Size;
        return true;
    }

private:
    static bool Place(std::vector<Key>& pSlots, Key pKey) {
        const std::size_t mask = pSlots.size() - 1;
        for (std::size_t i = pKey.A & mask;; i = (i + 1) & mask) {
            Key& slot = pSlots[i];
            if (slot.A == 0 && slot.B == 0) {
                slot = pKey;
                return true;
            }
            if (slot == pKey) return false;
        }
    }
    void Grow() {
        std::vector<Key> bigger(m_Slots.size() * 2);
        for (const Key& k : m_Slots)
            if (k.A != 0 || k.B != 0) Place(bigger, k);
        m_Slots.swap(bigger);
    }

    std::vector<Key> m_Slots;
    std::size_t m_Size = 0;
};

struct Node {
    Codes State;
    std::int32_t Parent;
    std::uint8_t From;
    std::uint8_t To;
    std::uint16_t Depth;
};

struct QueueEntry {
    std::int32_t Priority;
    std::int32_t Estimate;
    std::int32_t Node;
    // Lower priority first, then the smaller estimate, then the older entry.
    bool operator<(const QueueEntry& pOther) const {
        if (Priority != pOther.Priority) return Priority > pOther.Priority;
        if (Estimate != pOther.Estimate) return Estimate > pOther.Estimate;
        return Node > pOther.Node;
    }
};

std::vector<BallMove> PathTo(const std::vector<Node>& pNodes, int pNode) {
    std::vector<BallMove> moves;
    for (int at = pNode; pNodes[at].Parent >= 0; at = pNodes[at].Parent)
        moves.push_back({pNodes[at].From, pNodes[at].To});
    std::reverse(moves.begin(), moves.end());
    return moves;
}

}  // namespace

BoardSolver::BoardSolver(std::int64_t pMaxExpanded, int pWeight)
    : m_MaxExpanded(pMaxExpanded), m_Weight(std::max(pWeight, 1)) {}

const char* BoardSolver::OutcomeName(Outcome pOutcome) {
    switch (pOutcome) {
        case Outcome::Solved: return "solved";
        case Outcome::Unsolvable: return "unsolvable";
        case Outcome::LimitReached: return "search limit reached";
        case Outcome::BadBoard: return "bad board";
    }
    return "?";
}

namespace {

bool Encode(const Board& pBoard, Codes& pCodes, std::string& pError) {
    pCodes.fill(0);
    if (pBoard.size() > static_cast<std::size_t>(MaxSlots)) {
        pError = std::to_string(pBoard.size()) + " containers, more than " + std::to_string(MaxSlots);
        return false;
    }
    for (std::size_t i = 0; i < pBoard.size(); ++i) {
        if (pBoard[i].size() > 4) {
            pError = "container " + std::to_string(i + 1) + " holds more than 4 balls";
            return false;
        }
        for (std::size_t b = 0; b < pBoard[i].size(); ++b) {
            const int colour = pBoard[i][b];
            if (colour < 1 || colour > 15) {
                pError = "colour id " + std::to_string(colour) + " outside 1 to 15";
                return false;
            }
            pCodes[i] = static_cast<Code>(pCodes[i] | (colour << (4 * b)));
        }
    }
    return true;
}

}  // namespace

int BoardSolver::LowerBound(const Board& pBoard) {
    Codes codes;
    std::string error;
    if (!Encode(pBoard, codes, error)) return 0;
    return Estimate(codes, static_cast<int>(pBoard.size()));
}

BoardSolver::Result BoardSolver::Solve(const Board& pBoard) const {
    Result result;
    Codes start;
    if (!Encode(pBoard, start, result.Error)) return result;
    const int n = static_cast<int>(pBoard.size());
    if (IsWon(start, n)) {
        result.State = Outcome::Solved;
        return result;
    }
    // A solved board holds every colour in full containers of four, so the colour counts alone
    // can rule a board out.
    std::array<int, 16> perColour{};
    for (const auto& container : pBoard)
        for (int colour : container) ++perColour[colour];
    int containersNeeded = 0;
    for (int count : perColour) {
        if (count % 4 != 0) {
            result.State = Outcome::Unsolvable;
            return result;
        }
        containersNeeded += count / 4;
    }
    if (containersNeeded > n) {
        result.State = Outcome::Unsolvable;
        return result;
    }

    std::vector<Node> nodes;
    KeySet seen;
    std::priority_queue<QueueEntry> open;
    nodes.push_back({start, -1, 0, 0, 0});
    seen.Insert(MakeKey(start, n));
    const int startEstimate = Estimate(start, n);
    open.push({m_Weight * startEstimate, startEstimate, 0});

    while (!open.empty()) {
        if (result.Expanded >= m_MaxExpanded) {
            result.State = Outcome::LimitReached;
            return result;
        }
        const int current = open.top().Node;
        open.pop();
        ++result.Expanded;
        const Codes state = nodes[current].State;
        const int depth = nodes[current].Depth;
        const Key stateKey = MakeKey(state, n);

        for (int from = 0; from < n; ++from) {
            const Code source = state[from];
            const int sourceCount = Count(source);
            // A finished container never has to give a ball away.
            if (sourceCount == 0 || (sourceCount == 4 && IsMonochrome(source, 4))) continue;
            const bool sourceMonochrome = IsMonochrome(source, sourceCount);
            const int ball = Ball(source, sourceCount - 1);
            bool triedEmpty = false;
            for (int to = 0; to < n; ++to) {
                if (to == from) continue;
                const Code target = state[to];
                const int targetCount = Count(target);
                if (targetCount >= 4) continue;
                if (targetCount == 0) {
                    // Splitting a one-colour stack into an empty container gains nothing, and
                    // all empty containers are alike.
                    if (sourceMonochrome || triedEmpty) continue;
                    triedEmpty = true;
                }
                Codes next = state;
                next[from] = static_cast<Code>(source & ~(0xF << (4 * (sourceCount - 1))));
                next[to] = static_cast<Code>(target | (ball << (4 * targetCount)));
                const Key key = stateKey - ContainerKey(source) - ContainerKey(target) + ContainerKey(next[from]) +
                                ContainerKey(next[to]);
                if (!seen.Insert(key)) continue;
                const int index = static_cast<int>(nodes.size());
                nodes.push_back({next, current, static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                                 static_cast<std::uint16_t>(depth + 1)});
                if (IsWon(next, n)) {
                    result.State = Outcome::Solved;
                    result.Moves = PathTo(nodes, index);
                    return result;
                }
                const int estimate = Estimate(next, n);
                open.push({depth + 1 + m_Weight * estimate, estimate, index});
            }
        }
    }
    result.State = Outcome::Unsolvable;
    return result;
}
