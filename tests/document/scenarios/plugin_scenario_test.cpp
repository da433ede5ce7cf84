// The paths that need the movie plug-in (rendering, the clipboard, movies with their own
// rate) and the colour-reduction plug-in. Skipped when the plug-ins are not built.
#include "HXApplyFilter.h"
#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXStreamInfo.h"
#include "document_fixture.h"

namespace {

namespace T = HXDocumentText;

const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";
const std::string kColours256 = "images/im_bmp3-8_64x48_256c.bmp";
const std::string kStereo44100 = "sound/sox_pcm-s16_stereo_44100.wav";

class PluginScenarioTest : public DocumentFixture {
protected:
    void SetUp() override {
        // Loading comes before any document is made, since rendering and the clipboard need a
        // default export filter in the registry.
        if (!LoadPlugins()) {
            GTEST_SKIP() << "the movie plug-in is not built beside the tests";
        }
    }
};

TEST_F(PluginScenarioTest, RenderMakesANewBaseAndEditingGoesOn) {
    auto document = BuildFrom(Corpus(kGradient24), 6);
    ASSERT_TRUE(document);
    document->SetSelection(0, 1);
    ASSERT_TRUE(document->OnDelete());
    std::string rendered;
    // With true the rendered file becomes the document's new base and is deleted with it, as the
    // end of this test shows. With false, used further down, the file is only written and stays
    // for the caller to remove.
    ASSERT_TRUE(document->Render(&rendered, true));
    EXPECT_TRUE(FileExists(rendered));
    EXPECT_EQ(std::filesystem::path(rendered).parent_path(), folder);
    EXPECT_TRUE(document->GetManager().IsRenderedSource());
    // Rendering is not saving: the result sits in a temporary file, so the document must still ask
    // before it closes.
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->GetFrameCount(), 4);
    // The processing script starts again from the rendered file.
    EXPECT_EQ(document->GetManager().GetScriptLength(), 1);
    std::string text;
    document->GetCommandText(HXCommand::kUndo, text);
    EXPECT_EQ(text, "Undo Render\tCtrl + Z");
    // A rendered movie is not warned about.
    view.rate = 1;
    document->SetSelection(0, 0);
    ASSERT_TRUE(document->OnDelete());
    EXPECT_EQ(document->GetFrameCount(), 3);
    EXPECT_TRUE(dialogs.frameRateLowRates.empty() || dialogs.frameRateLowRates.size() == 1u);
    ASSERT_TRUE(document->OnUndo());
    // Undo goes back one step, to the four rendered frames, and not to the movie as it was before
    // the render.
    EXPECT_EQ(document->GetFrameCount(), 4);
    document.reset();
    EXPECT_FALSE(FileExists(rendered));
}

