// The plain entry points the host resolves by name: PNG, JPEG, TIFF and WebP stills through
// FFmpeg's image codecs, each import and export filter named for its format.
#include <cstdio>
#include <cstring>
#include <string>

#include "export_options.h"
#include "handle_registry.h"
#include "mrpplugin.h"
#include "mrprowstride.h"
#include "still_export.h"
#include "still_file.h"
#include "still_formats.h"
#include "still_import.h"

using namespace hxstills;
using hxmovie::HandleRegistry;

namespace {

// How many slots GetPreferredExportFormat reads from the host's stream list; a slot may be null.
constexpr int32_t kMaxStreams = 2;

// Built on first use and shared by all calls. Imports and exports have separate registries, so the
// import calls look a handle up only among the open imports.
HandleRegistry<StillImport>& Imports() {
    static HandleRegistry<StillImport> registry;
    return registry;
}

HandleRegistry<StillExport>& Exports() {
    static HandleRegistry<StillExport> registry;
    return registry;
}

// size counts the terminator: a longer text is cut and still ends in a null. Passing the text
// through "%s" keeps a percent sign in it from being read as a format.
void CopyText(char* target, size_t size, const char* text) {
    std::snprintf(target, size, "%s", text);
}

// The range check for the index the host passes to the import calls, null when it is outside the
// list. Imports and exports are numbered separately, so one index may name different formats in
// the two lists.
const StillFormatEntry* ImportEntry(int32_t index) {
    const auto formats = ImportFormats();
    return index >= 0 && static_cast<size_t>(index) < formats.size()
               ? formats[static_cast<size_t>(index)]
               : nullptr;
}

const StillFormatEntry* ExportEntry(int32_t index) {
    const auto formats = ExportFormats();
    return index >= 0 && static_cast<size_t>(index) < formats.size()
               ? formats[static_cast<size_t>(index)]
               : nullptr;
}

// The size the host is told to allocate. For the lossy formats it has to stay the very size
// HoldsOptions compares with, or each block the host hands back would be refused or ignored.
uint32_t OptionsSize(const StillFormatEntry& entry) {
    return entry.lossy ? sizeof(StillExportOptions) : 0;
}

// The common part of both open calls. OpenExport passes -1 for fd, and OpenExportFile passes only
// descriptors from 0 up, so the sign of fd tells the two ways apart.
MRPHANDLE OpenExportInto(const char* path, int fd, MRPMOVIEINFO* movie, MRPSTREAMINFO** streams,
                         MRPFILTEROPTIONS* options, int32_t index) {
    const StillFormatEntry* entry = ExportEntry(index);
    if (entry == nullptr || movie == nullptr || movie->size != sizeof(MRPMOVIEINFO)) {
        return MRP_INVALID_HANDLE;
    }
    // The defaults stand for a lossless format, and for a lossy one whose block is null or of
    // another size.
    StillExportOptions settings{};
    SetDefaults(settings);
    if (entry->lossy && HoldsOptions(options)) {
        settings = *reinterpret_cast<const StillExportOptions*>(options);
    }
    // A block of the right size replaces the defaults whole, so one holding quality 0 refuses the
    // export here instead of falling back to 90.
    if (!IsValidOptions(settings)) {
        return MRP_INVALID_HANDLE;
    }
    return Exports().Add(StillExport::Open(*entry, path, fd, *movie, streams, settings.quality));
}

} // namespace

