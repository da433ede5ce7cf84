// The plain entry points the host resolves by name. Each checks the records it is given
// and forwards to the movie import and export objects behind the handles.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "container_codecs.h"
#include "dialogs/movie_dialogs.h"
#include "export_option_text.h"
#include "filter_catalogue.h"
#include "handle_registry.h"
#include "import_option_text.h"
#include "movie_import.h"
#include "movie_writer.h"
#include "mrpinputfile.h"
#include "mrpplugin.h"
#include "mrprowstride.h"

using namespace hxmovie;

namespace {

// A movie has at most one video and one sound stream; the host's per-stream arrays have room
// for both.
constexpr int32_t kMaxStreams = 2;

// One registry serves all the import entry points and is built on first use. OpenImport adds a
// movie, the reading calls look it up by handle, and CloseImport takes it out again.
HandleRegistry<HXMovieImport>& Imports() {
    static HandleRegistry<HXMovieImport> registry;
    return registry;
}

// Kept apart from the import registry, so a handle given to an export call is looked up among
// writers only.
HandleRegistry<HXMovieWriter>& Exports() {
    static HandleRegistry<HXMovieWriter> registry;
    return registry;
}

// Text too long for the target is cut, and the result still ends in a zero: a size of 4 turns
// "Movie" into "Mov". The size must be the real room at the target, since nothing else limits the
// write.
void CopyText(char* target, size_t size, const char* text) {
    std::snprintf(target, size, "%s", text);
}

// With n filters, 0 to n - 1 pass. Entry points test this before they index the catalogue, and the
// sign is tested before the cast because a negative number would turn into a huge unsigned one.
bool IsImportIndex(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < ImportFilters().size();
}

// The same range test over the export catalogue, whose length is its own, so an index valid for
// imports may fail here.
bool IsExportIndex(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < ExportFilters().size();
}

// GetExportInformation tells the host this size and HoldsOptions compares against it. Both must
// keep using this function, or blocks allocated as told would be refused. A filter without options
// has size 0.
uint32_t OptionsSize(ExportOptionsKind kind) {
    switch (kind) {
    case ExportOptionsKind::Avi:
        return sizeof(AviExportOptions);
    case ExportOptionsKind::Movie:
        return sizeof(MovieExportOptions);
    case ExportOptionsKind::None:
        break;
    }
    return 0;
}

// The block the host allocated with the size this filter declared.
bool HoldsOptions(const MRPFILTEROPTIONS* options, ExportOptionsKind kind) {
    // The null test comes first because the size is read through the pointer. A match is what
    // allows the casts to the concrete options records elsewhere, so call this before any of them.
    return options != nullptr && kind != ExportOptionsKind::None &&
           options->size == OptionsSize(kind);
}

// The settings a new export starts from; the size word is the caller's.
void SetDefaults(MRPFILTEROPTIONS* options, const ExportFilterEntry& entry) {
    // The caller must already know that the memory is large enough for the record of this filter's
    // kind, as nothing is checked here. A filter without options leaves the block untouched.
    if (entry.options == ExportOptionsKind::Avi) {
        auto* avi = reinterpret_cast<AviExportOptions*>(options);
        avi->size = sizeof(AviExportOptions);
        avi->codec = static_cast<uint32_t>(AviVideoCodec::Lossless);
        avi->quality = kDefaultQuality;
    } else if (entry.options == ExportOptionsKind::Movie) {
        auto* movie = reinterpret_cast<MovieExportOptions*>(options);
        // The first codec listed for a container is its default, so reordering that list changes
        // what new exports use. The list must not be empty.
        const CodecDescription& first = ContainerCodecs(entry.container).front();
        // The size is written as well because OpenExportInto passes a zeroed record, which has no
        // size word yet.
        movie->size = sizeof(MovieExportOptions);
        movie->codec = static_cast<uint32_t>(first.codec);
        movie->quality = kDefaultQuality;
        // Matroska's H.264 has always used the speed preset of MPEG-4's default.
        movie->preset =
            DefaultPreset(first.presets == PresetKind::None ? PresetKind::Speed : first.presets);
    }
}

// A PNG, JPEG, TIFF or WebP file that FFmpeg's image readers take is a picture, not a movie:
// the still-image filters open it. Told from the reader's header alone, before any decoding
// of stream details, so a damaged or huge still is never decoded here.
bool IsSingleStill(const char* path) {
    AVFormatContext* raw = nullptr;
    // As OpenInput: FFmpeg is handed regular files only.
    if (!MRPIsInputFile(path)) {
        return false;
    }
    // A failed open leaves nothing to release, so the owner is created only after success and
    // closes the input on every later return.
    if (avformat_open_input(&raw, path, nullptr, nullptr) < 0) {
        return false;
    }
    const HXAvInputPtr input(raw);
    const std::string_view reader = input->iformat != nullptr ? input->iformat->name : "";
    // The reader tells a still from a movie that uses the same codec. A lone JPEG read by
    // "jpeg_pipe" passes this test, while an AVI of MJPEG frames is read by "avi" and stays a
    // movie.
    if ((reader != "image2" && !reader.ends_with("_pipe")) || input->nb_streams != 1) {
        return false;
    }
    // Other codecs under an image reader do not count as stills here, so such a file goes on to
    // the ordinary stream test.
    const AVCodecID codec = input->streams[0]->codecpar->codec_id;
    return codec == AV_CODEC_ID_PNG || codec == AV_CODEC_ID_MJPEG || codec == AV_CODEC_ID_TIFF ||
           codec == AV_CODEC_ID_WEBP;
}

// Stills are ruled out first, through an input that is closed again, and only then does OpenInput
// open the file for the stream test. One stream with a decoder is enough; the others may be
// unknown to FFmpeg.
bool HasDecodableStream(const char* path) {
    if (path == nullptr || IsSingleStill(path)) {
        return false;
    }
    HXAvInputPtr input = OpenInput(path);
    if (!input) {
        return false;
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream& stream = *input->streams[i];
        const AVMediaType type = stream.codecpar->codec_type;
        // Cover art is stored as a video stream with the attached-picture mark. It does not count
        // as a picture, so a sound file with a cover is accepted for its sound stream and not for
        // the cover.
        const bool picture =
            type == AVMEDIA_TYPE_VIDEO && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
        if ((picture || type == AVMEDIA_TYPE_AUDIO) &&
            avcodec_find_decoder(stream.codecpar->codec_id) != nullptr) {
            return true;
        }
    }
    return false;
}

// A stream description is usable only when the room it states holds the fields read.
bool DescriptionHolds(const MRPSTREAMINFO& info, size_t bytes) {
    // Callers pass the offset just behind the last field they will touch, and must ask before they
    // read or cast anything beyond the common start of the description.
    return MRPStreamInfoLength(&info) >= bytes;
}

} // namespace

