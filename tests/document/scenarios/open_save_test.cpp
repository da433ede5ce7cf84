// Opening, saving, rendering and reverting through the document with scripted answers.
#include <cstring>

#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXStreamInfo.h"
#include "document_fixture.h"
#include "failing_export_filter.h"
#include "forwarding_export_filter.h"

namespace {

namespace T = HXDocumentText;

// Runs a real document over small corpus files and checks what it returns, shows and leaves on
// disk. The answers are queued in the fixture's dialogs and ui before the call that uses them, and
// view and settings stand in for the window and the preferences. A test that writes over a file
// first makes a copy in the scratch folder, so the corpus keeps its bytes for comparison. Failures
// come from wrapping the registry's own wave writer in a filter that breaks at a chosen moment.
// After each such failure the target's old content must stand and no temporary file may be left.
const std::string kMono22050 = "sound/ff_pcm-s16_mono_22050_bitexact.wav";
const std::string kStereo44100 = "sound/sox_pcm-s16_stereo_44100.wav";
const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";
const std::string kColours256 = "images/im_bmp3-8_64x48_256c.bmp";

class OpenSaveTest : public DocumentFixture {};

TEST_F(OpenSaveTest, OpenReportsMissingAndUnreadableFilesAndLeavesTheDocumentEmpty) {
    auto document = MakeDocument();
    const std::string missing = InFolder("missing.bmp");
    EXPECT_FALSE(document->OnOpenDocument(missing));
    const std::string broken = Corpus("images/broken_bmp-width0_3x2.bmp");
    EXPECT_FALSE(document->OnOpenDocument(broken));
    // The two failures have different texts: a path that does not exist, and a file that is there
    // but cannot be read as a movie. The list keeps the order of the calls.
    EXPECT_EQ(Messages(), (std::vector<std::string>{FormatText(T::kFileMissing, missing),
                                                    FormatText(T::kCannotOpen, broken)}));
    EXPECT_EQ(document->GetManager().GetCurrentSource(), nullptr);
    EXPECT_EQ(document->GetTitle(), "Untitled");
}

TEST_F(OpenSaveTest, StatusPaneShowsSizeDepthAndRateAndIsDisabledWithoutVideo) {
    std::string text;
    auto still = Open(Corpus(kGradient24));
    ASSERT_TRUE(still);
    EXPECT_TRUE(still->GetStatusText(text));
    // The third part is the number of colours: 24 bits give 2^24 = 16,777,216, shown as 16.8M,
    // while the 8-bit picture below shows a plain 256.
    EXPECT_EQ(text, "64 x 48 x 16.8M x 15.0 FPS");
    EXPECT_EQ(still->GetTitle(), "im_bmp3-24_64x48_grad.bmp");
    EXPECT_EQ(still->GetStreamMask(), 5u);

    auto eight = Open(Corpus(kColours256));
    ASSERT_TRUE(eight);
    EXPECT_TRUE(eight->GetStatusText(text));
    EXPECT_EQ(text, "64 x 48 x 256 x 15.0 FPS");

    auto wave = Open(Corpus(kMono22050));
    ASSERT_TRUE(wave);
    // With sound alone there is no size or depth to show, and the false result is what disables
    // the pane. The text is not looked at after this.
    EXPECT_FALSE(wave->GetStatusText(text));
}

TEST_F(OpenSaveTest, SaveAsSelectionWritesOnlyTheSelectedFramesNumberedFromZero) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetFrameCount(), 15);
    // Both ends belong to the selection, so 3 to 7 is five frames.
    document->SetSelection(3, 7);
    // The last value picks the range: 1 writes the selection, 2 further down writes the view's
    // current frame, and the tests that save the whole movie pass 0. The middle value can hold a
    // function that makes the writer; null leaves that choice to the document.
    dialogs.saveAs.push_back({InFolder("part.wav"), nullptr, 1});
    std::string name;
    ASSERT_TRUE(document->SaveAs(&name));
    EXPECT_EQ(name, InFolder("part.wav"));
    // Save As leaves the document's own file, title and modified flag alone.
    EXPECT_EQ(document->GetPathName(), Corpus(kStereo44100));
    EXPECT_FALSE(document->IsModified());

    const MRPSTREAMINFO* sound = document->GetManager().GetCurrentStreamInfo(0);
    // Four bytes per sample position: two channels of 16 bits each.
    const uint32_t frameBytes = StreamInfoSamplesPerFrame(sound) * 4;
    const std::vector<uint8_t> whole = WaveData(ReadAll(Corpus(kStereo44100)));
    const std::vector<uint8_t> written = WaveData(ReadAll(name));
    // This must stop the test on a wrong size, because std::equal below reads as many bytes from
    // the corpus data as the written file holds.
    ASSERT_EQ(written.size(), 5u * frameBytes);
    // The new file starts with what was frame 3, so its first byte matches the corpus data three
    // frames in.
    EXPECT_TRUE(std::equal(written.begin(), written.end(), whole.begin() + 3 * frameBytes));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(TemporaryFiles(folder).empty());

    // The current frame alone.
    view.currentFrame = 14;
    dialogs.saveAs.push_back({InFolder("one.wav"), nullptr, 2});
    ASSERT_TRUE(document->SaveAs());
    EXPECT_EQ(WaveData(ReadAll(InFolder("one.wav"))).size(), frameBytes);
}

