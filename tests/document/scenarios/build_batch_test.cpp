// Building from stills, finding the frame files, running the outside tool and the round trip
// of frames through it.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "HXBatchTool.h"
#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "HXPackedBitmap.h"
#include "document_fixture.h"

namespace {

namespace T = HXDocumentText;

const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";
const std::string kStereo44100 = "sound/sox_pcm-s16_stereo_44100.wav";

// Keeps every text it was given.
class RecordingProgress : public HXProgress {
public:
    // The progress cancels itself at the given update, counted from 1. With -1 the counter never
    // meets the value in these tests, so the run goes to its end.
    explicit RecordingProgress(int cancelAfter) : m_cancelAfter(cancelAfter) {}
    std::vector<std::string> texts;

protected:
    void Update() override {
        // A text is stored only when it differs from the last one kept. Many updates with
        // "Working" leave a single entry, and the list shows the order of the changes.
        if (texts.empty() || texts.back() != GetText()) {
            texts.push_back(GetText());
        }
        if (++m_updates == m_cancelAfter) {
            Cancel();
        }
    }

private:
    int m_cancelAfter;
    int m_updates = 0;
};

class BuildBatchTest : public DocumentFixture {
protected:
    // Writes a shell script into the test folder and makes it executable. The stream is a
    // temporary that closes at the end of its statement, so the file is complete before its mode
    // changes and before anything runs it.
    std::string WriteTool(const std::string& name, const std::string& body) {
        const std::string path = InFolder(name);
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // A tool that paints the first pixel of every frame white, in place.
    std::string PaintingTool() {
        // The third argument is a list of files, left unquoted so that the shell splits it at
        // blanks. Offset 54 is the first pixel of a BMP with a 14-byte file header and a 40-byte
        // info header, and notrunc keeps the rest of the file.
        return WriteTool("painter", "for f in $3; do printf '\\377\\377\\377' | dd of=\"$f\" bs=1 "
                                    "seek=54 conv=notrunc 2>/dev/null; done");
    }
};

TEST_F(BuildBatchTest, BuildTitlesTheMovieByItsFiles) {
    auto single = BuildFrom(Corpus(kGradient24), 1);
    ASSERT_TRUE(single);
    // One file gives its full path as the title. Several files give the bare names of the first
    // and the last, so m.bmp does not appear below.
    EXPECT_EQ(single->GetTitle(), Corpus(kGradient24));
    EXPECT_EQ(single->GetFrameCount(), 1);

    const std::vector<std::string> files{CopyToFolder(kGradient24, "a.bmp"),
                                         CopyToFolder(kGradient24, "m.bmp"),
                                         CopyToFolder(kGradient24, "z.bmp")};
    auto many = MakeDocument();
    ASSERT_TRUE(many->Build(files, 10));
    EXPECT_EQ(many->GetTitle(), "a.bmp ... z.bmp");
    EXPECT_EQ(many->GetFrameCount(), 3);
    HXVideoSourceManager::ActiveEntry base;
    ASSERT_TRUE(many->GetManager().GetScriptEntry(0, base));
    EXPECT_EQ(base.description, "Build: a.bmp ... z.bmp");
    std::string status;
    many->GetStatusText(status);
    EXPECT_EQ(status, "64 x 48 x 16.8M x 10.0 FPS");
}

// The frames of the current movie as blue-green-red pixels in screen order (top row first).
std::vector<std::vector<uint8_t>> ScreenFrames(HXVideoSourceManager& manager, int count) {
    // Opens the video stream of the current movie, reads frames one at a time and closes the
    // stream again. If opening or a read fails, fewer frames come back than asked for, so callers
    // check the size of the result before they index it.
    const int source = manager.GetCurrentIndex();
    const MRPSTREAMINFO* info = manager.GetCurrentStreamInfo(0);
    std::vector<std::vector<uint8_t>> frames;
    if (info == nullptr || !manager.OpenStream(source, 0, info)) {
        return frames;
    }
    HXWantedStreams wanted{};
    wanted[0] = info;
    for (int f = 0; f < count; ++f) {
        HXStreamBuffers out{};
        if (!manager.ReadFrame(source, wanted, out, f, f + 1, false) || out[0] == nullptr) {
            break;
        }
        const auto& frame = static_cast<const HXPackedBitmap&>(*out[0]);
        std::vector<uint8_t> pixels;
        // Row 0 in memory is the bottom of the picture, so counting down from the last row gives
        // screen order. The height may be negative, hence abs.
        for (int y = std::abs(frame.Height()) - 1; y >= 0; --y) {
            const uint8_t* row = frame.GetBits() + std::size_t{frame.GetRowStride()} * y;
            for (int x = 0; x < frame.Width(); ++x) {
                // 8-bit pixels are looked up in the frame's own colour table and other frames are
                // copied as three bytes per pixel. Movies of both depths can then be compared with
                // the same reference.
                if (frame.BitCount() == 8) {
                    const MRPRGBQUAD& q = frame.GetColours()[row[x]];
                    pixels.insert(pixels.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed});
                } else {
                    pixels.insert(pixels.end(), row + 3 * x, row + 3 * x + 3);
                }
            }
        }
        frames.push_back(std::move(pixels));
    }
    manager.CloseStream(source, 0, info);
    return frames;
}

// A corpus reference picture (red-green-blue, screen order) as blue-green-red.
std::vector<uint8_t> ReferencePixels(const std::string& rgbFile) {
    std::ifstream in(rgbFile, std::ios::binary);
    std::vector<uint8_t> pixels{std::istreambuf_iterator<char>(in), {}};
    // Red and blue change places in each group of three. The bound i + 2 keeps the swap inside the
    // data if the file ends in the middle of a pixel.
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
        std::swap(pixels[i], pixels[i + 2]);
    }
    return pixels;
}