extern "C" {

MRP_EXPORT MRPBOOL16 GetPluginInfo(MRPPLUGININFO* info) {
    // The size must match exactly, so a host built with another layout of the record is refused
    // before anything is written to it.
    if (info == nullptr || info->size != sizeof(MRPPLUGININFO)) {
        return 0;
    }
    info->version = MRP_PLUGIN_VERSION;
    CopyText(info->name, sizeof(info->name), "Movie Filters");
    CopyText(info->text1, sizeof(info->text1), "Halvex");
    CopyText(info->text2, sizeof(info->text2),
             "Movies and sound in every container FFmpeg reads; AVI, MPEG-4, Matroska, WebM, "
             "QuickTime, GIF, FLAC, MP3, Opus, Ogg Vorbis and M4A written through FFmpeg");
    CopyText(info->legal, sizeof(info->legal), "Uses the FFmpeg libraries under the LGPL/GPL");
    // These counts are the upper bounds of the indices that IsImportIndex and IsExportIndex
    // accept.
    info->importFilters = static_cast<int32_t>(ImportFilters().size());
    info->exportFilters = static_cast<int32_t>(ExportFilters().size());
    info->editFilters = 0;
    return 1;
}

MRP_EXPORT MRPBOOL16 DisplayAboutBox(MRPWINDOW parent) {
    return ShowAboutBox(parent) ? 1 : 0;
}

MRP_EXPORT MRPBOOL16 GetImportInformation(MRPIMPORTINFO* info, int32_t index) {
    if (info == nullptr || info->size != sizeof(MRPIMPORTINFO) || !IsImportIndex(index)) {
        return 0;
    }
    const ImportFilterEntry& entry = ImportFilters()[static_cast<size_t>(index)];
    CopyText(info->extension, sizeof(info->extension), entry.extension);
    CopyText(info->name, sizeof(info->name), entry.name);
    info->streamTypes = entry.streamTypes;
    // Imports take no options block, which is why OpenImport ignores the one it is handed. Import
    // settings arrive as text through SetImportOptionText instead.
    info->optionsSize = 0;
    return 1;
}

MRP_EXPORT MRPBOOL16 CanOpenFile(const char* path, int32_t index) {
    // The tests run from cheap to costly and each guards the next: the index is used by
    // AnswersForFile, and the file is opened for its streams only when that filter answers for it.
    return IsImportIndex(index) && path != nullptr &&
                   AnswersForFile(path, static_cast<size_t>(index)) && HasDecodableStream(path)
               ? 1
               : 0;
}

MRP_EXPORT MRPHANDLE OpenImport(const char* path, MRPFILTEROPTIONS*, int32_t index) {
    if (!IsImportIndex(index)) {
        return MRP_INVALID_HANDLE;
    }
    // The registry keeps the opened movie, and the host sees only the handle.
    return Imports().Add(HXMovieImport::Open(path));
}

MRP_EXPORT MRPBOOL16 GetMovieInformation(MRPHANDLE handle, MRPMOVIEINFO* info, int32_t index) {
    // The index is tested for its range only; which movie is meant comes from the handle alone. An
    // index out of range is treated like an unknown handle. The other import calls follow the same
    // pattern.
    HXMovieImport* movie = IsImportIndex(index) ? Imports().Find(handle) : nullptr;
    if (movie == nullptr || info == nullptr || info->size != sizeof(MRPMOVIEINFO)) {
        return 0;
    }
    *info = movie->MovieInfo();
    return 1;
}

MRP_EXPORT int32_t GetStreamInfoSize(MRPHANDLE handle, int32_t stream, int32_t index) {
    HXMovieImport* movie = IsImportIndex(index) ? Imports().Find(handle) : nullptr;
    // A size of 0 tells the host that there is no such movie.
    return movie == nullptr ? 0 : movie->StreamInfoSize(stream);
}

MRP_EXPORT MRPBOOL16 GetStreamInformation(MRPHANDLE handle, MRPSTREAMINFO* info, int32_t stream,
                                          int32_t index) {
    HXMovieImport* movie = IsImportIndex(index) ? Imports().Find(handle) : nullptr;
    // Only the pointers are tested here; the stream number and the room in the record are passed
    // on to StreamInfo.
    return movie != nullptr && info != nullptr && movie->StreamInfo(*info, stream) ? 1 : 0;
}

MRP_EXPORT MRPBOOL16 ReadData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame,
                              int32_t index) {
    HXMovieImport* movie = IsImportIndex(index) ? Imports().Find(handle) : nullptr;
    return movie != nullptr && movie->Read(data, frame) ? 1 : 0;
}

