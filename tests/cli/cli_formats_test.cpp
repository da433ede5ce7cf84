// The movie and sound formats through the tool: each export's file as ffmpeg decodes it
// (codec, frames, size, rate, sound samples, exact for the lossless ones), and movies and
// sound in every container the import filters name, each opened by the filter named for its
// extension.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

// Checks the tool's movie and sound formats against ffmpeg in both directions. MakeSource has
// ffmpeg write a raw test movie into the runner's folder; the tool either exports it, and ffprobe
// and ffmpeg read the result back, or ffmpeg first encodes it into a container that the tool must
// open. Presets and the filter listing are tested on the same fixture. The tests are skipped
// without the movie plug-in or without both ffmpeg and ffprobe.
bool HasFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") == 0;
}

// Single quotes keep spaces and shell characters in a path literal. A path that holds a single
// quote itself would end the quoting early.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// One field of the first stream of a kind, as ffprobe prints it after counting the frames.
std::string Probed(const std::string& path, const char* stream, const char* field) {
    // nb_read_frames is filled in only when the frames are counted, hence -count_frames. A file
    // without a stream of the asked kind prints nothing, and the result is an empty string.
    std::string text = CommandOutput("ffprobe -v error -count_frames -select_streams " +
                                     std::string(stream) + ":0 -show_entries stream=" + field +
                                     " -of default=noprint_wrappers=1:nokey=1 " + Quoted(path));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The sound's length in samples per channel, as ffmpeg decodes it at the file's own rate.
long DecodedSamples(const std::string& path) {
    const std::string bytes =
        CommandOutput("ffmpeg -v error -i " + Quoted(path) + " -map 0:a:0 -ac 1 -f s16le -");
    // Mixed down to one channel, each sample takes two bytes, so 88200 bytes are 44100 samples.
    // Failed decoding with no output gives 0.
    return static_cast<long>(bytes.size() / 2);
}

// A movie of `frames` frames at 10 fps with a second of stereo sound per ten frames.
bool MakeSource(const std::string& path, int width, int height, int frames) {
    // Dividing by 10.0 keeps the fraction: 10 frames last 1.000000 seconds and 15 would last
    // 1.500000.
    const std::string seconds = std::to_string(frames / 10.0);
    // Pictures and sound are stored uncompressed, so whatever a test finds changed later was
    // changed by the export or the encoder under test and not by the source.
    return std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) +
                        "x" + std::to_string(height) + ":rate=10:duration=" + seconds +
                        " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + seconds +
                        " -ac 2 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le " + Quoted(path))
                           .c_str()) == 0;
}

class CliFormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CliRunner::HasAviPlugin()) {
            GTEST_SKIP() << "the movie plug-in is not built";
        }
        // The plug-in is checked first, so a build without it reports that reason even where
        // ffmpeg is missing as well.
        if (!HasFfmpeg()) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
    }
    CliRunner cli;
};

// The size given here is both the size expected in the export and the choice of the source movie.
// Cases that leave it out get 160 x 120.
struct ExportCase {
    const char* file;
    std::vector<std::string> options; // --export-option values
    const char* videoCodec;           // nullptr: a sound file
    const char* soundCodec;
    int soundRate;
    bool losslessSound; // every sample back; otherwise within an encoder frame or two
    int width = 160;
    int height = 120;
};

