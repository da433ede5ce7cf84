// The entry points of a plug-in holding one of mrpsupport's installed-bitmap filters, built
// once as "texture" (LIST_FILTER_TEXTURE) and once as "watermark". The library's file name
// is the one the filter looks for to place its list file beside it.
#include <string>

#include "GeneralSpace/OptionText.h"
#include "ImageFilterSpace/PluginAdapter.h"
#include "ImageFilterSpace/TextureFilter.h"
#include "ImageFilterSpace/WatermarkFilter.h"
#include "PluginDialogs.h"
#include "mrpplugin.h"

using namespace ImageFilterSpace;

namespace {

#ifdef LIST_FILTER_TEXTURE
using ListFilter = TextureFilter;
constexpr const char* kName = "Texture";
constexpr const char* kText = "Lays an installed texture over every frame";
#else
using ListFilter = WatermarkFilter;
constexpr const char* kName = "Watermark";
constexpr const char* kText = "Adds an installed watermark to every frame";
#endif

using Adapter = PluginAdapter<ListFilter, ListOptions>;

// Sets one option of the block from text. Each path that returns false writes error first, and the
// paths that return true leave it as the caller passed it.
bool SetOption(MRPFILTEROPTIONS* options, std::string_view key, std::string_view value,
               std::string& error) {
    // The size must match exactly before the cast below, because the block is then read and
    // written as ListOptions.
    if (options == nullptr || options->size != sizeof(ListOptions)) {
        error = "the options block is not this filter's";
        return false;
    }
    auto& block = reinterpret_cast<ListOptions&>(*options);
    int32_t number = 0;
    if (key == "entry") {
        // The number is parsed straight into the block, with 0x7FFFFFFF as the largest value an
        // int32_t position can hold.
        if (!GeneralSpace::ParseWholeNumber(value, 0, 0x7FFFFFFF, block.current)) {
            error = "entry must be the position of an installed bitmap, from 0";
            return false;
        }
        return true;
    }
    if (key == "level") {
        // Parsed into a local first because the block keeps the level as a fraction: "50" becomes
        // 0.5, "100" becomes 1.0.
        if (!GeneralSpace::ParseWholeNumber(value, 0, 100, number)) {
            error = "level must be a whole number from 0 to 100";
            return false;
        }
        // As the dialog reads its strength edit.
        block.level = static_cast<float>(number) * 0.01F;
        return true;
    }
    error = "unknown option " + std::string(key) + " (entry, level)";
    return false;
}

} // namespace

extern "C" {

MRPBOOL16 GetPluginInfo(MRPPLUGININFO* info) {
    return FillEditPluginInfo(info, kName, kText, 1);
}

MRPBOOL16 ModifyFilterOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent, int32_t index) {
    return Guarded([&] {
        const auto dialogs = mrpdialogs::MakeDialogs(parent);
        // Only index 0 names a filter here; for another index the && skips Modify, so the options
        // stay untouched.
        return index == 0 && Adapter::Modify(options, dialogs.get()) != 0;
    });
}

MRPBOOL16 SetFilterOptionText(MRPFILTEROPTIONS* options, const char* key, const char* value,
                              char* error, int32_t errorSize, int32_t index) {
    return Guarded([&] {
        // Tested before SetOption because its string_view parameters can't be built from a null
        // pointer. This return leaves the error buffer unwritten.
        if (key == nullptr || value == nullptr || index != 0) {
            return false;
        }
        std::string message;
        const bool set = SetOption(options, key, value, message);
        // Runs after success too, when message is still empty.
        GeneralSpace::WriteOptionError(error, errorSize, message);
        return set;
    });
}

} // extern "C"

MRPSUPPORT_SINGLE_FILTER_EXPORTS(Adapter)
