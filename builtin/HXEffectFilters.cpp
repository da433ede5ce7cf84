/*
 * Implements the imaging effects as one shared frame routine with a small class for each effect.
 * HXLeadEditFilter::Filter checks the frames, copies the source picture into the destination and
 * calls the derived ApplyEffect, which works in place on that copy. Settings arrive from a dialog
 * through RunDialog or from text through SetOptionText; both work on a copy and store it only when
 * it is complete and in range. Settings are shared state, so they are read as a snapshot through
 * GetSettings and replaced under the object's lock.
 */
#include "HXEffectFilters.h"

#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "HXEffects.h"
#include "HXFilterDialogs.h"

namespace {

// Light directions in the order the emboss dialog shows them, with the code each stores.
constexpr std::array<std::string_view, 8> kDirectionNames = {
    "north", "north-west", "west", "south-west", "south", "south-east", "east", "north-east"};
// The position is the stored channel code, since GetOptionText indexes this array with it.
// Reordering the names would change the meaning of stored settings.
constexpr std::array<std::string_view, 4> kChannelNames = {"all", "red", "green", "blue"};

// This range and those of the checks below appear again in the SetOptionText methods; change both
// together, or the dialog and the text will accept different values.
bool ValidSharpen(const HXSharpenSettings& s) {
    return s.amount >= -100 && s.amount <= 100;
}
bool ValidStrength(const HXStrengthSettings& s) {
    return s.strength >= 3 && s.strength <= 11;
}
// The channel limit also protects GetOptionText, which uses the code as an index into the four
// channel names.
bool ValidNoise(const HXAddNoiseSettings& s) {
    return s.strength >= 0 && s.strength <= 100 && s.channel >= 0 && s.channel <= 3;
}
// Direction 0 to 7 matches the eight entries of kDirectionNames, which GetOptionText indexes
// directly.
bool ValidEmboss(const HXEmbossSettings& s) {
    return s.direction >= 0 && s.direction <= 7 && s.depth >= 0 && s.depth <= 100;
}

// A seed that depends only on the frame's pixels, so that rendering the same frame again
// gives the same noise wherever the render starts.
uint32_t PixelSeed(const HXPackedBitmap& frame) {
    uint32_t hash = 2166136261u;
    const uint8_t* bits = frame.GetBits();
    const uint32_t size = frame.GetImageSize();
    // Large frames are sampled to bound the cost. Up to 131071 bytes every byte is read; 921600
    // bytes give a step of 14 and 65829 reads. A change that falls only on skipped bytes leaves
    // the seed the same.
    const uint32_t step = size > 65536 ? size / 65536 : 1;
    for (uint32_t i = 0; i < size; i += step) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the result is well defined for
        // any length.
        hash = (hash ^ bits[i]) * 16777619u;
    }
    return hash;
}

std::vector<std::string_view> Names(std::span<const std::string_view> names) {
    return {names.begin(), names.end()};
}

} // namespace

HXLeadEditFilter::HXLeadEditFilter(std::string_view item, std::string_view description,
                                   uint32_t optionsSize) {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Effects", item, description, optionsSize);
}

HXLeadEditFilter::HXLeadEditFilter(const HXLeadEditFilter& other)
    : HXExclusiveObject(), HXEditFilter(other), HXBuiltInFilter(other), HXOptionsFilter(other) {
    // Copied whole, so a clone keeps the item, description and options size that the derived
    // constructor chose.
    m_editInfo = other.GetEditFilterInfo();
}

// The dialog gets the settings as an untyped pointer, so the Settings type must be the one the
// named dialog expects; the compiler cannot check the match.
template <typename Settings>
bool HXLeadEditFilter::RunDialog(std::string_view dialog, HXWindow parent, Settings& settings,
                                 bool (*valid)(const Settings&)) {
    // Held until the new settings are stored, so that the copy, the dialog and the store act as
    // one step.
    HXExclusiveLock lock(*this);
    Settings working = settings;
    // A cancelled dialog and values out of range end the same way: false is returned and the old
    // settings stay.
    if (!Dialogs().RunFilterOptions(dialog, parent, &working) || !valid(working)) {
        return false;
    }
    settings = working;
    return true;
}

