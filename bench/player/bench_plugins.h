// The plug-ins of the build, loaded and set up as the editor sets them, for the benchmarks
// that read movies through the player.
#pragma once

#include <filesystem>
#include <string>

#include "HXFilterRegistry.h"
#include "HXThreadSetting.h"
#include "test_services.h"

inline void LoadEditorPlugins(HXTestServices& services) {
    services.registry->LoadPlugins(
        (std::filesystem::path(MIRASTEL_BINARY_DIR) / "bin" / "filters").string(), services.ui,
        nullptr);
    // Decoded as the editor decodes them.
    services.registry->SetImportOptionText(
        "decoder-threads", std::to_string(HXViewerDecoderThreads(services.settings)));
}
