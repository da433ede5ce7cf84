// Sound and frame rates through mirastel-cli against the ffmpeg command: fixtures are made by
// ffmpeg at test time and every result is read back by ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

using Samples = std::vector<int16_t>;

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// What a tool of the machine writes to its standard output; `ok` is false when it fails.
std::string Capture(const std::vector<std::string>& words, bool& ok) {
    std::string command;
    for (const std::string& word : words) {
        command += Quoted(word) + " ";
    }
    command += "2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr) {
        ok = false;
        return out;
    }
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) {
        out.append(block, got);
    }
    ok = ::pclose(pipe) == 0;
    return out;
}

bool Ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"ffmpeg", "-v", "error", "-nostdin", "-y"});
    bool ok = false;
    Capture(arguments, ok);
    return ok;
}

// ffmpeg's own decode of a file's sound as 16-bit samples, channels interleaved.
Samples Decoded(const std::string& path) {
    bool ok = false;
    const std::string bytes = Capture(
        {"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:a:0", "-f", "s16le", "-"}, ok);
    Samples samples(ok ? bytes.size() / 2 : 0);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::string VideoRate(const std::string& path) {
    bool ok = false;
    std::string rate = Capture({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                "stream=r_frame_rate", "-of", "csv=p=0", path},
                               ok);
    rate.erase(std::remove(rate.begin(), rate.end(), '\n'), rate.end());
    return ok ? rate : std::string("(ffprobe failed)");
}

Samples Cut(const Samples& from, std::size_t first, std::size_t end) {
    end = std::min(end, from.size());
    return first < end ? Samples(from.begin() + static_cast<std::ptrdiff_t>(first),
                                 from.begin() + static_cast<std::ptrdiff_t>(end))
                       : Samples();
}

Samples Joined(std::initializer_list<Samples> parts) {
    Samples all;
    for (const Samples& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Where the first difference is, for a readable failure.
testing::AssertionResult SameSamples(const Samples& expected, const Samples& actual) {
    if (expected == actual) {
        return testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    return testing::AssertionFailure() << "expected " << expected.size() << " samples, got "
                                       << actual.size() << ", first difference at " << at;
}

class CliSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        bool ok = false;
        Capture({"ffmpeg", "-version"}, ok);
        if (!ok) {
            GTEST_SKIP() << "the ffmpeg command is not installed";
        }
    }

    // Runs a convert and returns ffmpeg's decode of what it wrote.
    Samples Converted(std::vector<std::string> arguments) {
        const CliResult result = cli.Run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return Decoded(arguments[2]);
    }

    struct ConvertCase {
        std::vector<std::string> arguments;
        Samples expected;
    };
    // Each convert writes exactly the expected sound.
    void ExpectConverted(const std::vector<ConvertCase>& cases) {
        for (const ConvertCase& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.arguments));
            EXPECT_TRUE(SameSamples(c.expected, Converted(c.arguments)));
        }
    }

    CliRunner cli;
};

TEST_F(CliSoundTest, AWaveKeepsEverySampleThroughSaveDeleteAndInsert) {
    // 15 frames a second: 1470 sample frames a frame at 22050 Hz, the last frame what is left.
    const std::string a = cli.Path("a.wav");
    const std::string b = cli.Path("b.wav");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=r=22050:d=1", a}));
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=r=22050:f=880:d=0.5", b}));
    const Samples A = Decoded(a);
    const Samples B = Decoded(b);
    ASSERT_EQ(A.size(), 22050u);
    ASSERT_EQ(B.size(), 11025u);
    const std::string out = cli.Path("out.wav");
    ExpectConverted({
        {{"convert", a, out}, A},
        {{"convert", b, out}, B},
        {{"convert", a, out, "--select", "3-5", "--delete"},
         Joined({Cut(A, 0, 4410), Cut(A, 8820, A.size())})},
        {{"convert", a, out, "--at", "3", "--insert", b},
         Joined({Cut(A, 0, 4410), B, Cut(A, 4410, A.size())})},
        {{"convert", b, out, "--at", "8", "--insert", a}, Joined({B, A})},
    });
}

