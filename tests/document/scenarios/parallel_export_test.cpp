// The export reads frames ahead of the writer on a thread of its own when the frames' thread
// pool has more than one thread, several at once where every source of the chain allows it.
// What the filter is given must not change with the thread count: the same records for a
// table of chains, and the same ends when the user cancels, a frame cannot be read, the
// filter refuses to open or it fails half-way.
#include <cstdio>
#include <filesystem>

#include "HXApplyFilter.h"
#include "HXEditFilter.h"
#include "HXExportFilter.h"
#include "HXFileNames.h"
#include "HXProgress.h"
#include "document_fixture.h"
#include "failing_export_filter.h"
#include "filter_by_name.h"
#include "pool_threads.h"

namespace {

const std::string kMovie = "movies/ff_mpeg4_320x240_25fps_gop12-bframes_pcm-s16.avi";
const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";
// Each of these counts is compared with an export on one thread, which serves as the reference.
const unsigned kThreadCounts[] = {3, 8};
// Both ends are exported, so this is 14 frames. With a key frame every twelve frames, frame 36 is
// a key frame inside the range, and decoding has to start from frames before 30.
constexpr int32_t kFirst = 30;
constexpr int32_t kLast = 43;

// The starting hash is a parameter so that a caller can mix in something of its own, such as a
// length. The multiplication wraps modulo 2^64, which is well defined for unsigned values.
uint64_t Fnv1a(const uint8_t* bytes, std::size_t length, uint64_t hash) {
    for (std::size_t i = 0; i < length; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    }
    return hash;
}

// Keeps a digest of every record it is given, frame by frame and stream by stream.
class RecordingExportFilter : public HXExportFilter {
public:
    RecordingExportFilter() { m_exportInfo.streamTypes = MRP_STREAM_VIDEO | MRP_STREAM_SOUND; }
    bool Open(const MRPMOVIEINFO&, std::span<MRPSTREAMINFO* const>) override {
        ++opens;
        return true;
    }
    bool Close() override { return true; }
    bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) override {
        std::vector<uint64_t> digests{static_cast<uint64_t>(frame)};
        for (const MRPSTREAMDATA* record : data) {
            if (record == nullptr) {
                continue;
            }
            const auto* header = static_cast<const uint8_t*>(record->header);
            if (record->kind == MRP_STREAM_VIDEO) {
                digests.push_back(
                    Fnv1a(header, record->data + record->length, 14695981039346656037ull));
            } else {
                const auto* samples = reinterpret_cast<const uint8_t*>(record->data);
                digests.push_back(Fnv1a(samples, record->length, record->length));
            }
        }
        frames.push_back(std::move(digests));
        return true;
    }
    std::unique_ptr<HXExportFilter> Clone(std::string_view) override {
        return std::make_unique<RecordingExportFilter>();
    }
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const>) override { return true; }

    std::vector<std::vector<uint64_t>> frames;
    int opens = 0;
};

// A cancel that has come before the save asks: as a Ctrl-C during the save's first phases.
class CancelledProgress : public HXSilentProgress {
public:
    bool IsCancelled() const override {
        ++asked;
        return true;
    }
    mutable int asked = 0;
};

class ParallelExportTest : public DocumentFixture {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests can rely on the
        // movie plug-in being loaded.
        if (!LoadPlugins()) {
            GTEST_SKIP() << "the movie plug-in is not built beside the tests";
        }
    }

    // A fresh edit filter of the registry with this menu text, or null.
    std::unique_ptr<HXEditFilter> NamedFilter(const std::string& name) const {
        return EditFilterByName(*registry, name);
    }
    bool Apply(CMirastelDoc& document, std::unique_ptr<HXEditFilter> filter) {
        return filter && ApplyFilter(document.GetManager(), *services, std::move(filter), 0, -1) ==
                             HXOutcome::Done;
    }

    // Frames kFirst..kLast: across the movie's key frames every twelve frames and the edits.
    std::vector<std::vector<uint64_t>> Exported(CMirastelDoc& document) {
        RecordingExportFilter filter;
        HXSilentProgress progress;
        // EXPECT is used because ASSERT cannot return from a function that has a result. After a
        // failure the frames recorded so far are still returned and compared.
        EXPECT_TRUE(document.Export(filter, progress, kFirst, kLast, 0xFFFFFFFFu, false));
        return filter.frames;
    }

    HXPoolThreads pool;
};

