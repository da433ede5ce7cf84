// How fast the strip under the transport bar fills for a movie, read through the player as
// the editor reads it, and what its pictures take. One figure per line:
//   first_row_ms    a picture in each of 20 slots over the whole movie (key frames)
//   waveform_ms     the sound's levels of every frame, after the first row
//   finest_row_ms   20 pictures of consecutive frames in the middle of the movie (the finest
//                   zoom), from the moment the strip asks for them
//   picture_mib     the memory the pictures take after both rows
// Usage: bench_strip FILE
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CMirastelDoc.h"
#include "HXPlayer.h"
#include "HXPlayerStripReader.h"
#include "HXScriptedDocumentDialogs.h"
#include "HXStripModel.h"
#include "bench_plugins.h"
#include "test_services.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool AllPictures(const HXStripModel& model, const std::vector<HXStripModel::Slot>& slots) {
    HXStripPicture picture;
    for (const HXStripModel::Slot& slot : slots) {
        if (!model.GetPicture(slot, picture)) {
            return false;
        }
    }
    return true;
}

template <typename Condition> void WaitFor(Condition condition) {
    while (!condition()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    HXTestServices services(HXTestRegistry::BuiltIn);
    LoadEditorPlugins(services);
    HXScriptedDocumentDialogs dialogs;
    CMirastelDoc document(services.services, dialogs);
    if (!document.OnOpenDocument(argv[1])) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    HXPlayer player(nullptr, nullptr);
    player.Open(&document.GetManager());
    const int32_t frames = player.GetLastFrame() + 1;
    HXPlayerStripReader reader(player);
    HXStripModel model(reader, {});
    constexpr int kSlots = 20;
    constexpr int kWidth = 71; // 40 pixels high at 16:9, 20 across a 1366-pixel window
    std::vector<HXStripModel::Slot> row;
    for (int i = 0; i < kSlots; ++i) {
        row.push_back({static_cast<int32_t>(int64_t{frames} * i / kSlots),
                       static_cast<int32_t>(int64_t{frames} * (i + 1) / kSlots - 1)});
    }
    const Clock::time_point start = Clock::now();
    model.Reset(frames, player.HasSound());
    model.SetSlots(row, kWidth, 40);
    WaitFor([&] { return AllPictures(model, row); });
    std::printf("first_row_ms %.0f\n", MsSince(start));
    WaitFor([&] { return model.IsIdle(); });
    std::printf("waveform_ms %.0f\n", MsSince(start));

    std::vector<HXStripModel::Slot> finest;
    for (int i = 0; i < kSlots; ++i) {
        finest.push_back({frames / 2 + i, frames / 2 + i});
    }
    const Clock::time_point zoomed = Clock::now();
    model.SetSlots(finest, kWidth, 40);
    WaitFor([&] { return AllPictures(model, finest); });
    std::printf("finest_row_ms %.0f\n", MsSince(zoomed));
    std::printf("picture_mib %.2f\n", static_cast<double>(model.PictureBytes()) / (1 << 20));
    model.Suspend();
    player.Close();
    return 0;
}
