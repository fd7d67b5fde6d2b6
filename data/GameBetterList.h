#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

// A growable list that keeps its buffer when cleared, so a reader can refill it record after
// record without allocating. `buffer` holds the allocated slots (empty until the first Add);
// `size` counts the slots in use.
template <typename T>
class GameBetterList {
public:
    std::vector<T> buffer;
    int size = 0;

    // The slot at pIndex. Slots at or above size but inside the buffer are reachable (they hold
    // items from before the last Clear). An index outside the buffer logs an error and yields a
    // scratch item, so a bad index never touches memory it does not own.
    T& operator[](int pIndex) {
        if (pIndex >= 0 && pIndex < static_cast<int>(buffer.size())) return buffer[static_cast<std::size_t>(pIndex)];
        engine::Log::Error("GameBetterList index " + std::to_string(pIndex) + " is outside its buffer of " +
                           std::to_string(buffer.size()));
        m_Spare = T{};
        return m_Spare;
    }
    const T& operator[](int pIndex) const { return const_cast<GameBetterList&>(*this)[pIndex]; }

    // Forgets the items but keeps the buffer.
    void Clear() { size = 0; }

    // Appends pItem, doubling the buffer (at least 32 slots) when it is full.
    void Add(T pItem) {
        if (size == static_cast<int>(buffer.size())) {
            std::vector<T> grown(std::max<std::size_t>(buffer.size() * 2, 32));
            std::move(buffer.begin(), buffer.end(), grown.begin());
            buffer = std::move(grown);
        }
        buffer[static_cast<std::size_t>(size)] = std::move(pItem);
        ++size;
    }

private:
    T m_Spare{};
};
