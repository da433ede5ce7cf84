// Finds a decompressor for a pair of image headers, in the manner of locating an installed
// video decompressor: the handlers are asked in the order they were added.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "HXDecompressor.h"

class HXDecompressorRegistry {
public:
    HXDecompressorRegistry() = default;
    HXDecompressorRegistry(const HXDecompressorRegistry&) = delete;
    HXDecompressorRegistry& operator=(const HXDecompressorRegistry&) = delete;

    // The process-wide registry with the built-in handlers: uncompressed frames, BI_RLE8 and
    // BI_RLE4, then libavcodec for every other FourCC.
    static HXDecompressorRegistry& Default();

    void Add(std::unique_ptr<HXDecompressorHandler> handler);

    // Whether some handler converts `from` into `to`. Only the 40-byte headers are read.
    bool CanDecompress(const MRPBITMAPINFOHEADER& from, const MRPBITMAPINFOHEADER& to) const;
    // A decompressor opened for the pair, or null when none is found or none opens.
    std::unique_ptr<HXDecompressor> Locate(const MRPBITMAPINFOHEADER& from,
                                           const MRPBITMAPINFOHEADER& to) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<HXDecompressorHandler>> m_handlers;
};
