// The options blocks of the ready-made filters. The owner field holds the address of the
// filter object that last wrote or read the block, so it is pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mrpplugin.h"

namespace ImageFilterSpace {

struct LevelOptions {
    uint32_t size;
    const void* owner;
    int32_t level; // -100..100
};

struct RgbOptions {
    uint32_t size;
    const void* owner;
    float red; // each -1..1
    float green;
    float blue;
};

struct ListOptions {
    uint32_t size;
    const void* owner;
    int32_t current; // 0-based entry of the installed-bitmap list
    float level;     // 0..1
};

static_assert(offsetof(LevelOptions, owner) == sizeof(void*));
static_assert(sizeof(LevelOptions) == 2 * sizeof(void*) + sizeof(void*));
static_assert(offsetof(RgbOptions, red) == 2 * sizeof(void*));
static_assert(sizeof(RgbOptions) == 4 * sizeof(void*));
static_assert(offsetof(ListOptions, level) == 2 * sizeof(void*) + 4);
static_assert(sizeof(ListOptions) == 3 * sizeof(void*));

constexpr uint32_t kEditFilterInfoSize = 364;
constexpr uint32_t kImageDataFormatSize = 1076;

// The block as T after checking that it is at least T's size; throws Parameter otherwise.
template <typename T> T& OptionsAs(MRPFILTEROPTIONS& options);

} // namespace ImageFilterSpace
