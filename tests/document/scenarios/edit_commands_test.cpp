// The editing commands through the document: what each does, when it is enabled, and the
// undo and redo texts.
#include "document_fixture.h"
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXStreamInfo.h"
#include "HXTransparentFilter.h"

namespace {

namespace T = HXDocumentText;

// Queues the answers in the fixture's ui and dialogs doubles, runs a command on the document, then
// reads the outcome back from the document, its source manager and the recording view. The answers
// have to be in place first, because a command asks its questions while it runs. Each test makes
// its own movie: a sound file that opens as 15 frames, a single still, or a still repeated by
// BuildFrom to a chosen length. An unchanged entry count in the manager shows that a refused or
// cancelled edit left nothing behind; a successful resize adds exactly one entry.
const std::string kStereo44100 = "sound/sox_pcm-s16_stereo_44100.wav";
const std::string kMono22050 = "sound/ff_pcm-s16_mono_22050_bitexact.wav";
const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";
const std::string kColours256 = "images/im_bmp3-8_64x48_256c.bmp";

class EditCommandsTest : public DocumentFixture {};

// Takes one deletion through undo and redo on a 15-frame sound movie, checking at each stage the
// frame count, the menu text and the modified flag. Delete needs a selection and undo needs an
// earlier edit, so both start out disabled.
TEST_F(EditCommandsTest, DeleteUndoAndRedoKeepTheirTextsAndTheHint) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->IsCommandEnabled(HXCommand::kDelete));
    EXPECT_FALSE(document->IsCommandEnabled(HXCommand::kUndo));
    std::string text;
    document->GetCommandText(HXCommand::kUndo, text);
    // With nothing to undo the text is the plain menu item, with its access key and no spaces in
    // the shortcut. Once a step exists, the text names it and writes the shortcut as Ctrl + Z.
    EXPECT_EQ(text, "&Undo\tCtrl+Z");

    document->SetSelection(2, 4);
    ASSERT_TRUE(document->RunCommand(HXCommand::kDelete));
    // Both ends of a selection are included, so 2 to 4 is three frames and 15 - 3 leaves 12.
    EXPECT_EQ(document->GetFrameCount(), 12);
    // The view is told the removed range in the old numbering, 2 to 4, and not the new length.
    EXPECT_EQ(view.lastHint.kind, 0);
    EXPECT_EQ(view.lastHint.first, 2);
    EXPECT_EQ(view.lastHint.last, 4);
    int32_t first = 0;
    int32_t last = 0;
    EXPECT_FALSE(document->GetSelection(first, last));
    EXPECT_TRUE(document->IsModified());
    document->GetCommandText(HXCommand::kUndo, text);
    EXPECT_EQ(text, "Undo Delete\tCtrl + Z");

    // The deletion has already set the flag, so it is cleared here; otherwise the check after the
    // undo could not tell whether undo had touched it.
    document->SetModifiedFlag(false);
    ASSERT_TRUE(document->RunCommand(HXCommand::kUndo));
    EXPECT_EQ(document->GetFrameCount(), 15);
    EXPECT_FALSE(document->IsModified()); // undo leaves the modified flag alone
    ASSERT_TRUE(document->IsCommandEnabled(HXCommand::kRedo));
    document->GetCommandText(HXCommand::kRedo, text);
    EXPECT_EQ(text, "Red&o Delete");
    ASSERT_TRUE(document->RunCommand(HXCommand::kRedo));
    EXPECT_EQ(document->GetFrameCount(), 12);
    // Each suspension of the view must be matched by a resume over the whole delete, undo and redo
    // sequence, or the view would stay frozen.
    EXPECT_EQ(view.suspends, view.resumes);
}

// The commands run one after another on the same document, so each undo text must name the latest
// step and not the crop below it.
TEST_F(EditCommandsTest, CropKeepsTheSelectionOnlyAndReverseWorksOnTheWholeMovie) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    document->SetSelection(3, 7);
    ASSERT_TRUE(document->RunCommand(HXCommand::kCrop));
    // Frames 3 to 7 inclusive are 7 - 3 + 1 = 5 frames.
    EXPECT_EQ(document->GetFrameCount(), 5);
    std::string text;
    document->GetCommandText(HXCommand::kUndo, text);
    EXPECT_EQ(text, "Undo Crop\tCtrl + Z");
    // No selection is set after the crop, so this reverses all five frames and leaves the length
    // as it was.
    ASSERT_TRUE(document->RunCommand(HXCommand::kReverse));
    EXPECT_EQ(document->GetFrameCount(), 5);
    document->GetCommandText(HXCommand::kUndo, text);
    EXPECT_EQ(text, "Undo Reverse\tCtrl + Z");
    ASSERT_TRUE(document->RunCommand(HXCommand::kPingPong));
    document->GetCommandText(HXCommand::kUndo, text);
    EXPECT_EQ(text, "Undo PingPong\tCtrl + Z");
}

