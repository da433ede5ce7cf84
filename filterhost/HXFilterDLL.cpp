/*
 * Wraps one plug-in library: opens it, looks up its entry points by name and forwards calls to
 * them. Loads are counted; the first one opens the library and fills the table of entry points,
 * and the last Unload empties the table and closes it. Most calls go through LockedCall, which
 * holds the object's lock for the whole call and returns a stated failure value when the entry
 * point is missing. ReadData and WriteData skip the lock and rely on the caller's load instead.
 * Import options set as text are remembered and set again whenever the library is reopened.
 */
#include "HXFilterDLL.h"

#include <dlfcn.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "HXPluginTrace.h"

namespace {

// The value of an HXPluginExport enumerator is the index into this table, so both must keep the
// same order. The names are passed to dlsym letter for letter, "ModifyDetaultImportOptions"
// included, so a changed spelling looks for a different symbol.
constexpr std::array<std::string_view, kPluginExportCount> kExportNames = {
    "GetPluginInfo",
    "DisplayAboutBox",
    "GetFilterCaps",
    "GetEditFilterInformation",
    "Filter",
    "GetPreferredFormat",
    "GetDefaultFilterOptions",
    "ModifyFilterOptions",
    "OpenFilterStream",
    "CloseFilterStream",
    "GetOutputFormat",
    "SetSize",
    "SetPalette",
    "GetExportInformation",
    "OpenExport",
    "CloseExport",
    "WriteData",
    "GetDefaultExportOptions",
    "ModifyExportOptions",
    "GetPreferredExportFormat",
    "GetImportInformation",
    "OpenImport",
    "GetMovieInformation",
    "GetStreamInformation",
    "CloseImport",
    "ReadData",
    "GetStreamInfoSize",
    "GetDefaultImportOptions",
    "ModifyDetaultImportOptions",
    "GetNearestKeyFrame",
    "CanOpenFile",
    "SetExportOptionText",
    "SetImportOptionText",
    "OpenExportFile",
    "SetFilterOptionText",
    "GetFilterOptionText",
    "IsStillExport",
    "GetExportOptionText",
};

constexpr std::size_t Slot(HXPluginExport which) {
    return static_cast<std::size_t>(which);
}

} // namespace

std::string_view PluginExportName(HXPluginExport which) {
    // A value outside the table gives an empty name.
    return Slot(which) < kExportNames.size() ? kExportNames[Slot(which)] : std::string_view{};
}

// Keeps the path and nothing more; the library is opened by the first Load.
HXFilterDLL::HXFilterDLL(std::string path) : m_path(std::move(path)) {}

HXFilterDLL::~HXFilterDLL() {
    HXExclusiveLock lock(*this);
    if (m_count > 0) {
        // Drops all outstanding loads at once: with a count of 3, setting it to 1 lets a single
        // Unload reach 0 and close the library. Unload takes the lock again on this thread, so the
        // lock must be one its holder can take twice.
        m_count = 1;
        Unload();
    }
}

// Each successful Load needs its own Unload. A refused one leaves the count at 0 and needs none.
// The reason is written on failure alone and may be null.
bool HXFilterDLL::Load(HXLoadFailure* reason) {
    HXExclusiveLock lock(*this);
    if (m_count > 0) {
        // The library is already open, so its entry points, its record and its options stay as
        // they are.
        ++m_count;
        return true;
    }
    const auto refuse = [reason](HXLoadFailure why) {
        if (reason != nullptr) {
            *reason = why;
        }
        return false;
    };
    // Resolve everything now: a library with an unresolved symbol is refused here rather than
    // failing in the middle of a call later.
    dlerror();
    // RTLD_LOCAL keeps this library's symbols from resolving references in libraries loaded later,
    // which matters when several plug-ins export the same names.
    void* module = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // Reading dlerror also clears it, so the text is fetched once and kept. It can be null.
        const char* error = dlerror();
        HXPluginTrace("Load Library %s failed, error = %s\n", m_path.c_str(),
                      error != nullptr ? error : "unknown");
        return refuse(HXLoadFailure::CannotLoad);
    }
    m_module = module;
    // A missing export is no error here: its slot stays null and calls to it return their failure
    // value. GetPluginInfo is the one that every library must have.
    for (std::size_t i = 0; i < kPluginExportCount; ++i) {
        // dlsym needs a terminated string, which a string_view does not promise.
        const std::string name(kExportNames[i]);
        m_entries[i] = dlsym(m_module, name.c_str());
    }
    auto getInfo = Entry<MRPGetPluginInfoFn>(HXPluginExport::GetPluginInfo);
    if (getInfo == nullptr) {
        FreeLibrary();
        return refuse(HXLoadFailure::NotAPlugin);
    }
    // Filled in a local record, so a plug-in that reports failure leaves m_info as it was.
    MRPPLUGININFO info{};
    info.size = sizeof(MRPPLUGININFO);
    if (!MRP_BOOL16_OK(getInfo(&info))) {
        FreeLibrary();
        return refuse(HXLoadFailure::NotValid);
    }
    // The texts are shown as they are; make sure each one ends inside its field.
    for (char* text : {info.name, info.text1, info.text2, info.legal}) {
        // The length of name serves for all four texts, which relies on the fields being equally
        // long.
        text[sizeof(info.name) - 1] = '\0';
    }
    m_info = info;
    // Set after the last check that can refuse the library, so a positive count means it is open
    // and its table is filled.
    m_count = 1;
    // A reopened library may have lost the options set in it before, so they are set again before
    // anyone can call it; Load still holds the lock here.
    ReplayImportOptions();
    return true;
}