MRP_EXPORT int32_t GetNearestKeyFrame(MRPHANDLE handle, int32_t stream, int32_t frame,
                                      int32_t index) {
    // Every delivered frame is complete in itself.
    HXMovieImport* movie = IsImportIndex(index) ? Imports().Find(handle) : nullptr;
    // In a movie of 100 frames, 0 to 99 are answered with themselves and 100 with -1.
    if (movie == nullptr || stream < 0 || stream >= movie->StreamCount() || frame < 0 ||
        frame >= movie->MovieInfo().frames) {
        return -1;
    }
    return frame;
}

MRP_EXPORT MRPBOOL16 CloseImport(MRPHANDLE handle, int32_t index) {
    // Remove hands over ownership, and the returned owner is dropped at the end of this statement,
    // so the movie is destroyed here. Pointers found earlier for this handle must not be used
    // afterwards.
    return IsImportIndex(index) && Imports().Remove(handle) != nullptr ? 1 : 0;
}

MRP_EXPORT MRPBOOL16 GetExportInformation(MRPEXPORTINFO* info, int32_t index) {
    if (info == nullptr || info->size != sizeof(MRPEXPORTINFO) || !IsExportIndex(index)) {
        return 0;
    }
    const ExportFilterEntry& entry = ExportFilters()[static_cast<size_t>(index)];
    CopyText(info->extension, sizeof(info->extension), entry.extension);
    CopyText(info->name, sizeof(info->name), entry.name);
    info->streamTypes = entry.streamTypes;
    // The host allocates its options block by this number, and the later calls accept a block only
    // if its size word equals it.
    info->optionsSize = OptionsSize(entry.options);
    return 1;
}

