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

// Empties pItems; keeps its memory for the next search unless it holds more than pKeep items,
// so that one very large search does not hold on to its memory for the thread's lifetime.
template <typename T>
void Recycle(std::vector<T>& pItems, std::size_t pKeep) {
    pItems.clear();
    if (pItems.capacity() > pKeep) std::vector<T>().swap(pItems);
}

// An open-addressing set of fingerprints in one flat array. Its two tables keep their memory
// from one search to the next, so a thread solving board after board rarely allocates.
class KeySet {
public:
    // Empties the set, back to its small starting table.
    void Clear() {
        Recycle(m_Slots, 1 << 20);
        Recycle(m_Spare, 1 << 20);
        m_Slots.assign(1 << 12, Key{0, 0});
        m_Size = 0;
    }
    // False when pKey was already in.
    bool Insert(Key pKey) {
        pKey = Stored(pKey);
        if ((m_Size + 1) * 2 > m_Slots.size()) Grow();
        if (!Place(m_Slots, pKey)) return false;
        ++m_Size;
        return true;
    }

private:
    // All zero marks a free slot.
    static Key Stored(Key pKey) { return pKey.A == 0 && pKey.B == 0 ? Key{0, 1} : pKey; }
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
        m_Spare.assign(m_Slots.size() * 2, Key{0, 0});
        for (const Key& k : m_Slots)
            if (k.A != 0 || k.B != 0) Place(m_Spare, k);
        m_Slots.swap(m_Spare);
    }

    std::vector<Key> m_Slots;
    std::vector<Key> m_Spare;
    std::size_t m_Size = 0;
};

// A state reached by the search. Only the move that reached it is kept; the containers are
// rebuilt from its parent when the state is expanded, since most states never are.
struct Node {
    // Index into the expanded states, -1 for the start.
    std::int32_t Parent;
    std::uint8_t From;
    std::uint8_t To;
    std::uint16_t Depth;
};

// A state taken from the queue, with the containers its children are built from.
struct Expanded {
    Codes State;
    std::int32_t Node;
};

// The states waiting to be expanded: lower priority first, then the smaller estimate, then the
// older state. States are numbered in the order they are made, so one first-in first-out list
// per (priority, estimate) pair keeps that order without comparing entries. Priorities are
// small (depth plus the weight, at most 100, times an estimate of at most 64 balls), so the
// lists stand in one array.
class OpenQueue {
public:
    // Empties the queue for a search whose estimates are at most pMaxEstimate. The lists give
    // their memory back: which of them a search fills differs from board to board, so kept
    // lists would add up to far more than any one search needs.
    void Clear(int pMaxEstimate) {
        Recycle(m_Lists, 1 << 16);
        m_Stride = static_cast<std::size_t>(pMaxEstimate) + 1;
        m_Lowest = 0;
        m_Size = 0;
    }
    bool Empty() const { return m_Size == 0; }
    void Push(int pPriority, int pEstimate, std::int32_t pNode) {
        const std::size_t at = static_cast<std::size_t>(pPriority) * m_Stride + static_cast<std::size_t>(pEstimate);
        if (at >= m_Lists.size()) m_Lists.resize(std::max(at + 1, m_Lists.size() * 2));
        if (m_Size == 0 || at < m_Lowest) m_Lowest = at;
        m_Lists[at].Items.push_back(pNode);
        ++m_Size;
    }
    // Takes the first state out; pEstimate receives its estimate.
    std::int32_t Pop(int& pEstimate) {
        while (m_Lists[m_Lowest].Items.empty()) ++m_Lowest;
        List& list = m_Lists[m_Lowest];
        pEstimate = static_cast<int>(m_Lowest % m_Stride);
        const std::int32_t node = list.Items[list.Head++];
        if (list.Head == list.Items.size()) {
            list.Items.clear();
            list.Head = 0;
        }
        --m_Size;
        return node;
    }

private:
    struct List {
        std::vector<std::int32_t> Items;
        std::size_t Head = 0;
    };
    std::vector<List> m_Lists;
    std::size_t m_Stride = 1;
    std::size_t m_Lowest = 0;
    std::size_t m_Size = 0;
};

// The memory of one search, kept per thread and reused by the next search on it.
struct SearchSpace {
    std::vector<Node> Nodes;
    std::vector<Expanded> States;
    OpenQueue Open;
    KeySet Seen;

    void Clear() {
        Recycle(Nodes, 1 << 21);
        Recycle(States, 1 << 17);
        Seen.Clear();
    }
};

std::vector<BallMove> PathTo(const SearchSpace& pSpace, int pNode) {
    std::vector<BallMove> moves;
    for (int at = pNode; pSpace.Nodes[at].Parent >= 0; at = pSpace.States[pSpace.Nodes[at].Parent].Node)
        moves.push_back({pSpace.Nodes[at].From, pSpace.Nodes[at].To});
    std::reverse(moves.begin(), moves.end());
    return moves;
}

}  // namespace