bool HXLeadEditFilter::GetCaps(int32_t code, bool& value) {
    value = code == MRP_CAP_NOT_ASKED || code == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES;
    return true;
}

bool HXLeadEditFilter::GetPreferredFormat(void* format) {
    return GeometryPreferredFormat(format);
}

bool HXLeadEditFilter::GetOutputFormat(const void* input, void* output) {
    return CopyFilterFormat(input, output, sizeof(MRPIMAGEDATAFORMAT));
}

bool HXLeadEditFilter::Filter(void* data) {
    const MRPFILTERDATA* record = VideoFilterData(data);
    if (record == nullptr) {
        return false;
    }
    HXFilterFrames frames(*record);
    // The copies below take their sizes from the destination alone, so the two headers must agree
    // in every field. That includes the sign of the height and colours-used, which makes this
    // stricter than SameGeometry.
    if (std::memcmp(frames.source.GetHeader(), frames.destination.GetHeader(),
                    sizeof(MRPBITMAPINFOHEADER)) != 0 ||
        !frames.Usable()) {
        return false;
    }
    HXPackedBitmap& frame = frames.destination;
    // The effect then runs on the copy, and the source frame is only read.
    std::memcpy(frame.GetBits(), frames.source.GetBits(), frame.GetImageSize());
    // The kernels map 8-bit results through the frame's own table; they must see the
    // source's, while the destination's table is left as it was.
    std::array<MRPRGBQUAD, 256> kept{};
    // Zero for 24-bit and 32-bit frames, which skips both the exchange of tables and the restore.
    const uint32_t entries = frame.BitCount() == 8 ? frame.GetColourCount() : 0;
    if (entries > 0) {
        std::memcpy(kept.data(), frame.GetColours(), entries * sizeof(MRPRGBQUAD));
        std::memcpy(frame.GetColours(), frames.source.GetColours(), entries * sizeof(MRPRGBQUAD));
    }
    const bool applied = ApplyEffect(frame);
    // The table is put back whether or not the effect succeeded. After a failure the pixels are
    // not undone, so the destination may hold the plain source picture or a partly changed one.
    if (entries > 0) {
        std::memcpy(frame.GetColours(), kept.data(), entries * sizeof(MRPRGBQUAD));
    }
    return applied;
}

// Sharpen / blur.

HXSharpenLeadEditFilter::HXSharpenLeadEditFilter()
    : HXLeadEditFilter("Sharpen / &Blur", "Sharpen / Blur", 4) {}

HXSharpenLeadEditFilter::HXSharpenLeadEditFilter(const HXSharpenLeadEditFilter& other)
    : HXExclusiveObject(), HXLeadEditFilter(other), m_settings(other.GetSettings()) {}

HXSharpenSettings HXSharpenLeadEditFilter::GetSettings() const {
    HXExclusiveLock lock(*this);
    return m_settings;
}

bool HXSharpenLeadEditFilter::ModifyOptions(HXWindow parent) {
    return RunDialog(kDialog, parent, m_settings, ValidSharpen);
}

bool HXSharpenLeadEditFilter::ApplyEffect(HXPackedBitmap& frame) {
    // Settings are whole steps from -100 to 100 and the kernel is given ten times that: -35 is
    // passed as -350.
    return HXSharpen(frame, GetSettings().amount * 10);
}

std::unique_ptr<HXEditFilter> HXSharpenLeadEditFilter::Clone() {
    return std::make_unique<HXSharpenLeadEditFilter>(*this);
}

bool HXSharpenLeadEditFilter::SetOptionText(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    // Starts from the current settings and is changed locally, so refused text leaves the filter
    // as it was.
    HXSharpenSettings settings = GetSettings();
    if (!options.Parse(text, error) ||
        !options.TakeInteger("amount", -100, 100, settings.amount, error) ||
        !options.CheckAllTaken(error)) {
        return false;
    }
    // Taken only for the store. The snapshot above had its own short lock, and parsing runs
    // without one.
    HXExclusiveLock lock(*this);
    m_settings = settings;
    return true;
}

std::string HXSharpenLeadEditFilter::GetOptionText() const {
    // Uses the same option name that SetOptionText takes, so the text can be read back: an amount
    // of -35 gives "amount=-35".
    return "amount=" + std::to_string(GetSettings().amount);
}