TEST_F(EditCommandsTest, SelectionCommandsOnAHundredFrameMovie) {
    auto document = BuildFrom(Corpus(kGradient24), 100);
    ASSERT_TRUE(document);
    int32_t first = 0;
    int32_t last = 0;
    document->RunCommand(HXCommand::kSelectAll);
    ASSERT_TRUE(document->GetSelection(first, last));
    EXPECT_EQ(first, 0);
    // Frame numbers start at zero, so the last of 100 frames is 99.
    EXPECT_EQ(last, 99);
    // The command takes its frame from the view, so the view's position has to be set before it
    // runs.
    view.currentFrame = 42;
    document->RunCommand(HXCommand::kSelectCurrentFrame);
    document->GetSelection(first, last);
    EXPECT_EQ(first, 42);
    EXPECT_EQ(last, 42);
    ASSERT_TRUE(document->IsCommandEnabled(HXCommand::kClearSelection));
    document->RunCommand(HXCommand::kClearSelection);
    EXPECT_FALSE(document->GetSelection(first, last));
    // An empty selection is reported with last at -1, the same form that SetSelection(0, -1) uses
    // elsewhere to clear it.
    EXPECT_EQ(last, -1);
}

// Changing the rate affects the whole movie, so a selection of several frames leads to a question
// first. Answering No must stop the command before the rate dialog opens, which is why the list of
// opened dialogs is checked as well as the message.
TEST_F(EditCommandsTest, ConvertFrameRateAsksForTheWholeMovieOnlyForASegment) {
    auto document = BuildFrom(Corpus(kGradient24), 10);
    ASSERT_TRUE(document);
    document->SetSelection(2, 5);
    ui.answers = {HXAnswer::No};
    EXPECT_FALSE(document->RunCommand(HXCommand::kConvertFrameRate));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, T::kWholeMovieOnly);
    EXPECT_TRUE(dialogs.opened.empty());

    // A selection of a single frame does not count as a segment: the command goes straight to the
    // rate dialog and the message count stays at 1.
    document->SetSelection(3, 3);
    dialogs.convertRates.push_back({33333, true});
    ASSERT_TRUE(document->RunCommand(HXCommand::kConvertFrameRate));
    EXPECT_EQ(ui.messages.size(), 1u);
    // The duration is in microseconds: 1000000 / 33333 is about 30.0, the rate shown in the status
    // text below. The 16.8M there is the number of colours in 24 bits, 2 to the power 24.
    EXPECT_EQ(document->GetManager().GetCurrentMovieInfo()->frameDuration, 33333u);
    int32_t first = 0;
    int32_t last = 0;
    EXPECT_FALSE(document->GetSelection(first, last));
    std::string status;
    document->GetStatusText(status);
    EXPECT_EQ(status, "64 x 48 x 16.8M x 30.0 FPS");
}