MRP_EXPORT MRPBOOL16 GetDefaultExportOptions(MRPFILTEROPTIONS* options, int32_t index) {
    if (!IsExportIndex(index)) {
        return 0;
    }
    const ExportFilterEntry& entry = ExportFilters()[static_cast<size_t>(index)];
    // A filter without options succeeds here without looking at the block, which may then be null.
    if (entry.options == ExportOptionsKind::None) {
        return 1;
    }
    if (!HoldsOptions(options, entry.options)) {
        return 0;
    }
    SetDefaults(options, entry);
    return 1;
}

MRP_EXPORT MRPBOOL16 ModifyExportOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                         int32_t index) {
    if (!IsExportIndex(index)) {
        return 0;
    }
    const ExportFilterEntry& entry = ExportFilters()[static_cast<size_t>(index)];
    // Unlike the call for defaults, having no options is a failure here, since there is nothing to
    // show in a dialog.
    if (entry.options == ExportOptionsKind::None || !HoldsOptions(options, entry.options)) {
        return 0;
    }
    if (entry.options == ExportOptionsKind::Avi) {
        // The dialog works on a copy, so a cancelled dialog leaves the host's block as it was.
        AviExportOptions working = *reinterpret_cast<AviExportOptions*>(options);
        // A block of the right size may still hold unusable values. The dialog then starts from
        // the defaults, and the host's block receives them only if the dialog is accepted.
        if (!IsValidOptions(working)) {
            SetDefaults(reinterpret_cast<MRPFILTEROPTIONS*>(&working), entry);
        }
        if (!RunAviOptionsDialog(working, parent)) {
            return 0;
        }
        *reinterpret_cast<AviExportOptions*>(options) = working;
        return 1;
    }
    // Only the movie kind is left at this point, because the other two have already returned, so
    // this cast matches the size HoldsOptions checked.
    MovieExportOptions working = *reinterpret_cast<MovieExportOptions*>(options);
    if (!IsValidOptions(working)) {
        SetDefaults(reinterpret_cast<MRPFILTEROPTIONS*>(&working), entry);
    }
    if (!RunMovieOptionsDialog(working, entry.container, parent)) {
        return 0;
    }
    *reinterpret_cast<MovieExportOptions*>(options) = working;
    return 1;
}

