// The longest time the interface thread goes without running its event loop while a movie
// window's strip fills, with the window on Qt's offscreen platform: a 1 ms timer notes the
// gaps between its ticks, the strip's own repaints included. One figure per line:
//   fill_ms         until the strip has read everything for the whole movie
//   longest_gap_ms  the longest gap between two ticks while it filled
//   zoomed_gap_ms   the same for the finest zoom around the middle of the movie
// Usage: bench_strip_stall FILE (QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "CMirastelDoc.h"
#include "HXPlayerView.h"
#include "HXScriptedDocumentDialogs.h"
#include "HXStripModel.h"
#include "HXStripWidget.h"
#include "HXVideoPlayerWnd.h"
#include "bench_plugins.h"

namespace {

struct Gaps {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    void Tick() {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    void Restart() {
        last = clock.elapsed();
        longest = 0;
    }
};

// Runs the event loop until the strip's model has nothing left to read.
void RunUntilIdle(HXStripModel& model, Gaps& gaps) {
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { gaps.Tick(); });
    tick.start(1);
    gaps.Restart();
    while (!model.IsIdle()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // What the last results asked to be painted.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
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
    Gaps gaps;
    gaps.clock.start();
    const qint64 start = gaps.clock.elapsed();
    HXPlayerView view(document, nullptr);
    view.OnInitialUpdate();
    view.resize(1366, 700);
    view.show();
    RunUntilIdle(view.GetStripModel(), gaps);
    std::printf("fill_ms %lld\n", static_cast<long long>(gaps.clock.elapsed() - start));
    std::printf("longest_gap_ms %lld\n", static_cast<long long>(gaps.longest));

    auto* strip = view.findChild<HXStripWidget*>(QStringLiteral("strip"));
    view.GetPlayerWindow().GetPlayer().Seek(strip->GetFrames() / 2);
    strip->SetCurrentFrame(strip->GetFrames() / 2);
    strip->SetZoom(strip->MaxZoom());
    RunUntilIdle(view.GetStripModel(), gaps);
    std::printf("zoomed_gap_ms %lld\n", static_cast<long long>(gaps.longest));
    return 0;
}