TEST_F(OpenSaveTest, SaveAsWithNoStreamSelectedSaysSoAndAsksNothing) {
    auto document = Open(Corpus(kMono22050));
    ASSERT_TRUE(document);
    // Sound is the only stream of a wave file, so switching it off leaves nothing to write. The
    // still below is the same case with video.
    document->SetSoundFlag(false);
    EXPECT_FALSE(document->SaveAs());
    auto still = Open(Corpus(kGradient24));
    ASSERT_TRUE(still);
    still->SetVideoFlag(false);
    EXPECT_FALSE(still->SaveAs());
    // One message from each document. That no dialog was opened shows the streams are checked
    // before a file name is asked for.
    EXPECT_EQ(Messages(), (std::vector<std::string>(2, std::string(T::kStreamsEmpty))));
    EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(OpenSaveTest, SaveOverOwnFileNeverLeavesAPartialTarget) {
    const std::string wave = CopyToFolder(kStereo44100, "movie.wav");
    auto document = Open(wave);
    ASSERT_TRUE(document);
    document->SetSelection(0, 4);
    ASSERT_TRUE(document->OnDelete());
    // Read after the delete but before any save: these are the bytes that both the cancelled and
    // the failed save must leave in place.
    const std::vector<uint8_t> original = ReadAll(wave);

    // Cancelled half-way: the old file stays, nothing is reported, nothing is left over.
    dialogs.cancelProgressAfter = 4;
    EXPECT_FALSE(document->OnFileSave());
    EXPECT_EQ(ReadAll(wave), original);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
    // The cancelled save wrote nothing the user can keep, so the deletion still counts as unsaved.
    EXPECT_TRUE(document->IsModified());

    // The writer fails half-way through a Save As onto the same file.
    dialogs.saveAs.push_back({wave,
                              [this] {
                                  // The real wave writer does the work until frame 5, where the
                                  // wrapper makes it fail. The name x.wav serves only to pick the
                                  // writer; the file being saved is the one given above.
                                  return std::make_unique<FailingExportFilter>(
                                      registry->CreateExportFilterForFile("x.wav", 0), 5);
                              },
                              0});
    EXPECT_FALSE(document->SaveAs());
    EXPECT_EQ(ReadAll(wave), original);
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
    // With room on the drive the message says what failed, and names the user's file.
    ASSERT_EQ(Messages().size(), 1u);
    // The reason carries the frame number given to the failing writer. The cancelled save before
    // it added no message, so this is the only one.
    EXPECT_EQ(Messages()[0],
              FormatText(T::kCannotSave, wave, FormatText(T::kUnwrittenReason, "5")));

    // A complete save replaces the file and becomes the new base.
    ASSERT_TRUE(document->OnFileSave());
    EXPECT_FALSE(document->IsModified());
    // The file holds exactly the ten frames left (whatever frame count the wave reader
    // makes of it when reading it back).
    const uint32_t frameBytes =
        StreamInfoSamplesPerFrame(document->GetManager().GetCurrentStreamInfo(0)) * 4;
    const std::vector<uint8_t> whole = WaveData(ReadAll(Corpus(kStereo44100)));
    const std::vector<uint8_t> saved = WaveData(ReadAll(wave));
    // Fifteen frames less the deleted 0 to 4 leave ten, and the first of them is the old frame 5,
    // hence the offset of five frames below.
    ASSERT_EQ(saved.size(), 10u * frameBytes);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), whole.begin() + 5 * frameBytes));
    HXVideoSourceManager::ActiveEntry base;
    // Entry 0 of the script is the base the history stands on. After the save it is described as
    // the saved file, so later edits build on that file.
    ASSERT_TRUE(document->GetManager().GetScriptEntry(0, base));
    EXPECT_EQ(base.description, FormatText(T::kSavedEntry, wave));
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
}

