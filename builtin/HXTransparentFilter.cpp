/*
 * Combines a still image with movie frames, letting the lower picture show wherever the upper one
 * is transparent. OpenStream must come first: it loads the still and stretches it to the frame
 * size. Filter then checks each pair of frames and hands them to Combine, until CloseStream drops
 * the still. The flag m_stillOnTop decides which picture is the upper one and sets the overlay and
 * underlay classes apart. Settings, remembered input format and still are shared state, guarded by
 * the object's lock.
 */
#include "HXTransparentFilter.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "HXFilterDialogs.h"
#include "HXImageFile.h"

namespace {

// A layer's pixels as blue, green, red, with the layer's colour table unpacked once.
struct Layer {
    // Held by reference, so the bitmap must outlive the layer.
    const HXPackedBitmap& frame;
    // Zeroed at the start, so an index past the unpacked colours reads as black.
    std::array<uint8_t, 256 * 3> table{};
    uint32_t colours = 0;
    uint32_t bytes = 0;

    explicit Layer(const HXPackedBitmap& f) : frame(f), bytes(f.BitCount() / 8u) {
        colours = FrameColourCount(f);
        const MRPRGBQUAD* entries = f.GetColours();
        for (uint32_t i = 0; i < colours; ++i) {
            table[i * 3] = entries[i].rgbBlue;
            table[i * 3 + 1] = entries[i].rgbGreen;
            table[i * 3 + 2] = entries[i].rgbRed;
        }
    }
    // Gives a pointer to three bytes, blue first, either into the table for 8-bit rows or into the
    // row itself. With 32-bit pixels the fourth byte is not read. The pointer is good only as long
    // as the layer and the row are.
    const uint8_t* Pixel(const uint8_t* row, uint32_t x) const {
        return bytes == 1 ? &table[std::size_t{row[x]} * 3] : row + std::size_t{x} * bytes;
    }
};

bool Within(uint8_t a, uint8_t b, int32_t limit) {
    return std::abs(int32_t{a} - int32_t{b}) <= limit;
}

} // namespace

HXTransparentFilter::HXTransparentFilter(bool stillOnTop) : m_stillOnTop(stillOnTop) {}

HXTransparentSettings HXTransparentFilter::GetSettings() const {
    HXExclusiveLock lock(*this);
    return m_settings;
}

// New mode, colour and tolerance values reach Combine with the next frame, but a new path has no
// effect until the stream is closed and opened again, because the still is loaded in OpenStream.
void HXTransparentFilter::SetSettings(const HXTransparentSettings& settings) {
    HXExclusiveLock lock(*this);
    m_settings = settings;
    // The format belongs to whoever showed the dialog; keeping the pointer would outlive it.
    m_settings.input = nullptr;
}

void HXTransparentFilter::SetInputFormat(const MRPIMAGEDATAFORMAT& format) {
    RememberInput(&format);
}

void HXTransparentFilter::SetInputFormat(const void* format) {
    RememberInput(format);
}

// Empty until a format long enough for the image header has been seen.
std::optional<MRPIMAGEDATAFORMAT> HXTransparentFilter::GetInputFormat() const {
    HXExclusiveLock lock(*this);
    return m_input;
}

// A copy, since the caller's record does not live as long as the filter; one too short to
// hold the image header is not kept, and bytes past its size word stay zero.
void HXTransparentFilter::RememberInput(const void* format) {
    MRPIMAGEDATAFORMAT copy{};
    // A rejected format leaves the one remembered earlier in place.
    if (!CopyFilterFormat(format, &copy, sizeof(copy)) ||
        copy.size < offsetof(MRPIMAGEDATAFORMAT, colours)) {
        return;
    }
    HXExclusiveLock lock(*this);
    m_input = copy;
}

bool HXTransparentFilter::GetCaps(int32_t code, bool& value) {
    // Other codes get false in value; the return stays true for them too.
    value = code == MRP_CAP_NOT_ASKED || code == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES ||
            code == MRP_CAP_CHANGES_FORMAT;
    return true;
}

bool HXTransparentFilter::GetPreferredFormat(void* format) {
    if (format == nullptr) {
        return false;
    }
    // Remembered before the header is changed below, so the dialog is given the format as it was
    // offered.
    RememberInput(format);
    MRPBITMAPINFOHEADER& header = FormatHeader(format);
    // Combine reads pixels straight from the rows, which needs uncompressed frames.
    header.biCompression = MRP_BI_RGB;
    // Underlay compares palette indices of the frames, which must then be 8-bit.
    if (!m_stillOnTop && GetSettings().mode == 0) {
        header.biBitCount = 8;
    }
    return true;
}

bool HXTransparentFilter::GetOutputFormat(const void* input, void* output) {
    if (!CopyFilterFormat(input, output, sizeof(MRPIMAGEDATAFORMAT))) {
        return false;
    }
    MRPBITMAPINFOHEADER& header = FormatHeader(output);
    // Combine writes three bytes per pixel whatever depth comes in. The colour count and byte
    // count of the input no longer apply, so both are cleared.
    header.biBitCount = 24;
    header.biClrUsed = 0;
    header.biSizeImage = 0;
    return true;
}

