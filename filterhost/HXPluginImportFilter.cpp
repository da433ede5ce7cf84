/*
 * Adapts one indexed import filter of a plug-in library to the host's import interface. The
 * constructor reads the filter's record and fills its options. Open then takes a load of the
 * library and a plug-in handle, which the stream queries and reads use until Close gives both
 * back. Questions that need no open file load the library for the one call. Open calls Close with
 * the exclusive lock held, so that lock must let its own thread in again.
 */
#include "HXPluginImportFilter.h"

#include <array>
#include <string>

namespace {

// The adapter is not valid without these. Exports left out here, such as GetNearestKeyFrame, are
// looked up when they are needed.
constexpr HXPluginExport kRequiredImportExports[] = {
    HXPluginExport::GetImportInformation, HXPluginExport::OpenImport,
    HXPluginExport::CloseImport,          HXPluginExport::GetStreamInformation,
    HXPluginExport::GetMovieInformation,  HXPluginExport::ReadData,
};

// Import plug-ins have always been used with whatever their defaults call left in the block,
// even when it answered failure; files opened that way keep opening.
constexpr HXDefaultOptionsRule kImportDefaults{HXPluginExport::GetDefaultImportOptions,
                                               HXDefaultsFailure::Ignored};

} // namespace

HXPluginImportFilter::HXPluginImportFilter(std::shared_ptr<HXFilterDLL> library, int32_t index)
    : HXExclusiveObject(), HXPluginFilter(std::move(library), index) {
    // The second callback reads m_options when BindToLibrary calls it, after the block is
    // allocated, so the plug-in gets the new block and not the null pointer of an empty one.
    SetValid(BindFileFilter(
        kRequiredImportExports, m_importInfo, m_options, kImportDefaults,
        [this](HXFilterDLL& dll, MRPIMPORTINFO* info) {
            return dll.GetImportInformation(info, GetIndex());
        },
        [this](HXFilterDLL& dll) {
            return dll.GetDefaultImportOptions(m_options.Get(), GetIndex());
        }));
}

// The body runs while the base still holds the library, so an open handle is closed before the
// library can go.
HXPluginImportFilter::~HXPluginImportFilter() {
    Close();
}

// Callers hold the lock, so the handle cannot be closed between this test and its use.
bool HXPluginImportFilter::OpenForReading() const {
    return IsValid() && m_pluginHandle != MRP_INVALID_HANDLE;
}

bool HXPluginImportFilter::Open() {
    HXExclusiveLock lock(*this);
    if (!IsValid()) {
        return false;
    }
    if (IsOpen()) {
        Close();
    }
    HXFilterDLL& dll = GetLibrary();
    // On success this load outlives the call and Close gives it back; a refused file gives it back
    // at once.
    if (!dll.Load()) {
        return false;
    }
    const std::string path = GetFile();
    const MRPHANDLE handle = dll.OpenImport(path.c_str(), m_options.Get(), GetIndex());
    if (handle == MRP_INVALID_HANDLE) {
        dll.Unload();
        return false;
    }
    m_pluginHandle = handle;
    m_handle = 0;
    // Clearing the record keeps values of an earlier file out of it, and the size is set before
    // the plug-in sees it.
    m_movieInfo = MRPMOVIEINFO{};
    m_movieInfo.size = sizeof(MRPMOVIEINFO);
    // The file stays open even when the movie record is refused; Close undoes both.
    return MRP_BOOL16_OK(dll.GetMovieInformation(m_pluginHandle, &m_movieInfo, GetIndex()));
}

bool HXPluginImportFilter::Close() {
    HXExclusiveLock lock(*this);
    if (m_pluginHandle == MRP_INVALID_HANDLE) {
        return false;
    }
    HXFilterDLL& dll = GetLibrary();
    // The plug-in closes its handle while its code is still loaded. Resetting the handle
    // afterwards makes a second Close return false, so the load is not given back twice.
    dll.CloseImport(m_pluginHandle, GetIndex());
    dll.Unload();
    m_pluginHandle = MRP_INVALID_HANDLE;
    m_handle = kClosed;
    return true;
}

