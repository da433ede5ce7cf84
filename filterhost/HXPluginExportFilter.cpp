/*
 * Adapts the export entry points of a plug-in library to the host's export filter interface; a
 * save runs as Open, WriteData frame by frame, then Close. An ordinary filter passes these calls
 * on to one plug-in handle. A stills filter instead copies frames into m_pending, writes them in
 * batches on the shared thread pool under temporary names, and puts the finished files in place
 * together in Close. The library stays loaded from a successful Open to the matching Close. Open
 * holds the adapter's lock while it calls IsOpen and Close, which take it again, so the lock has
 * to be re-entrant.
 */
#include "HXPluginExportFilter.h"

#include <array>
#include <string>

#include "HXFilterExtension.h"
#include "HXThreadPool.h"

namespace {

// Binding fails when the library lacks one of these. Other exports are optional and are tested
// with HasExport or PluginHasExport before use.
constexpr HXPluginExport kRequiredExportExports[] = {
    HXPluginExport::GetExportInformation,
    HXPluginExport::OpenExport,
    HXPluginExport::CloseExport,
    HXPluginExport::WriteData,
};

// An export writes files with these options, so a plug-in that cannot state its defaults is
// not offered rather than writing with a half-filled block.
constexpr HXDefaultOptionsRule kExportDefaults{HXPluginExport::GetDefaultExportOptions,
                                               HXDefaultsFailure::Invalidates};

// The file of a still of a series, named as the built-in still series are, except that a name
// whose longer extension the filter's three letters begin (walk.webp, walk.tiff) keeps it:
// walk00.webp rather than walk.00.web.
std::string StillFileName(const std::string& path, int32_t frame, int32_t count,
                          std::string_view filterExtension) {
    const std::string extension = FilterPathExtension(path);
    // A single still, or an extension of three letters or fewer, needs no special care and takes
    // the common naming.
    if (count <= 1 || extension.size() <= 3 ||
        !FilterExtensionMatches(filterExtension, extension)) {
        return HXExportFilter::NumberedFileName(path, frame, count, filterExtension);
    }
    // Cuts the path back to a three-letter extension, the form the numbering replaces: for
    // walk.webp, 9 - 4 + 3 = 8 characters leave walk.web, and the full webp is then passed as the
    // extension to write.
    const std::string stem = path.substr(0, path.size() - extension.size() + 3);
    return HXExportFilter::NumberedFileName(stem, frame, count, extension);
}

// The plug-in takes arrays of non-const pointers; it may change the records, not the array.
MRPSTREAMINFO** StreamArray(std::span<MRPSTREAMINFO* const> streams) {
    return const_cast<MRPSTREAMINFO**>(streams.data());
}

} // namespace

HXPluginExportFilter::HXPluginExportFilter(std::shared_ptr<HXFilterDLL> library, int32_t index)
    : HXExclusiveObject(), HXPluginFilter(std::move(library), index) {
    // The options block is allocated between the two callbacks, from the size the first one put in
    // m_exportInfo, so m_options.Get() must be read inside the second callback and not before the
    // call.
    SetValid(BindFileFilter(
        kRequiredExportExports, m_exportInfo, m_options, kExportDefaults,
        [this](HXFilterDLL& dll, MRPEXPORTINFO* info) {
            return dll.GetExportInformation(info, GetIndex());
        },
        [this](HXFilterDLL& dll) {
            return dll.GetDefaultExportOptions(m_options.Get(), GetIndex());
        }));
    // Asked after binding, since an unusable filter should not be called. A library without the
    // export answers 0 here and is treated as an ordinary exporter.
    m_stills = IsValid() && CallLoaded([this](HXFilterDLL& dll) {
                   return dll.HasExport(HXPluginExport::IsStillExport)
                              ? dll.IsStillExport(GetIndex())
                              : MRPBOOL16{0};
               });
}

HXPluginExportFilter::~HXPluginExportFilter() {
    // Close also ends a series: one with all its frames is still put in place here, an incomplete
    // one is dropped.
    if (IsOpen()) {
        Close();
    }
}

bool HXPluginExportFilter::IsOpen() const {
    HXExclusiveLock lock(*this);
    return m_pluginHandle != MRP_INVALID_HANDLE || m_seriesOpen;
}

