// Drives the hxmovie library the way the host does: dlopen, resolve by name, host-owned
// records and frame buffers laid out as the media records describe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mrpplugin.h"

namespace hxmovie_test {

std::string PluginPath();
std::string CorpusMovie(const std::string& name);

struct MoviePlugin {
    MoviePlugin();
    ~MoviePlugin();
    MoviePlugin(const MoviePlugin&) = delete;
    MoviePlugin& operator=(const MoviePlugin&) = delete;

    void* library = nullptr;
    MRPGetPluginInfoFn GetPluginInfo = nullptr;
    MRPDisplayAboutBoxFn DisplayAboutBox = nullptr;
    MRPGetImportInformationFn GetImportInformation = nullptr;
    MRPCanOpenFileFn CanOpenFile = nullptr;
    MRPOpenImportFn OpenImport = nullptr;
    MRPGetMovieInformationFn GetMovieInformation = nullptr;
    MRPGetStreamInfoSizeFn GetStreamInfoSize = nullptr;
    MRPGetStreamInformationFn GetStreamInformation = nullptr;
    MRPReadDataFn ReadData = nullptr;
    MRPGetNearestKeyFrameFn GetNearestKeyFrame = nullptr;
    MRPCloseImportFn CloseImport = nullptr;
    MRPGetExportInformationFn GetExportInformation = nullptr;
    MRPGetPreferredExportFormatFn GetPreferredExportFormat = nullptr;
    MRPOpenExportFn OpenExport = nullptr;
    MRPWriteDataFn WriteData = nullptr;
    MRPCloseExportFn CloseExport = nullptr;
    MRPGetDefaultExportOptionsFn GetDefaultExportOptions = nullptr;
    MRPModifyExportOptionsFn ModifyExportOptions = nullptr;
    MRPSetExportOptionTextFn SetExportOptionText = nullptr;
    MRPGetExportOptionTextFn GetExportOptionText = nullptr;
    MRPSetImportOptionTextFn SetImportOptionText = nullptr;
    MRPOpenExportFileFn OpenExportFile = nullptr;
};

// A stream description as the host allocates it: max(size, 1080) bytes, size word set.
struct HostStreamInfo {
    std::vector<uint8_t> bytes;
    MRPSTREAMINFO* Get() { return reinterpret_cast<MRPSTREAMINFO*>(bytes.data()); }
    const MRPSTREAMINFO* Get() const {
        return reinterpret_cast<const MRPSTREAMINFO*>(bytes.data());
    }
};

// One frame buffer of a stream, with the data record pointing into it.
struct HostBuffer {
    std::vector<uint8_t> block;
    MRPSTREAMDATA record{};
    uint32_t capacity = 0; // sound: bytes
    void Prepare();        // sound: room back to the capacity before each read
};

// An opened import handle with its descriptions and buffers.
struct HostMovie {
    HostMovie(MoviePlugin& plugin, const std::string& path, int32_t filter = 0);
    ~HostMovie();
    HostMovie(const HostMovie&) = delete;
    HostMovie& operator=(const HostMovie&) = delete;

    bool IsOpen() const { return handle != MRP_INVALID_HANDLE; }
    int VideoStream() const;
    int SoundStream() const;
    bool Read(int32_t frame, bool video = true, bool sound = true);
    // The video buffer as tightly packed top-down BGR24 rows (palette applied).
    std::vector<uint8_t> TopDownBgr() const;
    // The sound buffer's valid bytes as signed 16-bit little-endian samples.
    std::vector<uint8_t> SoundAsS16() const;
    const MRPVIDEOSTREAMINFO& VideoInfo() const;
    const MRPSOUNDSTREAMINFO& SoundInfo() const;

    MoviePlugin& plugin;
    int32_t filter;
    MRPHANDLE handle = MRP_INVALID_HANDLE;
    MRPMOVIEINFO movie{};
    std::vector<HostStreamInfo> streams;
    std::vector<HostBuffer> buffers;
};

HostBuffer MakeBuffer(const MRPSTREAMINFO& info);
std::string Md5Hex(const uint8_t* data, size_t size);

struct ReferenceFrame {
    size_t size;
    std::string md5;
};
// The lines of a framemd5 file of the corpus.
std::vector<ReferenceFrame> ReadFrameMd5(const std::string& path);
// md5 and byte count of a corpus .s16.md5 file.
bool ReadSoundMd5(const std::string& path, std::string& md5, size_t& bytes);

std::string TempPath(const std::string& name);

// Whether a program answers `NAME -version` (ffmpeg) or `NAME --version` (the others).
bool HasCommand(const std::string& name);
// What a command writes on its standard output.
std::string CommandOutput(const std::string& command);
// The whole sound of a file as `ffmpeg -i PATH -f s16le -` decodes it.
std::vector<uint8_t> FfmpegS16(const std::string& path);

} // namespace hxmovie_test