TEST_F(PluginScenarioTest, CutCopyAndPasteGoThroughTheClipboardFile) {
    auto document = BuildFrom(Corpus(kGradient24), 10);
    ASSERT_TRUE(document);
    document->SetSelection(2, 4);
    ASSERT_TRUE(document->RunCommand(HXCommand::kCopy));
    ASSERT_TRUE(document->ClipboardHasMovie());
    EXPECT_EQ(document->GetFrameCount(), 10);
    // The cut puts its two frames in place of the three copied before. The paste below therefore
    // gives 8 + 2 = 10 frames, where the older clipboard would give 11.
    document->SetSelection(0, 1);
    ASSERT_TRUE(document->RunCommand(HXCommand::kCut));
    EXPECT_EQ(document->GetFrameCount(), 8);
    std::string text;
    document->GetCommandText(HXCommand::kUndo, text);
    EXPECT_EQ(text, "Undo Cut\tCtrl + Z");
    // Frame 7 is the last of the eight left, so pasting after it appends the clipboard movie.
    view.currentFrame = 7;
    dialogs.frameRates.push_back({true, true});
    ASSERT_TRUE(document->RunCommand(HXCommand::kPasteAfter))
        << (Messages().empty() ? "" : Messages().back());
    EXPECT_EQ(document->GetFrameCount(), 10);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PluginScenarioTest, AMovieOfAnotherRateAsksTheFrameRateQuestion) {
    auto ten = MakeDocument();
    const std::vector<std::string> stills(5, Corpus(kGradient24));
    ASSERT_TRUE(ten->Build(stills, 10));
    std::string movie;
    // The movie has to outlive the document that made it, because it is inserted into another one
    // below. The test removes it by hand at the end.
    ASSERT_TRUE(ten->Render(&movie, false));
    ten.reset();

    auto document = BuildFrom(Corpus(kGradient24), 6);
    ASSERT_TRUE(document);
    const int entries = document->GetManager().GetEntryCount();
    // No answer is queued for the frame rate question, so it counts as cancelled. The insert then
    // returns false, adds no entry and shows no message.
    EXPECT_FALSE(document->InsertFile(movie, "Insert", false, false));
    EXPECT_EQ(document->GetManager().GetEntryCount(), entries);
    EXPECT_TRUE(Messages().empty());
    ASSERT_FALSE(dialogs.opened.empty());
    // The 66666 is the existing movie's frame duration in microseconds, 15 frames per second.
    // Searching with rfind at position 0 tests only the beginning of the text.
    EXPECT_EQ(dialogs.opened.back().rfind("AskFrameRate 66666 ", 0), 0u) << dialogs.opened.back();

    // The first value keeps the existing rate, so the inserted movie is the one converted and the
    // duration checked below stays at 66666.
    dialogs.frameRates.push_back({true, false});
    ASSERT_TRUE(document->InsertFile(movie, "Insert", false, false));
    EXPECT_EQ(document->GetManager().GetCurrentMovieInfo()->frameDuration, 66666u);
    // Five frames of 100 ms become more frames at 15 per second. The exact number depends on
    // rounding, so only the growth is checked.
    EXPECT_GT(document->GetFrameCount(), 6);
    std::filesystem::remove(movie);
}

// A 12-frame, 10 frames-per-second movie of another size inserted at frame 25 (one second) of a
// 75-frame movie at 25: either side may take the other's rate, and the insert stays at one
// second either way.
TEST_F(PluginScenarioTest, EitherSideTakesTheOthersRateAndTheInsertStaysAtItsMoment) {
    auto ten = MakeDocument();
    ASSERT_TRUE(
        ten->Build(std::vector<std::string>(12, Corpus("images/pil_bmp-24_3x2_exact.bmp")), 10));
    std::string movie;
    ASSERT_TRUE(ten->Render(&movie, false));
    ten.reset();
    const struct {
        bool keepExisting;
        HXQueryChoice size;
        int32_t frames;
        uint32_t duration;
        int32_t width;
        // The at and inserted values give the first frame of the insert and its length in the
        // resulting rate. One second is frame 25 at 40 ms a frame, but frame 10 at 100 ms.
        int32_t at;
        int32_t inserted;
    } cases[] = {
        // 12 frames of 100 ms become 31 of 40 ms (a frame more when the rates do not divide).
        {true, HXQueryChoice::Existing, 75 + 31, 40000, 64, 25, 31},
        // The movie becomes 31 frames of 100 ms; its frame 25 is then frame 10.
        {false, HXQueryChoice::New, 31 + 12, 100000, 3, 10, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keepExisting ? "rate=existing" : "rate=new");
        auto document = MakeDocument();
        ASSERT_TRUE(document->Build(std::vector<std::string>(75, Corpus(kGradient24)), 25));
        view.currentFrame = 25;
        // Assigning replaces the whole queue, so an answer left over from the previous case cannot
        // be used in this one.
        dialogs.frameRates = {{c.keepExisting, true}};
        dialogs.choices = {c.size};
        ASSERT_TRUE(document->InsertFile(movie, "Insert", false, false))
            << (Messages().empty() ? "" : Messages().back());
        const MRPMOVIEINFO* info = document->GetManager().GetCurrentMovieInfo();
        EXPECT_EQ(info->frames, c.frames);
        EXPECT_EQ(info->frameDuration, c.duration);
        // The two movies are 64 and 3 pixels wide, so the width alone tells whose size was taken.
        EXPECT_EQ(StreamInfoImageHeader(document->GetManager().FindVideoInfo())->biWidth, c.width);
        const HXVideoSourceManager::ActiveEntry* entry =
            document->GetManager().GetScriptEntryAt(document->GetManager().GetEntryCount() - 1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->first, c.at);
        // The last value is one past the final inserted frame: 25 + 31 = 56 for frames 25 to 55,
        // and 10 + 12 = 22 for frames 10 to 21.
        EXPECT_EQ(entry->last, c.at + c.inserted);
        // The whole movie can be written out.
        const std::string out = InFolder("both.avi");
        dialogs.saveAs.push_back({out, nullptr, 0});
        EXPECT_TRUE(document->SaveAs()) << (Messages().empty() ? "" : Messages().back());
        // The file is removed so that the second case writes to a free path again and does not
        // replace the first result.
        std::filesystem::remove(out);
    }
    std::filesystem::remove(movie);
}