bool HXTransparentFilter::ModifyOptions(HXWindow parent) {
    HXTransparentSettings working = GetSettings();
    const std::optional<MRPIMAGEDATAFORMAT> input = GetInputFormat();
    // Points at the local copy, which lasts for the dialog's run; SetSettings drops the pointer
    // afterwards.
    working.input = input ? &*input : nullptr;
    const std::string_view dialog = m_stillOnTop ? kDialog : HXUnderlayEditFilter::kDialog;
    if (!Dialogs().RunFilterOptions(dialog, parent, &working)) {
        return false;
    }
    SetSettings(working);
    return true;
}

bool HXTransparentFilter::OpenStream(void* input, void*) {
    HXExclusiveLock lock(*this);
    // RememberInput takes the same lock again, so the lock must allow nested use by one thread.
    RememberInput(input);
    // A still that is already loaded means the stream is open, and a second open fails without
    // disturbing it.
    if (m_still || input == nullptr || m_settings.path.empty()) {
        return false;
    }
    std::unique_ptr<HXPackedBitmap> still = HXLoadImageFile(m_settings.path);
    if (!still || !still->IsValid()) {
        return false;
    }
    const MRPBITMAPINFOHEADER& frame = FormatHeader(input);
    // Heights are compared without their sign, since the sign only tells the row order.
    if (still->Width() != frame.biWidth || std::abs(still->Height()) != std::abs(frame.biHeight)) {
        MRPBITMAPINFOHEADER header = *still->GetHeader();
        header.biWidth = frame.biWidth;
        // The stretched copy keeps the still's own row order: a still of height -100 for a frame
        // of 240 rows becomes -240.
        header.biHeight =
            still->Height() < 0 ? -std::abs(frame.biHeight) : std::abs(frame.biHeight);
        header.biSizeImage = 0;
        // The bitmap constructor expects the colour table right behind the header, so both go into
        // one block. Unused entries stay zero.
        std::vector<uint8_t> block(sizeof(header) + 256 * sizeof(MRPRGBQUAD), 0);
        std::memcpy(block.data(), &header, sizeof(header));
        if (still->BitCount() == 8) {
            std::memcpy(block.data() + sizeof(header), still->GetColours(),
                        still->GetColourCount() * sizeof(MRPRGBQUAD));
        }
        auto stretched = std::make_unique<HXPackedBitmap>(
            reinterpret_cast<const MRPBITMAPINFOHEADER*>(block.data()), 256);
        if (!stretched->IsValid() || !stretched->StretchCopyFrom(*still)) {
            return false;
        }
        still = std::move(stretched);
    }
    // Members are set only after every step has worked, so a failed load or stretch leaves the
    // filter closed.
    m_still = std::move(still);
    m_ready = true;
    return true;
}

bool HXTransparentFilter::CloseStream() {
    HXExclusiveLock lock(*this);
    // Harmless when no stream is open, and it clears the way for the next OpenStream to load the
    // still anew.
    m_ready = false;
    m_still.reset();
    return true;
}

bool HXTransparentFilter::Filter(void* data) {
    // Held for the whole frame, because Combine reads m_still and m_settings without taking the
    // lock itself.
    HXExclusiveLock lock(*this);
    const MRPFILTERDATA* record = VideoFilterData(data);
    if (record == nullptr || !m_ready || !m_still) {
        return false;
    }
    HXFilterFrames frames(*record);
    // Combine walks all three bitmaps with one width and height and writes three bytes per pixel,
    // so a mismatch let through here would run past a row or a buffer.
    if (!frames.Usable() || frames.destination.BitCount() != 24 ||
        frames.source.Width() != m_still->Width() ||
        std::abs(frames.source.Height()) != std::abs(m_still->Height()) ||
        frames.destination.Width() != m_still->Width() ||
        std::abs(frames.destination.Height()) != std::abs(m_still->Height())) {
        return false;
    }
    return Combine(frames.source, frames.destination);
}