// Compares a movie with sound only and a movie with video only, so each command can be seen to
// follow the stream it works on. Switching off a stream's flag must disable that stream's commands
// even though the stream is still in the movie.
TEST_F(EditCommandsTest, EnablingFollowsStreamsAndFlags) {
    auto wave = Open(Corpus(kMono22050));
    auto still = Open(Corpus(kGradient24));
    ASSERT_TRUE(wave && still);
    const uint32_t volume = FilterCommand("Volume");
    const uint32_t flip = FilterCommand("Flip");
    // The ids come from a lookup by filter name; stopping on zero keeps a failed lookup from
    // passing as a disabled command further down.
    ASSERT_NE(volume, 0u);
    ASSERT_NE(flip, 0u);
    EXPECT_FALSE(wave->IsCommandEnabled(HXCommand::kResize));
    EXPECT_FALSE(wave->IsCommandEnabled(HXCommand::kConvertFrameRate));
    EXPECT_TRUE(wave->IsCommandEnabled(volume));
    EXPECT_FALSE(wave->IsCommandEnabled(flip));
    wave->SetSoundFlag(false);
    EXPECT_FALSE(wave->IsCommandEnabled(volume));

    EXPECT_TRUE(still->IsCommandEnabled(HXCommand::kResize));
    EXPECT_TRUE(still->IsCommandEnabled(flip));
    EXPECT_FALSE(still->IsCommandEnabled(volume));
    still->SetVideoFlag(false);
    EXPECT_FALSE(still->IsCommandEnabled(HXCommand::kResize));
    EXPECT_FALSE(still->IsCommandEnabled(flip));
    // Reverse is not tied to the video flag, unlike resize and flip.
    EXPECT_TRUE(still->IsCommandEnabled(HXCommand::kReverse));
    // A number in the filter range with no filter behind it has to come out disabled, not fail.
    EXPECT_FALSE(still->IsCommandEnabled(HXCommand::kFirstFilter + 1999));
}

// Runs the same conversion three times on a 30-frame movie with a palette: refused at the first
// question, cancelled at the second, then accepted. The first two must leave the entry count
// alone, so that the third still starts from the 8-bit movie.
TEST_F(EditCommandsTest, WholeMovieFiltersAskBeforeLeavingTheSelection) {
    auto document = BuildFrom(Corpus(kColours256), 30);
    ASSERT_TRUE(document);
    const uint32_t toTrueColour = FilterCommand("Convert to 16.8M colours");
    const uint32_t flip = FilterCommand("Flip");
    ASSERT_NE(toTrueColour, 0u);
    const int entries = document->GetManager().GetEntryCount();
    document->SetSelection(10, 20);
    ui.answers = {HXAnswer::No};
    EXPECT_FALSE(document->OnApplyFilter(toTrueColour));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(document->GetManager().GetEntryCount(), entries);

    // Yes: the whole movie, after the palette question; Cancel there ends it all.
    ui.answers = {HXAnswer::Yes};
    dialogs.savePalette = {HXAnswer::Cancel};
    EXPECT_FALSE(document->OnApplyFilter(toTrueColour));
    EXPECT_EQ(document->GetManager().GetEntryCount(), entries);

    // Yes to saving the palette, and do not ask again.
    ui.answers = {HXAnswer::Yes};
    dialogs.savePalette = {HXAnswer::Yes};
    dialogs.savePaletteDoNotAsk = true;
    ASSERT_TRUE(document->OnApplyFilter(toTrueColour));
    EXPECT_EQ(settings.ReadInt("Preferences", "DisableDiscardPaletteWarn", 0), 1);
    // The list covers all three attempts, so a count of exactly one also shows that the refused
    // and cancelled runs did not add a second entry.
    EXPECT_EQ(std::count(dialogs.opened.begin(), dialogs.opened.end(), "SavePalette"), 1);
    // Starts as true so that the false expected below can only have been written by the call.
    bool is8Bit = true;
    ASSERT_TRUE(document->GetManager().GetVideoDepth(is8Bit));
    EXPECT_FALSE(is8Bit);
    EXPECT_TRUE(document->IsModified());

    // A filter without whole-movie needs works on the selection without asking.
    const std::size_t asked = ui.messages.size();
    document->SetSelection(10, 20);
    ASSERT_TRUE(document->OnApplyFilter(flip));
    EXPECT_EQ(ui.messages.size(), asked);
    EXPECT_EQ(document->GetFrameCount(), 30);
}

// A whole-movie filter widens any selection itself, so a selection never greys it out.
TEST_F(EditCommandsTest, ConvertingToTrueColourStaysEnabledWithASelection) {
    auto document = BuildFrom(Corpus(kColours256), 30);
    ASSERT_TRUE(document);
    const uint32_t toTrueColour = FilterCommand("Convert to 16.8M colours");
    ASSERT_NE(toTrueColour, 0u);
    // In order: no selection, a part, the whole movie from 0 to 29, and a single frame.
    const std::pair<int32_t, int32_t> selections[] = {{0, -1}, {10, 20}, {0, 29}, {5, 5}};
    for (const auto& [first, last] : selections) {
        document->SetSelection(first, last);
        EXPECT_TRUE(document->IsCommandEnabled(toTrueColour)) << first << ".." << last;
    }
    // Once the movie is true colour there is nothing left to convert.
    document->SetSelection(0, -1);
    ui.answers = {HXAnswer::Yes};
    dialogs.savePalette = {HXAnswer::No};
    ASSERT_TRUE(document->OnApplyFilter(toTrueColour));
    EXPECT_FALSE(document->IsCommandEnabled(toTrueColour));
}

