// The program's own stages of a save at N threads against one: a 1920 x 1080 movie built from
// stills (each frame read from its still again), Sharpen over all of it, exported to a filter
// that only touches each record. No codec and no file, so what is timed is the chain and the
// export's reading. Pairs alternate (N threads, one thread, ...) and the median of the pairs'
// ratios is printed as "bench NAME: ours X s, 1-thread Y s, ratio R".
// Usage: bench_export_stages [PAIRS [SHARPEN_OPTIONS [THREADS...]]] (threads 2 3 4 6 8 unless
// given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "CMirastelDoc.h"
#include "HXApplyFilter.h"
#include "HXEditFilter.h"
#include "HXExportFilter.h"
#include "HXFilterOptions.h"
#include "HXImageFile.h"
#include "HXPackedBitmap.h"
#include "HXProgress.h"
#include "HXScriptedDocumentDialogs.h"
#include "HXStreamInfo.h"
#include "HXThreadPool.h"
#include "filter_by_name.h"
#include "test_services.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int kFrames = 200;
constexpr int kPictures = 6;

// Reads one byte of every page of every record, so that nothing is skipped unseen.
class TouchingExportFilter : public HXExportFilter {
public:
    TouchingExportFilter() { m_exportInfo.streamTypes = MRP_STREAM_VIDEO; }
    bool Open(const MRPMOVIEINFO&, std::span<MRPSTREAMINFO* const>) override { return true; }
    bool Close() override { return true; }
    bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t) override {
        for (const MRPSTREAMDATA* record : data) {
            if (record != nullptr && record->kind == MRP_STREAM_VIDEO) {
                const auto* bytes = static_cast<const uint8_t*>(record->header);
                for (uint32_t i = 0; i < record->data + record->length; i += 4096) {
                    sum += bytes[i];
                }
            }
        }
        return true;
    }
    std::unique_ptr<HXExportFilter> Clone(std::string_view) override {
        return std::make_unique<TouchingExportFilter>();
    }
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const>) override { return true; }

    uint64_t sum = 0;
};

// 24-bit stills with different content, written once and removed at the end.
class StillFolder {
public:
    StillFolder()
        : m_dir(std::filesystem::temp_directory_path() /
                ("mirastel-bench-stages-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_dir);
        const MRPBITMAPINFOHEADER header = MakeImageHeader(kWidth, kHeight, 24);
        HXPackedBitmap still(&header, 0);
        std::vector<std::string> pictures;
        for (int p = 0; p < kPictures; ++p) {
            for (uint32_t i = 0; i < still.GetImageSize(); ++i) {
                still.GetBits()[i] = static_cast<uint8_t>((i * 7 + i / 5760 * 3 + p * 31) & 0xff);
            }
            const std::string path = (m_dir / ("still" + std::to_string(p) + ".bmp")).string();
            ok = ok && HXSaveImageFile(still, path, HXImageFileType::Bmp);
            pictures.push_back(path);
        }
        for (int f = 0; f < kFrames; ++f) {
            files.push_back(pictures[static_cast<std::size_t>(f % kPictures)]);
        }
    }
    ~StillFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::vector<std::string> files;
    bool ok = true;

private:
    std::filesystem::path m_dir;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The strength the command-line benchmarks use; amount=0 leaves the frames as they are.
    const std::string amount = argc > 2 ? argv[2] : "amount=50";
    StillFolder folder;
    HXTestServices services(HXTestRegistry::BuiltIn);
    HXScriptedDocumentDialogs dialogs;
    CMirastelDoc document(services.services, dialogs);
    if (!folder.ok || !document.Build(folder.files, 25)) {
        std::fprintf(stderr, "cannot build the movie\n");
        return 1;
    }
    std::unique_ptr<HXEditFilter> sharpen = EditFilterByName(*services.registry, "Sharpen / Blur");
    auto* named = dynamic_cast<HXOptionsFilter*>(sharpen.get());
    std::string error;
    if (named == nullptr || !named->SetOptionText(amount, error) ||
        ApplyFilter(document.GetManager(), services.services, std::move(sharpen), 0, -1) !=
            HXOutcome::Done) {
        std::fprintf(stderr, "cannot apply Sharpen / Blur\n");
        return 1;
    }
    const auto save = [&](unsigned threads) {
        HXThreadPool::Shared().SetThreads(threads);
        TouchingExportFilter filter;
        HXSilentProgress progress;
        const auto start = std::chrono::steady_clock::now();
        const bool done = document.Export(filter, progress, 0, kFrames - 1, kMaskVideo, false);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!done) {
            std::fprintf(stderr, "the export failed at %u threads\n", threads);
            std::exit(1);
        }
        return elapsed.count();
    };
    std::vector<unsigned> counts;
    for (int a = 3; a < argc; ++a) {
        counts.push_back(static_cast<unsigned>(std::max(1, std::atoi(argv[a]))));
    }
    if (counts.empty()) {
        counts = {2u, 3u, 4u, 6u, 8u};
    }
    save(1); // the stills into the page cache, the buffers made
    for (const unsigned threads : counts) {
        std::vector<double> ours;
        std::vector<double> single;
        std::vector<double> ratios;
        for (int i = 0; i < pairs; ++i) {
            ours.push_back(save(threads));
            single.push_back(save(1));
            ratios.push_back(single.back() / ours.back());
        }
        std::printf("bench stages_sharpen_1080p_%u: ours %.3f s, 1-thread %.3f s, ratio %.2f\n",
                    threads, Median(ours), Median(single), Median(ratios));
        std::fflush(stdout);
    }
    return 0;
}