bool HXPluginExportFilter::Open(const MRPMOVIEINFO& movie,
                                std::span<MRPSTREAMINFO* const> streams) {
    HXExclusiveLock lock(*this);
    if (!IsValid()) {
        return false;
    }
    // Opening again ends the earlier export first, so its handle and its load of the library are
    // given back before new ones are taken.
    if (IsOpen()) {
        Close();
    }
    HXFilterDLL& dll = GetLibrary();
    // This load is kept on success and undone by Close; a failure after this point has to call
    // Unload itself.
    if (!dll.Load()) {
        return false;
    }
    if (m_stills) {
        // The plug-in is opened for each frame as it comes.
        m_seriesOpen = true;
        m_seriesMovie = movie;
        // Copies only the pointers: the stream descriptions stay the caller's and must live until
        // the series is closed.
        m_seriesStreams.assign(streams.begin(), streams.end());
        m_seriesFiles.clear();
        return true;
    }
    // The plug-in gets its own copy of the movie record to fill in as it likes.
    MRPMOVIEINFO record = movie;
    const std::string path = GetFile();
    const int fd = GetOutputDescriptor();
    // The plug-in writes through the descriptor only when the host has set one and the library can
    // take it; otherwise it opens the path itself.
    const MRPHANDLE handle =
        fd >= 0 && dll.HasExport(HXPluginExport::OpenExportFile)
            ? dll.OpenExportFile(fd, path.c_str(), &record, StreamArray(streams), m_options.Get(),
                                 GetIndex())
            : dll.OpenExport(path.c_str(), &record, StreamArray(streams), m_options.Get(),
                             GetIndex());
    if (handle == MRP_INVALID_HANDLE) {
        dll.Unload();
        return false;
    }
    m_pluginHandle = handle;
    return true;
}

bool HXPluginExportFilter::Close() {
    HXExclusiveLock lock(*this);
    if (!IsValid() || !IsOpen()) {
        return false;
    }
    HXFilterDLL& dll = GetLibrary();
    // The last batch may still have to be written by the plug-in, so the library is unloaded only
    // after CloseSeries.
    if (m_seriesOpen) {
        const bool placed = CloseSeries();
        dll.Unload();
        return placed;
    }
    // The handle is dropped and the library unloaded even when the plug-in reports failure, so a
    // failed close is not tried again; the result only tells the caller.
    const bool closed = MRP_BOOL16_OK(dll.CloseExport(m_pluginHandle, GetIndex()));
    m_pluginHandle = MRP_INVALID_HANDLE;
    dll.Unload();
    return closed;
}

bool HXPluginExportFilter::WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) {
    // The adapter's own lock keeps one instance to one writer; the library is not locked.
    HXExclusiveLock lock(*this);
    if (IsValid() && m_seriesOpen) {
        return WriteStill(data, frame);
    }
    return IsValid() && IsOpen() &&
           MRP_BOOL16_OK(GetLibrary().WriteData(
               m_pluginHandle, const_cast<MRPSTREAMDATA**>(data.data()), frame, GetIndex()));
}

bool HXPluginExportFilter::WriteStill(std::span<MRPSTREAMDATA* const> data, int32_t frame) {
    // Frames must come in order without gaps or repeats: with 4 files written and 2 frames
    // pending, only frame 6 is accepted. A failed batch leaves this count short, so the next frame
    // in sequence is refused as well.
    const std::size_t taken = m_seriesFiles.size() + m_pending.size();
    if (frame < 0 || static_cast<std::size_t>(frame) != taken || frame >= m_seriesMovie.frames) {
        return false;
    }
    // The host's buffers are reused for the next frame as soon as this call returns.
    PendingStill still;
    still.frame = frame;
    bool found = false;
    // The position in data is the stream number, so the search stays within the streams given to
    // Open. The first video record with a header is taken and the rest are ignored.
    for (std::size_t i = 0; i < data.size() && i < m_seriesStreams.size() && !found; ++i) {
        const MRPSTREAMDATA* record = data[i];
        if (record != nullptr && record->kind == MRP_STREAM_VIDEO && record->header != nullptr) {
            const auto* bytes = static_cast<const uint8_t*>(record->header);
            still.stream = static_cast<int32_t>(i);
            still.pixelOffset = record->data;
            // Here record->data is the offset of the pixels from the header, so both must lie in
            // one block. With offset 40 and length 100, 140 bytes are copied.
            still.block.assign(bytes, bytes + record->data + record->length);
            found = true;
        }
    }
    if (!found) {
        return false;
    }
    m_pending.push_back(std::move(still));
    // Until the batch is full the frame is only stored and true is returned. The call that fills
    // it returns the result of the whole batch, so its failure may belong to an earlier frame.
    return m_pending.size() < HXThreadPool::Shared().Threads() || WritePending();
}

