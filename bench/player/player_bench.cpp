// Plays a movie through the player engine with a sink that only takes the time, and prints
// one figure per line for bench/player_bench.sh.
//   bench_player sync FILE      every frame's offset against the sound clock
//   bench_player load FILE      CPU time per second of full-rate play, frames skipped
//   bench_player seek FILE      Seek-to-picture latency at 100 random frames
//   bench_player backward FILE  frames shown per second playing backwards at speed 1
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CMirastelDoc.h"
#include "HXBuiltInFilters.h"
#include "HXFilterRegistry.h"
#include "HXPlayer.h"
#include "HXScriptedDocumentDialogs.h"
#include "HXThreadSetting.h"
#include "bench_plugins.h"
#include "test_services.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps a record of each frame the player hands over, with its arrival time, and wakes whichever
// benchmark is waiting for a given frame. The benchmark functions clear and read `shown` under
// `lock`, since frames can arrive while they wait or play.
class TimingSink final : public HXPlayerSink {
public:
    void PresentFrame(const HXPackedBitmap&, int32_t frame) override {
        int64_t offset = 0;
        // The offset is asked for before the lock is taken, so the player is not called while the
        // sink's lock is held. INT64_MIN marks a frame for which the player gave no offset; Sync
        // leaves those out of its figures.
        const bool clocked = player != nullptr && player->GetFrameOffset(frame, offset);
        std::lock_guard guard(lock);
        shown.push_back({frame, Clock::now(), clocked ? offset : INT64_MIN});
        changed.notify_all();
    }
    void PresentMessage(std::string_view text) override {
        // A string_view need not end in a null character, so its length is passed as the
        // precision.
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
    struct Shown {
        int32_t frame;
        Clock::time_point at;
        int64_t offsetMs;
    };
    // Null until main sets it; PresentFrame reads it without the lock, so it must be set before
    // the player is opened.
    HXPlayer* player = nullptr;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Shown> shown;
};

// Takes the value at the nearest rank and does not interpolate; the vector is passed by value, so
// sorting leaves the caller's order alone. With 100 values, p = 0.95 gives 0.95 * 99 + 0.5 =
// 94.55, so index 94; p = 0.5 gives index 50.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// User plus system time of the whole process, so the work of decoder threads counts too and the
// figure can grow faster than the wall clock.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sleeps 200 ms before the first check, then polls every 20 ms until play ends or the limit
// passes; false means it was still playing at the limit. Wall times measured around this call
// include that granularity.
bool WaitStopped(HXPlayer& player, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    while (player.IsPlaying() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !player.IsPlaying();
}

// Shows the first frame as a still, as a movie window does when it opens.
bool ShowStill(HXPlayer& player, TimingSink& sink, int32_t frame) {
    // Old records are dropped first, so a match can't come from an earlier showing of the same
    // frame. The lock is released around Seek because PresentFrame needs it to deliver the
    // picture.
    std::unique_lock guard(sink.lock);
    sink.shown.clear();
    guard.unlock();
    player.Seek(frame);
    guard.lock();
    // The predicate is tested before any waiting, so a frame that arrived between Seek and taking
    // the lock again is not missed.
    const bool shown = sink.changed.wait_for(guard, std::chrono::seconds(10), [&] {
        return std::any_of(sink.shown.begin(), sink.shown.end(),
                           [&](const auto& s) { return s.frame == frame; });
    });
    sink.shown.clear();
    return shown;
}

// Shows frame 0 as a still first, so that play starts from a picture already read, then plays to
// the end and sums up how far each clocked frame was from the sound.
int Sync(HXPlayer& player, TimingSink& sink) {
    if (!ShowStill(player, sink, 0)) {
        std::fprintf(stderr, "the first frame never showed\n");
        return 1;
    }
    player.Play(1, 1);
    WaitStopped(player, std::chrono::seconds(600));
    std::vector<double> offsets;
    double worst = 0;
    int32_t worstFrame = -1;
    std::size_t overOneFrame = 0;
    // The duration is in microseconds: 40000 becomes 40.0 ms, the limit for over_one_frame.
    const double frameMs = player.GetFrameDuration() / 1000.0;
    std::lock_guard guard(sink.lock);
    for (const auto& s : sink.shown) {
        if (s.offsetMs != INT64_MIN) {
            // Early and late frames count alike, by the size of their offset. worstFrame stays -1
            // when no frame was clocked or every offset was zero.
            offsets.push_back(std::abs(static_cast<double>(s.offsetMs)));
            if (offsets.back() > worst) {
                worst = offsets.back();
                worstFrame = s.frame;
            }
            overOneFrame += offsets.back() > frameMs ? 1 : 0;
        }
    }
    const int frames = player.GetLastFrame() + 1;
    std::printf("frames %d shown %zu clocked %zu p50 %.1f p99 %.1f max %.1f at_frame %d "
                "over_one_frame %zu frame_ms %.1f\n",
                frames, sink.shown.size(), offsets.size(), Percentile(offsets, 0.5),
                Percentile(offsets, 0.99), worst, worstFrame, overOneFrame, frameMs);
    return 0;
}

// Measures CPU time and wall time around one forward play of the whole movie. No still is shown
// beforehand, unlike in Sync.
int Load(HXPlayer& player, TimingSink& sink) {
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    player.Play(1, 1);
    WaitStopped(player, std::chrono::seconds(600));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double used = CpuSeconds() - cpu;
    std::lock_guard guard(sink.lock);
    const int frames = player.GetLastFrame() + 1;
    // CPU time is divided by the movie's own length, not by the wall time: 250 frames of 40000
    // microseconds make 10 s, so 5 s of CPU prints 0.500.
    const double movieSeconds = frames * (player.GetFrameDuration() / 1e6);
    // The min keeps the unsigned subtraction from wrapping when frames were handed over more than
    // once: 252 shown of 250 gives 0 skipped. Repeats are not filtered out of `shown` here.
    std::printf("frames %d shown %zu skipped %zu cpu_per_movie_second %.3f wall %.2f\n", frames,
                sink.shown.size(),
                static_cast<std::size_t>(frames) - std::min<std::size_t>(frames, sink.shown.size()),
                used / movieSeconds, wall);
    return 0;
}

int SeekLatency(HXPlayer& player, TimingSink& sink) {
    // A fixed seed repeats the same targets on each run with the same standard library, so figures
    // for one movie can be compared. Both ends of the range are included.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int32_t> pick(0, player.GetLastFrame());
    std::vector<double> latencies;
    for (int i = 0; i < 100; ++i) {
        const int32_t target = pick(random);
        std::unique_lock guard(sink.lock);
        // A target can be drawn twice; clearing makes each seek wait for a new picture.
        sink.shown.clear();
        guard.unlock();
        const auto start = Clock::now();
        player.Seek(target);
        guard.lock();
        if (!sink.changed.wait_for(guard, std::chrono::seconds(10), [&] {
                return std::any_of(sink.shown.begin(), sink.shown.end(),
                                   [&](const auto& s) { return s.frame == target; });
            })) {
            std::fprintf(stderr, "frame %d never shown\n", target);
            return 1;
        }
        // The latency ends at the time the sink noted on arrival, not when this thread woke up,
        // and the first match is taken in case the frame was handed over again.
        const auto at = std::find_if(sink.shown.begin(), sink.shown.end(),
                                     [&](const auto& s) { return s.frame == target; });
        latencies.push_back(std::chrono::duration<double, std::milli>(at->at - start).count());
    }
    std::printf("seeks %zu median %.1f p95 %.1f\n", latencies.size(), Percentile(latencies, 0.5),
                Percentile(latencies, 0.95));
    return 0;
}

// Starts from a still of the last frame, plays backwards for eight seconds and works out the rate
// from the distinct frames shown.
int Backward(HXPlayer& player, TimingSink& sink) {
    if (!ShowStill(player, sink, player.GetLastFrame())) {
        std::fprintf(stderr, "the last frame never showed\n");
        return 1;
    }
    const auto start = Clock::now();
    player.Play(0, 1);
    std::this_thread::sleep_for(std::chrono::seconds(8));
    player.Stop(false, true);
    std::lock_guard guard(sink.lock);
    // A frame held to its due time is handed over again as play moves on: count frames once,
    // from the first frame played (the start, reading the first stretch, is timed apart).
    std::vector<int32_t> frames;
    Clock::time_point first = start;
    Clock::time_point last = start;
    for (const auto& s : sink.shown) {
        if (std::find(frames.begin(), frames.end(), s.frame) == frames.end()) {
            first = frames.empty() ? s.at : first;
            last = s.at;
            frames.push_back(s.frame);
        }
    }
    // A rate needs at least one interval between two different frames.
    if (frames.size() < 2) {
        std::fprintf(stderr, "backward play showed no frames\n");
        return 1;
    }
    // Skipped frames are the gaps within the range reached: lowest 90, highest 100 and 9 distinct
    // frames give 11 - 9 = 2.
    const auto [low, high] = std::minmax_element(frames.begin(), frames.end());
    const std::size_t skipped = static_cast<std::size_t>(*high - *low + 1) - frames.size();
    const double seconds = std::chrono::duration<double>(last - first).count();
    // n frames span n - 1 intervals, so 201 frames over 8 s are 25.0 per second, printed beside
    // the movie's own rate (1e6 / 40000 = 25.0).
    std::printf("shown %zu skipped %zu per_second %.1f of %.1f start_ms %.0f\n", frames.size(),
                skipped, static_cast<double>(frames.size() - 1) / seconds,
                1e6 / player.GetFrameDuration(),
                std::chrono::duration<double, std::milli>(first - start).count());
    return 0;
}

} // namespace

// Exits with 2 for a wrong argument count or mode and 1 when the movie can't be opened or a run
// fails.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s sync|load|seek|backward FILE\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    HXTestServices services(HXTestRegistry::BuiltIn);
    // The plug-ins must be registered before the document opens the file, as their import filters
    // may be needed to read it.
    LoadEditorPlugins(services);
    HXScriptedDocumentDialogs dialogs;
    CMirastelDoc document(services.services, dialogs);
    if (!document.OnOpenDocument(argv[2])) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    // Declared before the player, and so destroyed after it: the player holds a pointer to the
    // sink.
    TimingSink sink;
    HXPlayer player(&sink, nullptr);
    sink.player = &player;
    player.Open(&document.GetManager());
    if (mode == "sync") {
        return Sync(player, sink);
    }
    if (mode == "load") {
        return Load(player, sink);
    }
    if (mode == "seek") {
        return SeekLatency(player, sink);
    }
    if (mode == "backward") {
        return Backward(player, sink);
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
