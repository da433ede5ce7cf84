/*
 * Sizes and zeroes an options block; a refused size leaves it empty.
 */
#include "HXPluginOptionsBlock.h"

bool HXPluginOptionsBlock::Allocate(uint32_t size) {
    m_words.clear();
    m_size = 0;
    if (size == 0 || size > kMaxSize) {
        return false;
    }
    const std::size_t bytes = size < sizeof(uint32_t) ? sizeof(uint32_t) : size;
    // Rounds up to whole words: 20 bytes give 27 / 8 = 3 words, or 24 bytes.
    m_words.assign((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    m_size = size;
    Get()->size = size;
    return true;
}