MRP_EXPORT MRPBOOL16 SetExportOptionText(MRPFILTEROPTIONS* options, const char* key,
                                         const char* value, char* error, int32_t errorSize,
                                         int32_t index) {
    std::string message;
    bool set = false;
    const ExportFilterEntry* entry =
        IsExportIndex(index) ? &ExportFilters()[static_cast<size_t>(index)] : nullptr;
    // The order of this chain matters: the entry must exist before its kind is read, and the block
    // must fit before it is cast. Each refusal leaves its reason in the message, which is handed
    // to the host at the end.
    if (entry == nullptr || entry->options == ExportOptionsKind::None) {
        message = "this export filter has no options";
    } else if (!HoldsOptions(options, entry->options) || key == nullptr || value == nullptr) {
        message = "the options block is not this filter's";
    } else if (entry->options == ExportOptionsKind::Avi) {
        AviExportOptions working = *reinterpret_cast<AviExportOptions*>(options);
        if (!IsValidOptions(working)) {
            SetDefaults(reinterpret_cast<MRPFILTEROPTIONS*>(&working), *entry);
        }
        // The key is applied to the copy, so a refused key or value changes nothing in the host's
        // block.
        set = SetAviOptionText(working, key, value, message);
        if (set) {
            *reinterpret_cast<AviExportOptions*>(options) = working;
        }
    } else {
        MovieExportOptions working = *reinterpret_cast<MovieExportOptions*>(options);
        // Values that fail the test are replaced by the container's defaults before the one key is
        // set. A successful call thus writes back a whole set of options, not just the named one.
        if (!IsValidOptions(working)) {
            SetDefaults(reinterpret_cast<MRPFILTEROPTIONS*>(&working), *entry);
        }
        set = SetMovieOptionText(working, entry->container, key, value, message);
        if (set) {
            *reinterpret_cast<MovieExportOptions*>(options) = working;
        }
    }
    // The host's error buffer is written on failure only, so its content means nothing after a
    // success. It may be null or have no room, and the result is then the only answer.
    if (!set && error != nullptr && errorSize > 0) {
        CopyText(error, static_cast<size_t>(errorSize), message.c_str());
    }
    return set ? 1 : 0;
}

MRP_EXPORT MRPBOOL16 GetExportOptionText(const MRPFILTEROPTIONS* options, char* text,
                                         int32_t textSize, int32_t index) {
    const ExportFilterEntry* entry =
        IsExportIndex(index) ? &ExportFilters()[static_cast<size_t>(index)] : nullptr;
    if (text == nullptr || textSize <= 0 || entry == nullptr) {
        return 0;
    }
    // This stays empty when the block does not fit the filter, which the test below turns into a
    // failure.
    std::string said;
    if (entry->options == ExportOptionsKind::Avi && HoldsOptions(options, entry->options)) {
        said = AviOptionText(*reinterpret_cast<const AviExportOptions*>(options));
    } else if (entry->options == ExportOptionsKind::Movie &&
               HoldsOptions(options, entry->options)) {
        said = MovieOptionText(*reinterpret_cast<const MovieExportOptions*>(options),
                               entry->container);
    } else if (entry->options == ExportOptionsKind::None) {
        // Having no options is a success with an empty text, unlike the empty text of a failure,
        // which comes with a result of 0.
        text[0] = '\0';
        return 1;
    }
    // The closing zero needs a place too: a room of 16 takes 15 characters, and a text of 16 is
    // refused. Refusing keeps CopyText from handing out a cut option text that looks complete.
    if (said.empty() || said.size() >= static_cast<size_t>(textSize)) {
        text[0] = '\0';
        return 0;
    }
    CopyText(text, static_cast<size_t>(textSize), said.c_str());
    return 1;
}

MRP_EXPORT MRPBOOL16 SetImportOptionText(const char* key, const char* value, char* error,
                                         int32_t errorSize, int32_t index) {
    std::string message;
    // The qualified name calls the function in hxmovie and not this entry point. If an earlier
    // test fails, that call is skipped and the message stays empty, which selects the fallback
    // text below.
    const bool set = IsImportIndex(index) && key != nullptr && value != nullptr &&
                     hxmovie::SetImportOptionText(key, value, message);
    if (!set && error != nullptr && errorSize > 0) {
        CopyText(error, static_cast<size_t>(errorSize),
                 message.empty() ? "no such import filter" : message.c_str());
    }
    return set ? 1 : 0;
}