TEST_F(CliSoundTest, AMoviesSoundKeepsEverySampleThroughSaveDeleteAndInsert) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "the movie plug-in is not built";
    }
    const std::string m30 = cli.Path("m30.avi");
    const std::string m2997 = cli.Path("m2997.avi");
    const std::string aac = cli.Path("aac.mp4");
    // AAC without noise bands, which no two decoders fill alike (see the reverse test).
    for (const auto& [path, rate, codec] :
         {std::tuple{m30, "30", "pcm_s16le"}, std::tuple{m2997, "30000/1001", "pcm_s16le"},
          std::tuple{aac, "30", "aac"}}) {
        std::vector<std::string> make = {
            "-f",       "lavfi", "-i",   std::string("testsrc=size=32x24:d=2:rate=") + rate,
            "-f",       "lavfi", "-i",   "sine=r=44100:d=2",
            "-c:v",     "mpeg4", "-c:a", codec,
            "-shortest"};
        if (path == aac) {
            make.insert(make.end(), {"-aac_pns", "0"});
        }
        make.push_back(path);
        ASSERT_TRUE(Ffmpeg(make));
    }
    const Samples S30 = Decoded(m30);
    const Samples S2997 = Decoded(m2997);
    const Samples Saac = Decoded(aac);
    ASSERT_EQ(S30.size(), 88200u);
    ASSERT_EQ(S2997.size(), 88200u);
    ASSERT_GE(Saac.size(), 88200u);
    // Frame n of 30000/1001 frames a second starts at sample n x 44100 x 1001 / 30000.
    const auto at2997 = [](std::size_t n) { return n * 44100 * 1001 / 30000; };
    const std::string wav = cli.Path("out.wav");
    const std::string avi = cli.Path("out.avi");
    ExpectConverted({
        {{"convert", m30, wav}, S30},
        {{"convert", m2997, wav}, S2997},
        // 60 frames of 1470 samples: two seconds, however long the encoder's last block.
        {{"convert", aac, wav}, Cut(Saac, 0, 88200)},
        {{"convert", m30, wav, "--select", "30-44", "--delete"},
         Joined({Cut(S30, 0, 44100), Cut(S30, 66150, S30.size())})},
        {{"convert", m30, avi, "--select", "30-44", "--delete"},
         Joined({Cut(S30, 0, 44100), Cut(S30, 66150, S30.size())})},
        {{"convert", m2997, wav, "--select", "10-19", "--delete"},
         Joined({Cut(S2997, 0, at2997(10)), Cut(S2997, at2997(20), S2997.size())})},
        {{"convert", m30, avi, "--at", "30", "--insert", m30},
         Joined({Cut(S30, 0, 44100), S30, Cut(S30, 44100, S30.size())})},
    });
}

TEST_F(CliSoundTest, ReversedCompressedSoundIsTheForwardDecodeReversed) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "the movie plug-in is not built";
    }
    // Read backwards, every frame is reached by a seek. ffmpeg's AAC encoder fills quiet bands
    // with noise whose generator runs on from packet to packet: there the reader decodes in
    // fixed runs, so a frame sounds the same however it is reached, though not as one decode
    // from the file's start does. Without noise bands it is ffmpeg's decode exactly.
    for (const bool noise : {false, true}) {
        SCOPED_TRACE(noise ? "noise bands" : "no noise bands");
        const std::string aac = cli.Path(noise ? "noise.mp4" : "plain.mp4");
        ASSERT_TRUE(Ffmpeg({"-f",
                            "lavfi",
                            "-i",
                            "testsrc=size=32x24:rate=30:d=4",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=r=44100:f=440:d=4",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=r=44100:f=1234:d=4",
                            "-filter_complex",
                            "[1][2]amix=inputs=2",
                            "-c:v",
                            "mpeg4",
                            "-c:a",
                            "aac",
                            "-aac_pns",
                            noise ? "1" : "0",
                            "-shortest",
                            aac}));
        const Samples forward = Converted({"convert", aac, cli.Path("forward.wav")});
        ASSERT_EQ(forward.size(), 120u * 1470u);
        if (!noise) {
            EXPECT_TRUE(SameSamples(Cut(Decoded(aac), 0, forward.size()), forward));
        }
        Samples reversed = Converted(
            {"convert", aac, cli.Path("reversed.wav"), "--reverse", "--streams", "sound"});
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_TRUE(SameSamples(forward, reversed));
    }
}