bool HXPluginExportFilter::WritePending() {
    // The pool's threads take no lock of this filter, which the calling thread holds: what
    // they need is gathered here.
    const StillTarget target{GetLibrary(), GetIndex(), m_options.Get(), m_seriesMovie,
                             m_seriesStreams};
    std::vector<std::string> names;
    for (const PendingStill& still : m_pending) {
        names.push_back(StillFileName(GetFile(), still.frame, m_seriesMovie.frames,
                                      RecordText(m_exportInfo.extension)));
    }
    // Each job fills only its own slot, so the vector needs no lock and frame order is kept
    // whichever job ends first.
    std::vector<std::unique_ptr<HXReplacingFile>> files(m_pending.size());
    HXThreadPool::Shared().Run(m_pending.size(), [&](std::size_t i) {
        files[i] = WriteStillFile(target, m_pending[i], names[i]);
    });
    m_pending.clear();
    // Stops at the first failure so that m_seriesFiles stays a run without gaps: if the third of
    // four fails, two are kept and the fourth is discarded with the local vector.
    for (std::unique_ptr<HXReplacingFile>& file : files) {
        if (!file) {
            return false;
        }
        m_seriesFiles.push_back(std::move(file));
    }
    return true;
}

std::unique_ptr<HXReplacingFile> HXPluginExportFilter::WriteStillFile(const StillTarget& target,
                                                                      const PendingStill& still,
                                                                      const std::string& name) {
    auto file = std::make_unique<HXReplacingFile>();
    if (!file->Create(name)) {
        return nullptr;
    }
    HXFilterDLL& dll = target.library;
    MRPMOVIEINFO movie = target.movie;
    // The plug-in sees each still as a movie of its own with one frame, which is why WriteData
    // below is given frame 0 and not still.frame.
    movie.frames = 1;
    const std::string temporary = file->TemporaryPath().string();
    // Each still has its own copy of the array: the plug-in is handed non-const pointers.
    std::vector<MRPSTREAMINFO*> streams = target.streams;
    const MRPHANDLE handle = dll.HasExport(HXPluginExport::OpenExportFile)
                                 ? dll.OpenExportFile(file->Descriptor(), temporary.c_str(), &movie,
                                                      streams.data(), target.options, target.index)
                                 : dll.OpenExport(temporary.c_str(), &movie, streams.data(),
                                                  target.options, target.index);
    if (handle == MRP_INVALID_HANDLE) {
        return nullptr;
    }
    // Rebuilds the record over the copied block; the length is what follows the offset, so 140
    // bytes with offset 40 give 100 again.
    MRPSTREAMDATA record{MRP_STREAM_VIDEO, still.pixelOffset,
                         static_cast<uint32_t>(still.block.size() - still.pixelOffset),
                         const_cast<uint8_t*>(still.block.data()), 0};
    // The plug-in expects one entry per stream. Those other than the still's stay null.
    std::vector<MRPSTREAMDATA*> data(target.streams.size(), nullptr);
    data[static_cast<std::size_t>(still.stream)] = &record;
    const bool written = MRP_BOOL16_OK(dll.WriteData(handle, data.data(), 0, target.index));
    // Closed even after a failed write, so the plug-in's handle is released.
    const bool closed = MRP_BOOL16_OK(dll.CloseExport(handle, target.index));
    // Sealing comes last, once the plug-in has finished with the file. On failure the file object
    // is destroyed here and null marks the frame as failed.
    return written && closed && file->Seal() ? std::move(file) : nullptr;
}