TEST_F(OpenSaveTest, SavingAnUntitledMovieAsksForANameAndContinuesOnTheSavedFile) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OpenMovieFile(Corpus(kMono22050), false, 0));
    // Set by hand because opening leaves the movie unmodified. Without it, the check after the
    // save could not show that saving clears the flag.
    document->SetModifiedFlag(true);
    EXPECT_EQ(document->GetTitle(), "Untitled");
    const std::string target = InFolder("saved.wav");
    dialogs.saveAs.push_back({target, nullptr, 0});
    // Having no path, the document takes one from the Save As dialog. Unlike a plain SaveAs, it
    // then takes over the new file's name, path and title.
    ASSERT_TRUE(document->OnFileSave());
    EXPECT_EQ(document->GetTitle(), "saved.wav");
    EXPECT_EQ(document->GetPathName(), target);
    EXPECT_FALSE(document->IsModified());
    HXVideoSourceManager::ActiveEntry base;
    ASSERT_TRUE(document->GetManager().GetScriptEntry(0, base));
    EXPECT_EQ(base.description, FormatText(T::kSavedEntry, target));
}

TEST_F(OpenSaveTest, SaveAsOntoAnotherExistingFileKeepsItWhenTheWriteFails) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    // A mono recording under the target's name differs from the stereo movie being saved, so even
    // a partly overwritten file would show up in the comparison.
    const std::string other = CopyToFolder(kMono22050, "other.wav");
    const std::vector<uint8_t> before = ReadAll(other);
    dialogs.saveAs.push_back({other,
                              [this] {
                                  return std::make_unique<FailingExportFilter>(
                                      registry->CreateExportFilterForFile("x.wav", 0), 2);
                              },
                              0});
    EXPECT_FALSE(document->SaveAs());
    EXPECT_EQ(ReadAll(other), before);
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
}

TEST_F(OpenSaveTest, WithoutAMoviePluginRenderAndCutSayWhyAndChangeNothing) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    // The test is about having no default writer, so it is skipped where the registry can make
    // one.
    if (registry->CreateDefaultExportFilter()) {
        GTEST_SKIP() << "a default export filter is registered";
    }
    EXPECT_FALSE(document->Render(nullptr, true));
    document->SetSelection(2, 5);
    EXPECT_FALSE(document->RunCommand(HXCommand::kCut));
    // Render fails for want of a default writer and names no file; the cut looks for one to suit
    // the document's own file and names that.
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{std::string(T::kNoDefaultExport),
                                        FormatText(T::kNoExportFilter, Corpus(kStereo44100))}));
    EXPECT_EQ(document->GetFrameCount(), 15);
    EXPECT_FALSE(document->IsModified());
    // A cut that failed must not leave anything to paste.
    EXPECT_FALSE(document->IsCommandEnabled(HXCommand::kPasteAfter));
}

TEST_F(OpenSaveTest, RevertGoesBackToTheOpenedFileAndCanBeUndone) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    document->SetSelection(0, 4);
    ASSERT_TRUE(document->OnDelete());
    ASSERT_EQ(document->GetFrameCount(), 10);
    // Reverting is a step in the history like any other: the count goes from 10 back to 15, and
    // the undo below brings back the 10 of the edited movie.
    ASSERT_TRUE(document->OnRevert());
    EXPECT_EQ(document->GetFrameCount(), 15);
    std::string text;
    ASSERT_TRUE(document->GetCommandText(HXCommand::kUndo, text));
    EXPECT_EQ(text, "Undo Revert sox_pcm-s16_stereo_44100.wav\tCtrl + Z");
    ASSERT_TRUE(document->OnUndo());
    EXPECT_EQ(document->GetFrameCount(), 10);
    // Every suspension of the view needs its resume, or the view would stay stopped after the
    // delete, revert or undo.
    EXPECT_EQ(view.suspends, view.resumes);
}

TEST_F(OpenSaveTest, RenderWarningFollowsTheMeasuredRateAndThePreferences) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    // As the settings stand at the start, 25 passes and 24 warns, so the limit itself is still
    // fast enough.
    view.rate = 25;
    document->UpdateViews(nullptr, 0, nullptr);
    EXPECT_TRUE(dialogs.frameRateLowRates.empty());
    view.rate = 24;
    document->UpdateViews(nullptr, 0, nullptr);
    EXPECT_EQ(dialogs.frameRateLowRates, std::vector<int>{24});
    // The rate is still 24, which has just warned without a hint, so it is this hint that keeps
    // the dialog away.
    HXUpdateHint noWarning{1, 0, -1, 1, 1};
    document->UpdateViews(nullptr, 0, &noWarning);
    // A limit of 10 is below the measured 24, so nothing is shown. The limit of 50 set next would
    // warn, but the switch that disables the warning wins over it.
    settings.WriteInt("Preferences", "RenderWarnLimit", 10);
    document->UpdateViews(nullptr, 0, nullptr);
    settings.WriteInt("Preferences", "RenderWarnLimit", 50);
    settings.WriteInt("Preferences", "DisableRenderWarn", 1);
    document->UpdateViews(nullptr, 0, nullptr);
    // None of the last three updates added a warning; the single 24 is from the earlier one.
    EXPECT_EQ(dialogs.frameRateLowRates, std::vector<int>{24});
    // "Render Now" without a movie plug-in: the render reports that it cannot.
    settings.WriteInt("Preferences", "DisableRenderWarn", 0);
    dialogs.renderNow.push_back(true);
    document->UpdateViews(nullptr, 0, nullptr);
    EXPECT_EQ(dialogs.frameRateLowRates, (std::vector<int>{24, 24}));
    if (!registry->CreateDefaultExportFilter()) {
        EXPECT_TRUE(Shown(std::string(T::kNoDefaultExport)));
    }
}