extern "C" {

// The two filter counts come from the same lists that ImportEntry and ExportEntry index, so the
// host's valid indexes run from 0 to the count less one.
MRP_EXPORT MRPBOOL16 GetPluginInfo(MRPPLUGININFO* info) {
    if (info == nullptr || info->size != sizeof(MRPPLUGININFO)) {
        return 0;
    }
    info->version = MRP_PLUGIN_VERSION;
    CopyText(info->name, sizeof(info->name), "Still Image Filters");
    CopyText(info->text1, sizeof(info->text1), "Halvex");
    CopyText(info->text2, sizeof(info->text2), "PNG, JPEG, TIFF and WebP stills through FFmpeg");
    CopyText(info->legal, sizeof(info->legal), "Uses the FFmpeg libraries under the LGPL/GPL");
    info->importFilters = static_cast<int32_t>(ImportFormats().size());
    info->exportFilters = static_cast<int32_t>(ExportFormats().size());
    info->editFilters = 0;
    return 1;
}

// The options size is 0 to match OpenImport, which ignores its options argument.
MRP_EXPORT MRPBOOL16 GetImportInformation(MRPIMPORTINFO* info, int32_t index) {
    const StillFormatEntry* entry = ImportEntry(index);
    if (info == nullptr || info->size != sizeof(MRPIMPORTINFO) || entry == nullptr) {
        return 0;
    }
    CopyText(info->extension, sizeof(info->extension), entry->extension);
    CopyText(info->name, sizeof(info->name), entry->name);
    info->streamTypes = MRP_STREAM_VIDEO;
    info->optionsSize = 0;
    return 1;
}

MRP_EXPORT MRPBOOL16 CanOpenFile(const char* path, int32_t index) {
    // By the signature alone: the filter of the file's format then opens it, and a damaged
    // file is refused there with its reason.
    const StillFormatEntry* entry = ImportEntry(index);
    // Filled in by SniffStillFormat, and compared with the entry's format only once that call has
    // succeeded.
    StillFormat format{};
    return entry != nullptr && SniffStillFormat(ReadFileHead(path, 16), format) &&
                   format == entry->format
               ? 1
               : 0;
}

// The index only has to be in range: Open is given the path alone, so the index does not choose
// the format.
MRP_EXPORT MRPHANDLE OpenImport(const char* path, MRPFILTEROPTIONS*, int32_t index) {
    if (ImportEntry(index) == nullptr) {
        return MRP_INVALID_HANDLE;
    }
    return Imports().Add(StillImport::Open(path));
}

// The size field must match before the whole structure is assigned, because the assignment writes
// sizeof(MRPMOVIEINFO) bytes into the host's memory.
MRP_EXPORT MRPBOOL16 GetMovieInformation(MRPHANDLE handle, MRPMOVIEINFO* info, int32_t index) {
    StillImport* still = ImportEntry(index) != nullptr ? Imports().Find(handle) : nullptr;
    if (still == nullptr || info == nullptr || info->size != sizeof(MRPMOVIEINFO)) {
        return 0;
    }
    *info = still->MovieInfo();
    return 1;
}

// Stream 0 is the only one a still has; another stream, a bad index or an unknown handle gives 0.
MRP_EXPORT int32_t GetStreamInfoSize(MRPHANDLE handle, int32_t stream, int32_t index) {
    StillImport* still = ImportEntry(index) != nullptr ? Imports().Find(handle) : nullptr;
    return still == nullptr || stream != 0 ? 0 : still->StreamInfoSize();
}

MRP_EXPORT MRPBOOL16 GetStreamInformation(MRPHANDLE handle, MRPSTREAMINFO* info, int32_t stream,
                                          int32_t index) {
    StillImport* still = ImportEntry(index) != nullptr ? Imports().Find(handle) : nullptr;
    return still != nullptr && info != nullptr && still->StreamInfo(*info, stream) ? 1 : 0;
}

MRP_EXPORT MRPBOOL16 ReadData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame,
                              int32_t index) {
    StillImport* still = ImportEntry(index) != nullptr ? Imports().Find(handle) : nullptr;
    return still != nullptr && still->Read(data, frame) ? 1 : 0;
}

// The single frame 0 is its own key frame. Here 0 is a real answer and -1 the failure, unlike the
// calls that return 0 for failure.
MRP_EXPORT int32_t GetNearestKeyFrame(MRPHANDLE handle, int32_t stream, int32_t frame,
                                      int32_t index) {
    StillImport* still = ImportEntry(index) != nullptr ? Imports().Find(handle) : nullptr;
    return still != nullptr && stream == 0 && frame == 0 ? 0 : -1;
}

// Remove hands over ownership, and the temporary that receives it is destroyed at the end of the
// statement, so the import is freed here.
MRP_EXPORT MRPBOOL16 CloseImport(MRPHANDLE handle, int32_t index) {
    return ImportEntry(index) != nullptr && Imports().Remove(handle) != nullptr ? 1 : 0;
}

MRP_EXPORT MRPBOOL16 GetExportInformation(MRPEXPORTINFO* info, int32_t index) {
    const StillFormatEntry* entry = ExportEntry(index);
    if (info == nullptr || info->size != sizeof(MRPEXPORTINFO) || entry == nullptr) {
        return 0;
    }
    CopyText(info->extension, sizeof(info->extension), entry->extension);
    CopyText(info->name, sizeof(info->name), entry->name);
    info->streamTypes = MRP_STREAM_VIDEO;
    info->optionsSize = OptionsSize(*entry);
    return 1;
}

MRP_EXPORT MRPBOOL16 IsStillExport(int32_t index) {
    return ExportEntry(index) != nullptr ? 1 : 0;
}

// A lossless filter succeeds without touching options, which may then be null. A lossy one needs
// the block's size field set beforehand, since HoldsOptions reads it before the defaults are
// written.
MRP_EXPORT MRPBOOL16 GetDefaultExportOptions(MRPFILTEROPTIONS* options, int32_t index) {
    const StillFormatEntry* entry = ExportEntry(index);
    if (entry == nullptr) {
        return 0;
    }
    if (!entry->lossy) {
        return 1;
    }
    if (!HoldsOptions(options)) {
        return 0;
    }
    SetDefaults(*reinterpret_cast<StillExportOptions*>(options));
    return 1;
}

