// mirastel-cli as people use it: every command on corpus files, and the error paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;

// The three stills cover the cases the tests need. kBmp24 is a one-frame true-colour image of
// 64x48, kBmp8 has 256 colours, and kSmallBmp differs in size from kBmp24, so inserting it raises
// the size question. The width of 64 matters to the pixel checks: a row is 192 bytes at 24 bits
// and 64 bytes at 8 bits, both multiples of four, so BMP rows carry no padding.
const std::string kBmp24 = "images/im_bmp3-24_64x48_grad.bmp";
const std::string kBmp8 = "images/im_bmp3-8_64x48_256c.bmp";
const std::string kSmallBmp = "images/pil_bmp-24_3x2_exact.bmp";

// The pixel bytes of an uncompressed BMP (after the offset its header gives).
std::string BitmapPixels(const std::string& path) {
    // The 14-byte file header and the 40-byte info header make 54 bytes; anything shorter,
    // including a file that reads as empty, gives an empty string.
    const std::string data = ReadFileText(path);
    if (data.size() < 54) {
        return {};
    }
    // The offset is stored little-endian in bytes 10 to 13: 54 is held as 54, 0, 0, 0. Each char
    // goes through uint8_t first, because a plain char may be signed and a byte of 128 or more
    // would otherwise fill the upper bits with ones.
    const uint32_t offset = static_cast<uint8_t>(data[10]) | static_cast<uint8_t>(data[11]) << 8 |
                            static_cast<uint8_t>(data[12]) << 16 |
                            static_cast<uint8_t>(data[13]) << 24;
    // An offset at or past the end gives an empty string, so substr is not called with a position
    // beyond the data, which would throw.
    return offset < data.size() ? data.substr(offset) : std::string();
}

// Looks only at the folder's own entries, not into subfolders. The iterator is made without an
// error code, so a folder that does not exist throws and fails the test instead of counting as
// free of leftovers.
bool HasMrpTemporary(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("MRP")) {
            return true;
        }
    }
    return false;
}

// GoogleTest builds a new fixture for each test, so each has its own runner. Runs inside one test
// share it, which lets a later command read what an earlier one wrote under cli.Path.
class CliTest : public ::testing::Test {
protected:
    CliRunner cli;
};

// The empty string stands for the program called with no command, where the usage line must still
// begin "Usage: mirastel-cli ".
TEST_F(CliTest, EveryCommandHasHelp) {
    for (const std::string command :
         {"", "info", "filters", "convert", "frame", "build", "palette"}) {
        std::vector<std::string> arguments;
        // An empty word must not be pushed: it would reach the program as an argument of its own,
        // not as a missing command.
        if (!command.empty()) {
            arguments.push_back(command);
        }
        arguments.push_back("--help");
        const CliResult result = cli.Run(arguments);
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.out.find("Usage: mirastel-cli " + command), std::string::npos)
            << command << ":\n"
            << result.out;
    }
}

// Exit status 2 is for a command line that cannot be carried out as written; the tests below
// expect 1 when a well-formed request fails. The cases range from missing words and malformed
// values to options a command does not take, such as --threads with palette. "0-5" is well formed
// but fails because the input has frame 0 only.
TEST_F(CliTest, BadUsageExitsWithTwo) {
    const std::string in = CliRunner::Corpus(kBmp24);
    const std::string out = cli.Path("out.bmp");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"transmogrify"},
        {"info"},
        {"info", in, in},
        {"convert", in},
        {"convert", in, out, "--bogus"},
        {"convert", in, out, "--select", "5-2"},
        {"convert", in, out, "--select"},
        {"convert", in, out, "--fps", "fast"},
        {"convert", in, out, "--resize", "0x10"},
        {"convert", in, out, "--answer", "depth=maybe"},
        {"convert", in, out, "--answer", "colour=new"},
        {"convert", in, out, "--streams", "all"},
        {"convert", in, out, "--threads", "0"},
        {"convert", in, out, "--threads", "many"},
        {"convert", in, out, "--cache-mb", "-5"},
        {"palette", in, out, "--threads", "2"},
        {"frame", in, "first", out},
        {"palette", in, out, "--select", "0-0"},
        // Checked against the movie and the registry once the input is open.
        {"convert", in, out, "--select", "0-5"},
        {"convert", in, out, "--filter", "No Such Filter"},
        {"convert", in, out, "--filter", "Sharpen / Blur:amount=500"},
        {"convert", in, out, "--filter", "Negative:strength=3"},
        {"convert", in, out, "--delete"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const CliResult result = cli.Run(arguments);
        // The words are joined again only for the failure messages, so a failing case can be told
        // from the others.
        std::string line;
        for (const std::string& word : arguments) {
            line += word + " ";
        }
        EXPECT_EQ(result.status, 2) << line << "\n" << result.err;
        EXPECT_FALSE(result.err.empty()) << line;
        // All cases name the same output path and nothing removes it between runs, so a file made
        // by one case fails this check for the later ones too. Look at the first failure reported.
        EXPECT_FALSE(fs::exists(out)) << line;
    }
}

