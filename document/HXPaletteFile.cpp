/*
 * Encodes the whole colour table in memory first and then hands the finished bytes to
 * HXWriteFileReplacing, whose result is what the caller gets back.
 */
#include "HXPaletteFile.h"

#include <cstdint>

#include "HXPaletteFormat.h"
#include "HXReplacingFile.h"

bool WriteJascPalette(std::string_view path, std::span<const MRPRGBQUAD> entries) {
    const std::string text = EncodeJascPalette(entries);
    return HXWriteFileReplacing(
        path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool WriteMicrosoftPalette(std::string_view path, std::span<const MRPRGBQUAD> entries) {
    return HXWriteFileReplacing(path, EncodeMicrosoftPalette(entries));
}