// Changes a copy of the block and stores it only when the option was accepted, so a refused value
// leaves the host's block as it was.
MRP_EXPORT MRPBOOL16 SetExportOptionText(MRPFILTEROPTIONS* options, const char* key,
                                         const char* value, char* error, int32_t errorSize,
                                         int32_t index) {
    const StillFormatEntry* entry = ExportEntry(index);
    std::string message;
    bool set = false;
    if (entry == nullptr || !entry->lossy) {
        message = "this export filter has no options";
    } else if (!HoldsOptions(options) || key == nullptr || value == nullptr) {
        message = "the options block is not this filter's";
    } else {
        StillExportOptions working = *reinterpret_cast<StillExportOptions*>(options);
        // A block of the right size with a quality out of range starts again from the defaults:
        // quality 0 becomes 90 before the key is applied.
        if (!IsValidOptions(working)) {
            SetDefaults(working);
        }
        // The key "?" also returns false, which is how its list of options reaches the host
        // through the error buffer.
        set = SetOptionText(working, key, value, message);
        if (set) {
            *reinterpret_cast<StillExportOptions*>(options) = working;
        }
    }
    if (!set && error != nullptr && errorSize > 0) {
        CopyText(error, static_cast<size_t>(errorSize), message.c_str());
    }
    return set ? 1 : 0;
}

// Rewrites the video headers in place to a layout EncodeStill takes: uncompressed, at 24 bits, or
// at 8 bits for the lossless formats. Other streams are left as they are.
MRP_EXPORT MRPBOOL16 GetPreferredExportFormat(MRPSTREAMINFO** streams, int32_t index) {
    const StillFormatEntry* entry = ExportEntry(index);
    if (streams == nullptr || entry == nullptr) {
        return 0;
    }
    for (int32_t i = 0; i < kMaxStreams; ++i) {
        MRPSTREAMINFO* info = streams[i];
        // The length is tested before the header is touched, so a block too short to reach the
        // colour table's offset is skipped rather than written to.
        if (info == nullptr || info->kind != MRP_STREAM_VIDEO ||
            MRPStreamInfoLength(info) < MRP_STREAMINFO_COLOURS_OFFSET) {
            continue;
        }
        auto* header = reinterpret_cast<MRPBITMAPINFOHEADER*>(reinterpret_cast<uint8_t*>(info) +
                                                              MRP_STREAMINFO_HEADER_OFFSET);
        // PNG and TIFF keep 8-bit frames with their palette; JPEG and WebP have none.
        const uint16_t bits = !entry->lossy && header->biBitCount == 8 ? 8 : 24;
        header->biBitCount = bits;
        header->biCompression = MRP_BI_RGB;
        // Computed from the new depth, not the one the host proposed: a 32-bit frame of 640 x 480
        // becomes 24-bit, with 1920 bytes of pixels a row. A height of 0 or less gives size 0
        // instead of wrapping in the unsigned conversion.
        header->biSizeImage =
            static_cast<uint32_t>(MRPRowStride(header->biWidth, bits) *
                                  static_cast<size_t>(header->biHeight > 0 ? header->biHeight : 0));
    }
    return 1;
}

MRP_EXPORT MRPHANDLE OpenExport(const char* path, MRPMOVIEINFO* movie, MRPSTREAMINFO** streams,
                                MRPFILTEROPTIONS* options, int32_t index) {
    return path == nullptr ? MRP_INVALID_HANDLE
                           : OpenExportInto(path, -1, movie, streams, options, index);
}

// A negative descriptor is refused here because OpenExportInto would pass it on as the mark for
// opening by path.
MRP_EXPORT MRPHANDLE OpenExportFile(int32_t fd, const char* path, MRPMOVIEINFO* movie,
                                    MRPSTREAMINFO** streams, MRPFILTEROPTIONS* options,
                                    int32_t index) {
    return fd < 0 ? MRP_INVALID_HANDLE : OpenExportInto(path, fd, movie, streams, options, index);
}

MRP_EXPORT MRPBOOL16 WriteData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame,
                               int32_t index) {
    StillExport* still = ExportEntry(index) != nullptr ? Exports().Find(handle) : nullptr;
    return still != nullptr && still->Write(data, frame) ? 1 : 0;
}

// The export leaves the registry before Close runs, so its handle is gone even when Close fails
// and 0 is returned. The object itself is destroyed on return.
MRP_EXPORT MRPBOOL16 CloseExport(MRPHANDLE handle, int32_t index) {
    std::unique_ptr<StillExport> still =
        ExportEntry(index) != nullptr ? Exports().Remove(handle) : nullptr;
    return still != nullptr && still->Close() ? 1 : 0;
}

} // extern "C"
