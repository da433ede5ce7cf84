// Inserting and replacing with files of another rate, depth, palette, size and sound format,
// with each answer of each question.
#include <algorithm>
#include <cstring>

#include "HXBuildFromStills.h"
#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXImportVideoSource.h"
#include "HXReconcile.h"
#include "HXStreamInfo.h"
#include "document_fixture.h"

namespace {

namespace T = HXDocumentText;

// Inserts or replaces with files that differ from the open movie in one property at a time, and
// answers the resulting question through the dialogs double. A question with no answer queued
// counts as cancelled, so the cancel checks come before any choice is set. Existing converts the
// file to suit the movie, New converts the movie to suit the file, and Both changes the two. The
// opened list records each question with its details, the movie's value first. Results are read
// from the current entry in the source manager.
const std::string kStereo44100 = "sound/sox_pcm-s16_stereo_44100.wav";
const std::string kMono22050 = "sound/ff_pcm-s16_mono_22050_bitexact.wav";
const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";
const std::string kColours256 = "images/im_bmp3-8_64x48_256c.bmp";
const std::string kColours16 = "images/ff_bmp-8pal_64x48_c16.bmp";
const std::string kSmall24 = "images/pil_tga-24-topleft_17x9_grad.tga";

// The header belongs to the entry that is current at the time of the call, so the tests fetch it
// again after each insert.
const MRPBITMAPINFOHEADER* VideoHeader(const CMirastelDoc& document) {
    return StreamInfoImageHeader(document.GetManager().FindVideoInfo());
}

class InsertTest : public DocumentFixture {
protected:
    // Inserts before frame 0 and checks that a cancelled question changed nothing.
    void ExpectCancelLeavesMovieAlone(CMirastelDoc& document, const std::string& file) {
        // Entries and current index are noted as well as frames, because a conversion made before
        // the question would add an entry without changing the frame count. Callers must have no
        // answer queued, or the insert would go ahead.
        const int entries = document.GetManager().GetEntryCount();
        const int32_t frames = document.GetFrameCount();
        const int current = document.GetManager().GetCurrentIndex();
        EXPECT_FALSE(document.InsertFile(file, "Insert", false, false));
        EXPECT_EQ(document.GetManager().GetEntryCount(), entries);
        EXPECT_EQ(document.GetManager().GetCurrentIndex(), current);
        EXPECT_EQ(document.GetFrameCount(), frames);
        // Cancelling is the user's own choice, so it must not be reported as an error.
        EXPECT_TRUE(Messages().empty());
    }
};

// Tries the question cancelled, then answered for each side. The length is the same whichever side
// is converted, since changing the sample rate does not change how long the sound lasts.
TEST_F(InsertTest, ADifferentSoundFormatIsAskedOnceAndConvertedOnTheChosenSide) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    ExpectCancelLeavesMovieAlone(*document, Corpus(kMono22050));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0],
              "AskAudioFormat PCM 44.100KHz, 16 bit Stereo / PCM 22.050KHz, 16 bit Mono");

    dialogs.choices = {HXQueryChoice::Existing};
    ASSERT_TRUE(document->InsertFile(Corpus(kMono22050), "Insert", false, false));
    EXPECT_EQ(document->GetFrameCount(), 23); // 15 frames and 500 ms of sound in 8
    // One question from the cancelled attempt and one from this insert; converting the file must
    // not lead to another.
    EXPECT_EQ(dialogs.opened.size(), 2u);
    const MRPWAVEFORMATEX* format =
        StreamInfoSoundFormat(document->GetManager().GetCurrentStreamInfo(0));
    ASSERT_NE(format, nullptr);
    // The file was brought up to the movie's rate; the movie kept its own.
    EXPECT_EQ(format->nSamplesPerSec, 44100u);

    auto other = Open(Corpus(kStereo44100));
    ASSERT_TRUE(other);
    dialogs.choices = {HXQueryChoice::New};
    ASSERT_TRUE(other->InsertFile(Corpus(kMono22050), "Insert", false, true));
    EXPECT_EQ(other->GetFrameCount(), 23); // 15 frames and 500 ms of sound in 8
    format = StreamInfoSoundFormat(other->GetManager().GetCurrentStreamInfo(0));
    ASSERT_NE(format, nullptr);
    // Here the movie gave way: it takes both the lower rate and the single channel of the inserted
    // file.
    EXPECT_EQ(format->nSamplesPerSec, 22050u);
    EXPECT_EQ(format->nChannels, 1);
    EXPECT_TRUE(Messages().empty());
}