bool HXTransparentFilter::Combine(const HXPackedBitmap& frame, HXPackedBitmap& destination) const {
    const HXPackedBitmap& topFrame = m_stillOnTop ? *m_still : frame;
    const HXPackedBitmap& bottomFrame = m_stillOnTop ? frame : *m_still;
    const bool byIndex = m_settings.mode == 0;
    // Mode 0 compares the bytes of the upper row with an index, which makes sense only when they
    // are palette indices.
    if (byIndex && topFrame.BitCount() != 8) {
        return false;
    }
    const Layer top(topFrame);
    const Layer bottom(bottomFrame);
    const auto width = static_cast<uint32_t>(destination.Width());
    const auto height = static_cast<uint32_t>(std::abs(destination.Height()));
    const auto index = static_cast<uint8_t>(m_settings.paletteIndex);
    // Red sits in the lowest byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    const uint8_t red = m_settings.colour & 0xFF;
    const uint8_t green = (m_settings.colour >> 8) & 0xFF;
    const uint8_t blue = (m_settings.colour >> 16) & 0xFF;
    // Turns a percentage into a distance per channel, rounded down: 10 gives 25, and 100 gives
    // 255, at which every colour matches.
    const int32_t limit = m_settings.tolerance * 255 / 100;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* topRow = topFrame.GetBits() + std::size_t{y} * topFrame.GetRowStride();
        const uint8_t* bottomRow =
            bottomFrame.GetBits() + std::size_t{y} * bottomFrame.GetRowStride();
        uint8_t* out = destination.GetBits() + std::size_t{y} * destination.GetRowStride();
        for (uint32_t x = 0; x < width; ++x, out += 3) {
            bool transparent = false;
            if (byIndex) {
                transparent = topRow[x] == index;
            } else if (top.bytes == 1 && topRow[x] >= top.colours) {
                // An index beyond the upper picture's table has no colour to compare, so the lower
                // picture shows through. In the lower picture such an index comes out black.
                transparent = true;
            } else {
                const uint8_t* p = top.Pixel(topRow, x);
                transparent = m_settings.tolerance == 0
                                  ? p[0] == blue && p[1] == green && p[2] == red
                                  : Within(p[0], blue, limit) && Within(p[1], green, limit) &&
                                        Within(p[2], red, limit);
            }
            // Both layers deliver blue, green and red in the same order, so pictures of different
            // depths can be mixed pixel by pixel.
            const uint8_t* chosen = transparent ? bottom.Pixel(bottomRow, x) : top.Pixel(topRow, x);
            out[0] = chosen[0];
            out[1] = chosen[1];
            out[2] = chosen[2];
        }
    }
    return true;
}

void HXTransparentFilter::GetName(std::string& name) {
    name = (m_stillOnTop ? "Overlay " : "Underlay ") + GetSettings().path;
}

bool HXTransparentFilter::SetOptionText(std::string_view text, std::string& error) {
    HXFilterOptionList options;
    // Works on a copy, so a text with any faulty option changes nothing. The limits matter later:
    // Combine cuts the index to one byte and treats the tolerance as a percentage.
    HXTransparentSettings settings = GetSettings();
    if (!options.Parse(text, error) || !options.TakeText("file", settings.path, error) ||
        !options.TakeChoice("mode", {"index", "colour"}, 0, settings.mode, error) ||
        !options.TakeColour("colour", settings.colour, error) ||
        !options.TakeInteger("tolerance", 0, 100, settings.tolerance, error) ||
        !options.TakeInteger("index", 0, 255, settings.paletteIndex, error) ||
        !options.CheckAllTaken(error)) {
        return false;
    }
    SetSettings(settings);
    return true;
}

std::string HXTransparentFilter::GetOptionText() const {
    const HXTransparentSettings settings = GetSettings();
    // Writes the same option names that SetOptionText reads, with the mode as a word instead of
    // its number.
    return "file=" + settings.path + ",mode=" + (settings.mode == 0 ? "index" : "colour") +
           ",colour=" + HXColourText(settings.colour) +
           ",tolerance=" + std::to_string(settings.tolerance) +
           ",index=" + std::to_string(settings.paletteIndex);
}

HXOverlayEditFilter::HXOverlayEditFilter() : HXTransparentFilter(true) {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", "&Overlay", "Overlay still image", 4);
}

// Copies start from the default settings, as every clone of the registered prototype does,
// but show the prototype's dialogs.
HXOverlayEditFilter::HXOverlayEditFilter(const HXOverlayEditFilter& other)
    : HXExclusiveObject(), HXTransparentFilter(true) {
    SetDialogs(other.Dialogs());
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", "&Overlay", "Overlay still Image", 4);
}

// The clone has no still of its own until its OpenStream has run.
std::unique_ptr<HXEditFilter> HXOverlayEditFilter::Clone() {
    return std::make_unique<HXOverlayEditFilter>(*this);
}

HXUnderlayEditFilter::HXUnderlayEditFilter() : HXTransparentFilter(false) {
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", "&Underlay", "Underlay still image",
                       4);
}

// As with the overlay, settings, remembered input and loaded still are not carried over; the
// dialogs are.
HXUnderlayEditFilter::HXUnderlayEditFilter(const HXUnderlayEditFilter& other)
    : HXExclusiveObject(), HXTransparentFilter(false) {
    SetDialogs(other.Dialogs());
    FillEditFilterInfo(m_editInfo, MRP_FILTER_VIDEO, "Video", "&Underlay", "Underlay still Image",
                       4);
}

std::unique_ptr<HXEditFilter> HXUnderlayEditFilter::Clone() {
    return std::make_unique<HXUnderlayEditFilter>(*this);
}
