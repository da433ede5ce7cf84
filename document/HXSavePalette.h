// The Save Palette command: the colour table of the current movie's 8-bit video, written as a
// JASC-PAL or a Microsoft palette file of the user's choice.
#pragma once

#include <span>
#include <string_view>

#include "HXFileDialogs.h"
#include "mrpmedia.h"

class HXUserInterface;
class HXVideoSourceManager;

// The type list of the save dialog: JASC-PAL first, Microsoft second.
inline constexpr std::string_view kPaletteFileFilters =
    "JASC Palette (*.pal)|*.pal|Microsoft Palette (*.pal)|*.pal|";
inline constexpr std::string_view kPaletteDefaultExtension = ".pal";
inline constexpr std::string_view kErrorSavingPalette = "Error saving palette";

// Asks for a file and writes `entries` to it; a failed write is reported through ui. True
// only when the whole file was written; cancelling gives false without a message.
bool SavePalette(std::span<const MRPRGBQUAD> entries, HXFileDialogs& dialogs, HXUserInterface& ui);

// The same for the colour table (up to 256 entries) of the current movie's first 8-bit video
// stream, reported through the manager's user interface; false without asking anything when
// the movie has no such stream.
bool SavePalette(const HXVideoSourceManager& manager, HXFileDialogs& dialogs);
