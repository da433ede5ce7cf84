/*
 * Loads the plug-in with dlopen and plays the part of its host: entry points become typed function
 * pointers, an opened movie gets one description and one frame buffer per stream, and reads fill
 * those buffers through records that point into them. A MoviePlugin must outlive each HostMovie
 * made from it, because the movie keeps a reference and closes its handle through it. A read
 * leaves its result in the buffers, and the conversion methods then turn that into BGR rows or
 * 16-bit samples for comparison with reference data.
 */
#include "movie_plugin_host.h"
#include "mrprowstride.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/md5.h>
}

namespace hxmovie_test {

std::string PluginPath() {
    return std::string(MIRASTEL_BINARY_DIR) + "/bin/filters/hxmovie.so";
}

std::string CorpusMovie(const std::string& name) {
    return std::string(MIRASTEL_CORPUS_DIR) + "/movies/" + name;
}

// The process id keeps test processes that run at the same time apart. Within one process the same
// name gives the same path again.
std::string TempPath(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr ? base : "/tmp") + "/hxmovie_test_" +
           std::to_string(getpid()) + "_" + name;
}

bool HasCommand(const std::string& name) {
    const std::string flag = name == "ffmpeg" ? " -version" : " --version";
    return std::system((name + flag + " >/dev/null 2>&1").c_str()) == 0;
}

// Bytes are appended with their count, so binary output with zero bytes survives. An empty result
// stands for a pipe that did not open as well as for a command that wrote nothing.
std::string CommandOutput(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) {
        out.append(block, got);
    }
    ::pclose(pipe);
    return out;
}

std::vector<uint8_t> FfmpegS16(const std::string& path) {
    const std::string out = CommandOutput("ffmpeg -v error -i '" + path + "' -f s16le -");
    return std::vector<uint8_t>(out.begin(), out.end());
}

// A name the library does not export leaves the pointer null, and nothing is reported here.
template <typename T> void Resolve(void* library, T& target, const char* name) {
    target = reinterpret_cast<T>(dlsym(library, name));
}

MoviePlugin::MoviePlugin() {
    av_log_set_level(AV_LOG_ERROR);
    // RTLD_NOW makes an unresolved symbol fail here instead of at the first call, and RTLD_LOCAL
    // keeps the library's symbols from serving later lookups by other libraries.
    library = dlopen(PluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // The object is still constructed, with its function pointers null, so a caller has to
        // check library before it calls through them.
        return;
    }
    Resolve(library, GetPluginInfo, "GetPluginInfo");
    Resolve(library, DisplayAboutBox, "DisplayAboutBox");
    Resolve(library, GetImportInformation, "GetImportInformation");
    Resolve(library, CanOpenFile, "CanOpenFile");
    Resolve(library, OpenImport, "OpenImport");
    Resolve(library, GetMovieInformation, "GetMovieInformation");
    Resolve(library, GetStreamInfoSize, "GetStreamInfoSize");
    Resolve(library, GetStreamInformation, "GetStreamInformation");
    Resolve(library, ReadData, "ReadData");
    Resolve(library, GetNearestKeyFrame, "GetNearestKeyFrame");
    Resolve(library, CloseImport, "CloseImport");
    Resolve(library, GetExportInformation, "GetExportInformation");
    Resolve(library, GetPreferredExportFormat, "GetPreferredExportFormat");
    Resolve(library, OpenExport, "OpenExport");
    Resolve(library, WriteData, "WriteData");
    Resolve(library, CloseExport, "CloseExport");
    Resolve(library, GetDefaultExportOptions, "GetDefaultExportOptions");
    Resolve(library, ModifyExportOptions, "ModifyExportOptions");
    Resolve(library, SetExportOptionText, "SetExportOptionText");
    Resolve(library, GetExportOptionText, "GetExportOptionText");
    Resolve(library, SetImportOptionText, "SetImportOptionText");
    Resolve(library, OpenExportFile, "OpenExportFile");
}

MoviePlugin::~MoviePlugin() {
    // The function pointers are dead after this. A HostMovie declared after the plug-in is
    // destroyed before it, so its CloseImport call still finds the code loaded.
    if (library != nullptr) {
        dlclose(library);
    }
}

// ReadData overwrites length with the bytes it delivered. Without this reset, a short last frame
// of 368 bytes would leave only that much room for a following full frame of 735.
void HostBuffer::Prepare() {
    if (record.kind == MRP_STREAM_SOUND) {
        record.length = capacity;
    }
}