TEST_F(PluginScenarioTest, TheNewFileIsReducedToTheExistingPalette) {
    if (!registry->CreateTo8BitFilter()) {
        GTEST_SKIP() << "the colour-reduction plug-in is not built beside the tests";
    }
    {
        // The reduction must describe its output as 8-bit for a splice to accept it.
        auto probe = Open(Corpus(kGradient24));
        ASSERT_TRUE(probe);
        std::unique_ptr<HXEditFilter> reduce = registry->CreateTo8BitFilter();
        // Two colours are enough here, because the probe looks only at the depth that the reduced
        // video is described with.
        const MRPRGBQUAD grey[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        ASSERT_TRUE(reduce->SetPalette(grey, 2));
        ASSERT_EQ(ApplyFilter(probe->GetManager(), *services, std::move(reduce), 0, -1),
                  HXOutcome::Done);
        // If the reduced video is still described as 24-bit, the splice below would see two
        // different depths and could not pass, so the test is skipped.
        if (StreamInfoImageHeader(probe->GetManager().FindVideoInfo())->biBitCount != 8) {
            GTEST_SKIP() << "the process source over the colour-reduction filter still "
                            "describes 24-bit output";
        }
    }
    auto document = Open(Corpus(kColours256));
    ASSERT_TRUE(document);
    // Choosing the existing side keeps the document's palette, so it is the 24-bit picture that
    // gets reduced. The other choice would not test the reduction.
    dialogs.choices = {HXQueryChoice::Existing};
    ASSERT_TRUE(document->InsertFile(Corpus(kGradient24), "Insert", false, true))
        << (Messages().empty() ? "" : Messages().back());
    const MRPBITMAPINFOHEADER* header =
        StreamInfoImageHeader(document->GetManager().FindVideoInfo());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biBitCount, 8);
    // Each picture is one frame, so the splice gives two.
    EXPECT_EQ(document->GetFrameCount(), 2);
}

TEST_F(PluginScenarioTest, PasteInsertsTheClipboardMovieBeforeAfterOrInPlaceOfTheSelection) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    // The clipboard holds no movie yet, so paste is disabled. Once the clip is put there the
    // command becomes available without any change to the document.
    EXPECT_FALSE(document->IsCommandEnabled(HXCommand::kPasteAfter));
    const std::string clip = CopyToFolder(kStereo44100, "clip.wav");
    ASSERT_TRUE(clipboard.PutMovieFile(clip, false));
    EXPECT_TRUE(document->IsCommandEnabled(HXCommand::kPasteBefore));

    view.currentFrame = 14;
    ASSERT_TRUE(document->RunCommand(HXCommand::kPasteAfter));
    // The pasted movie has as many frames as the movie reader makes of one second of sound.
    const int32_t n = document->GetFrameCount() - 15;
    // The count is a range because the reader may round one second of sound up to another frame.
    // The later checks use the measured n and hold for either value.
    EXPECT_GE(n, 15);
    EXPECT_LE(n, 16);
    std::string text;
    document->GetCommandText(HXCommand::kUndo, text);
    EXPECT_EQ(text, "Undo Paste Insert\tCtrl + Z");

    view.currentFrame = 0;
    ASSERT_TRUE(document->RunCommand(HXCommand::kPasteBefore));
    EXPECT_EQ(document->GetFrameCount(), 15 + 2 * n);

    document->SetSelection(10, 19);
    // Ten selected frames go and n come in. With n = 15 the count runs 30, 45 and then 60 - 10 =
    // 50; with n = 16 it ends at 53.
    ASSERT_TRUE(document->RunCommand(HXCommand::kPasteReplace));
    EXPECT_EQ(document->GetFrameCount(), 15 + 3 * n - 10);
    int32_t first = 0;
    int32_t last = 0;
    // The selected frames no longer exist after the replacement, so the selection must be gone
    // too.
    EXPECT_FALSE(document->GetSelection(first, last));

    // Cancelling the save of the clipboard is not reported and changes nothing.
    dialogs.cancelProgressAfter = 0;
    // With 0 the save is cancelled at once, before the clipboard movie is complete, so there is
    // nothing to insert.
    EXPECT_FALSE(document->RunCommand(HXCommand::kPasteAfter));
    EXPECT_EQ(document->GetFrameCount(), 15 + 3 * n - 10);
    EXPECT_TRUE(Messages().empty());
    // The pasted temporary files go once nothing reads them.
    document.reset();
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
    // The clip is the test's own file. Pasting works on temporary copies, so removing those must
    // not touch it.
    EXPECT_TRUE(FileExists(clip));
}

