// Reading and writing 1920 x 1080 24-bit still images, each beside a plain read or write of
// the picture's bytes (width x height x 3, what a decoder delivers or an encoder consumes) in
// the same run. The counter "x_plain" is our time over the plain
// one (1.0 would be as fast as moving the bytes).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HXImageFile.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

namespace {

// These two set the picture size and also the size of the plain files, so both sides of each ratio
// move 1920 x 1080 x 3 = 6220800 bytes.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The folder is made once, on the first call, and every later call returns the same path. The
// process id keeps two runs at the same time apart, and main deletes the folder at the end.
std::filesystem::path WorkDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("mrp-bench-imaging-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A picture with flat areas and gradients, so run-length coders see both runs and literals.
std::unique_ptr<HXPackedBitmap> MakePicture() {
    const MRPBITMAPINFOHEADER header = MakeImageHeader(kWidth, kHeight, 24);
    auto frame = std::make_unique<HXPackedBitmap>(&header, 0);
    const uint32_t stride = frame->GetRowStride();
    for (int y = 0; y < kHeight; ++y) {
        // Rows are found by the bitmap's own stride, since a row may be longer than its 3 x width
        // bytes of pixels.
        uint8_t* row = frame->GetBits() + std::size_t(y) * stride;
        for (int x = 0; x < kWidth; ++x) {
            // Squares of 64 pixels alternate: x = 10, y = 10 gives 0 + 0, flat; x = 70, y = 10
            // gives 1 + 0, gradient.
            const bool flat = ((x / 64) + (y / 64)) % 2 == 0;
            // The cast keeps the low byte, so x = 300 stores 44. Neighbours in a gradient square
            // always differ here, which leaves no runs in it.
            row[3 * x + 0] = flat ? 40 : static_cast<uint8_t>(x);
            row[3 * x + 1] = flat ? 80 : static_cast<uint8_t>(y);
            row[3 * x + 2] = flat ? 120 : static_cast<uint8_t>(x ^ y);
        }
    }
    return frame;
}

// One picture is built on first use and shared by reference, so the inputs and the saves encode
// the same pixels.
const HXPackedBitmap& Picture() {
    static const auto picture = MakePicture();
    return *picture;
}

// Targa type 10 (run-length true colour), bottom-left origin: our writer produces the
// uncompressed form, so the compressed input is made here.
std::vector<uint8_t> EncodeTargaRle(const HXPackedBitmap& frame) {
    // A Targa header is 18 bytes. Those left at zero mean no id text, no colour map and a
    // bottom-left origin.
    std::vector<uint8_t> out(18, 0);
    out[2] = 10;
    // Sizes are stored low byte first: 1920 is 0x780 and goes out as 0x80, 0x07.
    out[12] = kWidth & 0xFF;
    out[13] = kWidth >> 8;
    out[14] = kHeight & 0xFF;
    out[15] = kHeight >> 8;
    out[16] = 24;
    for (int y = 0; y < kHeight; ++y) {
        // Rows go out in buffer order and without any padding after their last pixel.
        const uint8_t* row = frame.GetBits() + std::size_t(y) * frame.GetRowStride();
        int x = 0;
        while (x < kWidth) {
            int run = 1;
            // A packet's count has seven bits and holds the length less one, hence the limit of
            // 128. The width test keeps a packet from crossing into the next row.
            while (x + run < kWidth && run < 128 &&
                   std::equal(row + 3 * x, row + 3 * x + 3, row + 3 * (x + run))) {
                ++run;
            }
            if (run > 1) {
                // The top bit marks a run. A flat square's 64 pixels become 0x80 | 63 = 0xBF,
                // followed by one pixel.
                out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
                out.insert(out.end(), row + 3 * x, row + 3 * x + 3);
                x += run;
                continue;
            }
            // Only a pixel that differs from its right neighbour, or the last one in the row, gets
            // here, so it can be taken without a test.
            int literal = 1;
            // The literal stops before a pixel that equals the one after it, leaving that pair to
            // a run. For A B C C it takes A and B, then C C is coded as a run. The row's last
            // pixel has no successor and is taken.
            while (x + literal < kWidth && literal < 128 &&
                   !(x + literal + 1 < kWidth &&
                     std::equal(row + 3 * (x + literal), row + 3 * (x + literal) + 3,
                                row + 3 * (x + literal + 1)))) {
                ++literal;
            }
            // With the top bit clear the packet is literal; a length of 1 to 128 is stored as 0 to
            // 127.
            out.push_back(static_cast<uint8_t>(literal - 1));
            out.insert(out.end(), row + 3 * x, row + 3 * (x + literal));
            x += literal;
        }
    }
    return out;
}

std::filesystem::path InputFile(HXImageFileType type) {
    const char* name = type == HXImageFileType::Bmp   ? "in.bmp"
                       : type == HXImageFileType::Tga ? "in.tga"
                                                      : "in.pcx";
    const auto path = WorkDir() / name;
    // An input is made once and reused, because the library may call a benchmark function several
    // times while it settles the iteration count.
    if (!std::filesystem::exists(path)) {
        if (type == HXImageFileType::Tga) {
            const auto bytes = EncodeTargaRle(Picture());
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        } else if (!HXSaveImageFile(Picture(), path.string(), type)) {
            // A failure is only printed and the path is returned all the same; BM_Load reports a
            // load that fails.
            std::fprintf(stderr, "could not write %s\n", path.c_str());
        }
    }
    return path;
}

// Opening the file, asking its size and closing it all count in the time. The caller keeps the
// buffer between calls, so only the first call has to grow it.
double PlainReadSeconds(const std::filesystem::path& path, std::vector<uint8_t>& buffer) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    buffer.resize(std::filesystem::file_size(path));
    std::size_t done = 0;
    while (done < buffer.size()) {
        // A read may deliver less than was asked, so the loop goes on from where it stopped. End
        // of file or an error ends it.
        const ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same durability as a save: write, sync, rename over the target.
double PlainWriteSeconds(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    const auto start = std::chrono::steady_clock::now();
    // The temporary lies beside its target, so the rename stays within one file system and needs
    // no copy.
    const auto temporary = path.string() + ".plain";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may also take only part of the bytes; the rest is offered again.
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    ::fsync(fd);
    ::close(fd);
    // The rename comes after the sync, so the target's name does not move to contents that are
    // still waiting to be flushed.
    std::rename(temporary.c_str(), path.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::filesystem::path PlainFile() {
    const auto path = WorkDir() / "plain.raw";
    if (!std::filesystem::exists(path)) {
        std::vector<char> bytes(std::size_t(kWidth) * kHeight * 3, 0x5A);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    return path;
}

void BM_Load(benchmark::State& state, HXImageFileType type) {
    // Both files are made before the loop, so their creation is not timed.
    const auto path = InputFile(type);
    const auto plainPath = PlainFile();
    std::vector<uint8_t> buffer;
    double ours = 0;
    double plain = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto frame = HXLoadImageFile(path.string());
        // The clock stops before the check, and the frame is freed at the end of the iteration,
        // outside the measured time.
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!frame) {
            state.SkipWithError("load failed");
            return;
        }
        ours += elapsed;
        plain += PlainReadSeconds(plainPath, buffer);
        // Only our load is reported as the iteration's time; the plain read between iterations
        // shows up in the ratio alone.
        state.SetIterationTime(elapsed);
    }
    // This is a ratio of sums, not a mean of ratios: 30 ms of loads over 10 ms of plain reads
    // gives 3.0.
    state.counters["x_plain"] = ours / plain;
    // The rate counts the bytes of the image file, not the decoded pixels, so a well compressed
    // input shows a lower rate for the same picture.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(path)));
}

void BM_Save(benchmark::State& state, HXImageFileType type) {
    const char* name = type == HXImageFileType::Bmp   ? "out.bmp"
                       : type == HXImageFileType::Tga ? "out.tga"
                                                      : "out.pcx";
    const auto path = WorkDir() / name;
    // The plain write has its own target, so neither side replaces the other's file.
    const auto plainPath = WorkDir() / (std::string("plain-") + name);
    double ours = 0;
    double plain = 0;
    const std::vector<uint8_t> bytes(std::size_t(kWidth) * kHeight * 3, 0x5A);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = HXSaveImageFile(Picture(), path.string(), type);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("save failed");
            return;
        }
        ours += elapsed;
        plain += PlainWriteSeconds(plainPath, bytes);
        state.SetIterationTime(elapsed);
    }
    state.counters["x_plain"] = ours / plain;
}

// UseManualTime is what makes the library take the times given to SetIterationTime.
BENCHMARK_CAPTURE(BM_Load, bmp, HXImageFileType::Bmp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The load reads run-length data, while the tga save below writes the uncompressed form, so the
// two are not a matching pair.
BENCHMARK_CAPTURE(BM_Load, tga_rle, HXImageFileType::Tga)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, pcx, HXImageFileType::Pcx)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, bmp, HXImageFileType::Bmp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, tga, HXImageFileType::Tga)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, pcx, HXImageFileType::Pcx)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // This comes after the last benchmark because the inputs are shared between them.
    std::filesystem::remove_all(WorkDir());
    return 0;
}