// A video block holds the 40-byte header, a 1024-byte colour table for 8-bit images only, then the
// rows. At 160x120 in 24 bits the image takes 480 x 120 = 57600 bytes and starts at offset 40; in
// 8 bits it starts at 1064.
HostBuffer MakeBuffer(const MRPSTREAMINFO& info) {
    HostBuffer buffer;
    if (info.kind == MRP_STREAM_VIDEO) {
        const auto& video = reinterpret_cast<const MRPVIDEOSTREAMINFO&>(info);
        const MRPBITMAPINFOHEADER& header = video.header;
        const size_t stride = MRPRowStride(header.biWidth, header.biBitCount);
        const size_t table = header.biBitCount == 8 ? 1024 : 0;
        const size_t image = stride * static_cast<size_t>(header.biHeight);
        buffer.block.assign(40 + table + image, 0);
        std::memcpy(buffer.block.data(), &header, 40);
        auto* copy = reinterpret_cast<MRPBITMAPINFOHEADER*>(buffer.block.data());
        copy->biClrUsed = 0;
        copy->biSizeImage = static_cast<uint32_t>(image);
        if (table != 0) {
            std::memcpy(buffer.block.data() + 40, video.colours, table);
        }
        // For video, data is an offset from the start of the block, whereas the sound record below
        // stores an absolute address in the same field.
        buffer.record = MRPSTREAMDATA{MRP_STREAM_VIDEO, 40 + table, static_cast<uint32_t>(image),
                                      buffer.block.data(), 0};
    } else {
        const auto& sound = reinterpret_cast<const MRPSOUNDSTREAMINFO&>(info);
        buffer.capacity = sound.samplesPerFrame * sound.format.nBlockAlign;
        buffer.block.assign(buffer.capacity + sizeof(MRPWAVEFORMATEX), 0);
        // The format sits behind the sample room, so the samples begin at the start of the block,
        // where SoundAsS16 expects them.
        std::memcpy(buffer.block.data() + buffer.capacity, &sound.format, sizeof(MRPWAVEFORMATEX));
        buffer.record =
            MRPSTREAMDATA{MRP_STREAM_SOUND, reinterpret_cast<uintptr_t>(buffer.block.data()),
                          buffer.capacity, buffer.block.data() + buffer.capacity, 0};
    }
    // The record holds raw addresses into block. Moving the buffer keeps the vector's storage and
    // so these addresses, but the record of a copy would still point into the original.
    return buffer;
}

// A failure after the open closes the handle and marks it invalid, so IsOpen reports false and the
// destructor does not close it a second time.
HostMovie::HostMovie(MoviePlugin& owner, const std::string& path, int32_t filterIndex)
    : plugin(owner), filter(filterIndex) {
    handle = plugin.OpenImport(path.c_str(), nullptr, filter);
    if (handle == MRP_INVALID_HANDLE) {
        return;
    }
    movie.size = sizeof(MRPMOVIEINFO);
    if (!MRP_BOOL16_OK(plugin.GetMovieInformation(handle, &movie, filter))) {
        plugin.CloseImport(handle, filter);
        handle = MRP_INVALID_HANDLE;
        return;
    }
    for (int32_t stream = 0; stream < movie.streams; ++stream) {
        const int32_t needed = plugin.GetStreamInfoSize(handle, stream, filter);
        HostStreamInfo info;
        info.bytes.assign(static_cast<size_t>(std::max(needed, 1080)), 0);
        // The size word counts the bytes after the first 8, so a room of 1080 is announced as
        // 1072.
        info.Get()->size = static_cast<uint32_t>(info.bytes.size() - 8);
        if (needed <= 0 ||
            !MRP_BOOL16_OK(plugin.GetStreamInformation(handle, info.Get(), stream, filter))) {
            plugin.CloseImport(handle, filter);
            handle = MRP_INVALID_HANDLE;
            return;
        }
        // The buffer is built from the description first, since the next line moves its bytes
        // away.
        buffers.push_back(MakeBuffer(*info.Get()));
        streams.push_back(std::move(info));
    }
}

HostMovie::~HostMovie() {
    if (handle != MRP_INVALID_HANDLE) {
        plugin.CloseImport(handle, filter);
    }
}

int HostMovie::VideoStream() const {
    for (size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].Get()->kind == MRP_STREAM_VIDEO) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int HostMovie::SoundStream() const {
    for (size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].Get()->kind == MRP_STREAM_SOUND) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Needs a movie with a video stream, because the -1 for none is not checked before it is used as