// Stills of another size and depth than the first are stretched to its size and brought to
// its depth.
TEST_F(BuildBatchTest, StillsOfOtherSizesAndDepthsTakeTheFirstOnes) {
    const std::string first = Corpus(kGradient24);
    const std::string small8 = Corpus("images/pil_bmp-8_5x3_exact15.bmp");
    auto document = MakeDocument();
    // The small picture stands between two copies of the first one, so the test also shows that
    // converting it leaves its neighbours unchanged.
    ASSERT_TRUE(document->Build(std::vector<std::string>{first, small8, first}, 10));
    ASSERT_EQ(document->GetFrameCount(), 3);
    const std::vector<std::vector<uint8_t>> frames = ScreenFrames(document->GetManager(), 3);
    ASSERT_EQ(frames.size(), 3u);
    const std::vector<uint8_t> gradient =
        ReferencePixels(Corpus("images/im_bmp3-24_64x48_grad.rgb"));
    const std::vector<uint8_t> small = ReferencePixels(Corpus("images/pil_bmp-8_5x3_exact15.rgb"));
    ASSERT_EQ(small.size(), 5u * 3u * 3u);
    EXPECT_EQ(frames[0], gradient);
    EXPECT_EQ(frames[2], gradient);
    // Nearest pixel, counted from the bottom row as the frames are stored.
    std::vector<uint8_t> stretched;
    for (int y = 0; y < 48; ++y) {
        // Rows are scaled from the bottom: y = 47 gives 2 - 0 = 2, the last source row, and y = 0
        // gives 2 - 141 / 48 = 0. Each of the three source rows fills 16 rows.
        const int sourceRow = 2 - 3 * (47 - y) / 48;
        for (int x = 0; x < 64; ++x) {
            // The column is 5 * x / 64 in whole numbers, so x = 12 still gives 0 and x = 13 gives
            // 1. The last pixel, row 2 and column 4, starts at byte 42 of 45.
            const std::size_t at = 3u * static_cast<std::size_t>(sourceRow * 5 + 5 * x / 64);
            stretched.insert(stretched.end(), small.begin() + at, small.begin() + at + 3);
        }
    }
    EXPECT_EQ(frames[1], stretched);

    // Into a 256-colour movie a true-colour still takes the movie's nearest colours.
    const std::string colours = Corpus("images/im_bmp3-8_64x48_256c.bmp");
    auto eight = MakeDocument();
    ASSERT_TRUE(eight->Build(std::vector<std::string>{colours, first}, 10));
    const std::vector<std::vector<uint8_t>> mapped = ScreenFrames(eight->GetManager(), 2);
    ASSERT_EQ(mapped.size(), 2u);
    const std::vector<uint8_t> table = ReferencePixels(Corpus("images/im_bmp3-8_64x48_256c.rgb"));
    ASSERT_EQ(mapped[1].size(), gradient.size());
    for (std::size_t i = 0; i < gradient.size(); i += 3) {
        // Some colour of the movie's first frame is at least as near as the one chosen.
        auto distance = [&](const uint8_t* colour) {
            int sum = 0;
            for (int c = 0; c < 3; ++c) {
                sum += (colour[c] - gradient[i + c]) * (colour[c] - gradient[i + c]);
            }
            return sum;
        };
        // The search starts at the distance of the chosen colour and only a smaller one lowers it.
        // The assertion therefore fails exactly when the first frame shows a nearer colour. Ties
        // pass, and so does a colour that the first frame does not use.
        int best = distance(mapped[1].data() + i);
        for (std::size_t j = 0; j < table.size(); j += 3) {
            best = std::min(best, distance(table.data() + j));
        }
        ASSERT_EQ(distance(mapped[1].data() + i), best) << "pixel " << i / 3;
    }
}

