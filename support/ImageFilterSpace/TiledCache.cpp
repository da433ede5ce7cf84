/*
 * Keeps one tiled bitmap and reloads it through LoadTiled only when the requested width, height or
 * path differs from the current one.
 */
#include "ImageFilterSpace/TiledCache.h"

namespace ImageFilterSpace {

void TiledCache::Request(int32_t width, int32_t height, const std::string& path) {
    m_requested.Initialize(width, height, path);
    if (!(m_requested == m_current)) {
        m_current = m_requested;
        Update();
    }
}

void TiledCache::Update() {
    m_tiled.Free();
    LoadTiled(m_current.GetPath(), m_current.GetWidth(), m_current.GetHeight(), m_tiled);
}

} // namespace ImageFilterSpace