BoardSolver::BoardSolver(std::int64_t pMaxExpanded, int pWeight)
    : m_MaxExpanded(pMaxExpanded), m_Weight(std::clamp(pWeight, 1, 100)) {}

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

    thread_local SearchSpace space;
    space.Clear();
    auto& nodes = space.Nodes;
    auto& open = space.Open;
    auto& seen = space.Seen;
    int balls = 0;
    for (const auto& container : pBoard) balls += static_cast<int>(container.size());
    // The estimate never exceeds the number of balls.
    open.Clear(balls);
    nodes.push_back({-1, 0, 0, 0});
    seen.Insert(MakeKey(start, n));
    const int startEstimate = Estimate(start, n);
    open.Push(m_Weight * startEstimate, startEstimate, 0);

    // What the expansion needs of each container of the state in hand, worked out once per
    // state so that a child costs only the two containers its move changes.
    std::array<Key, MaxSlots> keys;
    std::array<int, MaxSlots> counts;
    std::array<int, MaxSlots> runs;     // balls of the bottom colour standing on the bottom
    std::array<int, MaxSlots> bottoms;  // colour of the bottom ball, 0 when empty

    while (!open.Empty()) {
        if (result.Expanded >= m_MaxExpanded) {
            result.State = Outcome::LimitReached;
            return result;
        }
        int estimate = 0;
        const int current = open.Pop(estimate);
        ++result.Expanded;
        const Node reached = nodes[current];
        Codes state = start;
        if (reached.Parent >= 0) {
            state = space.States[reached.Parent].State;
            const Code source = state[reached.From];
            const int sourceCount = Count(source);
            const int ball = Ball(source, sourceCount - 1);
            state[reached.From] = static_cast<Code>(source & ~(0xF << (4 * (sourceCount - 1))));
            state[reached.To] = static_cast<Code>(state[reached.To] | (ball << (4 * Count(state[reached.To]))));
        }
        const int self = static_cast<int>(space.States.size());
        space.States.push_back({state, current});
        const int depth = reached.Depth;

        Key stateKey{0, 0};
        std::array<int, 16> bestRun{};
        int unfinished = 0;
        for (int i = 0; i < n; ++i) {
            const Code code = state[i];
            keys[i] = ContainerKey(code);
            stateKey = stateKey + keys[i];
            const int count = Count(code);
            counts[i] = count;
            bottoms[i] = code & 0xF;
            int run = count == 0 ? 0 : 1;
            while (run < count && Ball(code, run) == bottoms[i]) ++run;
            runs[i] = run;
            bestRun[bottoms[i]] = std::max(bestRun[bottoms[i]], run);
            unfinished += count != 0 && !(count == 4 && run == 4) ? 1 : 0;
        }

        for (int from = 0; from < n; ++from) {
            const Code source = state[from];
            const int sourceCount = counts[from];
            // A finished container never has to give a ball away.
            if (sourceCount == 0 || runs[from] == 4) continue;
            const bool sourceMonochrome = runs[from] == sourceCount;
            const int ball = Ball(source, sourceCount - 1);
            const Key sourceChange = ContainerKey(static_cast<Code>(source & ~(0xF << (4 * (sourceCount - 1))))) -
                                     keys[from];
            // The source is unfinished; afterwards it is finished only when left empty.
            const int unfinishedBesideSource = unfinished - (sourceCount == 1 ? 1 : 0);
            bool triedEmpty = false;
            for (int to = 0; to < n; ++to) {
                if (to == from) continue;
                const int targetCount = counts[to];
                if (targetCount >= 4) continue;
                if (targetCount == 0) {
                    // Splitting a one-colour stack into an empty container gains nothing, and
                    // all empty containers are alike.
                    if (sourceMonochrome || triedEmpty) continue;
                    triedEmpty = true;
                }
                const Code targetAfter = static_cast<Code>(state[to] | (ball << (4 * targetCount)));
                if (!seen.Insert(stateKey + sourceChange + ContainerKey(targetAfter) - keys[to])) continue;
                const int index = static_cast<int>(nodes.size());
                nodes.push_back({self, static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                                 static_cast<std::uint16_t>(depth + 1)});
                // The target is unfinished unless empty; afterwards it is finished when the ball
                // completes a one-colour stack of four.
                const bool targetMatches = targetCount == 0 || (runs[to] == targetCount && bottoms[to] == ball);
                const int unfinishedAfter =
                    unfinishedBesideSource - (targetCount == 0 ? 0 : 1) + (targetCount == 3 && targetMatches ? 0 : 1);
                if (unfinishedAfter == 0) {
                    result.State = Outcome::Solved;
                    result.Moves = PathTo(space, index);
                    return result;
                }
                // Only the moved ball's colour can change its longest bottom run, and only when
                // the ball left or joined such a run.
                int nextEstimate = estimate;
                if (sourceMonochrome || targetMatches) {
                    int best = 0;
                    for (int i = 0; i < n; ++i)
                        if (i != from && i != to && bottoms[i] == ball) best = std::max(best, runs[i]);
                    if (sourceMonochrome)
                        best = std::max(best, sourceCount - 1);
                    else if (bottoms[from] == ball)
                        best = std::max(best, runs[from]);
                    if (targetMatches)
                        best = std::max(best, runs[to] + 1);
                    else if (bottoms[to] == ball)
                        best = std::max(best, runs[to]);
                    nextEstimate += bestRun[ball] - best;
                }
                open.Push(depth + 1 + m_Weight * nextEstimate, nextEstimate, index);
            }
        }
    }
    result.State = Outcome::Unsolvable;
    return result;
}
