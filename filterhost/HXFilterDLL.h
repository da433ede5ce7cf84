// One plug-in library file. The library is mapped only while someone holds a load on it; every
// load resolves the entry points afresh, and every unload to zero forgets them, so a call made
// while the library is not loaded finds no entry point and fails instead of jumping into
// unmapped code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "HXExclusiveObject.h"
#include "mrpplugin.h"

// The exports, in the order they are resolved.
enum class HXPluginExport : std::size_t {
    GetPluginInfo,
    DisplayAboutBox,
    GetFilterCaps,
    GetEditFilterInformation,
    Filter,
    GetPreferredFormat,
    GetDefaultFilterOptions,
    ModifyFilterOptions,
    OpenFilterStream,
    CloseFilterStream,
    GetOutputFormat,
    SetSize,
    SetPalette,
    GetExportInformation,
    OpenExport,
    CloseExport,
    WriteData,
    GetDefaultExportOptions,
    ModifyExportOptions,
    GetPreferredExportFormat,
    GetImportInformation,
    OpenImport,
    GetMovieInformation,
    GetStreamInformation,
    CloseImport,
    ReadData,
    GetStreamInfoSize,
    GetDefaultImportOptions,
    ModifyDetaultImportOptions,
    GetNearestKeyFrame,
    CanOpenFile,
    SetExportOptionText,
    SetImportOptionText,
    OpenExportFile,
    SetFilterOptionText,
    GetFilterOptionText,
    IsStillExport,
    GetExportOptionText,
    Count
};

inline constexpr std::size_t kPluginExportCount = static_cast<std::size_t>(HXPluginExport::Count);

// The name an export is looked up under.
std::string_view PluginExportName(HXPluginExport which);

// Why a load failed.
enum class HXLoadFailure {
    NotAPlugin = 0, // no GetPluginInfo: skipped without a word
    NotValid = 1,   // GetPluginInfo refused its record: the user is told
    CannotLoad = 2, // the loader could not map the file at all (not a shared object, ...)
};

class HXFilterDLL : public HXExclusiveObject {
public:
    explicit HXFilterDLL(std::string path);
    // Frees the library whatever the count.
    ~HXFilterDLL() override;
    HXFilterDLL(const HXFilterDLL&) = delete;
    HXFilterDLL& operator=(const HXFilterDLL&) = delete;

    // Reference-counted: only the first load maps the file and asks GetPluginInfo.
    bool Load(HXLoadFailure* reason = nullptr);
    // At zero the library is freed and the entry points cleared; always true.
    bool Unload();

    int GetLoadCount() const;
    const std::string& GetPath() const { return m_path; }
    // The record of the last successful first load.
    MRPPLUGININFO GetPluginInfo() const;
    bool HasExport(HXPluginExport which) const;

    // One call per export, under the library lock except ReadData and WriteData, so that a slow
    // read through one instance does not hold up calls of other instances. A missing entry
    // point answers 0 (or the failure handle, or -1 where that is the failure value).
    MRPBOOL16 DisplayAboutBox(MRPWINDOW parent);