// Soften and reduce noise.

HXSquareLeadEditFilter::HXSquareLeadEditFilter(const HXSquareLeadEditFilter& other)
    : HXExclusiveObject(), HXLeadEditFilter(other), m_settings(other.GetSettings()) {}

// Returns a copy, so a caller such as ApplyEffect goes on with steady values even if the settings
// are replaced meanwhile.
HXStrengthSettings HXSquareLeadEditFilter::GetSettings() const {
    HXExclusiveLock lock(*this);
    return m_settings;
}

bool HXSquareLeadEditFilter::ModifyOptions(HXWindow parent) {
    return RunDialog(kDialog, parent, m_settings, ValidStrength);
}

bool HXSquareLeadEditFilter::SetOptionText(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    HXStrengthSettings settings = GetSettings();
    if (!options.Parse(text, error) ||
        !options.TakeInteger("strength", 3, 11, settings.strength, error) ||
        !options.CheckAllTaken(error)) {
        return false;
    }
    HXExclusiveLock lock(*this);
    m_settings = settings;
    return true;
}

std::string HXSquareLeadEditFilter::GetOptionText() const {
    return "strength=" + std::to_string(GetSettings().strength);
}

HXSoftenLeadEditFilter::HXSoftenLeadEditFilter() : HXSquareLeadEditFilter("&Soften", "Soften", 4) {}

HXSoftenLeadEditFilter::HXSoftenLeadEditFilter(const HXSoftenLeadEditFilter& other)
    : HXExclusiveObject(), HXSquareLeadEditFilter(other) {}

bool HXSoftenLeadEditFilter::ApplyEffect(HXPackedBitmap& frame) {
    // Unlike the sharpen amount, the strength goes to the kernel unscaled.
    return HXSoften(frame, GetSettings().strength);
}

std::unique_ptr<HXEditFilter> HXSoftenLeadEditFilter::Clone() {
    return std::make_unique<HXSoftenLeadEditFilter>(*this);
}

HXReduceNoiseLeadEditFilter::HXReduceNoiseLeadEditFilter()
    : HXSquareLeadEditFilter("&Reduce Noise", "Reduce Noise", 4) {}

HXReduceNoiseLeadEditFilter::HXReduceNoiseLeadEditFilter(const HXReduceNoiseLeadEditFilter& other)
    : HXExclusiveObject(), HXSquareLeadEditFilter(other) {}

bool HXReduceNoiseLeadEditFilter::ModifyOptions(HXWindow parent) {
    // The body reads like the base class's, but kDialog is looked up by name from the class it is
    // written in and is not virtual. The inherited method would use the base's kDialog.
    return RunDialog(kDialog, parent, m_settings, ValidStrength);
}

bool HXReduceNoiseLeadEditFilter::ApplyEffect(HXPackedBitmap& frame) {
    return HXReduceNoise(frame, GetSettings().strength);
}

std::unique_ptr<HXEditFilter> HXReduceNoiseLeadEditFilter::Clone() {
    return std::make_unique<HXReduceNoiseLeadEditFilter>(*this);
}

// Add noise.

HXAddNoiseLeadEditFilter::HXAddNoiseLeadEditFilter()
    : HXLeadEditFilter("&Add Noise", "Add Noise", 4) {}

HXAddNoiseLeadEditFilter::HXAddNoiseLeadEditFilter(const HXAddNoiseLeadEditFilter& other)
    : HXExclusiveObject(), HXLeadEditFilter(other), m_settings(other.GetSettings()) {}

HXAddNoiseSettings HXAddNoiseLeadEditFilter::GetSettings() const {
    HXExclusiveLock lock(*this);
    return m_settings;
}

bool HXAddNoiseLeadEditFilter::ModifyOptions(HXWindow parent) {
    return RunDialog(kDialog, parent, m_settings, ValidNoise);
}

bool HXAddNoiseLeadEditFilter::ApplyEffect(HXPackedBitmap& frame) {
    // One snapshot serves both values, so strength and channel belong together even if the options
    // are changed during the call.
    const HXAddNoiseSettings settings = GetSettings();
    // A strength of 30 is passed as 300. The seed is computed before the kernel starts, while the
    // frame still holds the unchanged source pixels.
    return HXAddNoise(frame, settings.strength * 10, static_cast<HXNoiseChannel>(settings.channel),
                      PixelSeed(frame));
}

