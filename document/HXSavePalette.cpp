/*
 * Asks for a path and file type, then writes the colour table in the chosen format; the manager
 * overload first fetches the table and hands it to the other.
 */
#include "HXSavePalette.h"

#include <array>

#include "HXPaletteFile.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"

namespace {

// Position in kPaletteFileFilters counted from 1; any other index writes the JASC format.
constexpr int kMicrosoftPaletteType = 2;

} // namespace

bool SavePalette(std::span<const MRPRGBQUAD> entries, HXFileDialogs& dialogs, HXUserInterface& ui) {
    const std::optional<HXSaveFileChoice> choice =
        dialogs.AskSavePath(kPaletteFileFilters, kPaletteDefaultExtension);
    if (!choice) {
        return false;
    }
    const bool written = choice->typeIndex == kMicrosoftPaletteType
                             ? WriteMicrosoftPalette(choice->path, entries)
                             : WriteJascPalette(choice->path, entries);
    if (!written) {
        ui.MessageBox(kErrorSavingPalette, HXButtons::Ok, HXMessageIcon::Exclamation);
    }
    return written;
}

bool SavePalette(const HXVideoSourceManager& manager, HXFileDialogs& dialogs) {
    std::array<MRPRGBQUAD, 256> entries{};
    // Goes in as the capacity, 256; the span below covers only the count GetPalette leaves here.
    uint32_t count = static_cast<uint32_t>(entries.size());
    if (!manager.GetPalette(entries, count)) {
        return false;
    }
    return SavePalette(std::span<const MRPRGBQUAD>(entries.data(), count), dialogs,
                       manager.GetUserInterface());
}