// an index.
const MRPVIDEOSTREAMINFO& HostMovie::VideoInfo() const {
    return *reinterpret_cast<const MRPVIDEOSTREAMINFO*>(streams[VideoStream()].Get());
}

const MRPSOUNDSTREAMINFO& HostMovie::SoundInfo() const {
    return *reinterpret_cast<const MRPSOUNDSTREAMINFO*>(streams[SoundStream()].Get());
}

bool HostMovie::Read(int32_t frame, bool video, bool sound) {
    // The plug-in takes one slot per stream, in stream order, and a null slot leaves that stream
    // out of the read.
    std::vector<MRPSTREAMDATA*> records(streams.size(), nullptr);
    for (size_t i = 0; i < streams.size(); ++i) {
        const bool wanted = streams[i].Get()->kind == MRP_STREAM_VIDEO ? video : sound;
        if (wanted) {
            buffers[i].Prepare();
            records[i] = &buffers[i].record;
        }
    }
    return MRP_BOOL16_OK(plugin.ReadData(handle, records.data(), frame, filter));
}

// The rows are stored bottom-up, so output row 0 of a 120-row image comes from stored row 119.
// Copying width x 3 bytes per row drops the stride's padding. A depth other than 24 is taken as
// one palette index per pixel.
std::vector<uint8_t> HostMovie::TopDownBgr() const {
    const HostBuffer& buffer = buffers[VideoStream()];
    const auto& header = *reinterpret_cast<const MRPBITMAPINFOHEADER*>(buffer.block.data());
    const size_t width = static_cast<size_t>(header.biWidth);
    const size_t height = static_cast<size_t>(header.biHeight);
    const size_t stride = MRPRowStride(header.biWidth, header.biBitCount);
    const uint8_t* pixels = buffer.block.data() + buffer.record.data;
    const auto* colours = reinterpret_cast<const MRPRGBQUAD*>(buffer.block.data() + 40);
    std::vector<uint8_t> out(width * height * 3);
    for (size_t row = 0; row < height; ++row) {
        const uint8_t* source = pixels + stride * (height - 1 - row);
        uint8_t* target = out.data() + row * width * 3;
        if (header.biBitCount == 24) {
            std::memcpy(target, source, width * 3);
        } else {
            for (size_t x = 0; x < width; ++x) {
                const MRPRGBQUAD& c = colours[source[x]];
                target[3 * x] = c.rgbBlue;
                target[3 * x + 1] = c.rgbGreen;
                target[3 * x + 2] = c.rgbRed;
            }
        }
    }
    return out;
}

std::vector<uint8_t> HostMovie::SoundAsS16() const {
    const HostBuffer& buffer = buffers[SoundStream()];
    const uint8_t* data = buffer.block.data();
    // This is the length the last read reported, so a short final frame yields just its valid
    // bytes.
    const size_t length = buffer.record.length;
    if (SoundInfo().format.wBitsPerSample == 16) {
        return std::vector<uint8_t>(data, data + length);
    }
    std::vector<uint8_t> out(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512, stored as 00 7F.
        const auto value = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
        out[2 * i] = static_cast<uint8_t>(value & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    return out;
}

std::string Md5Hex(const uint8_t* data, size_t size) {
    uint8_t digest[16];
    av_md5_sum(digest, data, size);
    char text[33];
    for (int i = 0; i < 16; ++i) {
        // Each call writes two digits and a terminator that the next pair overwrites. The last
        // terminator lands at index 32, the end of the array.
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    }
    return text;
}

// Comment lines start with '#'. In a data line the fifth comma-separated field is the frame's size
// and the sixth its hash; shorter lines are skipped, and a file that cannot be opened gives an
// empty list.
std::vector<ReferenceFrame> ReadFrameMd5(const std::string& path) {
    std::vector<ReferenceFrame> frames;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, ',')) {
            // The columns are padded with spaces, which would otherwise become part of the hash
            // and break string comparisons.
            field.erase(0, field.find_first_not_of(' '));
            fields.push_back(field);
        }
        if (fields.size() >= 6) {
            frames.push_back({static_cast<size_t>(std::stoul(fields[4])), fields[5]});
        }
    }
    return frames;
}

bool ReadSoundMd5(const std::string& path, std::string& md5, size_t& bytes) {
    std::ifstream file(path);
    return static_cast<bool>(file >> md5 >> bytes);
}

} // namespace hxmovie_test