// Records the frame format the overlay and underlay dialogs are shown for, then cancels.
class LayerFormatDialogs : public HXFilterDialogs {
public:
    // The cast holds only for a filter whose options are HXTransparentSettings, so this object
    // must be set on such a filter alone. The format is copied, which lets the test read it after
    // the dialog call has returned. Returning false stands for Cancel and makes OnApplyFilter
    // fail.
    bool RunFilterOptions(std::string_view, HXWindow, void* settings) override {
        const auto* input = static_cast<HXTransparentSettings*>(settings)->input;
        seen = input != nullptr ? std::optional<MRPIMAGEDATAFORMAT>(*input) : std::nullopt;
        ++shown;
        return false;
    }
    // Empty both when no dialog was shown and when one was shown without a format; the counter
    // below tells the two apart.
    std::optional<MRPIMAGEDATAFORMAT> seen;
    int shown = 0;
};

// Underlay offers its palette mode only when it knows the frames have a palette, so its very
// first dialog must already know the movie's depth.
TEST_F(EditCommandsTest, UnderlayDialogIsToldTheMovieFormat) {
    const uint32_t underlay = FilterCommand("Underlay");
    ASSERT_NE(underlay, 0u);
    LayerFormatDialogs layer;
    // The fixture's registry lives as long as the test, so its prototype may keep these.
    registry->FindEditFilter(underlay)->SetDialogs(layer);
    const struct {
        std::string still;
        uint16_t bits;
    } cases[] = {{kGradient24, 24}, {kColours256, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.still);
        auto document = BuildFrom(Corpus(c.still), 3);
        ASSERT_TRUE(document);
        // Cleared for each movie, so a format left from the 24-bit case cannot satisfy the 8-bit
        // one.
        layer.seen.reset();
        EXPECT_FALSE(document->OnApplyFilter(underlay));
        // The counter runs on across both cases, so 1 and then 2 mean one dialog for each movie.
        // Comparing addresses works because c is a reference into the array; with a copy the first
        // case would be missed.
        EXPECT_EQ(layer.shown, &c == &cases[0] ? 1 : 2);
        ASSERT_TRUE(layer.seen.has_value());
        EXPECT_EQ(layer.seen->streamKind, MRP_FILTER_VIDEO);
        EXPECT_EQ(layer.seen->header.biBitCount, c.bits);
        EXPECT_EQ(layer.seen->header.biWidth, 64);
        // A bitmap header may give a negative height for rows stored from the top down, so only
        // the size is compared.
        EXPECT_EQ(std::abs(layer.seen->header.biHeight), 48);
        EXPECT_FALSE(document->IsModified());
    }
}

TEST_F(EditCommandsTest, ResizeShowsItsOptionsAndCancelChangesNothing) {
    auto document = BuildFrom(Corpus(kGradient24), 4);
    ASSERT_TRUE(document);
    // Entries are compared rather than frames, because resizing never changes the number of frames
    // and a leftover step would go unnoticed.
    const int entries = document->GetManager().GetEntryCount();
    filterDialogs.accept = false;
    EXPECT_FALSE(document->RunCommand(HXCommand::kResize));
    EXPECT_EQ(document->GetManager().GetEntryCount(), entries);
    EXPECT_EQ(filterDialogs.shown.size(), 1u);
    filterDialogs.accept = true;
    ASSERT_TRUE(document->RunCommand(HXCommand::kResize));
    EXPECT_EQ(document->GetManager().GetEntryCount(), entries + 1);
}