MRP_EXPORT MRPBOOL16 GetPreferredExportFormat(MRPSTREAMINFO** streams, int32_t index) {
    if (streams == nullptr || !IsExportIndex(index)) {
        return 0;
    }
    const bool gif = ExportFilters()[static_cast<size_t>(index)].container == ExportContainer::Gif;
    // No stream count is passed in, so both places of the array are read, and a place without a
    // stream must hold null.
    for (int32_t i = 0; i < kMaxStreams; ++i) {
        MRPSTREAMINFO* info = streams[i];
        // The bitmap header ends before the colours begin, so a description that reaches the
        // colours offset has room for all the fields changed below.
        if (info == nullptr || info->kind != MRP_STREAM_VIDEO ||
            !DescriptionHolds(*info, MRP_STREAMINFO_COLOURS_OFFSET)) {
            continue;
        }
        // The header is edited in place inside the host's description, so the host finds the
        // preferred format in the record it passed.
        auto* header = reinterpret_cast<MRPBITMAPINFOHEADER*>(reinterpret_cast<uint8_t*>(info) +
                                                              MRP_STREAMINFO_HEADER_OFFSET);
        // 8-bit stays 8-bit: raw and lossless AVI keep the palette, the lossy codecs and the
        // other containers convert from it themselves.
        const uint16_t bits = gif ? 8 : (header->biBitCount == 8 ? 8 : 24);
        // A 32-bit picture becomes 24-bit and an 8-bit one stays so, while GIF asks for 8 bits
        // whatever came in.
        header->biBitCount = bits;
        header->biCompression = MRP_BI_RGB;
        // The image size follows from the new depth, not the one the host sent, so it has to
        // change together with the bit count. A height of zero or less gives 0.
        header->biSizeImage =
            static_cast<uint32_t>(MRPRowStride(header->biWidth, bits) *
                                  static_cast<size_t>(header->biHeight > 0 ? header->biHeight : 0));
    }
    return 1;
}

namespace {

// OpenExport and OpenExportFile: into the host's open file when `fd` is given, otherwise into
// a file made at `path`.
MRPHANDLE OpenExportInto(const char* path, int fd, MRPMOVIEINFO* movie, MRPSTREAMINFO** streams,
                         MRPFILTEROPTIONS* options, int32_t index) {
    // A movie needs at least one stream, but a length of 0 frames is accepted. The movie record is
    // checked before its fields are used for the request.
    if (!IsExportIndex(index) || movie == nullptr || movie->size != sizeof(MRPMOVIEINFO) ||
        streams == nullptr || movie->streams < 1 || movie->frames < 0) {
        return MRP_INVALID_HANDLE;
    }
    const ExportFilterEntry& entry = ExportFilters()[static_cast<size_t>(index)];
    ExportRequest request;
    request.container = entry.container;
    request.frameDuration = movie->frameDuration;
    if (entry.options == ExportOptionsKind::Avi) {
        const auto* avi = reinterpret_cast<const AviExportOptions*>(options);
        // The pointer above is only cast, not read. HoldsOptions refuses a null or ill-fitting
        // block before the options are looked at, so an AVI export without a block fails.
        if (!HoldsOptions(options, entry.options) || !IsValidOptions(*avi)) {
            return MRP_INVALID_HANDLE;
        }
        request.codec = static_cast<AviVideoCodec>(avi->codec);
        request.quality = avi->quality;
    } else if (entry.options == ExportOptionsKind::Movie) {
        // A host that never asked for the defaults passes no block: the defaults then.
        MovieExportOptions movie{};
        // A missing block and a wrong one are treated differently: null takes the defaults, while
        // a block of another size is not copied and leaves the zeroed record for the checks below.
        if (options == nullptr) {
            SetDefaults(reinterpret_cast<MRPFILTEROPTIONS*>(&movie), entry);
        } else if (HoldsOptions(options, entry.options)) {
            movie = *reinterpret_cast<const MovieExportOptions*>(options);
        }
        // The codec is looked up within the container, so a codec number that belongs only to
        // another container ends the export here.
        const CodecDescription* codec =
            FindCodec(entry.container, static_cast<AviVideoCodec>(movie.codec));
        if (!IsValidOptions(movie) || codec == nullptr) {
            return MRP_INVALID_HANDLE;
        }
        request.codec = codec->codec;
        request.quality = movie.quality;
        // The one preset field has two meanings. For ProRes and DNxHR it selects the profile, for
        // the other codecs the speed preset, and only the matching field of the request is set.
        if (codec->presets == PresetKind::ProRes || codec->presets == PresetKind::DnxHr) {
            request.profile = movie.preset;
        } else {
            request.preset = static_cast<H264Preset>(movie.preset);
        }
    }
    // The request points at these two locals, so its pointers are good only until this function
    // returns. They start zeroed so that fields the host's description does not reach read as
    // zero.
    MRPVIDEOSTREAMINFO video{};
    MRPSOUNDSTREAMINFO sound{};
    // The host may state more streams than a movie can have; 5 is cut to 2, and places past the
    // second are not read.
    const int32_t count = movie->streams < kMaxStreams ? movie->streams : kMaxStreams;
    for (int32_t i = 0; i < count; ++i) {
        const MRPSTREAMINFO* info = streams[i];
        if (info == nullptr) {
            continue;
        }
        // The first fitting video stream wins and later ones are passed over. A stream of a kind
        // this filter does not write is skipped without failing the export.
        if (info->kind == MRP_STREAM_VIDEO && request.video == nullptr &&
            (entry.streamTypes & MRP_STREAM_VIDEO) != 0 &&
            DescriptionHolds(*info, MRP_STREAMINFO_COLOURS_OFFSET)) {
            // A shorter description is copied only as far as it reaches, and a longer one is cut
            // to the local record, so neither side is overrun.
            const size_t length = std::min(MRPStreamInfoLength(info), sizeof(video));
            std::memcpy(&video, info, length);
            request.video = &video;
            // The place in the host's array is kept because the order is free: with sound at 0 and
            // video at 1, this is 1.
            request.videoStream = i;
        } else if (info->kind == MRP_STREAM_SOUND && request.sound == nullptr &&
                   (entry.streamTypes & MRP_STREAM_SOUND) != 0 &&
                   DescriptionHolds(*info, MRP_STREAMINFO_FORMAT_OFFSET + 16u)) {
            // The copy has a fixed length, the same one the test above required, so anything the
            // host placed behind it is left out.
            std::memcpy(&sound, info, MRP_STREAMINFO_FORMAT_OFFSET + 16u);
            request.sound = &sound;
            request.soundStream = i;
        }
    }
    return Exports().Add(HXMovieWriter::Open(path, request, fd));
}

} // namespace