// The movie has no sound to compare with, so nothing is asked. The still remains frame 0 and is
// left without sound, which puts the new stream on frames 1 to 8 of the nine.
TEST_F(InsertTest, SoundIntoASilentMovieCoversOnlyTheInsertedFrames) {
    auto document = Open(Corpus(kGradient24));
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->InsertFile(Corpus(kMono22050), "Insert", false, true));
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_EQ(document->GetFrameCount(), 9);
    ASSERT_TRUE(document->GetManager().HasSound());
    const int current = document->GetManager().GetCurrentIndex();
    // Starting both at -1 makes sure that the values compared below were filled in by the calls.
    int32_t first = -1;
    int32_t last = -1;
    ASSERT_TRUE(document->GetManager().GetFirstFrame(current, 1, first));
    ASSERT_TRUE(document->GetManager().GetLastFrame(current, 1, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 8);
}

// A still brings no rate of its own that could conflict with the movie's, so it simply takes over
// the movie's rate and no dialog appears.
TEST_F(InsertTest, AStillIntoAMovieWithARateIsConvertedWithoutAsking) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->InsertFile(Corpus(kGradient24), "Insert", false, false));
    EXPECT_TRUE(dialogs.opened.empty());
    // The movie's sound is not in the file, so it keeps its frames where they were.
    EXPECT_EQ(document->GetFrameCount(), 15);
    EXPECT_NE(VideoHeader(*document), nullptr);
}

// 256 stands for the 8-bit movie and 16.8M for the 24-bit file. After the cancelled attempt, New
// turns the movie into true colour, and the two stills then make a movie of two frames.
TEST_F(InsertTest, ADifferentColourDepthIsAskedWithBothDepthNames) {
    auto document = Open(Corpus(kColours256));
    ASSERT_TRUE(document);
    ExpectCancelLeavesMovieAlone(*document, Corpus(kGradient24));
    EXPECT_EQ(dialogs.opened.back(), "AskColourDepth 256 16.8M");

    // The existing movie to the new depth: true colour, by the built-in filter.
    dialogs.choices = {HXQueryChoice::New};
    ASSERT_TRUE(document->InsertFile(Corpus(kGradient24), "Insert", false, true));
    EXPECT_EQ(document->GetFrameCount(), 2);
    ASSERT_NE(VideoHeader(*document), nullptr);
    EXPECT_EQ(VideoHeader(*document)->biBitCount, 24);
}

// Keeping the movie's palette means reducing the 24-bit file to 256 colours, for which a filter
// must be registered. With none, the insert has to fail with a message and leave the length alone.
// The test is skipped where such a filter exists, because the failure could not occur there.
TEST_F(InsertTest, ReducingToTheExistingPaletteNeedsTheColourReductionFilter) {
    auto document = Open(Corpus(kColours256));
    ASSERT_TRUE(document);
    if (registry->CreateTo8BitFilter()) {
        GTEST_SKIP() << "a colour-reduction filter is registered";
    }
    dialogs.choices = {HXQueryChoice::Existing};
    const int32_t frames = document->GetFrameCount();
    EXPECT_FALSE(document->InsertFile(Corpus(kGradient24), "Insert", false, true));
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(T::kInsertError)});
    EXPECT_EQ(document->GetFrameCount(), frames);
}

