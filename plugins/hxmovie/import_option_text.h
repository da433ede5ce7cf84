// The import filters' named options: settings of the reading machinery for every movie
// opened afterwards. `cache-mb`: MiB of frames held for reading backwards, 0 for none.
// `sound-cache-mb`: MiB of decoded compressed sound kept on disk for reads behind the decoder.
// `decoder-threads`: the most threads one video decoder uses, 0 for one per core.
// `autorotate`: 1 (the default) shows pictures turned as the stream's display matrix says,
// 0 as stored.
#pragma once

#include <string>
#include <string_view>

namespace hxmovie {

// False with a one-line reason naming the key and what it allows, nothing changed.
bool SetImportOptionText(std::string_view key, std::string_view value, std::string& error);

} // namespace hxmovie