// Expects the lock to be held and the entry points resolved, as they are at the end of Load.
void HXFilterDLL::ReplayImportOptions() {
    auto set = Entry<MRPSetImportOptionTextFn>(HXPluginExport::SetImportOptionText);
    if (set == nullptr) {
        return;
    }
    // The list runs in the order the options were last set, and the replay keeps that order.
    for (const ImportOption& option : m_importOptions) {
        // The size passed is 0 because no message is wanted. The result is not looked at either,
        // so a refused option neither stops the others nor fails the load.
        char ignored[2] = {};
        set(option.key.c_str(), option.value.c_str(), ignored, 0, option.index);
    }
}

MRPBOOL16 HXFilterDLL::SetImportOptionText(const char* key, const char* value, char* error,
                                           int32_t errorSize, int32_t index) {
    // Held across both the call and the change to the list, so a Load on another thread cannot
    // replay a list that lacks the option just accepted. LockedCall takes the same lock again
    // inside.
    HXExclusiveLock lock(*this);
    const MRPBOOL16 set = LockedCall<MRPSetImportOptionTextFn>(
        HXPluginExport::SetImportOptionText, MRPBOOL16{0}, key, value, error, errorSize, index);
    // An option that was refused, or that the library has no entry point for, is not remembered.
    if (MRP_BOOL16_OK(set)) {
        // The earlier value for the same key and filter index goes, and the new one is added at
        // the end. After A=1, B=2, A=3 the list holds B=2, A=3. Keys are compared with regard to
        // case, and neither key nor value may be null here.
        std::erase_if(m_importOptions, [&](const ImportOption& option) {
            return option.index == index && option.key == key;
        });
        m_importOptions.push_back(ImportOption{key, value, index});
    }
    return set;
}

bool HXFilterDLL::Unload() {
    HXExclusiveLock lock(*this);
    // The first test keeps a surplus Unload from taking the count below 0; such a call changes
    // nothing and still returns true.
    if (m_count > 0 && --m_count == 0) {
        FreeLibrary();
    }
    return true;
}

// Callers hold the lock. The count and m_info are left alone, so Load can use this to back out of
// a refused library.
void HXFilterDLL::FreeLibrary() {
    // Emptied before the library closes, so that a later call finds null and returns its failure
    // value instead of jumping into unmapped code.
    m_entries.fill(nullptr);
    if (m_module != nullptr) {
        dlclose(m_module);
        m_module = nullptr;
    }
}

int HXFilterDLL::GetLoadCount() const {
    HXExclusiveLock lock(*this);
    return m_count;
}

MRPPLUGININFO HXFilterDLL::GetPluginInfo() const {
    HXExclusiveLock lock(*this);
    // A copy, which still describes the last successful load after the library has been closed.
    return m_info;
}

bool HXFilterDLL::HasExport(HXPluginExport which) const {
    HXExclusiveLock lock(*this);
    // The table is empty while the library is closed, so this answers false for every export until
    // a Load succeeds.
    return Slot(which) < kPluginExportCount && m_entries[Slot(which)] != nullptr;
}

