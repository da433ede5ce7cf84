// The plug-in's Qt dialogs. They are shown only inside a running Qt application and with a
// parent window; otherwise they answer false without showing anything.
#pragma once

#include "../export_options.h"

namespace hxmovie {

// Edits the options in place; true when the user accepted them.
bool RunAviOptionsDialog(AviExportOptions& options, void* parent);
// The MPEG-4 export's quality and preset, or with `matroska` the Matroska export's codec and
// quality.
bool RunMovieOptionsDialog(MovieExportOptions& options, bool matroska, void* parent);
bool ShowAboutBox(void* parent);

} // namespace hxmovie