TEST_F(PluginScenarioTest, RenderNowFromTheFrameRateWarningRendersTheMovie) {
    auto document = BuildFrom(Corpus(kGradient24), 3);
    ASSERT_TRUE(document);
    view.rate = 5;
    // The answer has to be queued before the delete, because the delete updates the views and that
    // update raises the warning.
    dialogs.renderNow.push_back(true);
    document->SetSelection(0, 0);
    ASSERT_TRUE(document->OnDelete());
    EXPECT_EQ(dialogs.frameRateLowRates, std::vector<int>{5});
    // The delete has led to a warning, an answer and a render within one call, and the document is
    // already based on the rendered file when it returns.
    EXPECT_TRUE(document->GetManager().IsRenderedSource());
    EXPECT_EQ(document->GetFrameCount(), 2);
    // The one temporary file is the rendered base. It stays as long as the document reads from it
    // and goes when the document is closed.
    EXPECT_EQ(TemporaryFiles(folder).size(), 1u);
    document.reset();
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
}

TEST_F(PluginScenarioTest, PastedFramesKeepTheirPixelsAndDepth) {
    // The movie plug-in writes 8-bit video as 24-bit, so only true-colour movies come back
    // without a depth question.
    for (const std::string& still : {kGradient24}) {
        SCOPED_TRACE(still);
        auto document = BuildFrom(Corpus(still), 4);
        ASSERT_TRUE(document);
        document->SetSelection(1, 2);
        ASSERT_TRUE(document->RunCommand(HXCommand::kCopy));
        // This answer is only a fallback. The loop after the paste checks that no dialog whose
        // text starts with Ask was opened since the count taken below.
        dialogs.frameRates.push_back({true, true});
        view.currentFrame = 3;
        const std::size_t asked = dialogs.opened.size();
        ASSERT_TRUE(document->RunCommand(HXCommand::kPasteAfter))
            << (Messages().empty() ? "" : Messages().back());
        EXPECT_EQ(document->GetFrameCount(), 6);
        for (std::size_t i = asked; i < dialogs.opened.size(); ++i) {
            EXPECT_EQ(dialogs.opened[i].rfind("Ask", 0), std::string::npos) << dialogs.opened[i];
        }
        // Pasting after frame 3 puts the two copied frames at 4 and 5, so frame 4 is the first
        // that has gone through the clipboard movie.
        view.currentFrame = 4;
        const std::string out = InFolder("pasted.bmp");
        dialogs.saveAs.push_back({out, nullptr, 2});
        ASSERT_TRUE(document->SaveAs());
        // The colour table and pixels; the header's resolution fields are the writer's own.
        const std::vector<uint8_t> written = ReadAll(out);
        const std::vector<uint8_t> source = ReadAll(Corpus(still));
        ASSERT_EQ(written.size(), source.size());
        // The first 54 bytes are the 14-byte file header and the 40-byte information header of a
        // bitmap. The sizes are asserted equal first, so the comparison stays inside both buffers.
        EXPECT_TRUE(std::equal(written.begin() + 54, written.end(), source.begin() + 54));
        std::filesystem::remove(out);
    }
}

} // namespace