    MRPBOOL16 GetImportInformation(MRPIMPORTINFO* info, int32_t index);
    MRPHANDLE OpenImport(const char* path, MRPFILTEROPTIONS* options, int32_t index);
    MRPBOOL16 GetMovieInformation(MRPHANDLE handle, MRPMOVIEINFO* info, int32_t index);
    int32_t GetStreamInfoSize(MRPHANDLE handle, int32_t stream, int32_t index);
    MRPBOOL16 GetStreamInformation(MRPHANDLE handle, MRPSTREAMINFO* info, int32_t stream,
                                   int32_t index);
    MRPBOOL16 ReadData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame, int32_t index);
    int32_t GetNearestKeyFrame(MRPHANDLE handle, int32_t stream, int32_t frame, int32_t index);
    MRPBOOL16 CloseImport(MRPHANDLE handle, int32_t index);
    MRPBOOL16 CanOpenFile(const char* path, int32_t index);
    MRPBOOL16 GetDefaultImportOptions(MRPFILTEROPTIONS* options, int32_t index);
    MRPBOOL16 ModifyDetaultImportOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                         int32_t index);
    // Also remembered, and set again after every fresh load of the library.
    MRPBOOL16 SetImportOptionText(const char* key, const char* value, char* error,
                                  int32_t errorSize, int32_t index);

    MRPBOOL16 GetExportInformation(MRPEXPORTINFO* info, int32_t index);
    MRPBOOL16 GetPreferredExportFormat(MRPSTREAMINFO** streams, int32_t index);
    MRPHANDLE OpenExport(const char* path, MRPMOVIEINFO* movie, MRPSTREAMINFO** streams,
                         MRPFILTEROPTIONS* options, int32_t index);
    MRPBOOL16 WriteData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame, int32_t index);
    MRPBOOL16 CloseExport(MRPHANDLE handle, int32_t index);
    MRPBOOL16 GetDefaultExportOptions(MRPFILTEROPTIONS* options, int32_t index);
    MRPBOOL16 ModifyExportOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent, int32_t index);
    MRPBOOL16 SetExportOptionText(MRPFILTEROPTIONS* options, const char* key, const char* value,
                                  char* error, int32_t errorSize, int32_t index);
    MRPHANDLE OpenExportFile(int32_t fd, const char* path, MRPMOVIEINFO* movie,
                             MRPSTREAMINFO** streams, MRPFILTEROPTIONS* options, int32_t index);
    MRPBOOL16 IsStillExport(int32_t index);
    MRPBOOL16 GetExportOptionText(const MRPFILTEROPTIONS* options, char* text, int32_t textSize,
                                  int32_t index);
    MRPBOOL16 SetFilterOptionText(MRPFILTEROPTIONS* options, const char* key, const char* value,
                                  char* error, int32_t errorSize, int32_t index);
    MRPBOOL16 GetFilterOptionText(const MRPFILTEROPTIONS* options, char* text, int32_t textSize,
                                  int32_t index);

    MRPBOOL16 GetEditFilterInformation(MRPEDITFILTERINFO* info, int32_t index);
    MRPBOOL16 GetFilterCaps(int32_t capability, int32_t index);
    MRPBOOL16 GetDefaultFilterOptions(MRPFILTEROPTIONS* options, int32_t index);
    MRPBOOL16 ModifyFilterOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent, int32_t index);
    MRPBOOL16 GetPreferredFormat(void* format, int32_t index);
    MRPBOOL16 GetOutputFormat(MRPFILTEROPTIONS* options, void* input, void* output, int32_t index);
    MRPBOOL16 OpenFilterStream(MRPFILTEROPTIONS* options, void* input, void* output, int32_t index);
    MRPBOOL16 Filter(MRPFILTEROPTIONS* options, void* data, int32_t index);
    MRPBOOL16 CloseFilterStream(MRPFILTEROPTIONS* options, int32_t index);
    MRPBOOL16 SetSize(int32_t width, int32_t height, MRPFILTEROPTIONS* options, int32_t index);
    MRPBOOL16 SetPalette(const MRPRGBQUAD* colours, int32_t count, MRPFILTEROPTIONS* options,
                         int32_t index);

private:
    template <class Fn> Fn Entry(HXPluginExport which) const;
    // Calls an export under the library lock; `missing` when it is not there.
    template <class Fn, class Result, class... Args>
    Result LockedCall(HXPluginExport which, Result missing, Args... args);
    void FreeLibrary();

    struct ImportOption {
        std::string key;
        std::string value;
        int32_t index;
    };
    void ReplayImportOptions();

    std::vector<ImportOption> m_importOptions; // in the order they were set
    MRPPLUGININFO m_info{};
    std::array<void*, kPluginExportCount> m_entries{};
    std::string m_path;
    int m_count = 0;
    void* m_module = nullptr;
};