// A wave of 32-bit float samples with the plain IEEE float tag (3) and an 18-byte format.
void WriteFloatWave(const std::string& path, const std::vector<float>& values, uint32_t rate) {
    std::string bytes;
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    const auto dataBytes = static_cast<uint32_t>(values.size() * 4);
    bytes += "RIFF";
    put(4 + 26 + 8 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(18, 4);
    put(3, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 4, 4);
    put(4, 2);
    put(32, 2);
    put(0, 2);
    bytes += "data";
    put(dataBytes, 4);
    for (float value : values) {
        uint32_t word = 0;
        std::memcpy(&word, &value, 4);
        put(word, 4);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(CliSoundTest, WideAndFloatSoundBecomes16BitAsFfmpegMakesIt) {
    // Volume asks for 16-bit sound; at level 0 it leaves the samples as they are, so what is
    // saved is the conversion alone, frame boundary after frame boundary.
    std::vector<float> edges;
    for (int i = 0; i < 9000; ++i) {
        // Halves of a step (rounded away from zero), values near and past full scale, and a
        // sweep that is rarely a whole step.
        const float halves[] = {0.5f, 1.5f, -0.5f, -2.5f, 32767.5f, -32768.5f, 40000.0f};
        edges.push_back(i % 3 == 0 ? halves[i / 3 % 7] / 32768.0f
                                   : static_cast<float>(std::sin(i * 0.01) * 0.9));
    }
    const std::string tag3 = cli.Path("float-tag3.wav");
    WriteFloatWave(tag3, edges, 22050);
    struct Case {
        std::string name;
        std::vector<std::string> make; // ffmpeg arguments, empty for a ready file
    };
    const std::vector<Case> cases = {
        {"s32-extensible.wav", {"-f", "lavfi", "-i", "sine=r=44100:d=0.5", "-c:a", "pcm_s32le"}},
        {"f32-extensible.wav", {"-f", "lavfi", "-i", "sine=r=44100:d=0.5", "-c:a", "pcm_f32le"}},
        {"f64-extensible.wav", {"-f", "lavfi", "-i", "sine=r=22050:d=0.5", "-c:a", "pcm_f64le"}},
        {"s32-stereo.wav",
         {"-f", "lavfi", "-i", "sine=r=48000:d=0.5", "-ac", "2", "-c:a", "pcm_s32le"}},
        {"float-tag3.wav", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = cli.Path(c.name);
        if (!c.make.empty()) {
            std::vector<std::string> make = c.make;
            make.push_back(in);
            ASSERT_TRUE(Ffmpeg(make));
        }
        const Samples reference = Decoded(in);
        ASSERT_GT(reference.size(), 4000u);
        const Samples converted =
            Converted({"convert", in, cli.Path("16.wav"), "--filter", "Volume:level=0"});
        EXPECT_TRUE(SameSamples(reference, converted));
    }
    const std::string corpus = CliRunner::Corpus("sound/sox_pcm-s24-extensible_mono_44100.wav");
    EXPECT_TRUE(SameSamples(Decoded(corpus), Converted({"convert", corpus, cli.Path("24.wav"),
                                                        "--filter", "Volume:level=0"})));
}

TEST_F(CliSoundTest, MoviesAreWrittenAtExactRates) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "the movie plug-in is not built";
    }
    // The source's own rate, whatever the microseconds cannot say.
    for (const std::string rate : {"30/1", "30000/1001", "24000/1001", "7/1", "25/2"}) {
        const std::string source = cli.Path("source.avi");
        ASSERT_TRUE(Ffmpeg(
            {"-f", "lavfi", "-i", "testsrc=size=32x24:d=1:rate=" + rate, "-c:v", "mpeg4", source}));
        for (const std::string extension : {"avi", "mp4", "mkv"}) {
            const std::string out = cli.Path("out." + extension);
            const CliResult result = cli.Run({"convert", source, out});
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(VideoRate(out), rate) << extension;
        }
    }
    // A new rate in microseconds stands for the usual rate it is nearest to.
    const std::string source = cli.Path("source.avi");
    for (const auto& [fps, rate] : {std::pair{"60:drop", "60/1"}, std::pair{"29.97", "30000/1001"},
                                    std::pair{"23.976:drop", "24000/1001"}}) {
        for (const std::string extension : {"avi", "mp4", "mkv"}) {
            const std::string out = cli.Path("new." + extension);
            const CliResult result = cli.Run({"convert", source, out, "--fps", fps});
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(VideoRate(out), rate) << fps << " " << extension;
        }
    }
}

// A raw AVI of 20 frames whose video stream header states another scale and rate.
std::string DamagedRate(const CliRunner& cli, const std::string& name, uint32_t scale,
                        uint32_t rate) {
    const std::string clean = cli.Path("clean.avi");
    if (!Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=10:d=2", "-c:v", "rawvideo",
                 "-pix_fmt", "bgr24", clean})) {
        return {};
    }
    std::string bytes = ReadFileText(clean);
    const std::size_t type = bytes.find("vids");
    if (type == std::string::npos || type < 8 || bytes.compare(type - 8, 4, "strh") != 0) {
        return {};
    }
    const std::size_t header = type - 8;
    // fccType, fccHandler, flags, priority and language, initial frames: then scale, rate.
    std::memcpy(bytes.data() + header + 28, &scale, 4);
    std::memcpy(bytes.data() + header + 32, &rate, 4);
    const std::string path = cli.Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST_F(CliSoundTest, ADamagedFrameRateShowsOneFramePerPacket) {
    if (!CliRunner::HasAviPlugin()) {
        GTEST_SKIP() << "the movie plug-in is not built";
    }
    struct Case {
        const char* name;
        uint32_t scale;
        uint32_t rate;
    };
    for (const Case& c : {Case{"huge-scale.avi", 0xFFFFFFFFu, 1},
                          Case{"huge-rate.avi", 1, 0xFFFFFFFFu}, Case{"zero.avi", 0, 0}}) {
        SCOPED_TRACE(c.name);
        const std::string damaged = DamagedRate(cli, c.name, c.scale, c.rate);
        ASSERT_FALSE(damaged.empty());
        const CliResult info = cli.Run({"info", damaged});
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("\nFrames: 20\n"), std::string::npos) << info.out;
        const std::string out = cli.Path("out.avi");
        const CliResult converted = cli.Run({"convert", damaged, out});
        ASSERT_EQ(converted.status, 0) << converted.err;
        const CliResult written = cli.Run({"info", out});
        EXPECT_NE(written.out.find("\nFrames: 20\n"), std::string::npos) << written.out;
    }
}

} // namespace