// The same file twice has equal palettes, so no question comes up and the movie stays 8-bit. With
// another palette the choice Both gives up palettes altogether: one 8-bit palette need not hold
// the colours of both sides, so the result is 24-bit.
TEST_F(InsertTest, DifferentPalettesAreAskedAndIdenticalOnesAreNot) {
    auto same = Open(Corpus(kColours256));
    ASSERT_TRUE(same);
    ASSERT_TRUE(same->InsertFile(Corpus(kColours256), "Insert", false, true));
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_EQ(VideoHeader(*same)->biBitCount, 8);

    auto document = Open(Corpus(kColours256));
    ASSERT_TRUE(document);
    ExpectCancelLeavesMovieAlone(*document, Corpus(kColours16));
    EXPECT_EQ(dialogs.opened.back(), "AskPalette");
    dialogs.choices = {HXQueryChoice::Both};
    ASSERT_TRUE(document->InsertFile(Corpus(kColours16), "Insert", false, true));
    EXPECT_EQ(document->GetFrameCount(), 2);
    EXPECT_EQ(VideoHeader(*document)->biBitCount, 24);
}

// The movie's size comes first in the question. Existing enlarges the 17 x 9 picture to 64 x 48;
// New shrinks the movie to 17 x 9 instead.
TEST_F(InsertTest, ADifferentSizeIsAskedAndEitherSideIsResized) {
    auto document = Open(Corpus(kGradient24));
    ASSERT_TRUE(document);
    ExpectCancelLeavesMovieAlone(*document, Corpus(kSmall24));
    EXPECT_EQ(dialogs.opened.back(), "AskResize (64 x 48) (17 x 9)");

    dialogs.choices = {HXQueryChoice::Existing};
    ASSERT_TRUE(document->InsertFile(Corpus(kSmall24), "Insert", false, true));
    EXPECT_EQ(VideoHeader(*document)->biWidth, 64);
    EXPECT_EQ(VideoHeader(*document)->biHeight, 48);

    auto other = Open(Corpus(kGradient24));
    ASSERT_TRUE(other);
    dialogs.choices = {HXQueryChoice::New};
    ASSERT_TRUE(other->InsertFile(Corpus(kSmall24), "Insert", false, true));
    EXPECT_EQ(VideoHeader(*other)->biWidth, 17);
    EXPECT_EQ(VideoHeader(*other)->biHeight, 9);
    EXPECT_EQ(other->GetFrameCount(), 2);
}

// Calls ReconcileFrameRate directly on two entries of one manager, four stills at 15 and at 10
// frames a second, without going through an insert. Both entry numbers are passed by reference:
// when a side is converted, its number is replaced by that of the converted entry.
TEST_F(InsertTest, FrameRatesAreReconciledAsTheAnswersSay) {
    auto document = MakeDocument();
    HXVideoSourceManager& manager = document->GetManager();
    const std::vector<std::string> stills(4, Corpus(kGradient24));
    int fifteen = -1;
    int ten = -1;
    ASSERT_TRUE(BuildFromStills(manager, stills, HXStillsPace::FramesPerSecond(15), fifteen, {}));
    ASSERT_TRUE(BuildFromStills(manager, stills, HXStillsPace::FramesPerSecond(10), ten, {}));
    const HXReconcileContext context = document->GetReconcileContext();
    // Splits the outcome in two: the result is true only for Done, and the flag tells a cancelled
    // question from any other failure.
    auto reconcile = [&](int& existingSide, int& addedSide, uint32_t mask, bool& cancelled) {
        const HXOutcome outcome =
            ReconcileFrameRate(manager, context, existingSide, addedSide, mask);
        cancelled = outcome == HXOutcome::Cancelled;
        return outcome == HXOutcome::Done;
    };
    // Durations are in microseconds, so the slower side has the larger one: about 66667 at 15
    // frames a second against 100000 at 10.
    const uint32_t dE = manager.GetMovieInfo(fifteen)->frameDuration;
    const uint32_t dN = manager.GetMovieInfo(ten)->frameDuration;
    ASSERT_NE(dE, dN);

    int existing = fifteen;
    int added = ten;
    bool cancelled = false;
    EXPECT_FALSE(reconcile(existing, added, kMaskBoth, cancelled));
    EXPECT_TRUE(cancelled);
    // A cancelled question must leave both entry numbers as they were passed in.
    EXPECT_EQ(existing, fifteen);
    EXPECT_EQ(added, ten);
    EXPECT_EQ(dialogs.opened.back(),
              "AskFrameRate " + std::to_string(dE) + " " + std::to_string(dN));

    // The first answer keeps the movie's rate and converts the added side; the second keeps the
    // file's rate and converts the movie. They are used up in this order by the two calls below.
    dialogs.frameRates = {HXFrameRateChoice{true, true}, HXFrameRateChoice{false, false}};
    ASSERT_TRUE(reconcile(existing, added, kMaskBoth, cancelled));
    EXPECT_EQ(existing, fifteen);
    EXPECT_EQ(manager.GetMovieInfo(added)->frameDuration, dE);
    // The call above replaced this number with the converted entry, whose rate already matches;
    // without the reset there would be nothing left to reconcile.
    added = ten;
    ASSERT_TRUE(reconcile(existing, added, kMaskBoth, cancelled));
    EXPECT_EQ(added, ten);
    EXPECT_EQ(manager.GetMovieInfo(existing)->frameDuration, dN);

    // Sound only: the inserted side follows the movie without a question.
    existing = fifteen;
    added = ten;
    const std::size_t asked = dialogs.opened.size();
    ASSERT_TRUE(reconcile(existing, added, kMaskSound, cancelled));
    EXPECT_EQ(manager.GetMovieInfo(added)->frameDuration, dE);
    EXPECT_EQ(dialogs.opened.size(), asked);
}