// Takes no lock and does not check the range of which; it turns the stored address back into a
// function pointer, null if the export is missing.
template <class Fn> Fn HXFilterDLL::Entry(HXPluginExport which) const {
    // bit_cast needs both types to have the same size, as POSIX systems with dlsym provide.
    static_assert(sizeof(Fn) == sizeof(void*));
    return std::bit_cast<Fn>(m_entries[Slot(which)]);
}

// The type of missing fixes the result type, which is why callers write MRPBOOL16{0} or
// int32_t{-1} rather than a bare number. Arguments are passed on by value.
template <class Fn, class Result, class... Args>
Result HXFilterDLL::LockedCall(HXPluginExport which, Result missing, Args... args) {
    // Taken before the lookup and held until the plug-in returns, so an Unload on another thread
    // cannot close the library in the middle of a call. It also makes locked calls into one
    // library run one at a time.
    HXExclusiveLock lock(*this);
    Fn entry = Entry<Fn>(which);
    return entry != nullptr ? entry(args...) : missing;
}

MRPBOOL16 HXFilterDLL::DisplayAboutBox(MRPWINDOW parent) {
    return LockedCall<MRPDisplayAboutBoxFn>(HXPluginExport::DisplayAboutBox, MRPBOOL16{0}, parent);
}

MRPBOOL16 HXFilterDLL::GetImportInformation(MRPIMPORTINFO* info, int32_t index) {
    return LockedCall<MRPGetImportInformationFn>(HXPluginExport::GetImportInformation, MRPBOOL16{0},
                                                 info, index);
}

MRPHANDLE HXFilterDLL::OpenImport(const char* path, MRPFILTEROPTIONS* options, int32_t index) {
    // Without the entry point the result is the invalid handle rather than 0, so callers test for
    // one failure value.
    return LockedCall<MRPOpenImportFn>(HXPluginExport::OpenImport, MRP_INVALID_HANDLE, path,
                                       options, index);
}

MRPBOOL16 HXFilterDLL::GetMovieInformation(MRPHANDLE handle, MRPMOVIEINFO* info, int32_t index) {
    return LockedCall<MRPGetMovieInformationFn>(HXPluginExport::GetMovieInformation, MRPBOOL16{0},
                                                handle, info, index);
}

int32_t HXFilterDLL::GetStreamInfoSize(MRPHANDLE handle, int32_t stream, int32_t index) {
    // A size of 0 stands for a missing entry point.
    return LockedCall<MRPGetStreamInfoSizeFn>(HXPluginExport::GetStreamInfoSize, int32_t{0}, handle,
                                              stream, index);
}

MRPBOOL16 HXFilterDLL::GetStreamInformation(MRPHANDLE handle, MRPSTREAMINFO* info, int32_t stream,
                                            int32_t index) {
    return LockedCall<MRPGetStreamInformationFn>(HXPluginExport::GetStreamInformation, MRPBOOL16{0},
                                                 handle, info, stream, index);
}

MRPBOOL16 HXFilterDLL::ReadData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame,
                                int32_t index) {
    // No library lock: the caller holds a load for as long as its file is open, so the entry
    // point cannot change under it.
    auto entry = Entry<MRPReadDataFn>(HXPluginExport::ReadData);
    // While a load is held, Load and Unload elsewhere change nothing but the count, so the table
    // can be read without the lock.
    return entry != nullptr ? entry(handle, data, frame, index) : MRPBOOL16{0};
}

int32_t HXFilterDLL::GetNearestKeyFrame(MRPHANDLE handle, int32_t stream, int32_t frame,
                                        int32_t index) {
    // The failure value is -1 because 0 is a real frame number.
    return LockedCall<MRPGetNearestKeyFrameFn>(HXPluginExport::GetNearestKeyFrame, int32_t{-1},
                                               handle, stream, frame, index);
}

// Call this before giving back the load held for the file. After the last Unload the table is
// empty and the plug-in would not hear of the close.
MRPBOOL16 HXFilterDLL::CloseImport(MRPHANDLE handle, int32_t index) {
    return LockedCall<MRPCloseImportFn>(HXPluginExport::CloseImport, MRPBOOL16{0}, handle, index);
}

MRPBOOL16 HXFilterDLL::CanOpenFile(const char* path, int32_t index) {
    // A missing entry point looks the same as a refusal; HasExport tells the two apart.
    return LockedCall<MRPCanOpenFileFn>(HXPluginExport::CanOpenFile, MRPBOOL16{0}, path, index);
}