TEST_F(ParallelExportTest, EveryChainGivesTheSameRecordsAtAnyThreadCount) {
    using Edit = std::function<bool(CMirastelDoc&)>;
    // A filter from a plug-in that is not built (the sanitizer builds have no Qt, so fewer
    // plug-ins) leaves its chain out.
    const bool reduction = registry->CreateTo8BitFilter() != nullptr;
    const bool levels = NamedFilter("Contrast") != nullptr;
    const auto cuts = [](CMirastelDoc& d) {
        d.SetSelection(33, 36);
        if (!d.OnDelete()) {
            return false;
        }
        d.SetSelection(38, 39);
        return d.OnDelete();
    };
    const auto sharpen = [this](CMirastelDoc& d) {
        return Apply(d, NamedFilter("Sharpen / Blur"));
    };
    // `concurrent`: whether the whole chain may be read for several frames at once; a chain
    // with a source that carries state or a plug-in filter anywhere must be read in order.
    const struct {
        const char* name;
        Edit edit;
        bool concurrent;
        bool available = true;
    } chains[] = {
        {"as read", [](CMirastelDoc&) { return true; }, false},
        {"cuts", cuts, true},
        {"reverse",
         [](CMirastelDoc& d) {
             d.OnSelectAll();
             return d.OnReverse();
         },
         true},
        {"ping-pong",
         [](CMirastelDoc& d) {
             d.OnSelectAll();
             return d.OnPingPong();
         },
         true},
        {"sharpen", sharpen, true},
        {"sharpen after cuts", [&](CMirastelDoc& d) { return cuts(d) && sharpen(d); }, true},
        {"emboss after a reverse",
         [this](CMirastelDoc& d) {
             d.OnSelectAll();
             return d.OnReverse() && Apply(d, NamedFilter("Emboss"));
         },
         true},
        {"flip and add noise",
         [this](CMirastelDoc& d) {
             return Apply(d, NamedFilter("Flip")) && Apply(d, NamedFilter("Add Noise"));
         },
         true},
        {"resize", [](CMirastelDoc& d) { return d.RunCommand(HXCommand::kResize); }, true},
        {"frame rate",
         [this](CMirastelDoc& d) {
             dialogs.convertRates.push_back({33333, false});
             return d.RunCommand(HXCommand::kConvertFrameRate);
         },
         false},
        {"colour reduction",
         [this](CMirastelDoc& d) { return Apply(d, registry->CreateTo8BitFilter()); }, false,
         reduction},
        {"colour reduction after sharpen",
         [&](CMirastelDoc& d) { return sharpen(d) && Apply(d, registry->CreateTo8BitFilter()); },
         false, reduction},
        {"plug-in filter", [this](CMirastelDoc& d) { return Apply(d, NamedFilter("Contrast")); },
         false, levels},
        {"sharpen over a plug-in filter and cuts",
         [&](CMirastelDoc& d) {
             return Apply(d, NamedFilter("Contrast")) && cuts(d) && sharpen(d);
         },
         false, levels},
    };
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.name);
        if (!chain.available) {
            std::printf("%s: its plug-in is not built, left out\n", chain.name);
            continue;
        }
        auto document = Open(Corpus(kMovie));
        ASSERT_TRUE(document);
        ASSERT_TRUE(chain.edit(*document)) << (Messages().empty() ? "" : Messages().back());
        HXVideoSourceManager& manager = document->GetManager();
        EXPECT_EQ(manager.CanReadConcurrently(manager.GetCurrentIndex()), chain.concurrent);
        pool.Set(1);
        const auto serial = Exported(*document);
        ASSERT_EQ(serial.size(), std::size_t{kLast - kFirst + 1});
        ASSERT_EQ(serial.front().size(), 3u) << "video and sound";
        for (const unsigned threads : kThreadCounts) {
            SCOPED_TRACE(threads);
            pool.Set(threads);
            EXPECT_EQ(Exported(*document), serial);
        }
    }
}