TEST_F(CliFormatsTest, EveryExportReadsBackInFfmpeg) {
    const std::string small = cli.Path("small.avi");
    const std::string wide = cli.Path("wide.avi"); // DNxHR takes 256 x 120 and up
    ASSERT_TRUE(MakeSource(small, 160, 120, 10));
    ASSERT_TRUE(MakeSource(wide, 256, 144, 10));
    // The sound rate is that of the finished file: the Opus cases expect 48000 although the source
    // has 44100, so the export has to resample.
    const std::vector<ExportCase> cases = {
        {"vp9.webm", {}, "vp9", "opus", 48000, false},
        {"av1.webm", {"codec=av1", "preset=ultrafast"}, "av1", "opus", 48000, false},
        {"prores.mov", {}, "prores", "pcm_s16le", 44100, true},
        {"prores_hq.mov", {"profile=hq"}, "prores", "pcm_s16le", 44100, true},
        {"dnxhr.mov", {"codec=dnxhr", "profile=sq"}, "dnxhd", "pcm_s16le", 44100, true, 256, 144},
        {"h265.mp4", {"codec=h265", "preset=ultrafast"}, "hevc", "aac", 44100, false},
        {"sound.flac", {}, nullptr, "flac", 44100, true},
        {"sound.mp3", {}, nullptr, "mp3", 44100, false},
        {"sound.opus", {}, nullptr, "opus", 48000, false},
        {"sound.ogg", {}, nullptr, "vorbis", 44100, false},
        {"sound.m4a", {}, nullptr, "aac", 44100, false},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = cli.Path(c.file);
        // A width of 256 picks the wide source and any other width the small one. A case with a
        // new size would need a source of its own.
        std::vector<std::string> arguments = {"convert", c.width == 256 ? wide : small, out};
        for (const std::string& option : c.options) {
            arguments.insert(arguments.end(), {"--export-option", option});
        }
        if (c.videoCodec == nullptr) {
            arguments.insert(arguments.end(), {"--streams", "sound"});
        }
        const CliResult result = cli.Run(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        if (c.videoCodec != nullptr) {
            EXPECT_EQ(Probed(out, "v", "codec_name"), c.videoCodec);
            EXPECT_EQ(Probed(out, "v", "nb_read_frames"), "10");
            EXPECT_EQ(Probed(out, "v", "width"), std::to_string(c.width));
            EXPECT_EQ(Probed(out, "v", "height"), std::to_string(c.height));
            EXPECT_EQ(Probed(out, "v", "r_frame_rate"), "10/1");
        } else {
            // With no video stream to select, ffprobe prints nothing, so the empty string is the
            // proof here.
            EXPECT_EQ(Probed(out, "v", "codec_name"), "") << "a sound file holds no pictures";
        }
        EXPECT_EQ(Probed(out, "a", "codec_name"), c.soundCodec);
        EXPECT_EQ(Probed(out, "a", "sample_rate"), std::to_string(c.soundRate));
        EXPECT_EQ(Probed(out, "a", "channels"), "2");
        const long samples = DecodedSamples(out);
        if (c.losslessSound) {
            // The source lasts one second at 44100 samples, and a lossless export may neither drop
            // nor pad a single one.
            EXPECT_EQ(samples, 44100);
        } else {
            // One second at the file's own rate is expected, give or take 2048 samples for what a
            // lossy encoder adds or cuts at the ends. At 48000 that allows 45952 to 50048.
            EXPECT_NEAR(samples, c.soundRate, 2048);
        }
    }
}

TEST_F(CliFormatsTest, LosslessSoundComesBackSampleForSample) {
    const std::string source = cli.Path("source.avi");
    ASSERT_TRUE(MakeSource(source, 160, 120, 10));
    const std::string reference =
        CommandOutput("ffmpeg -v error -i " + Quoted(source) + " -map 0:a -f s16le -");
    // One second of 44100 samples, two channels and two bytes each makes 176400 bytes. The check
    // also keeps an empty reference from matching an equally empty export.
    ASSERT_EQ(reference.size(), 44100u * 4);
    for (const char* file : {"lossless.flac", "lossless.mov"}) {
        SCOPED_TRACE(file);
        const std::string out = cli.Path(file);
        const CliResult result = cli.Run({"convert", source, out});
        ASSERT_EQ(result.status, 0) << result.err;
        // Both sides are decoded to the same 16-bit layout, so comparing the bytes compares every
        // sample of both channels in order.
        EXPECT_EQ(CommandOutput("ffmpeg -v error -i " + Quoted(out) + " -map 0:a -f s16le -"),
                  reference);
    }
}

// The filter's extension has at most three characters, so longer file extensions are cut:
// "clip.webm" is expected as "(web)" and "tone.aiff" as "(aif)".
struct ImportCase {
    const char* file;
    const char* encode; // ffmpeg's output options for the fixture
    const char* filter; // the import filter's extension as `info` names it
    bool video;
    const char* frames = "10"; // MXF holds the broadcast rates only
};

TEST_F(CliFormatsTest, EveryContainerOpensThroughTheFilterNamedForIt) {
    const std::string source = cli.Path("source.avi");
    ASSERT_TRUE(MakeSource(source, 160, 120, 10));
    // The source has ten frames in one second. The MXF case is encoded at 25 frames per second, so
    // the same second holds 25 frames there.
    const std::vector<ImportCase> cases = {
        {"clip.ts", "-c:v mpeg2video -c:a mp2", "(ts)", true},
        {"clip.mts", "-f mpegts -c:v libx264 -c:a ac3", "(mts)", true},
        {"clip.m2ts", "-f mpegts -c:v libx264 -c:a ac3", "(m2t)", true},
        {"clip.webm", "-c:v libvpx-vp9 -deadline realtime -c:a libopus", "(web)", true},
        {"clip.ogv", "-c:v libtheora -c:a libvorbis", "(ogv)", true},
        {"clip.flv", "-c:v flv -c:a mp3", "(flv)", true},
        {"clip.wmv", "-c:v wmv2 -c:a wmav2", "(wmv)", true},
        {"clip.3gp", "-c:v mpeg4 -c:a aac -ar 16000 -ac 1", "(3gp)", true},
        {"clip.m4v", "-f mp4 -c:v libx264 -an", "(m4v)", true},
        {"clip.mxf", "-c:v mpeg2video -r 25 -c:a pcm_s16le -ar 48000", "(mxf)", true, "25"},
        {"clip.y4m", "-pix_fmt yuv420p -an", "(y4m)", true},
        {"clip.vob", "-f vob -c:v mpeg2video -c:a mp2", "(vob)", true},
        {"tone.flac", "-vn", "(fla)", false},
        {"tone.ogg", "-vn -c:a libvorbis", "(ogg)", false},
        {"tone.opus", "-vn", "(opu)", false},
        {"tone.m4a", "-vn", "(m4a)", false},
        {"tone.aac", "-vn", "(aac)", false},
        {"tone.wma", "-vn", "(wma)", false},
        {"tone.aiff", "-vn", "(aif)", false},
        {"tone.ac3", "-vn", "(ac3)", false},
        {"tone.mka", "-vn -c:a flac", "(mka)", false},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = cli.Path(c.file);
        // The encoder options go into the command unquoted, because the shell has to split them
        // into separate arguments. Only the two paths are quoted.
        ASSERT_EQ(std::system(("ffmpeg -v error -y -i " + Quoted(source) + " " + c.encode + " " +
                               Quoted(file))
                                  .c_str()),
                  0);
        const CliResult info = cli.Run({"info", file});
        ASSERT_EQ(info.status, 0) << info.err;
        // The closing bracket and the " from " after it tie the match to the filter's name, so the
        // extension in the file's own path cannot satisfy it.
        EXPECT_NE(info.out.find(std::string(c.filter) + " from "), std::string::npos) << info.out;
        if (c.video) {
            EXPECT_NE(info.out.find("Frames: " + std::string(c.frames) + "\n"), std::string::npos)
                << info.out;
        } else {
            // Whatever codec the sound file uses, the tool reports the sound as PCM.
            EXPECT_NE(info.out.find("Audio Format: PCM"), std::string::npos) << info.out;
        }
    }
}

TEST_F(CliFormatsTest, APresetChoosesTheOptionsAndTheUsersOwnAreKept) {
    const std::string source = cli.Path("source.avi");
    ASSERT_TRUE(MakeSource(source, 160, 120, 10));
    const std::string prores = cli.Path("edit.mov");
    // The name is given in small letters while the listing spells it "Editing intermediate
    // ProRes", so names are matched without regard to case.
    CliResult result =
        cli.Run({"convert", source, prores, "--preset", "editing intermediate prores"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Probed(prores, "v", "codec_name"), "prores");
    // No --export-option is given, so the HQ profile can only have come from the preset.
    EXPECT_EQ(Probed(prores, "v", "profile"), "HQ");

    // An --export-option after the preset's own wins, and the pair is kept with the name.
    const std::string web = cli.Path("web.webm");
    // The preset's pairs are put before the user's and the last of a key wins, so codec=vp9 is
    // followed by codec=av1 and the file is AV1.
    result = cli.Run({"convert", source, web, "--preset", "Web VP9", "--export-option", "codec=av1",
                      "--export-option", "preset=ultrafast", "--save-preset", "Quick AV1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Probed(web, "v", "codec_name"), "av1");
    const CliResult listing = cli.Run({"filters"});
    // The saved preset holds the joined list as it stands, with codec and preset each appearing
    // twice. The order must be kept, since using the preset later depends on the last pair winning
    // again.
    EXPECT_NE(listing.out.find("  Quick AV1  (web: codec=vp9 quality=70 preset=fast codec=av1 "
                               "preset=ultrafast)  user's\n"),
              std::string::npos)
        << listing.out;
    const std::string again = cli.Path("again.webm");
    // A later command finds the preset that the earlier one saved, and this time no option is
    // given beside it.
    result = cli.Run({"convert", source, again, "--preset", "quick av1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Probed(again, "v", "codec_name"), "av1");

    struct Refused {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    const std::string out = cli.Path("refused.mp4");
    // The three refusals are a preset for another file type, an unknown name, and saving under a
    // name that the program's own presets already use.
    for (const Refused& r :
         {Refused{{"--preset", "Web VP9"}, "writes .web files"},
          Refused{{"--preset", "No Such"}, "no export preset is named 'No Such'"},
          Refused{{"--save-preset", "Web H.264"}, "could not be kept"}}) {
        std::vector<std::string> arguments = {"convert", source, out};
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        result = cli.Run(arguments);
        EXPECT_EQ(result.status, 1) << r.mentions;
        EXPECT_NE(result.err.find(r.mentions), std::string::npos) << result.err;
        // Only a refused --preset is required to leave no file. The --save-preset case comes last,
        // so an output it might leave cannot disturb the checks of the other two, which use the
        // same path.
        if (r.arguments[0] == "--preset") {
            EXPECT_FALSE(std::filesystem::exists(out)) << r.mentions;
        }
    }
}

TEST_F(CliFormatsTest, TheFilterListNamesEveryNewFormat) {
    const CliResult listing = cli.Run({"filters"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    for (const char* name : {"WebM Movie", "QuickTime Movie for editing", "FLAC Sound",
                             "Ogg Vorbis Sound", "Opus Sound", "MPEG-4 Sound (AAC)",
                             "MPEG Transport Stream", "MXF Movie", "YUV4MPEG Video"}) {
        EXPECT_NE(listing.out.find(name), std::string::npos) << name;
    }
    for (const char* preset :
         {"Web H.264", "Web VP9", "Archive lossless", "Editing intermediate ProRes", "Chat GIF"}) {
        // The two spaces on each side and the opening bracket match the form of a preset's own
        // line, so the same words elsewhere in the listing do not count.
        EXPECT_NE(listing.out.find("  " + std::string(preset) + "  ("), std::string::npos)
            << preset;
    }
    EXPECT_NE(listing.out.find("profile (proxy, lt, standard or hq for prores)"), std::string::npos)
        << listing.out;
}

} // namespace
