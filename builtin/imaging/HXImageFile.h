// Reading and writing still-image files (Windows bitmap, Targa, PCX) as packed frames.
// Files of 8 or fewer bits per pixel load as 8-bit frames with their colour table; all others
// as 24-bit frames. Pictures wider or taller than 32 767 pixels or of more than 2^28 pixels
// (16384 x 16384) are refused, as are files whose data cannot hold the picture they claim,
// palette indices beyond the file's table, bitmap runs past their row and runs past the picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class HXPackedBitmap;
class HXReplacingFile;

enum class HXImageFileType { Bmp, Pcx, Tga };

struct HXImageFileInfo {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0; // as stored in the file (8 for Targa grey with alpha)
};

// Width, height and depth of a file, from its header alone.
bool HXReadImageFileInfo(std::string_view path, HXImageFileInfo& info);

// A new frame from a file (8 or 24 bits, see above); null when the file cannot be read.
std::unique_ptr<HXPackedBitmap> HXLoadImageFile(std::string_view path);
// The same from bytes already in memory; the type is recognised from the content and,
// for Targa, which has no signature, from the hint.
std::unique_ptr<HXPackedBitmap> HXDecodeImage(std::span<const uint8_t> bytes, HXImageFileType hint);

// Fills an existing frame; its size and depth must equal what the file loads as.
bool HXLoadImageFileInto(std::string_view path, HXPackedBitmap& frame);

// Writes an 8-bit or 24-bit frame in the standard form of the type. Never leaves a partly
// written file behind: the file is written beside the target and renamed over it.
bool HXSaveImageFile(const HXPackedBitmap& frame, std::string_view path, HXImageFileType type);
// The type follows the extension (.bmp, .pcx, .tga, any case); false for anything else.
bool HXSaveImageFileByExtension(const HXPackedBitmap& frame, std::string_view path);
bool HXImageFileTypeFromExtension(std::string_view path, HXImageFileType& type);
// The first half of a save by extension, for a caller that puts several files in place at
// once: `file` is made for `path`, written and sealed, and left for the caller to Place.
bool HXWriteImageFileSealed(const HXPackedBitmap& frame, std::string_view path,
                            HXReplacingFile& file);
