// The entry points of the colour-reduction filter, exported under their plain names.
#include "dither_stream.h"
#include "hxbmp24_options.h"
#include "module_path.h"
#include "mrpplugin.h"
#include "named_options.h"
#include "options_loading.h"
#include "plugin_dialogs.h"
#include "plugin_strings.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

using namespace hxbmp24;

namespace {

constexpr MRPBOOL16 kTrue = 1;
constexpr MRPBOOL16 kFalse = 0;

// Cuts a longer text at N - 1 characters and zeroes the rest, so the field ends in a zero and
// keeps no old bytes. In an 8-byte field a 10-character text keeps 7 characters and one zero.
template <std::size_t N> void CopyText(char (&field)[N], std::string_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, N - length);
}

// The size field is what tells this filter's block from another, so it must be set before any
// entry point is called. The result points into the caller's own block: writes through it change
// the host's record directly.
Hxbmp24Options* AsOptions(MRPFILTEROPTIONS* block) {
    if (block == nullptr || block->size != kOptionsSize) {
        return nullptr;
    }
    return reinterpret_cast<Hxbmp24Options*>(block);
}

MRPIMAGEDATAFORMAT* AsImageFormat(void* format) {
    auto* image = static_cast<MRPIMAGEDATAFORMAT*>(format);
    return image != nullptr && image->size == kImageFormatSize ? image : nullptr;
}

// The count comes from a record the host keeps, so it is checked before it serves as a length.
// Palette and the copy in GetOutputFormat rely on this check.
bool ColourCountInRange(const Hxbmp24Options& options) {
    return options.colourCount >= 0 && options.colourCount <= kMaxColours;
}

// A view into the record, not a copy. Call it only after ColourCountInRange: a count of -1 would
// turn into an enormous std::size_t.
std::span<const MRPRGBQUAD> Palette(const Hxbmp24Options& options) {
    return {options.palette, std::size_t(options.colourCount)};
}

void UseOmniPalette(Hxbmp24Options& options) {
    options.useOmni = 1;
    // A path that does not fit the field would name another file: keep none instead.
    if (!StorePath(options, OmniPalettePath())) {
        options.palettePath[0] = '\0';
    }
    // The result is ignored on purpose of the flow: when the file does not load, the record still
    // says Omni and has an empty palette, and the defaults still count as given.
    LoadPaletteFromPath(options);
}

} // namespace

