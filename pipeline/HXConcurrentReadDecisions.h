// The answers of one decision whether a chain may be read for several frames at once, by
// source index. The manager decides the sources oldest first, so a source asking about an
// input finds it answered here instead of asking the input again: each source is asked once
// however often the sources above name it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class HXConcurrentReadDecisions {
public:
    explicit HXConcurrentReadDecisions(std::size_t sources) : m_allows(sources, kUndecided) {}

    void Set(int index, bool allows) {
        if (index >= 0 && static_cast<std::size_t>(index) < m_allows.size()) {
            m_allows[static_cast<std::size_t>(index)] = allows ? kYes : kNo;
        }
    }
    // Whether the source at `index` may be read under a concurrently read source; false for
    // a source not decided yet (a source never reads a newer one).
    bool Allows(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < m_allows.size() &&
               m_allows[static_cast<std::size_t>(index)] == kYes;
    }

private:
    static constexpr int8_t kUndecided = -1;
    static constexpr int8_t kNo = 0;
    static constexpr int8_t kYes = 1;
    std::vector<int8_t> m_allows;
};