MRPBOOL16 HXFilterDLL::GetDefaultImportOptions(MRPFILTEROPTIONS* options, int32_t index) {
    return LockedCall<MRPGetDefaultImportOptionsFn>(HXPluginExport::GetDefaultImportOptions,
                                                    MRPBOOL16{0}, options, index);
}

MRPBOOL16 HXFilterDLL::ModifyDetaultImportOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                                  int32_t index) {
    return LockedCall<MRPModifyDetaultImportOptionsFn>(HXPluginExport::ModifyDetaultImportOptions,
                                                       MRPBOOL16{0}, options, parent, index);
}

MRPBOOL16 HXFilterDLL::GetExportInformation(MRPEXPORTINFO* info, int32_t index) {
    return LockedCall<MRPGetExportInformationFn>(HXPluginExport::GetExportInformation, MRPBOOL16{0},
                                                 info, index);
}

MRPBOOL16 HXFilterDLL::GetPreferredExportFormat(MRPSTREAMINFO** streams, int32_t index) {
    return LockedCall<MRPGetPreferredExportFormatFn>(HXPluginExport::GetPreferredExportFormat,
                                                     MRPBOOL16{0}, streams, index);
}

MRPHANDLE HXFilterDLL::OpenExport(const char* path, MRPMOVIEINFO* movie, MRPSTREAMINFO** streams,
                                  MRPFILTEROPTIONS* options, int32_t index) {
    return LockedCall<MRPOpenExportFn>(HXPluginExport::OpenExport, MRP_INVALID_HANDLE, path, movie,
                                       streams, options, index);
}

MRPBOOL16 HXFilterDLL::WriteData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame,
                                 int32_t index) {
    // Like ReadData: no library lock, the open file holds a load.
    auto entry = Entry<MRPWriteDataFn>(HXPluginExport::WriteData);
    // With the lock skipped, a long write does not hold up other calls into the same library.
    return entry != nullptr ? entry(handle, data, frame, index) : MRPBOOL16{0};
}

MRPBOOL16 HXFilterDLL::CloseExport(MRPHANDLE handle, int32_t index) {
    return LockedCall<MRPCloseExportFn>(HXPluginExport::CloseExport, MRPBOOL16{0}, handle, index);
}

MRPBOOL16 HXFilterDLL::GetDefaultExportOptions(MRPFILTEROPTIONS* options, int32_t index) {
    return LockedCall<MRPGetDefaultExportOptionsFn>(HXPluginExport::GetDefaultExportOptions,
                                                    MRPBOOL16{0}, options, index);
}

MRPBOOL16 HXFilterDLL::ModifyExportOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                           int32_t index) {
    return LockedCall<MRPModifyExportOptionsFn>(HXPluginExport::ModifyExportOptions, MRPBOOL16{0},
                                                options, parent, index);
}

MRPBOOL16 HXFilterDLL::SetExportOptionText(MRPFILTEROPTIONS* options, const char* key,
                                           const char* value, char* error, int32_t errorSize,
                                           int32_t index) {
    // The setting goes into the caller's options record and is not remembered here, unlike an
    // import option, so reopening the library replays nothing for exports.
    return LockedCall<MRPSetExportOptionTextFn>(HXPluginExport::SetExportOptionText, MRPBOOL16{0},
                                                options, key, value, error, errorSize, index);
}

MRPHANDLE HXFilterDLL::OpenExportFile(int32_t fd, const char* path, MRPMOVIEINFO* movie,
                                      MRPSTREAMINFO** streams, MRPFILTEROPTIONS* options,
                                      int32_t index) {
    // A library without this entry point gives the same invalid handle as a failed open, so ask
    // HasExport first when choosing between this and OpenExport.
    return LockedCall<MRPOpenExportFileFn>(HXPluginExport::OpenExportFile, MRP_INVALID_HANDLE, fd,
                                           path, movie, streams, options, index);
}

MRPBOOL16 HXFilterDLL::GetExportOptionText(const MRPFILTEROPTIONS* options, char* text,
                                           int32_t textSize, int32_t index) {
    return LockedCall<MRPGetExportOptionTextFn>(HXPluginExport::GetExportOptionText, MRPBOOL16{0},
                                                options, text, textSize, index);
}

MRPBOOL16 HXFilterDLL::IsStillExport(int32_t index) {
    return LockedCall<MRPIsStillExportFn>(HXPluginExport::IsStillExport, MRPBOOL16{0}, index);
}