std::unique_ptr<HXEditFilter> HXAddNoiseLeadEditFilter::Clone() {
    return std::make_unique<HXAddNoiseLeadEditFilter>(*this);
}

bool HXAddNoiseLeadEditFilter::SetOptionText(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    HXAddNoiseSettings settings = GetSettings();
    if (!options.Parse(text, error) ||
        !options.TakeInteger("strength", 0, 100, settings.strength, error) ||
        !options.TakeChoice("channel", Names(kChannelNames), 0, settings.channel, error) ||
        !options.CheckAllTaken(error)) {
        return false;
    }
    HXExclusiveLock lock(*this);
    m_settings = settings;
    return true;
}

std::string HXAddNoiseLeadEditFilter::GetOptionText() const {
    const HXAddNoiseSettings settings = GetSettings();
    return "strength=" + std::to_string(settings.strength) +
           ",channel=" + std::string(kChannelNames[static_cast<std::size_t>(settings.channel)]);
}

// Negative.

HXNegativeLeadEditFilter::HXNegativeLeadEditFilter()
    : HXLeadEditFilter("&Negative", "Negative", 0) {}

HXNegativeLeadEditFilter::HXNegativeLeadEditFilter(const HXNegativeLeadEditFilter& other)
    : HXExclusiveObject(), HXLeadEditFilter(other) {}

bool HXNegativeLeadEditFilter::ApplyEffect(HXPackedBitmap& frame) {
    // Nothing to configure, so no snapshot or lock is needed here.
    return HXNegative(frame);
}

std::unique_ptr<HXEditFilter> HXNegativeLeadEditFilter::Clone() {
    return std::make_unique<HXNegativeLeadEditFilter>(*this);
}

bool HXNegativeLeadEditFilter::SetOptionText(std::string_view text, std::string& error) {
    return SetNoOptions(text, error);
}

// Emboss.

HXEmbossLeadEditFilter::HXEmbossLeadEditFilter() : HXLeadEditFilter("&Emboss", "Emboss", 4) {}

HXEmbossLeadEditFilter::HXEmbossLeadEditFilter(const HXEmbossLeadEditFilter& other)
    : HXExclusiveObject(), HXLeadEditFilter(other), m_settings(other.GetSettings()) {}

HXEmbossSettings HXEmbossLeadEditFilter::GetSettings() const {
    HXExclusiveLock lock(*this);
    return m_settings;
}

bool HXEmbossLeadEditFilter::ModifyOptions(HXWindow parent) {
    return RunDialog(kDialog, parent, m_settings, ValidEmboss);
}

bool HXEmbossLeadEditFilter::ApplyEffect(HXPackedBitmap& frame) {
    const HXEmbossSettings settings = GetSettings();
    // Direction code 2, west, is cast straight to the kernel's enumeration, so the order of
    // kDirectionNames must follow it. A depth of 40 is passed as 400.
    return HXEmboss(frame, static_cast<HXEmbossDirection>(settings.direction), settings.depth * 10);
}

std::unique_ptr<HXEditFilter> HXEmbossLeadEditFilter::Clone() {
    return std::make_unique<HXEmbossLeadEditFilter>(*this);
}

bool HXEmbossLeadEditFilter::SetOptionText(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    HXEmbossSettings settings = GetSettings();
    if (!options.Parse(text, error) ||
        !options.TakeChoice("light", Names(kDirectionNames), 0, settings.direction, error) ||
        !options.TakeInteger("depth", 0, 100, settings.depth, error) ||
        !options.CheckAllTaken(error)) {
        return false;
    }
    HXExclusiveLock lock(*this);
    m_settings = settings;
    return true;
}

std::string HXEmbossLeadEditFilter::GetOptionText() const {
    const HXEmbossSettings settings = GetSettings();
    // Direction 2 and depth 40 give "light=west,depth=40", in the names that SetOptionText takes.
    return "light=" + std::string(kDirectionNames[static_cast<std::size_t>(settings.direction)]) +
           ",depth=" + std::to_string(settings.depth);
}