// Frames 3 to 7 give way to a whole copy of the same file, so 15 - 5 + 15 makes 25 frames. The
// movie is then saved and its samples compared byte for byte, since the frame count alone would
// not show where the file was spliced in.
TEST_F(InsertTest, ReplacingASegmentSplicesTheFileInItsPlace) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    document->SetSelection(3, 7);
    ASSERT_TRUE(document->ReplaceSelectionWithFile(Corpus(kStereo44100), "Replace", false));
    EXPECT_EQ(document->GetFrameCount(), 25);
    int32_t first = 0;
    int32_t last = 0;
    EXPECT_FALSE(document->GetSelection(first, last));

    const std::string out = InFolder("replaced.wav");
    dialogs.saveAs.push_back({out, nullptr, 0});
    ASSERT_TRUE(document->SaveAs());
    const uint32_t frameBytes =
        StreamInfoSamplesPerFrame(document->GetManager().GetCurrentStreamInfo(0)) * 4;
    const std::vector<uint8_t> original = WaveData(ReadAll(Corpus(kStereo44100)));
    // The expected sound is put together from frames 0 to 2, the complete file, and frames 8 to
    // 14, which is 3 + 15 + 7 = 25 frames.
    std::vector<uint8_t> expected(original.begin(), original.begin() + 3 * frameBytes);
    expected.insert(expected.end(), original.begin(), original.begin() + 15 * frameBytes);
    expected.insert(expected.end(), original.begin() + 8 * frameBytes,
                    original.begin() + 15 * frameBytes);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the contents of both buffers.
    EXPECT_TRUE(WaveData(ReadAll(out)) == expected);
}

// Both files come from a single dialog, so 15 + 2 * 15 makes 45 frames. The two failing inserts
// that follow show that a file that is not there and a file that cannot be read get different
// messages.
TEST_F(InsertTest, InsertFileCommandInsertsEveryChosenFileBeforeTheCurrentFrame) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    dialogs.insertFiles.push_back({Corpus(kStereo44100), Corpus(kStereo44100)});
    view.currentFrame = 5;
    ASSERT_TRUE(document->OnInsertFile());
    EXPECT_EQ(document->GetFrameCount(), 45);
    std::string text;
    document->GetCommandText(HXCommand::kUndo, text);
    EXPECT_EQ(text, "Undo Insert: " + Corpus(kStereo44100) + "\tCtrl + Z");
    const std::string missing = InFolder("gone.wav");
    EXPECT_FALSE(document->InsertFile(missing, "Insert", false, false));
    const std::string broken = Corpus("images/broken_bmp-width0_3x2.bmp");
    EXPECT_FALSE(document->InsertFile(broken, "Insert", false, false));
    // The list is complete, so it also shows that the successful inserts before gave no message.
    EXPECT_EQ(Messages(), (std::vector<std::string>{FormatText(T::kFileMissing, missing),
                                                    FormatText(T::kCannotOpen, broken)}));
    EXPECT_EQ(document->GetFrameCount(), 45);
}

} // namespace
