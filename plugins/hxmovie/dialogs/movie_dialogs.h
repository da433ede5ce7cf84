// The plug-in's Qt dialogs. They are shown only inside a running Qt application and with a
// parent window; otherwise they answer false without showing anything.
#pragma once

#include "../export_options.h"
#include "../movie_writer.h"

namespace hxmovie {

// Edits the options in place; true when the user accepted them.
bool RunAviOptionsDialog(AviExportOptions& options, void* parent);
// The codec, quality and preset or profile of the MPEG-4, Matroska, WebM and QuickTime exports.
bool RunMovieOptionsDialog(MovieExportOptions& options, ExportContainer container, void* parent);
bool ShowAboutBox(void* parent);

} // namespace hxmovie