MRPBOOL16 HXFilterDLL::SetFilterOptionText(MRPFILTEROPTIONS* options, const char* key,
                                           const char* value, char* error, int32_t errorSize,
                                           int32_t index) {
    return LockedCall<MRPSetFilterOptionTextFn>(HXPluginExport::SetFilterOptionText, MRPBOOL16{0},
                                                options, key, value, error, errorSize, index);
}

MRPBOOL16 HXFilterDLL::GetFilterOptionText(const MRPFILTEROPTIONS* options, char* text,
                                           int32_t textSize, int32_t index) {
    return LockedCall<MRPGetFilterOptionTextFn>(HXPluginExport::GetFilterOptionText, MRPBOOL16{0},
                                                options, text, textSize, index);
}

MRPBOOL16 HXFilterDLL::GetEditFilterInformation(MRPEDITFILTERINFO* info, int32_t index) {
    return LockedCall<MRPGetEditFilterInformationFn>(HXPluginExport::GetEditFilterInformation,
                                                     MRPBOOL16{0}, info, index);
}

MRPBOOL16 HXFilterDLL::GetFilterCaps(int32_t capability, int32_t index) {
    // A library that does not export GetFilterCaps answers 0 to every capability.
    return LockedCall<MRPGetFilterCapsFn>(HXPluginExport::GetFilterCaps, MRPBOOL16{0}, capability,
                                          index);
}

MRPBOOL16 HXFilterDLL::GetDefaultFilterOptions(MRPFILTEROPTIONS* options, int32_t index) {
    return LockedCall<MRPGetDefaultFilterOptionsFn>(HXPluginExport::GetDefaultFilterOptions,
                                                    MRPBOOL16{0}, options, index);
}

MRPBOOL16 HXFilterDLL::ModifyFilterOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                           int32_t index) {
    // The lock is held until the plug-in returns, so other locked calls into this library wait for
    // as long as its dialog keeps the call open.
    return LockedCall<MRPModifyFilterOptionsFn>(HXPluginExport::ModifyFilterOptions, MRPBOOL16{0},
                                                options, parent, index);
}

MRPBOOL16 HXFilterDLL::GetPreferredFormat(void* format, int32_t index) {
    // The record behind the untyped pointer must suit the kind of filter, image or sound; nothing
    // here checks it.
    return LockedCall<MRPGetPreferredFormatFn>(HXPluginExport::GetPreferredFormat, MRPBOOL16{0},
                                               format, index);
}

MRPBOOL16 HXFilterDLL::GetOutputFormat(MRPFILTEROPTIONS* options, void* input, void* output,
                                       int32_t index) {
    return LockedCall<MRPGetOutputFormatFn>(HXPluginExport::GetOutputFormat, MRPBOOL16{0}, options,
                                            input, output, index);
}

// No handle comes back as it does for a file, so the options record and the index are what tie the
// opening, the Filter calls and the closing together. Pass the same ones throughout.
MRPBOOL16 HXFilterDLL::OpenFilterStream(MRPFILTEROPTIONS* options, void* input, void* output,
                                        int32_t index) {
    return LockedCall<MRPOpenFilterStreamFn>(HXPluginExport::OpenFilterStream, MRPBOOL16{0},
                                             options, input, output, index);
}

MRPBOOL16 HXFilterDLL::Filter(MRPFILTEROPTIONS* options, void* data, int32_t index) {
    // Unlike ReadData and WriteData this takes the lock, so frames pass through one library one at
    // a time, even for different filters in it.
    return LockedCall<MRPFilterFn>(HXPluginExport::Filter, MRPBOOL16{0}, options, data, index);
}

MRPBOOL16 HXFilterDLL::CloseFilterStream(MRPFILTEROPTIONS* options, int32_t index) {
    return LockedCall<MRPCloseFilterStreamFn>(HXPluginExport::CloseFilterStream, MRPBOOL16{0},
                                              options, index);
}

MRPBOOL16 HXFilterDLL::SetSize(int32_t width, int32_t height, MRPFILTEROPTIONS* options,
                               int32_t index) {
    return LockedCall<MRPSetSizeFn>(HXPluginExport::SetSize, MRPBOOL16{0}, width, height, options,
                                    index);
}

MRPBOOL16 HXFilterDLL::SetPalette(const MRPRGBQUAD* colours, int32_t count,
                                  MRPFILTEROPTIONS* options, int32_t index) {
    return LockedCall<MRPSetPaletteFn>(HXPluginExport::SetPalette, MRPBOOL16{0}, colours, count,
                                       options, index);
}