bool HXPluginImportFilter::GetStreamInfo(MRPSTREAMINFO* info, int stream) {
    HXExclusiveLock lock(*this);
    return OpenForReading() && MRP_BOOL16_OK(GetLibrary().GetStreamInformation(m_pluginHandle, info,
                                                                               stream, GetIndex()));
}

bool HXPluginImportFilter::ReadData(std::span<MRPSTREAMDATA*> data, int32_t frame) {
    // The adapter's own lock keeps one instance to one reader; the library is not locked.
    HXExclusiveLock lock(*this);
    // The plug-in gets the array's address but not its length, so the caller must supply as many
    // entries as the plug-in will use.
    return OpenForReading() &&
           MRP_BOOL16_OK(GetLibrary().ReadData(m_pluginHandle, data.data(), frame, GetIndex()));
}

bool HXPluginImportFilter::GetStreamInfoSize(int stream, uint32_t& size) {
    HXExclusiveLock lock(*this);
    HXFilterDLL& dll = GetLibrary();
    if (!OpenForReading() || !dll.HasExport(HXPluginExport::GetStreamInfoSize)) {
        return false;
    }
    const int32_t needed = dll.GetStreamInfoSize(m_pluginHandle, stream, GetIndex());
    // Zero and negative answers count as no size, and the caller's value stays untouched.
    if (needed <= 0) {
        return false;
    }
    size = static_cast<uint32_t>(needed);
    return true;
}

bool HXPluginImportFilter::GetNearestKeyFrame(int stream, int32_t frame, int32_t& key) {
    HXExclusiveLock lock(*this);
    HXFilterDLL& dll = GetLibrary();
    if (!OpenForReading() || !dll.HasExport(HXPluginExport::GetNearestKeyFrame)) {
        return false;
    }
    const int32_t found = dll.GetNearestKeyFrame(m_pluginHandle, stream, frame, GetIndex());
    // An answer of -1 means no key frame was found; key then keeps its old value.
    if (found == -1) {
        return false;
    }
    key = found;
    return true;
}

bool HXPluginImportFilter::CanOpenFile(std::string_view path) {
    HXExclusiveLock lock(*this);
    // A view need not end in a NUL, so the plug-in gets a terminated copy.
    const std::string text(path);
    return IsValid() &&
           CallLoaded([&](HXFilterDLL& dll) { return dll.CanOpenFile(text.c_str(), GetIndex()); });
}

bool HXPluginImportFilter::SetOptionText(std::string_view key, std::string_view value,
                                         std::string& error) {
    HXExclusiveLock lock(*this);
    error.clear();
    if (!IsValid()) {
        error = "this import filter is not available";
        return false;
    }
    const auto set = [&](const char* keyText, const char* valueText, char* message, int32_t size) {
        return CallLoaded([&](HXFilterDLL& dll) {
            return dll.SetImportOptionText(keyText, valueText, message, size, GetIndex());
        });
    };
    if (SetOptionTextThrough(key, value, error, set)) {
        return true;
    }
    // A message from the plug-in or the NUL check wins. An empty one, also left when the library
    // does not load, becomes this text.
    if (error.empty()) {
        error = "this import filter has no option " + std::string(key);
    }
    return false;
}

bool HXPluginImportFilter::HasOptions() {
    HXExclusiveLock lock(*this);
    // The dialog needs both a block to edit and the export that shows it.
    return IsValid() && !m_options.Empty() &&
           PluginHasExport(HXPluginExport::ModifyDetaultImportOptions);
}

bool HXPluginImportFilter::ModifyOptions(HXWindow parent) {
    HXExclusiveLock lock(*this);
    return IsValid() &&
           ModifyOptionsThrough(
               m_options, HXPluginExport::ModifyDetaultImportOptions, [&](MRPFILTEROPTIONS* copy) {
                   return GetLibrary().ModifyDetaultImportOptions(copy, parent, GetIndex());
               });
}

std::unique_ptr<HXImportFilter> HXPluginImportFilter::Clone(std::string_view path) {
    // The clone shares the library object and index, but its constructor makes a separate options
    // block. It is returned with its file set and not yet opened.
    HXExclusiveLock lock(*this);
    auto clone = std::make_unique<HXPluginImportFilter>(GetLibraryHandle(), GetIndex());
    clone->SetFile(path, false);
    return clone;
}