TEST_F(BuildBatchTest, FindFilesMatchesThePatternInNameOrder) {
    for (const char* name : {"mrp2.bmp", "mrp10.bmp", "mrp1.bmp", "other.bmp", "mrp1.txt"}) {
        std::ofstream(InFolder(name)) << "x";
    }
    std::vector<std::string> files;
    ASSERT_TRUE(FindFiles(InFolder("mrp*.bmp"), files));
    // The order is by character and not by number: "mrp10" comes before "mrp2", and "mrp1.bmp"
    // before "mrp10.bmp" because a dot sorts below a digit.
    EXPECT_EQ(files, (std::vector<std::string>{InFolder("mrp1.bmp"), InFolder("mrp10.bmp"),
                                               InFolder("mrp2.bmp")}));
    // A search without matches also empties the list, which still held three names from the call
    // before.
    EXPECT_FALSE(FindFiles(InFolder("none*.bmp"), files));
    EXPECT_TRUE(files.empty());
}

TEST_F(BuildBatchTest, ToolCommandsComeFromTheToolsSettings) {
    const std::string tool = WriteTool("robot", "exit 0");
    EXPECT_EQ(LookUpToolProgram(settings), "");
    // Only the program part of the setting is returned; the blanks and the quoted "%1" after it
    // are cut off.
    settings.WriteString("Tools", "BatchMaster", tool + "  \"%1\"");
    EXPECT_EQ(LookUpToolProgram(settings), tool);
    // ImageRobot decides as soon as it is set. Its program does not exist, so the result is empty,
    // although BatchMaster still names one that does.
    settings.WriteString("Tools", "ImageRobot", InFolder("missing") + " \"%1\"");
    EXPECT_EQ(LookUpToolProgram(settings), "");
    settings.WriteString("Tools", "ImageRobot", tool);
    EXPECT_EQ(LookUpToolProgram(settings), tool);

    auto movie = BuildFrom(Corpus(kGradient24), 2);
    auto sound = Open(Corpus(kStereo44100));
    ASSERT_TRUE(movie && sound);
    // The command needs both a tool and pictures. The sound document stays disabled with a working
    // tool, and the movie loses the command once both settings are empty.
    EXPECT_TRUE(movie->IsCommandEnabled(HXCommand::kImageRobot));
    EXPECT_FALSE(sound->IsCommandEnabled(HXCommand::kImageRobot));
    settings.WriteString("Tools", "ImageRobot", "");
    settings.WriteString("Tools", "BatchMaster", "");
    EXPECT_FALSE(movie->IsCommandEnabled(HXCommand::kImageRobot));
}

TEST_F(BuildBatchTest, RunToolWaitingStartsWithoutAShellAndEndsTheToolOnCancel) {
    // Arguments reach the tool as they are: no shell splits or expands them.
    const std::string tool = WriteTool("echoer", "pwd > out.txt\nprintf '%s\\n' \"$@\" >> out.txt");
    RecordingProgress quick(-1);
    // The first element is the program and the others are its arguments. The script writes its
    // working folder and then one argument per line, so splitting or expansion would change the
    // lines read back.
    const std::vector<std::string> arguments{tool, "a b", "$HOME", "*.bmp"};
    ASSERT_TRUE(RunToolWaiting(arguments, folder.string(), quick));
    std::ifstream in(InFolder("out.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // The folder is made canonical because the temporary path may contain symbolic links that pwd
    // reports resolved.
    EXPECT_EQ(lines, (std::vector<std::string>{std::filesystem::canonical(folder).string(), "a b",
                                               "$HOME", "*.bmp"}));

    // A program that cannot be started is the one case here that returns false. A tool ended by a
    // cancel, as below, still returns true.
    EXPECT_FALSE(
        RunToolWaiting(std::vector<std::string>{InFolder("no-such-tool")}, folder.string(), quick));

    // With exec the shell is replaced by sleep, so the process that was started is also the one
    // that has to be ended.
    const std::string sleeper = WriteTool("sleeper", "exec sleep 30");
    RecordingProgress working(6);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunToolWaiting(std::vector<std::string>{sleeper}, folder.string(), working));
    // The tool would sleep for 30 seconds. Returning in under 10 shows that the cancel ended it
    // and did not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(working.texts, (std::vector<std::string>{"Working", "Still Working"}));
}

TEST_F(BuildBatchTest, CancellingTheToolStillOffersTheFilesAndCleansUp) {
    settings.WriteString("Tools", "ImageRobot", WriteTool("sleeper", "exec sleep 30"));
    auto document = BuildFrom(Corpus(kGradient24), 3);
    ASSERT_TRUE(document);
    dialogs.batchScripts.push_back(InFolder("edit.jsc"));
    // The cancel is aimed at the progress with this title, so the progress of other steps is left
    // to run.
    dialogs.cancelTitled = std::string(T::kRunningTool);
    dialogs.cancelTitledAfter = 2;
    // The question whether to take the files back is still put after the cancel. Answering No
    // makes the command return false, with three frames in the movie and no temporary files in the
    // folder.
    ui.answers = {HXAnswer::No};
    EXPECT_FALSE(document->RunCommand(HXCommand::kImageRobot));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, FormatText(T::kIncorporate, document->GetTitle()));
    EXPECT_EQ(ui.messages[0].buttons, HXButtons::YesNo);
    EXPECT_EQ(document->GetFrameCount(), 3);
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
}

