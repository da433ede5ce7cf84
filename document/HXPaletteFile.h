// Saving a movie's colour table as a JASC-PAL text file or a Microsoft RIFF palette, in the
// encodings of HXPaletteFormat.h.
#pragma once

#include <span>
#include <string_view>

#include "mrpmedia.h"

// Both replace an existing file and succeed only when every byte reached the disk and the file
// closed cleanly; a failed write removes the partial file.
bool WriteJascPalette(std::string_view path, std::span<const MRPRGBQUAD> entries);
bool WriteMicrosoftPalette(std::string_view path, std::span<const MRPRGBQUAD> entries);
