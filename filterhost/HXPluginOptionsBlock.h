// A plug-in filter's options block: allocated by the host with the size the filter declares,
// size word written, contents belonging to the filter. Stored in 8-byte words so that a
// pointer the filter keeps inside is naturally aligned.
#pragma once

#include <cstdint>
#include <vector>

#include "mrpplugin.h"

class HXPluginOptionsBlock {
public:
    // Anything larger is a broken information record, not an options block.
    static constexpr uint32_t kMaxSize = 16u * 1024u * 1024u;

    HXPluginOptionsBlock() = default;

    // False (and empty) when `size` is 0 or beyond kMaxSize. A size below 4 still gets room for
    // the size word, which holds the declared size.
    bool Allocate(uint32_t size);

    bool Empty() const { return m_words.empty(); }
    uint32_t Size() const { return m_size; }
    // Null when empty: a filter without options is given a null block.
    MRPFILTEROPTIONS* Get() {
        return m_words.empty() ? nullptr : reinterpret_cast<MRPFILTEROPTIONS*>(m_words.data());
    }

private:
    std::vector<uint64_t> m_words;
    uint32_t m_size = 0;
};
