// Reads the whole sound of a movie through the plug-in, frame by frame in a given order, as the
// host does, for bench/sound_read_vs_ffmpeg.sh: prints the seconds the reads took. With an
// output file it writes the sound in frame order, to compare with `ffmpeg -f s16le`.
// Usage: bench_sound_read MOVIE in-order|backwards|shuffled|last [OUT.s16]
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "mrpplugin.h"

namespace {

// The caller names the function pointer type, since dlsym returns an untyped address. The cast is
// unchecked, so that type must match what the plug-in exports under the name.
template <typename T> T Resolve(void* library, const char* name) {
    return reinterpret_cast<T>(dlsym(library, name));
}

// For 4 frames, backwards gives 3 2 1 0 and last gives only 3; a word not matched here leaves 0 1
// 2 3.
std::vector<int32_t> Order(int32_t frames, const std::string& kind) {
    std::vector<int32_t> order(static_cast<size_t>(frames));
    std::iota(order.begin(), order.end(), 0);
    if (kind == "backwards") {
        std::reverse(order.begin(), order.end());
    } else if (kind == "shuffled") {
        // The fixed seed repeats the same shuffle on each run, so timings of one movie can be
        // compared.
        std::mt19937 random(1);
        std::shuffle(order.begin(), order.end(), random);
    } else if (kind == "last") {
        order.assign(1, frames - 1);
    }
    return order;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MOVIE in-order|backwards|shuffled|last [OUT.s16]\n",
                     argv[0]);
        return 2;
    }
    const std::string plugin = std::string(MIRASTEL_BINARY_DIR) + "/bin/filters/hxmovie.so";
    void* library = dlopen(plugin.c_str(), RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", plugin.c_str());
        return 1;
    }
    const auto open = Resolve<MRPOpenImportFn>(library, "OpenImport");
    const auto info = Resolve<MRPGetMovieInformationFn>(library, "GetMovieInformation");
    const auto streamInfo = Resolve<MRPGetStreamInformationFn>(library, "GetStreamInformation");
    const auto read = Resolve<MRPReadDataFn>(library, "ReadData");
    const auto close = Resolve<MRPCloseImportFn>(library, "CloseImport");
    const MRPHANDLE handle = open(argv[1], nullptr, 0);
    MRPMOVIEINFO movie{};
    movie.size = sizeof movie;
    if (handle == MRP_INVALID_HANDLE || !MRP_BOOL16_OK(info(handle, &movie, 0))) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    // Raw bytes, because the same buffer is viewed first as the general stream description and
    // then, once the kind is known, as the sound one.
    std::vector<uint8_t> description(1080, 0);
    auto* stream = reinterpret_cast<MRPSTREAMINFO*>(description.data());
    int32_t soundStream = -1;
    // Stops at the first sound stream, which leaves its description in the buffer for the code
    // below.
    for (int32_t s = 0; s < movie.streams && soundStream < 0; ++s) {
        stream->size = 1072;
        if (MRP_BOOL16_OK(streamInfo(handle, stream, s, 0)) && stream->kind == MRP_STREAM_SOUND) {
            soundStream = s;
        }
    }
    if (soundStream < 0) {
        std::fprintf(stderr, "no sound in %s\n", argv[1]);
        return 1;
    }
    const auto& sound = *reinterpret_cast<const MRPSOUNDSTREAMINFO*>(stream);
    // Bytes in one frame's sound: 1920 samples of 4 bytes each would need 7680.
    const uint32_t capacity = sound.samplesPerFrame * sound.format.nBlockAlign;
    std::vector<uint8_t> block(capacity);
    MRPSTREAMDATA record{MRP_STREAM_SOUND, reinterpret_cast<uintptr_t>(block.data()), capacity,
                         nullptr, 0};
    MRPSTREAMDATA* records[2] = {nullptr, nullptr};
    // The slot's index is the stream number; the other slot stays null.
    records[soundStream] = &record;
    // Stays empty without an output file, which also keeps the copying below out of the timed
    // loop.
    std::vector<std::vector<uint8_t>> frames(argc > 3 ? static_cast<size_t>(movie.frames) : 0);
    const auto start = std::chrono::steady_clock::now();
    for (const int32_t frame : Order(movie.frames, argv[2])) {
        // Carries the room in the block into the read and the bytes delivered out of it, so a
        // short frame would otherwise shrink the next request.
        record.length = capacity;
        if (!MRP_BOOL16_OK(read(handle, records, frame, 0))) {
            std::fprintf(stderr, "frame %d cannot be read\n", frame);
            return 1;
        }
        if (!frames.empty()) {
            // Filed by frame number, so the output is in frame order whatever the reading order
            // was.
            frames[static_cast<size_t>(frame)].assign(block.begin(), block.begin() + record.length);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(handle, 0);
    std::printf("%.3f\n", seconds);
    if (argc > 3) {
        std::FILE* out = std::fopen(argv[3], "wb");
        for (const auto& frame : frames) {
            if (out != nullptr && !frame.empty()) {
                std::fwrite(frame.data(), 1, frame.size(), out);
            }
        }
        // The null test comes first so that fclose never gets a null file; fclose also reports
        // data that could not be flushed.
        if (out == nullptr || std::fclose(out) != 0) {
            return 1;
        }
    }
    return 0;
}
