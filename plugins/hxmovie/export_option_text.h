// The export options as named text, for callers without the options dialog (a command line):
// `codec` and `preset` by name, `quality` as a whole number.
#pragma once

#include <string>
#include <string_view>

#include "export_options.h"
#include "movie_writer.h"

namespace hxmovie {

// Sets one option in `options`; false with a one-line reason naming the key and what it allows,
// `options` then unchanged.
bool SetAviOptionText(AviExportOptions& options, std::string_view key, std::string_view value,
                      std::string& error);

// The same for the MPEG-4, Matroska, WebM and QuickTime exports: `codec` among the container's,
// `quality`, `preset` for the codecs with a speed setting, `profile` for ProRes and DNxHR.
bool SetMovieOptionText(MovieExportOptions& options, ExportContainer container,
                        std::string_view key, std::string_view value, std::string& error);

// The options as the text the setters above take, "codec=vp9,quality=75,preset=fast"; empty
// when the block holds something they cannot set.
std::string AviOptionText(const AviExportOptions& options);
std::string MovieOptionText(const MovieExportOptions& options, ExportContainer container);

// x264's name of a preset ("fast").
const char* H264PresetName(H264Preset preset);

} // namespace hxmovie