// The resize step is named for what it does: only a 24-bit movie can be resampled.
TEST_F(EditCommandsTest, ResizeIsNamedForTheMoviesDepth) {
    // The options are accepted as they stand, so the new size is the movie's own 64 x 48 and only
    // the verb differs. Pixels of the 8-bit movie are palette indices, which cannot be blended as
    // colour values can.
    const struct {
        std::string still;
        std::string undo;
    } cases[] = {{kGradient24, "Undo Resample 64 x 48\tCtrl + Z"},
                 {kColours256, "Undo Resize 64 x 48\tCtrl + Z"}};
    for (const auto& c : cases) {
        auto document = BuildFrom(Corpus(c.still), 2);
        ASSERT_TRUE(document);
        ASSERT_TRUE(document->RunCommand(HXCommand::kResize));
        std::string text;
        document->GetCommandText(HXCommand::kUndo, text);
        EXPECT_EQ(text, c.undo);
    }
}

// Frame numbers are 32-bit: an edit whose result would not fit is refused with a message and
// leaves the movie as it was, while edits that keep within the range still work.
TEST_F(EditCommandsTest, NoEditMakesAMovieLongerThanAFrameNumberCanCount) {
    auto document = BuildFrom(Corpus(kGradient24), 1);
    ASSERT_TRUE(document);
    // PingPong appends as many frames as it covers, so without a selection it doubles the movie:
    // 1, 2, 4 and so on, reaching 2 to the power 30 after 30 rounds.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(document->OnPingPong()) << i;
    }
    ASSERT_EQ(document->GetFrameCount(), 1 << 30);
    // Doubling once more would give 2 to the power 31, one too many. Leaving out the last frame
    // adds 2^30 - 1 frames to 2^30, which gives 0x7FFFFFFF, the largest signed 32-bit number.
    document->SetSelection(0, (1 << 30) - 2);
    ASSERT_TRUE(document->OnPingPong());
    ASSERT_EQ(document->GetFrameCount(), 0x7FFFFFFF);
    ASSERT_TRUE(ui.messages.empty());

    const std::string tooMany(HXVideoSourceManager::kTooManyFrames);
    const int entries = document->GetManager().GetEntryCount();
    // Both edits start at the limit, so even the single frame of the inserted still is too much.
    // The loop clears the messages first, so each edit must give exactly one of its own.
    const std::function<bool()> growing[] = {
        [&] { return document->OnPingPong(); },
        [&] { return document->InsertFile(Corpus(kGradient24), "Insert", false, false); },
    };
    for (const auto& edit : growing) {
        ui.messages.clear();
        EXPECT_FALSE(edit());
        EXPECT_EQ(Messages(), std::vector<std::string>{tooMany});
        EXPECT_EQ(document->GetManager().GetEntryCount(), entries);
        EXPECT_EQ(document->GetFrameCount(), 0x7FFFFFFF);
    }
    // Doubling the rate of so long a movie is refused too, and said so.
    ui.messages.clear();
    document->SetSelection(0, -1);
    dialogs.convertRates = {{33333, true}};
    EXPECT_FALSE(document->OnConvertFrameRate());
    EXPECT_EQ(Messages(), std::vector<std::string>{tooMany});
    EXPECT_EQ(document->GetFrameCount(), 0x7FFFFFFF);

    // Removing one frame and reversing the rest do not lengthen the movie, so the limit must not
    // stand in their way.
    document->SetSelection(0, 0);
    ASSERT_TRUE(document->OnDelete());
    EXPECT_EQ(document->GetFrameCount(), 0x7FFFFFFE);
    EXPECT_TRUE(document->OnReverse());
}

// The paste command is enabled by the clipboard holding a movie, not by whether that movie can be
// read. The failure therefore shows only when the command runs, and it must leave the document and
// the folder as they were.
TEST_F(EditCommandsTest, PasteWithoutAMoviePluginCannotReadTheSavedClipboard) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->IsCommandEnabled(HXCommand::kPasteAfter));
    // The fixture's registry holds the built-in filters only.
    ASSERT_TRUE(clipboard.PutMovieFile(CopyToFolder(kStereo44100, "clip.wav"), false));
    EXPECT_TRUE(document->IsCommandEnabled(HXCommand::kPasteAfter));
    EXPECT_FALSE(document->RunCommand(HXCommand::kPasteAfter));
    ASSERT_EQ(ui.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The rest of the name is left out; the path shows that the paste reads a file of its
    // own in the folder and not clip.wav.
    EXPECT_EQ(
        ui.messages[0].text.rfind("Mirastel cannot open the file '" + folder.string() + "/MRP", 0),
        0u);
    EXPECT_EQ(document->GetFrameCount(), 15);
    // The file named in the message must be gone even though the paste failed.
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
}

} // namespace