bool HXPluginExportFilter::CloseSeries() {
    // Writes the batch that did not fill up: with 10 frames and 4 threads, WriteData wrote two
    // batches of 4 and the last 2 are written here.
    const bool written = m_pending.empty() || WritePending();
    // All or nothing: a series closed early, or one with a failed frame, puts no file in place.
    const bool complete = written && m_seriesMovie.frames > 0 &&
                          m_seriesFiles.size() == static_cast<std::size_t>(m_seriesMovie.frames);
    const bool placed = complete && PlaceTogether(m_seriesFiles);
    // Whatever is still under a temporary name goes with its owner.
    m_seriesFiles.clear();
    m_pending.clear();
    m_seriesStreams.clear();
    m_seriesOpen = false;
    return placed;
}

bool HXPluginExportFilter::GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) {
    HXExclusiveLock lock(*this);
    // The entry point is optional: a plug-in without it is given the streams as they are.
    return IsValid() && CallLoaded([&](HXFilterDLL& dll) {
               return dll.HasExport(HXPluginExport::GetPreferredExportFormat)
                          ? dll.GetPreferredExportFormat(StreamArray(streams), GetIndex())
                          : MRPBOOL16{1};
           });
}

bool HXPluginExportFilter::HasOptions() {
    HXExclusiveLock lock(*this);
    // A library exports one options entry point for all its filters; a filter that declared
    // no options block has nothing that entry point could change.
    return IsValid() && !m_options.Empty() && PluginHasExport(HXPluginExport::ModifyExportOptions);
}

bool HXPluginExportFilter::ModifyOptions(HXWindow parent) {
    HXExclusiveLock lock(*this);
    return IsValid() &&
           ModifyOptionsThrough(
               m_options, HXPluginExport::ModifyExportOptions, [&](MRPFILTEROPTIONS* copy) {
                   return GetLibrary().ModifyExportOptions(copy, parent, GetIndex());
               });
}

bool HXPluginExportFilter::GetOptionText(std::string& text) {
    HXExclusiveLock lock(*this);
    text.clear();
    if (!IsValid()) {
        return false;
    }
    // A filter without options has an empty text, which counts as success and needs no call to the
    // plug-in.
    if (m_options.Empty()) {
        return true;
    }
    return OptionTextThrough(
        HXPluginExport::GetExportOptionText, text, [&](char* buffer, int32_t size) {
            return GetLibrary().GetExportOptionText(m_options.Get(), buffer, size, GetIndex());
        });
}

bool HXPluginExportFilter::SetOptionText(std::string_view key, std::string_view value,
                                         std::string& error) {
    HXExclusiveLock lock(*this);
    error.clear();
    if (!IsValid()) {
        error = "this export filter is not available";
        return false;
    }
    // The plug-in changes a working copy, which replaces m_options only when it accepts the
    // option. Without options or without the export it is not called, and the message stays empty.
    const auto set = [&](const char* keyText, const char* valueText, char* message, int32_t size) {
        return ModifyOptionsThrough(m_options, HXPluginExport::SetExportOptionText,
                                    [&](MRPFILTEROPTIONS* copy) {
                                        return GetLibrary().SetExportOptionText(
                                            copy, keyText, valueText, message, size, GetIndex());
                                    });
    };
    if (SetOptionTextThrough(key, value, error, set)) {
        return true;
    }
    // An empty error means the plug-in gave no reason or was not asked, so the two cases are told
    // apart here.
    if (error.empty()) {
        if (m_options.Empty() || !PluginHasExport(HXPluginExport::SetExportOptionText)) {
            error = "this export filter has no options";
        } else {
            error = "the export filter refused option " + std::string(key);
        }
    }
    return false;
}

std::unique_ptr<HXExportFilter> HXPluginExportFilter::Clone(std::string_view path) {
    HXExclusiveLock lock(*this);
    // The clone shares the loaded library object but binds anew, with its own record, options
    // block and open state.
    auto clone = std::make_unique<HXPluginExportFilter>(GetLibraryHandle(), GetIndex());
    if (!path.empty()) {
        clone->SetFile(path, false);
    }
    return clone;
}