MRP_EXPORT MRPHANDLE OpenExport(const char* path, MRPMOVIEINFO* movie, MRPSTREAMINFO** streams,
                                MRPFILTEROPTIONS* options, int32_t index) {
    // The -1 stands for no open file, so the export is made at the path.
    return OpenExportInto(path, -1, movie, streams, options, index);
}

MRP_EXPORT MRPHANDLE OpenExportFile(int32_t fd, const char* path, MRPMOVIEINFO* movie,
                                    MRPSTREAMINFO** streams, MRPFILTEROPTIONS* options,
                                    int32_t index) {
    // A negative number must be stopped here: passed on, -1 would mean no host file and a new file
    // would be made at the path.
    if (fd < 0) {
        return MRP_INVALID_HANDLE;
    }
    return OpenExportInto(path, fd, movie, streams, options, index);
}

MRP_EXPORT MRPBOOL16 WriteData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame,
                               int32_t index) {
    HXMovieWriter* writer = IsExportIndex(index) ? Exports().Find(handle) : nullptr;
    return writer != nullptr && writer->Write(data, frame) ? 1 : 0;
}

MRP_EXPORT MRPBOOL16 CloseExport(MRPHANDLE handle, int32_t index) {
    // The writer leaves the registry before it is closed, and it is destroyed on return. The
    // handle is therefore spent even when Close fails, and the result of 0 is the host's only
    // notice that the file was not finished.
    std::unique_ptr<HXMovieWriter> writer =
        IsExportIndex(index) ? Exports().Remove(handle) : nullptr;
    return writer != nullptr && writer->Close() ? 1 : 0;
}

} // extern "C"