// A save that stops half-way ends the same at every thread count: the same messages, no file
// at the target and no temporary file left.
TEST_F(ParallelExportTest, CancelUnreadableFramesAndWriteFailuresEndTheSame) {
    std::vector<std::string> stills;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"}) {
        stills.push_back(CopyToFolder(kGradient24, name));
    }
    auto built = MakeDocument();
    ASSERT_TRUE(built->Build(stills, 15));
    // With a cut over it the chain is read several frames at once.
    auto cut = MakeDocument();
    ASSERT_TRUE(cut->Build(stills, 15));
    cut->SetSelection(0, 0);
    ASSERT_TRUE(cut->OnDelete());
    ASSERT_TRUE(cut->GetManager().CanReadConcurrently(cut->GetManager().GetCurrentIndex()));
    std::filesystem::remove(stills[4]);
    const std::string target = InFolder("out.avi");
    // Saves through the default filter made to fail at frame `failAt`.
    const auto saveFailingAt = [&](int32_t failAt) {
        dialogs.saveAs.push_back({target,
                                  [this, target, failAt] {
                                      return std::make_unique<FailingExportFilter>(
                                          registry->CreateExportFilterForFile(target, 0), failAt);
                                  },
                                  0});
    };
    const struct {
        const char* name;
        std::function<void()> script;
        CMirastelDoc* built; // null: the corpus movie
    } cases[] = {
        {"cancel",
         [&] {
             dialogs.cancelProgressAfter = 6;
             dialogs.saveAs.push_back({target, nullptr, 0});
         },
         nullptr},
        {"write failure", [&] { saveFailingAt(7); }, nullptr},
        // The next frames are being read while the filter opens.
        {"refused open", [&] { saveFailingAt(FailingExportFilter::kRefuseOpen); }, nullptr},
        {"unreadable frame",
         [&] {
             dialogs.saveAs.push_back({target, nullptr, 0});
         },
         built.get()},
        {"unreadable frame after a cut",
         [&] {
             dialogs.saveAs.push_back({target, nullptr, 0});
         },
         cut.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> messages;
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(threads);
            pool.Set(threads);
            ui.messages.clear();
            auto movie = c.built != nullptr ? nullptr : Open(Corpus(kMovie));
            CMirastelDoc* document = c.built != nullptr ? c.built : movie.get();
            ASSERT_NE(document, nullptr);
            c.script();
            EXPECT_FALSE(document->SaveAs());
            EXPECT_FALSE(FileExists(target));
            EXPECT_TRUE(TemporaryFiles(folder).empty());
            if (threads == 1) {
                messages = Messages();
            } else {
                EXPECT_EQ(Messages(), messages);
            }
        }
        EXPECT_EQ(messages.empty(), std::string(c.name) == "cancel");
    }
}

// A cancel is honoured before the frames as well: the save ends in its planning, before the
// chain is read or the filter opened, at every thread count.
TEST_F(ParallelExportTest, ACancelDuringThePlanningEndsTheSaveBeforeAnyFrame) {
    auto document = Open(Corpus(kMovie));
    ASSERT_TRUE(document);
    // Cuts: a chain read several frames at once, whose decision is part of the planning.
    for (int i = 0; i < 8; ++i) {
        document->SetSelection(40, 40);
        ASSERT_TRUE(document->OnDelete());
    }
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        pool.Set(threads);
        RecordingExportFilter filter;
        CancelledProgress progress;
        EXPECT_FALSE(document->Export(filter, progress, kFirst, kLast, 0xFFFFFFFFu, false));
        EXPECT_GT(progress.asked, 0);
        EXPECT_EQ(filter.opens, 0);
        EXPECT_TRUE(filter.frames.empty());
    }
    EXPECT_TRUE(Messages().empty());
}

} // namespace