TEST_F(BuildBatchTest, WithoutAMoviePluginTheProcessedFramesCannotComeBack) {
    settings.WriteString("Tools", "ImageRobot", PaintingTool());
    auto document = BuildFrom(Corpus(kGradient24), 3);
    ASSERT_TRUE(document);
    document->SetSelection(0, 2);
    dialogs.batchScripts.push_back(InFolder("edit.jsc"));
    ui.answers = {HXAnswer::Yes};
    EXPECT_FALSE(document->RunCommand(HXCommand::kImageRobot));
    // The tool runs and the user says Yes, but no export format is there to render the frames
    // with. The document keeps its single entry and its three frames.
    EXPECT_EQ(Messages().back(), T::kNoDefaultExport);
    EXPECT_EQ(document->GetFrameCount(), 3);
    EXPECT_EQ(document->GetManager().GetEntryCount(), 1);
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
}

TEST_F(BuildBatchTest, FramesMakeTheRoundTripThroughTheTool) {
    // The trip back needs the movie plug-in. Where it was not built the test is skipped and does
    // not fail.
    if (!LoadPlugins()) {
        GTEST_SKIP() << "the movie plug-in is not built beside the tests";
    }
    settings.WriteString("Tools", "ImageRobot", PaintingTool() + " \"%1\"");
    auto document = BuildFrom(Corpus(kGradient24), 3);
    ASSERT_TRUE(document);
    document->SetSelection(0, 2);
    dialogs.batchScripts.push_back(InFolder("edit.jsc"));
    dialogs.frameRates.push_back({true, true});
    ui.answers = {HXAnswer::Yes};
    ASSERT_TRUE(document->RunCommand(HXCommand::kImageRobot))
        << (Messages().empty() ? "" : Messages().back());
    // Only the rendered movie that the document now reads is left.
    EXPECT_EQ(TemporaryFiles(folder).size(), 1u);
    EXPECT_EQ(document->GetFrameCount(), 3);
    std::string text;
    document->GetCommandText(HXCommand::kUndo, text);
    // The finished conversion can be undone under its own name. The text also carries the
    // shortcut, after a tab.
    EXPECT_EQ(text, "Undo Image Robot Conversion\tCtrl + Z");
    // Saves the middle frame as a picture, which shows that painting reached more than the first
    // one.
    view.currentFrame = 1;
    dialogs.saveAs.push_back({InFolder("frame.bmp"), nullptr, 2});
    ASSERT_TRUE(document->SaveAs());
    const std::vector<uint8_t> frame = ReadAll(InFolder("frame.bmp"));
    const std::vector<uint8_t> source = ReadAll(Corpus(kGradient24));
    ASSERT_EQ(frame.size(), source.size());
    EXPECT_EQ(frame[54], 255);
    EXPECT_EQ(frame[55], 255);
    EXPECT_EQ(frame[56], 255);
    // Past the three white bytes, all pixel data must equal the source, so neither the tool nor
    // the rendering altered anything else. The 54 header bytes are not compared.
    EXPECT_TRUE(std::equal(frame.begin() + 57, frame.end(), source.begin() + 57));
    // Destroying the document releases the rendered movie it was reading, and the last temporary
    // file goes with it.
    document.reset();
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
}

} // namespace