// Checks only the wording: the first message must repeat the name as typed, the second must
// mention the option at fault. The exit status for such mistakes is covered by
// BadUsageExitsWithTwo.
TEST_F(CliTest, UnknownFilterAndBadOptionValueAreNamed) {
    const std::string in = CliRunner::Corpus(kBmp24);
    CliResult result = cli.Run({"convert", in, cli.Path("o.bmp"), "--filter", "blurry"});
    EXPECT_NE(result.err.find("Unknown filter: blurry"), std::string::npos) << result.err;
    result = cli.Run({"convert", in, cli.Path("o.bmp"), "--filter", "sharpen / blur:amount=500"});
    EXPECT_NE(result.err.find("amount"), std::string::npos) << result.err;
}

TEST_F(CliTest, FiltersListsTheRegistryInOrder) {
    const CliResult text = cli.Run({"filters"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> order = {"Import filters:",
                                            "bmp  Windows Bitmap",
                                            "tga  Truevision Targa",
                                            "pcx  ZSoft Paintbrush",
                                            "wav  Wave",
                                            "Export filters:",
                                            "Edit filters",
                                            "Video > Flip",
                                            "Video > Mirror",
                                            "Sound > Volume",
                                            "Effects > Sharpen / Blur",
                                            "Effects > Emboss",
                                            "Video > Overlay",
                                            "Video > Underlay"};
    // Each search starts where the previous item was found, so an item that occurs only earlier in
    // the text counts as missing. Other lines may stand between two items, which leaves room for
    // filters that are not in the list.
    std::size_t position = 0;
    for (const std::string& item : order) {
        const std::size_t found = text.out.find(item, position);
        // Has to stop the test here, since a failed search gives npos and every later search from
        // that position would fail as well.
        ASSERT_NE(found, std::string::npos) << item << " after " << position << "\n" << text.out;
        position = found;
    }
    const CliResult json = cli.Run({"filters", "--json"});
    ASSERT_EQ(json.status, 0);
    EXPECT_TRUE(json.out.starts_with("{\"import\":[{\"extension\":\"bmp\""));
    // The expected text ends after the third capability, so the test fixes the first three flags
    // and leaves the rest of the array open.
    EXPECT_NE(json.out.find("\"name\":\"Sharpen / Blur\",\"menu\":\"Effects > Sharpen / "
                            "Blur\",\"stream\":\"video\",\"capabilities\":[true,true,false"),
              std::string::npos)
        << json.out;
}

TEST_F(CliTest, InfoShowsTheProperties) {
    // Most expected lines include their newline, so that "Width: 64" cannot be satisfied by a
    // longer number such as 640.
    struct Case {
        std::string file;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {kBmp24,
         {"Frames: 1\n", "Width: 64\n", "Height: 48\n", "Colours: 16.8M\n",
          "Import Filter: Windows Bitmap (bmp)"}},
        {kBmp8, {"Colours: 256\n"}},
        {"images/pil_tga-24-topleft_17x9_grad.tga", {"Width: 17\n", "Height: 9\n"}},
        {"sound/sox_pcm-s16_stereo_44100.wav", {"Audio Format: PCM 44.100KHz, 16 bit Stereo\n"}},
        {"sound/ff_pcm-u8_mono_22050.wav", {"Audio Format: PCM 22.050KHz, 8 bit Mono\n"}},
    };
    for (const Case& c : cases) {
        const std::string path = CliRunner::Corpus(c.file);
        const CliResult result = cli.Run({"info", path});
        ASSERT_EQ(result.status, 0) << c.file << "\n" << result.err;
        // Fixes the first two lines and their order; the case's own lines may then appear anywhere
        // in the output.
        EXPECT_TRUE(result.out.starts_with("File: " + path + "\nLength: ")) << result.out;
        for (const std::string& line : c.lines) {
            EXPECT_NE(result.out.find(line), std::string::npos) << c.file << ": " << line;
        }
    }
    const CliResult sound = cli.Run({"info", CliRunner::Corpus("sound/ff_pcm-u8_mono_22050.wav")});
    EXPECT_EQ(sound.out.find("Frames:"), std::string::npos) << "a sound file has no video";

    const CliResult json = cli.Run({"info", CliRunner::Corpus(kBmp24), "--json"});
    EXPECT_NE(json.out.find("\"video\":{\"frames\":1,\"width\":64,\"height\":48,\"colours\":"
                            "\"16.8M\""),
              std::string::npos)
        << json.out;
}

// Three ways to fail with status 1: the file is not there, its contents are rejected, or --import
// forces a type that does not fit. The last uses a file that opens well in other tests, so the
// forced type is what makes the difference.
TEST_F(CliTest, InfoOnMissingOrBrokenFilesFails) {
    CliResult result = cli.Run({"info", cli.Path("nothing.bmp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("The requested file does not exist."), std::string::npos)
        << result.err;
    result = cli.Run({"info", CliRunner::Corpus("images/broken_bmp-width0_3x2.bmp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("The file may be corrupt"), std::string::npos) << result.err;
    result = cli.Run({"info", CliRunner::Corpus(kBmp24), "--import", "tga"});
    EXPECT_EQ(result.status, 1) << "a chosen type that does not match the file opens nothing";
}

TEST_F(CliTest, ConvertRunsTheOperationsAndPrintsTheScript) {
    const std::string in = CliRunner::Corpus(kBmp24);
    const std::string out = cli.Path("negative.bmp");
    const CliResult result = cli.Run({"convert", in, out, "--filter", "negative", "--script",
                                      "--threads", "3", "--cache-mb", "64"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Script fields are separated by tabs: first frame, last frame, a Y for video, a Y for sound,
    // then the description. Load marks both streams, even for a still, while Negative leaves the
    // sound field blank. The filter was typed in lower case and is printed under its registered
    // name.
    EXPECT_EQ(result.out, "0\tEND\tY\tY\tLoad: " + in + "\n0\tEND\tY\t\tNegative\n");
    const std::string before = BitmapPixels(in);
    const std::string after = BitmapPixels(out);
    ASSERT_EQ(before.size(), after.size());
    // Two unreadable files would both give empty strings of equal size, and the loop below would
    // then pass without comparing anything.
    ASSERT_FALSE(before.empty());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // True-colour pixels hold the colour itself, so a negative can be checked byte by byte:
        // 200 must become 55. The result must hold with the three threads asked for above.
        ASSERT_EQ(static_cast<uint8_t>(after[i]), 255 - static_cast<uint8_t>(before[i])) << i;
    }
}

// Undo has to show in both places: the script lists only the load, and the saved pixels equal the
// input's.
TEST_F(CliTest, UndoAndRedoFollowTheHistory) {
    const std::string in = CliRunner::Corpus(kBmp24);
    const std::string out = cli.Path("same.bmp");
    CliResult result = cli.Run({"convert", in, out, "--filter", "Negative", "--undo", "--script"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "0\tEND\tY\tY\tLoad: " + in + "\n");
    EXPECT_EQ(BitmapPixels(out), BitmapPixels(in));
    // Loading does not count as a step that can be undone, so --undo with no edit before it fails.
    // The command line itself is valid, hence status 1 and not 2.
    result = cli.Run({"convert", in, cli.Path("x.bmp"), "--undo"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("nothing to undo"), std::string::npos) << result.err;
}

TEST_F(CliTest, AFilterOnPartOfA256ColourMovieAsksWholeOrConvert) {
    const std::string eight = CliRunner::Corpus(kBmp8);
    // One way of answering the question, with the exit status and colour depth it must lead to. An
    // empty answer leaves the question open, and the run must then fail.
    struct Case {
        std::vector<std::string> answer;
        int status;
        const char* colours; // of the saved frame 0, or null when nothing is saved
    };
    const Case cases[] = {
        {{}, 1, nullptr},
        {{"--answer", "whole=yes"}, 0, "Colours: 256\n"},
        // No: the whole movie becomes true colour first, through the registry's converter.
        {{"--answer", "whole=no"}, 0, "Colours: 16.8M\n"},
    };
    for (const Case& c : cases) {
        const std::string out =
            cli.Path("part" + std::to_string(c.status) + std::to_string(c.answer.size()) + ".tga");
        // Two copies of the same still make a two-frame movie. Selecting 0-0 covers only the
        // first, and that partial selection on a 256-colour movie is what raises the question.
        std::vector<std::string> arguments = {"build",    out,   eight,      eight,
                                              "--select", "0-0", "--filter", "Negative"};
        arguments.insert(arguments.end(), c.answer.begin(), c.answer.end());
        const CliResult result = cli.Run(arguments);
        ASSERT_EQ(result.status, c.status) << result.err;
        // With no answer nothing is saved, so there is no frame to inspect; the message must name
        // the option that would settle it.
        if (c.colours == nullptr) {
            EXPECT_NE(result.err.find("--answer whole=yes|no"), std::string::npos) << result.err;
            continue;
        }
        // A movie of two frames is saved as numbered stills, the number going before the
        // extension. For part02.tga, dropping the last four characters and adding "0.tga" gives
        // part020.tga, which is frame 0.
        const std::string first = out.substr(0, out.size() - 4) + "0.tga";
        const CliResult info = cli.Run({"info", first});
        EXPECT_NE(info.out.find(c.colours), std::string::npos) << info.out;
    }
}

TEST_F(CliTest, BuildAndFrameReadThroughTheChain) {
    std::vector<std::string> stills;
    for (int i = 0; i < 3; ++i) {
        // Counts down, so the list holds still2, still1, still0 and the build gets its files in
        // the wrong order. Only --sort can then produce the "still0.bmp ... still2.bmp" expected
        // in the script.
        stills.push_back(cli.Path("still" + std::to_string(2 - i) + ".bmp"));
        ASSERT_TRUE(WriteTestBitmap(stills.back(), 8, 6, 2 - i));
    }
    // Given in reverse, taken in name order: still0, still1, still2.
    const std::string movie = cli.Path("built.tga");
    std::vector<std::string> build = {"build", movie};
    build.insert(build.end(), stills.begin(), stills.end());
    // The range 0-0 saves a single frame of the three-frame movie; what is checked is the script,
    // not the picture.
    build.insert(build.end(), {"--fps", "5", "--sort", "--reverse", "--script", "--range", "0-0"});
    const CliResult built = cli.Run(build);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.out.find("\tBuild: still0.bmp ... still2.bmp\n"), std::string::npos)
        << built.out;
    EXPECT_NE(built.out.find("0\tEND\tY\tY\tReverse\n"), std::string::npos) << built.out;

    // Frame 0 of the reversed movie is the last still.
    const std::string frame = cli.Path("frame.bmp");
    // Without --at the inserted still goes in front: still0, still2. Reversing gives still2,
    // still0, so frame 0 must be still2 again.
    const CliResult result = cli.Run({"frame", cli.Path("still2.bmp"), "0", frame, "--insert",
                                      cli.Path("still0.bmp"), "--reverse"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(BitmapPixels(frame), BitmapPixels(cli.Path("still2.bmp")));
    // With --at 1 the insert goes after the only frame, giving still2, still1, so frame 1 is the
    // inserted still. The output file is the one used above, and this run replaces it.
    const CliResult second = cli.Run({"frame", cli.Path("still2.bmp"), "1", frame, "--at", "1",
                                      "--insert", cli.Path("still1.bmp")});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(BitmapPixels(frame), BitmapPixels(cli.Path("still1.bmp")));
    // Same frame number but no insert: the movie has frame 0 only, and a number out of range
    // counts as bad usage.
    EXPECT_EQ(cli.Run({"frame", cli.Path("still2.bmp"), "1", frame}).status, 2)
        << "a one-frame movie has no frame 1";
}

// Takes three questions in turn. Each is first left open, which must fail with status 1 and print
// the --answer option with its choices, and then answered in a run that is otherwise the same or
// nearly so.
TEST_F(CliTest, UnansweredQuestionNamesTheMissingAnswer) {
    const std::string in = CliRunner::Corpus(kBmp24);
    const std::string small = CliRunner::Corpus(kSmallBmp);
    const std::string out = cli.Path("inserted.tga");
    CliResult result = cli.Run({"convert", in, out, "--insert", small});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("--answer size=existing|new"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(out));

    result = cli.Run(
        {"convert", in, out, "--insert", small, "--answer", "size=existing", "--range", "0-0"});
    ASSERT_EQ(result.status, 0) << result.err;
    const CliResult info = cli.Run({"info", out});
    // size=existing keeps the movie's own width of 64 and fits the insert to it. The range 0-0
    // leaves one frame to save, so the file has exactly the name given, with no number added.
    EXPECT_NE(info.out.find("Width: 64\n"), std::string::npos) << info.out;

    // Converting the rate of part of a movie asks whether to take the whole movie.
    const std::vector<std::string> partial = {
        "build", cli.Path("rate.tga"), in, in, in, "--select", "0-1", "--fps", "5", "--range",
        "0-0"};
    result = cli.Run(partial);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("--answer whole=yes|no"), std::string::npos) << result.err;
    // Works on a copy, so the answered run differs from the refused one only by the words added
    // here. The selection 0-1 covers two of the three frames, which is what makes the rate change
    // partial.
    std::vector<std::string> answered = partial;
    answered.insert(answered.end(), {"--answer", "whole=yes", "--script"});
    result = cli.Run(answered);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Convert Frame Rate: 5.0 FPS"), std::string::npos) << result.out;

    // Leaving 256 colours asks whether to save the palette first.
    const std::string eight = CliRunner::Corpus(kBmp8);
    const std::vector<std::string> deeper = {"convert", eight, cli.Path("deep.tga"), "--filter",
                                             "Convert to 16.8M colours"};
    result = cli.Run(deeper);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("--answer savepalette=yes|no"), std::string::npos) << result.err;
    answered = deeper;
    answered.insert(answered.end(), {"--answer", "savepalette=yes"});
    result = cli.Run(answered);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(cli.Run({"info", cli.Path("deep.tga")}).out.find("Colours: 16.8M"),
              std::string::npos);
    // The palette file takes the output's name with another extension: deep.tga gives deep.pal.
    EXPECT_TRUE(ReadFileText(cli.Path("deep.pal")).starts_with("JASC-PAL"))
        << "savepalette=yes saves the palette beside the output";
}

// Three outputs that cannot be saved: one in a folder that does not exist and must not be created
// for it, one whose name belongs to a directory, and one whose extension no export filter handles.
// All are failures of the save, so the status is 1.
TEST_F(CliTest, UnwritableOutputLeavesNothing) {
    const std::string in = CliRunner::Corpus(kBmp24);
    const std::string out = cli.Path("no/such/folder/out.bmp");
    CliResult result = cli.Run({"convert", in, out});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot save the file " + out), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(out));
    fs::create_directory(cli.Path("folder.bmp"));
    result = cli.Run({"convert", in, cli.Path("folder.bmp")});
    EXPECT_EQ(result.status, 1);
    result = cli.Run({"convert", in, cli.Path("out.xyz")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("There is no export filter"), std::string::npos) << result.err;
}

// GIF takes 256 colours only: yes converts with the reduction's own settings and saves, no
// ends without a file and says which answer stopped it.
TEST_F(CliTest, ATrueColourMovieSavedAsGifIsConvertedOrTheAnswerIsNamed) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "the movie plug-in is not installed";
    }
    const std::string in =
        CliRunner::Corpus("movies/ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi");
    CliResult result = cli.Run({"convert", in, cli.Path("yes.gif"), "--answer", "convert=yes"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(ReadFileText(cli.Path("yes.gif")).starts_with("GIF89a"));

    result = cli.Run({"convert", in, cli.Path("no.gif"), "--answer", "convert=no"});
    EXPECT_EQ(result.status, 1);
    // The message is matched in full, with the target, the declining answer and the text of the
    // question, so a change to the question's wording must be made here too.
    EXPECT_NE(result.err.find("Could not save " + cli.Path("no.gif") +
                              ": --answer convert=no declined \"This operation can only be "
                              "performed on 256 colour movies. Convert to 256 colours?\""),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(cli.Path("no.gif")));
    EXPECT_FALSE(HasMrpTemporary(cli.Folder()));
}

// Input and output are the same path, so the old pixels must stay readable until the new file is
// complete. The still is copied into the runner's folder first, which keeps the corpus file
// unchanged.
TEST_F(CliTest, SavingOverTheInputReplacesItWhole) {
    const std::string path = cli.Path("edit-me.bmp");
    fs::copy_file(CliRunner::Corpus(kBmp24), path);
    const std::string before = BitmapPixels(path);
    const CliResult result = cli.Run({"convert", path, path, "--filter", "Negative"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string after = BitmapPixels(path);
    ASSERT_EQ(after.size(), before.size());
    // One byte is enough to show that the filter ran; ConvertRunsTheOperationsAndPrintsTheScript
    // compares the whole picture.
    EXPECT_EQ(static_cast<uint8_t>(after[0]), 255 - static_cast<uint8_t>(before[0]));
    EXPECT_FALSE(HasMrpTemporary(cli.Folder()));
}

TEST_F(CliTest, PaletteWritesBothFormats) {
    const std::string in = CliRunner::Corpus(kBmp8);
    CliResult result = cli.Run({"palette", in, cli.Path("p.pal")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string jasc = ReadFileText(cli.Path("p.pal"));
    EXPECT_TRUE(jasc.starts_with("JASC-PAL")) << jasc.substr(0, 20);
    EXPECT_NE(jasc.find("256"), std::string::npos);
    result = cli.Run({"palette", in, cli.Path("r.pal"), "--riff"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string riff = ReadFileText(cli.Path("r.pal"));
    EXPECT_EQ(riff.substr(0, 4), "RIFF");
    // A RIFF palette has a 12-byte RIFF header, an 8-byte chunk header and 4 bytes for version and
    // count, then 4 bytes per colour: 24 + 1024 = 1048 bytes for 256 colours.
    EXPECT_EQ(riff.size(), 24u + 4u * 256u);

    // A true-colour image has no colour table to write, so the command fails and must not leave an
    // empty palette file.
    result = cli.Run({"palette", CliRunner::Corpus(kBmp24), cli.Path("none.pal")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("has no 256-colour video"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(cli.Path("none.pal")));
}

TEST_F(CliTest, PaletteFilesForTheColourReductionFollowItsRules) {
    const CliResult filters = cli.Run({"filters"});
    // The reduction comes from a plug-in, so its presence is read from the filter listing and the
    // test is skipped where it is absent.
    if (filters.out.find("Convert to 256 colours") == std::string::npos) {
        GTEST_SKIP() << "the colour-reduction plug-in is not installed";
    }
    const std::string in = CliRunner::Corpus(kBmp24);
    const std::string out = cli.Path("reduced.bmp");
    // A palette file that must be refused, with the part of the message that tells why. A missing
    // file and an invalid one are reported differently.
    struct Case {
        std::string palette;
        std::string message;
    };
    const std::vector<Case> cases = {
        {cli.Path("missing.pal"), cli.Path("missing.pal") + " does not exist."},
        {CliRunner::Corpus("palettes/broken_jasc_count3-two-lines.pal"),
         "broken_jasc_count3-two-lines.pal is not a valid palette file."},
        {CliRunner::Corpus("palettes/script_jasc-16_lf.rgb"),
         "script_jasc-16_lf.rgb is not a valid palette file."},
    };
    for (const Case& c : cases) {
        const CliResult result = cli.Run(
            {"convert", in, out, "--filter", "Convert to 256 colours:palette=" + c.palette});
        EXPECT_EQ(result.status, 1) << c.palette;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // A good palette file of either kind is handed to the filter: every pixel takes one of its
    // 16 colours, and the output's colour table starts with them.
    for (const std::string palette :
         {"palettes/script_jasc-16_lf.pal", "palettes/script_riff-16.pal"}) {
        const CliResult result =
            cli.Run({"convert", in, out, "--filter",
                     "Convert to 256 colours:palette=" + CliRunner::Corpus(palette)});
        ASSERT_EQ(result.status, 0) << palette << "\n" << result.err;
        const std::string pixels = BitmapPixels(out);
        // 64 x 48 = 3072 is one byte per pixel. True colour would give 9216, so the size alone
        // shows that the output has 256 colours or fewer, and each byte below is an index into the
        // colour table.
        ASSERT_EQ(pixels.size(), 64u * 48u);
        for (const char index : pixels) {
            ASSERT_LT(static_cast<uint8_t>(index), 16) << palette;
        }
        // Reads the colour table back through the palette command, which gives it the same text
        // form as the reference. Both palette kinds are compared with the one JASC file, so the
        // RIFF file has to hold the same 16 colours in the same order.
        ASSERT_EQ(cli.Run({"palette", out, cli.Path("table.pal")}).status, 0);
        const std::string table = ReadFileText(cli.Path("table.pal"));
        const std::string reference =
            ReadFileText(CliRunner::Corpus("palettes/script_jasc-16_lf.pal"));
        // Both start "JASC-PAL\n0100\n" and then differ in the count line only.
        const std::size_t tableColours = table.find('\n', 14) + 1;
        // The shared start is 9 + 5 = 14 characters, so the search finds the end of the count line
        // and the colours begin one further on. With a count of 256 that is position 18, with 16
        // it is 17.
        const std::size_t referenceColours = reference.find('\n', 14) + 1;
        // Compares only as much of the table as the reference has colours; the entries after the
        // first 16 are left unchecked.
        EXPECT_EQ(table.substr(tableColours, reference.size() - referenceColours),
                  reference.substr(referenceColours))
            << palette;
        // The next palette must produce its own file; a leftover could make its checks pass on old
        // pixels.
        fs::remove(out);
    }
    // An option name the filter does not have is bad usage and gives 2, whereas an unusable
    // palette file, named through a valid option, gives 1.
    const CliResult wrongKey =
        cli.Run({"convert", in, out, "--filter", "Convert to 256 colours:colours=16"});
    EXPECT_EQ(wrongKey.status, 2) << wrongKey.err;
}

} // namespace

namespace {

// The sound file goes through the same convert command as the stills. Its format must survive the
// volume change: still 44.100KHz, 16 bit, stereo.
TEST_F(CliTest, SoundRunsThroughTheSameChain) {
    const std::string in = CliRunner::Corpus("sound/sox_pcm-s16_stereo_44100.wav");
    const std::string out = cli.Path("quiet.wav");
    const CliResult result =
        cli.Run({"convert", in, out, "--filter", "volume:level=50", "--script"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The entry covers the sound only and is described by the filter.
    EXPECT_TRUE(result.out.starts_with("0\tEND\tY\tY\tLoad: " + in + "\n0\tEND\t\tY\t"))
        << result.out;
    EXPECT_NE(result.out.find("Volume"), std::string::npos) << result.out;
    const CliResult info = cli.Run({"info", out});
    EXPECT_NE(info.out.find("Audio Format: PCM 44.100KHz, 16 bit Stereo\n"), std::string::npos)
        << info.out;
    // A video effect has nothing to work on in a sound file.
    const CliResult refused = cli.Run({"convert", in, cli.Path("x.wav"), "--filter", "Negative"});
    // The filter exists and the command line is well formed, so this is a failure with status 1,
    // unlike an unknown filter name, which gives 2.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot be applied"), std::string::npos) << refused.err;
}

} // namespace