extern "C" {

MRPBOOL16 GetPluginInfo(MRPPLUGININFO* info) {
    if (info == nullptr || info->size != kPluginInfoSize) {
        return kFalse;
    }
    info->version = MRP_PLUGIN_VERSION;
    CopyText(info->name, LoadString(StringId::Name));
    CopyText(info->text1, LoadString(StringId::Maker));
    CopyText(info->text2, LoadString(StringId::Maker2));
    CopyText(info->legal, LoadString(StringId::Notice));
    // With a single edit filter, index 0 is the one valid index; GetFilterCaps,
    // GetEditFilterInformation and Filter refuse others.
    info->importFilters = 0;
    info->exportFilters = 0;
    info->editFilters = 1;
    return kTrue;
}

MRPBOOL16 DisplayAboutBox(MRPWINDOW parent) {
    return ShowAboutBox(parent) ? kTrue : kFalse;
}

MRPBOOL16 GetFilterCaps(int32_t capability, int32_t index) {
    if (index != 0) {
        return kFalse;
    }
    switch (capability) {
    case MRP_CAP_ACCEPTS_DEPENDENT_FRAMES:
    case MRP_CAP_CHANGES_FORMAT:
    case MRP_CAP_TO_8_BIT:
    case MRP_CAP_WHOLE_MOVIE_DEPTH_CHECKED:
        return kTrue;
    default:
        return kFalse;
    }
}

MRPBOOL16 GetEditFilterInformation(MRPEDITFILTERINFO* info, int32_t index) {
    if (index != 0 || info == nullptr || info->size != kEditFilterInfoSize) {
        return kFalse;
    }
    info->streamKind = MRP_FILTER_VIDEO;
    CopyText(info->menu, LoadString(StringId::Menu));
    CopyText(info->subMenu, "");
    CopyText(info->item, LoadString(StringId::Item));
    CopyText(info->description, LoadString(StringId::Description));
    // This is the size AsOptions compares with block->size, so a block made from this answer is
    // accepted by the calls that follow.
    info->optionsSize = kOptionsSize;
    return kTrue;
}

// Only block->size has to be valid on entry. The stream pointer must be cleared because Filter and
// CloseFilterStream take a non-null one for a live stream.
MRPBOOL16 GetDefaultFilterOptions(MRPFILTEROPTIONS* block, int32_t /*index*/) {
    Hxbmp24Options* options = AsOptions(block);
    if (options == nullptr) {
        return kFalse;
    }
    // The block is new: whatever the field holds is not a stream of ours.
    options->stream = nullptr;
    UseOmniPalette(*options);
    return kTrue;
}

// The dialog works on the host's record itself. When it is cancelled or cannot be shown, the call
// returns before the palette is loaded again.
MRPBOOL16 ModifyFilterOptions(MRPFILTEROPTIONS* block, MRPWINDOW parent, int32_t /*index*/) {
    Hxbmp24Options* options = AsOptions(block);
    if (options == nullptr || !ShowOptionsDialog(*options, parent)) {
        return kFalse;
    }
    // The dialog has validated the path; a file that changed since then still fails here
    // rather than leaving a palette that no longer matches the record.
    return LoadPaletteFromPath(*options) ? kTrue : kFalse;
}

MRPBOOL16 GetPreferredFormat(void* format, int32_t /*index*/) {
    MRPIMAGEDATAFORMAT* image = AsImageFormat(format);
    if (image == nullptr) {
        return kFalse;
    }
    image->header.biBitCount = 24;
    image->header.biCompression = MRP_BI_RGB;
    return kTrue;
}

MRPBOOL16 GetOutputFormat(MRPFILTEROPTIONS* block, void* input, void* output, int32_t /*index*/) {
    Hxbmp24Options* options = AsOptions(block);
    MRPIMAGEDATAFORMAT* in = AsImageFormat(input);
    MRPIMAGEDATAFORMAT* out = AsImageFormat(output);
    if (options == nullptr || in == nullptr || out == nullptr || !ColourCountInRange(*options)) {
        return kFalse;
    }
    // The whole input header is copied first and the depth set afterwards; the other way round,
    // the copy would bring back the input's depth.
    out->header = in->header;
    std::copy_n(options->palette, options->colourCount, out->colours);
    out->header.biBitCount = 8;
    return kTrue;
}

MRPBOOL16 OpenFilterStream(MRPFILTEROPTIONS* block, void* input, void* output, int32_t /*index*/) {
    Hxbmp24Options* options = AsOptions(block);
    MRPIMAGEDATAFORMAT* in = AsImageFormat(input);
    MRPIMAGEDATAFORMAT* out = AsImageFormat(output);
    if (options == nullptr || in == nullptr || out == nullptr || !ColourCountInRange(*options)) {
        return kFalse;
    }
    // Out of memory leaves no stream; the open still succeeds and every frame then fails.
    options->stream = DitherStream::Create(in->header, out->header, Palette(*options)).release();
    return kTrue;
}

MRPBOOL16 Filter(MRPFILTEROPTIONS* block, void* data, int32_t index) {
    Hxbmp24Options* options = AsOptions(block);
    auto* frame = static_cast<MRPFILTERDATA*>(data);
    // The tests run left to right, so each pointer is known to be non-null before it is read. A
    // null stream covers a filter not yet opened, one already closed and a failed creation.
    if (index != 0 || options == nullptr || frame == nullptr || frame->size != kFilterDataSize ||
        options->stream == nullptr) {
        return kFalse;
    }
    return options->stream->ConvertFrame(frame->source, frame->destination) ? kTrue : kFalse;
}

MRPBOOL16 CloseFilterStream(MRPFILTEROPTIONS* block, int32_t /*index*/) {
    Hxbmp24Options* options = AsOptions(block);
    if (options == nullptr) {
        return kFalse;
    }
    // The local owner deletes the stream on return. Clearing the field makes a second close
    // harmless, since deleting null does nothing, and makes a later Filter call fail; closing
    // without a stream succeeds too.
    std::unique_ptr<DitherStream> closing(options->stream);
    options->stream = nullptr;
    return kTrue;
}

MRPBOOL16 SetFilterOptionText(MRPFILTEROPTIONS* block, const char* key, const char* value,
                              char* error, int32_t errorSize, int32_t /*index*/) {
    Hxbmp24Options* options = AsOptions(block);
    // This text stands whenever SetNamedOption is not reached, which includes a null key or value.
    // Those are tested first because a string_view cannot be made from a null pointer.
    std::string why = "the options block is not this filter's";
    if (options != nullptr && key != nullptr && value != nullptr &&
        SetNamedOption(*options, key, value, why)) {
        return kTrue;
    }
    if (error != nullptr && errorSize > 0) {
        // One byte is kept for the terminator: an errorSize of 16 passes on the first 15
        // characters.
        const std::size_t length = std::min(why.size(), std::size_t(errorSize) - 1);
        std::memcpy(error, why.data(), length);
        error[length] = '\0';
    }
    return kFalse;
}

// Unlike the error text above, an option text is never cut, since a shortened path would name
// another file. The size must exceed the length to leave room for the terminator: the six
// characters of "omni=1" need a textSize of 7.
MRPBOOL16 GetFilterOptionText(const MRPFILTEROPTIONS* block, char* text, int32_t textSize,
                              int32_t /*index*/) {
    // The const_cast only lets AsOptions be shared; the result is const again and nothing is
    // written through it.
    const Hxbmp24Options* options = AsOptions(const_cast<MRPFILTEROPTIONS*>(block));
    std::string named;
    if (options == nullptr || text == nullptr || textSize <= 0 ||
        !NamedOptionText(*options, named) || named.size() >= std::size_t(textSize)) {
        return kFalse;
    }
    std::memcpy(text, named.c_str(), named.size() + 1);
    return kTrue;
}

// Replaces the colours and their count but leaves the path and the Omni flag, so a later load from
// the path replaces these colours. Null colours with a count of 0 are valid and empty the palette.
MRPBOOL16 SetPalette(const MRPRGBQUAD* colours, int32_t count, MRPFILTEROPTIONS* block,
                     int32_t /*index*/) {
    Hxbmp24Options* options = AsOptions(block);
    if (options == nullptr || count < 0 || count > kMaxColours ||
        (colours == nullptr && count > 0)) {
        return kFalse;
    }
    std::copy_n(colours, count, options->palette);
    options->colourCount = count;
    return kTrue;
}

} // extern "C"
