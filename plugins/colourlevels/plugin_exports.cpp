// Brightness (index 0), Contrast (1) and Red/Green/Blue (2), the point filters of mrpsupport,
// exported under their plain names.
#include <algorithm>
#include <string>

#include "GeneralSpace/OptionText.h"
#include "ImageFilterSpace/BrightnessFilter.h"
#include "ImageFilterSpace/ContrastFilter.h"
#include "ImageFilterSpace/PluginAdapter.h"
#include "ImageFilterSpace/RgbFilter.h"
#include "PluginDialogs.h"
#include "mrpplugin.h"

using namespace ImageFilterSpace;

namespace {

using Brightness = PluginAdapter<BrightnessFilter, LevelOptions>;
using Contrast = PluginAdapter<ContrastFilter, LevelOptions>;
using Rgb = PluginAdapter<RgbFilter, RgbOptions>;

// The range checks in GetFilterCaps and SetFilterOptionText use this count, while Dispatch has its
// own list of cases. A new filter needs both changed, and also a setter picked in
// SetFilterOptionText.
constexpr int32_t kFilterCount = 3;

// Runs the call on a newly made adapter of the type that belongs to the index. The adapter is a
// temporary, so what must last from one export to the next has to live in the options block. The
// call is a generic lambda, instantiated for each of the three adapter types. An index outside 0
// to 2 gives 0 without running it.
template <typename Call> MRPBOOL16 Dispatch(int32_t index, Call call) {
    switch (index) {
    case 0:
        return call(Brightness{});
    case 1:
        return call(Contrast{});
    case 2:
        return call(Rgb{});
    default:
        return 0;
    }
}

bool SetLevelOption(MRPFILTEROPTIONS* options, std::string_view key, std::string_view value,
                    std::string& error) {
    // The size field is compared before the cast below, which would otherwise read the block as a
    // record it may not be. Brightness and Contrast share LevelOptions, so this check cannot tell
    // one from the other.
    if (options == nullptr || options->size != sizeof(LevelOptions)) {
        error = "the options block is not this filter's";
        return false;
    }
    if (key != "level") {
        error = "unknown option " + std::string(key) + " (level)";
        return false;
    }
    auto& block = reinterpret_cast<LevelOptions&>(*options);
    if (!GeneralSpace::ParseWholeNumber(value, -100, 100, block.level)) {
        error = "level must be a whole number from -100 to 100";
        return false;
    }
    return true;
}

bool SetRgbOption(MRPFILTEROPTIONS* options, std::string_view key, std::string_view value,
                  std::string& error) {
    if (options == nullptr || options->size != sizeof(RgbOptions)) {
        error = "the options block is not this filter's";
        return false;
    }
    auto& block = reinterpret_cast<RgbOptions&>(*options);
    // Keys match exactly, case included; a null pointer here stands for an unknown key.
    float* level = key == "red"     ? &block.red
                   : key == "green" ? &block.green
                   : key == "blue"  ? &block.blue
                                    : nullptr;
    if (level == nullptr) {
        error = "unknown option " + std::string(key) + " (red, green, blue)";
        return false;
    }
    // Parsed into a local because the record holds a float fraction: "-50" is stored as -0.5. A
    // rejected value leaves the channel as it was.
    int32_t percent = 0;
    if (!GeneralSpace::ParseWholeNumber(value, -100, 100, percent)) {
        error = std::string(key) + " must be a whole number from -100 to 100";
        return false;
    }
    // As the dialog reads its edits.
    *level = static_cast<float>(percent) * 0.01F;
    return true;
}

} // namespace

extern "C" {

MRPBOOL16 GetPluginInfo(MRPPLUGININFO* info) {
    return FillEditPluginInfo(info, "Colour levels",
                              "Brightness, contrast and red/green/blue levels", kFilterCount);
}

MRPBOOL16 GetEditFilterInformation(MRPEDITFILTERINFO* info, int32_t index) {
    if (info == nullptr) {
        return 0;
    }
    return Dispatch(index, [&](auto filter) { return filter.Information(info); });
}

// Needs no adapter: the answer is the same for the three filters, and another capability or an
// index out of range gives 0.
MRPBOOL16 GetFilterCaps(int32_t capability, int32_t index) {
    return index >= 0 && index < kFilterCount && capability == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES;
}

MRPBOOL16 GetDefaultFilterOptions(MRPFILTEROPTIONS* options, int32_t index) {
    return Dispatch(index, [&](auto filter) { return filter.Defaults(options); });
}

MRPBOOL16 ModifyFilterOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent, int32_t index) {
    return Guarded([&] {
        // The dialogs object lives until Modify has returned; the adapter borrows the pointer for
        // that call and must not keep it.
        const auto dialogs = mrpdialogs::MakeDialogs(parent);
        return Dispatch(index, [&](auto filter) { return filter.Modify(options, dialogs.get()); });
    });
}

MRPBOOL16 GetPreferredFormat(void* format, int32_t index) {
    return Dispatch(index, [&](auto filter) { return filter.PreferredFormat(format); });
}

// The two unnamed pointers are not passed on, so an adapter opens its stream from the options
// alone.
MRPBOOL16 OpenFilterStream(MRPFILTEROPTIONS* options, void*, void*, int32_t index) {
    return Dispatch(index, [&](auto filter) { return filter.OpenStream(options); });
}

MRPBOOL16 CloseFilterStream(MRPFILTEROPTIONS* options, int32_t index) {
    return Dispatch(index, [&](auto filter) { return filter.CloseStream(options); });
}

MRPBOOL16 Filter(MRPFILTEROPTIONS* options, void* data, int32_t index) {
    return Dispatch(index, [&](auto filter) { return filter.Filter(options, data); });
}

MRPBOOL16 SetFilterOptionText(MRPFILTEROPTIONS* options, const char* key, const char* value,
                              char* error, int32_t errorSize, int32_t index) {
    return Guarded([&] {
        // Null texts are refused before they become string views, which may not be built from
        // null. The index is checked here because the choice below bypasses Dispatch and would
        // treat 7 as a level filter. These refusals leave the error buffer unwritten.
        if (key == nullptr || value == nullptr || index < 0 || index >= kFilterCount) {
            return false;
        }
        std::string message;
        const bool set = index == 2 ? SetRgbOption(options, key, value, message)
                                    : SetLevelOption(options, key, value, message);
        GeneralSpace::WriteOptionError(error, errorSize, message);
        return set;
    });
}

} // extern "C"
