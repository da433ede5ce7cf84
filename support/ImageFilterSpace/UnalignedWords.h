// 32-bit words at any byte address, in the machine's byte order.
#pragma once

#include <cstdint>
#include <cstring>

namespace ImageFilterSpace {

inline uint32_t LoadWord(const unsigned char* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

inline void StoreWord(unsigned char* p, uint32_t word) {
    std::memcpy(p, &word, sizeof word);
}

} // namespace ImageFilterSpace