TEST_F(OpenSaveTest, ClosingAModifiedUntitledMovieAsksToSave) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OpenMovieFile(Corpus(kMono22050), false, 0));
    EXPECT_TRUE(document->SaveModified()); // not modified: nothing asked
    document->SetModifiedFlag(true);
    // One answer for each question: Cancel stops the closing, No lets it go on without saving, and
    // Yes saves first.
    ui.answers = {HXAnswer::Cancel, HXAnswer::No, HXAnswer::Yes};
    EXPECT_FALSE(document->SaveModified());
    // Answering No leaves the movie modified, which is why the next call asks again.
    EXPECT_TRUE(document->SaveModified());
    // Yes on a movie without a file leads on to the Save As dialog, so a target must be waiting
    // there.
    dialogs.saveAs.push_back({InFolder("closing.wav"), nullptr, 0});
    EXPECT_TRUE(document->SaveModified());
    EXPECT_TRUE(FileExists(InFolder("closing.wav")));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "Save changes to Untitled?");
    EXPECT_EQ(ui.messages[0].buttons, HXButtons::YesNoCancel);
}

// A writer that, as it finishes, sees a folder take the name it is to replace.
class NameTakenOnClose : public ForwardingExportFilter {
public:
    // Takes over the inner writer and keeps the path where the folder is to appear.
    NameTakenOnClose(std::unique_ptr<HXExportFilter> inner, std::filesystem::path target)
        : ForwardingExportFilter(std::move(inner)), m_target(std::move(target)) {}
    bool Close() override {
        // The inner writer finishes first, so the new file is complete when the folder appears.
        // The folder is given a child because an empty one might be easier to replace.
        const bool closed = ForwardingExportFilter::Close();
        std::filesystem::create_directories(m_target / "inside");
        return closed;
    }
    // A save may write through a clone, so the clone is wrapped again with the same target. A bare
    // clone of the inner writer would close without making the folder.
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override {
        return std::make_unique<NameTakenOnClose>(Inner().Clone(path), m_target);
    }

private:
    std::filesystem::path m_target;
};

TEST_F(OpenSaveTest, AFailedReplaceKeepsTheTargetAndRemovesTheNewFile) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    // A folder in the target's place cannot be replaced by a file.
    const std::filesystem::path target = folder / "taken.wav";
    NameTakenOnClose filter(registry->CreateExportFilterForFile("x.wav", 0), target);
    // Nothing exists at the target when the call starts. The folder appears only as the writer
    // closes, so what fails is the last step, putting the finished file in place.
    EXPECT_FALSE(document->SaveToExistingFile(target.string(), filter, 0, -1, 5));
    ASSERT_EQ(Messages().size(), 1u);
    // Searching backwards from position 0 tests for a beginning. The temporary file's name goes on
    // after MRP in a way the test cannot know, so only the start and the end of the message are
    // compared.
    EXPECT_EQ(
        Messages()[0].rfind("Mirastel cannot rename the file '" + folder.string() + "/MRP", 0), 0u);
    EXPECT_NE(Messages()[0].find("' to '" + target.string() + "'."), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
}

TEST_F(OpenSaveTest, ClosingAModifiedNamedMovieAsksWithItsTitle) {
    auto document = Open(Corpus(kMono22050));
    ASSERT_TRUE(document);
    document->SetModifiedFlag(true);
    ui.answers = {HXAnswer::Cancel};
    EXPECT_FALSE(document->SaveModified());
    ASSERT_EQ(ui.messages.size(), 1u);
    // A named movie is asked about by its title, the file name without the folder.
    EXPECT_EQ(ui.messages[0].text, "Save changes to ff_pcm-s16_mono_22050_bitexact.wav?");
}

} // namespace
