// The tiled bitmap of one filter object, kept until the frame size or the chosen bitmap
// changes.
#pragma once

#include <cstdint>
#include <string>

#include "ImageFilterSpace/Tiling.h"

namespace ImageFilterSpace {

class BitmapConditions {
public:
    void Initialize(int32_t width, int32_t height, const std::string& path) {
        m_width = width;
        m_height = height;
        m_path = path;
    }
    void Nullify() { Initialize(0, 0, {}); }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const std::string& GetPath() const { return m_path; }
    // Paths compare byte by byte.
    bool operator==(const BitmapConditions&) const = default;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::string m_path;
};

class TiledCache {
public:
    virtual ~TiledCache() = default;

    // Rebuilds when the conditions differ from the current ones. They become current first,
    // so a bitmap that cannot be read is tried once per change, not once per frame; the
    // failure is thrown, and the cache then holds nothing.
    void Request(int32_t width, int32_t height, const std::string& path);
    virtual void Update();
    // Empty when the last rebuild failed.
    Packed& GetPackedBitmap() { return m_tiled; }
    const BitmapConditions& Current() const { return m_current; }

private:
    BitmapConditions m_current;
    BitmapConditions m_requested;
    Packed m_tiled;
};

} // namespace ImageFilterSpace
