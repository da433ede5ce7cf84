// The AVI export's options set by name, as a command line sets them: every codec name and the
// quality range are accepted, anything else is refused with a message naming the key and what
// it allows, and a refusal leaves the block as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "movie_plugin_host.h"

using namespace hxmovie_test;

namespace {

// Drives the plug-in's by-name option calls across its C interface, with the filter's position in
// the enum choosing which export is addressed. Set makes one call on an options block owned by the
// test and brings back the verdict and message. The first tests look at the block after accepted
// and refused settings; the last turns a block into text and feeds that text to a second block. A
// block must carry its size in its first word before any call, since the plug-in uses it to
// recognise the block.
enum ExportIndex { kAvi = 0, kMp4 = 1, kGif = 3 };

// The tests cast this to MRPFILTEROPTIONS*, so the order and width of the three words must match
// what the plug-in reads for the AVI filter. A block whose size says 8 is expected to be refused
// further down.
struct AviOptions {
    uint32_t size;
    uint32_t codec;
    uint32_t quality;
};

struct Answer {
    bool set;
    std::string error;
};

Answer Set(MoviePlugin& plugin, AviOptions& options, const char* key, const char* value,
           int32_t filter = kAvi) {
    std::array<char, 256> error{};
    // With every byte set to 'x', a terminator found afterwards can only have been written by the
    // call.
    error.fill('x');
    const bool set = MRP_BOOL16_OK(
        plugin.SetExportOptionText(reinterpret_cast<MRPFILTEROPTIONS*>(&options), key, value,
                                   error.data(), static_cast<int32_t>(error.size()), filter));
    if (!set) {
        EXPECT_NE(std::find(error.begin(), error.end(), '\0'), error.end())
            << "the message ends inside the buffer";
    }
    // After a success the buffer may still be all 'x' with no terminator, so it is not read as a
    // string.
    return {set, set ? std::string() : std::string(error.data())};
}

TEST(ExportOptionText, EveryCodecAndTheQualityRangeAreAccepted) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.SetExportOptionText, nullptr);
    AviOptions options{sizeof(AviOptions), 0, 0};
    ASSERT_TRUE(MRP_BOOL16_OK(
        plugin.GetDefaultExportOptions(reinterpret_cast<MRPFILTEROPTIONS*>(&options), kAvi)));
    // The upper-case name shows that values are matched without regard to case, while the key
    // "Codec" is refused in the next test. It also comes last, leaving codec 2 for the check after
    // the quality loop.
    const std::pair<const char*, uint32_t> codecs[] = {{"uncompressed", 0}, {"lossless", 1},
                                                       {"mjpeg", 2},        {"mpeg4", 3},
                                                       {"h264", 4},         {"MJPEG", 2}};
    for (const auto& [name, codec] : codecs) {
        EXPECT_TRUE(Set(plugin, options, "codec", name).set) << name;
        EXPECT_EQ(options.codec, codec) << name;
    }
    // Both ends of the range and one value between them.
    for (const auto& [text, quality] :
         {std::pair<const char*, uint32_t>{"1", 1}, {"100", 100}, {"42", 42}}) {
        EXPECT_TRUE(Set(plugin, options, "quality", text).set) << text;
        EXPECT_EQ(options.quality, quality);
    }
    EXPECT_EQ(options.codec, 2u) << "setting the quality leaves the codec alone";
}

TEST(ExportOptionText, RefusalsNameTheKeyAndTheChoicesAndChangeNothing) {
    MoviePlugin plugin;
    // Codec 3 and quality 60 are both valid and differ from the defaults, so a refusal that reset
    // the block would show as clearly as one that stored the bad value.
    AviOptions options{sizeof(AviOptions), 3, 60};
    struct Case {
        const char* key;
        const char* value;
        const char* mentions[2];
    };
    // Each message must contain both fragments. The quality rows step just outside 1 to 100 on
    // either side, add a trailing character, a sign, and a number too large for 64 bits, which
    // must not wrap round into the range.
    const Case cases[] = {
        {"codec", "divx", {"codec", "uncompressed, lossless, mjpeg, mpeg4 or h264"}},
        {"codec", "", {"codec", "h264"}},
        {"quality", "0", {"quality", "1 to 100"}},
        {"quality", "101", {"quality", "1 to 100"}},
        {"quality", "50%", {"quality", "'50%'"}},
        {"quality", "-5", {"quality", "1 to 100"}},
        {"quality", "99999999999999999999", {"quality", "1 to 100"}},
        {"bitrate", "5000", {"'bitrate'", "codec"}},
        {"Codec", "mjpeg", {"'Codec'", "quality"}},
    };
    for (const Case& c : cases) {
        const Answer answer = Set(plugin, options, c.key, c.value);
        EXPECT_FALSE(answer.set) << c.key << "=" << c.value;
        for (const char* part : c.mentions) {
            EXPECT_NE(answer.error.find(part), std::string::npos)
                << c.key << "=" << c.value << ": " << answer.error;
        }
        EXPECT_EQ(answer.error.find('\n'), std::string::npos);
        EXPECT_EQ(options.codec, 3u);
        EXPECT_EQ(options.quality, 60u);
    }
}

TEST(ExportOptionText, FiltersWithoutOptionsAndForeignBlocksAreRefused) {
    MoviePlugin plugin;
    AviOptions options{sizeof(AviOptions), 1, 75};
    // The block is a valid AVI one, so the refusal comes from the filter having no options and not
    // from the block.
    const Answer gif = Set(plugin, options, "codec", "mjpeg", kGif);
    EXPECT_FALSE(gif.set);
    EXPECT_NE(gif.error.find("no options"), std::string::npos) << gif.error;
    // The MPEG-4 export has a block of its own: the AVI one is not it.
    const Answer mp4 = Set(plugin, options, "quality", "50", kMp4);
    EXPECT_FALSE(mp4.set);
    EXPECT_NE(mp4.error.find("not this filter's"), std::string::npos) << mp4.error;
    // No export sits at position 99, so an index out of range has to be refused as well.
    EXPECT_FALSE(Set(plugin, options, "codec", "mjpeg", 99).set);
    AviOptions foreign{8, 1, 75};
    EXPECT_FALSE(Set(plugin, foreign, "codec", "mjpeg").set);
    EXPECT_EQ(foreign.codec, 1u);
    // A damaged block is mended to the defaults before the one option is set.
    AviOptions damaged{sizeof(AviOptions), 77, 0};
    // Codec 77 comes back as 1, the default, while the quality of 0 ends as the 10 asked for.
    // Mending after the setting could not be told apart here, but a plain refusal would.
    EXPECT_TRUE(Set(plugin, damaged, "quality", "10").set);
    EXPECT_EQ(damaged.codec, 1u);
    EXPECT_EQ(damaged.quality, 10u);
    // A short buffer gets the start of the message, still terminated.
    std::array<char, 8> shortError{};
    shortError.fill('x');
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.SetExportOptionText(
        reinterpret_cast<MRPFILTEROPTIONS*>(&options), "codec", "x", shortError.data(),
        static_cast<int32_t>(shortError.size()), kAvi)));
    // Seven characters and the terminator fill the 8 bytes exactly.
    EXPECT_EQ(std::string(shortError.data()), "codec m");
    // Without room for a message the answer is still false, and nothing is written.
    char untouched = 'u';
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.SetExportOptionText(
        reinterpret_cast<MRPFILTEROPTIONS*>(&options), "codec", "x", &untouched, 0, kAvi)));
    EXPECT_EQ(untouched, 'u');
}

// The options said as text and set again on the defaults give the same block, for each codec
// and the setting it keeps in the preset word.
TEST(ExportOptionText, TheTextOfABlockSetsTheSameBlock) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.GetExportOptionText, nullptr);
    struct Case {
        int32_t filter;
        std::vector<std::pair<const char*, const char*>> set;
        const char* text;
    };
    // Positions of the further filters, continuing the numbering of ExportIndex.
    constexpr int32_t kMkv = 2;
    constexpr int32_t kWebM = 4;
    constexpr int32_t kMov = 5;
    // What a case doesn't set appears in the text with its default: h265 with only a preset still
    // says quality=75, and av1 says preset=fast unasked.
    const std::vector<Case> cases = {
        {kAvi, {{"codec", "mjpeg"}, {"quality", "40"}}, "codec=mjpeg,quality=40"},
        {kMp4, {{"codec", "h265"}, {"preset", "slow"}}, "codec=h265,quality=75,preset=slow"},
        {kMkv, {}, "codec=lossless,quality=75"},
        {kWebM, {{"codec", "av1"}, {"quality", "60"}}, "codec=av1,quality=60,preset=fast"},
        {kMov, {{"codec", "dnxhr"}, {"profile", "sq"}}, "codec=dnxhr,quality=75,profile=sq"},
        {kMov, {{"profile", "proxy"}}, "codec=prores,quality=75,profile=proxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MRPEXPORTINFO info{};
        info.size = sizeof(info);
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetExportInformation(&info, c.filter)));
        // The plug-in gives the block's length, so no layout is assumed beyond the size word. The
        // vectors start zeroed, which keeps bytes the plug-in leaves alone equal in both blocks
        // for the comparison below.
        std::vector<uint8_t> block(info.optionsSize);
        std::vector<uint8_t> again(info.optionsSize);
        std::memcpy(block.data(), &info.optionsSize, sizeof(uint32_t));
        std::memcpy(again.data(), &info.optionsSize, sizeof(uint32_t));
        auto* options = reinterpret_cast<MRPFILTEROPTIONS*>(block.data());
        auto* fresh = reinterpret_cast<MRPFILTEROPTIONS*>(again.data());
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetDefaultExportOptions(options, c.filter)));
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetDefaultExportOptions(fresh, c.filter)));
        char error[256] = {};
        for (const auto& [key, value] : c.set) {
            ASSERT_TRUE(MRP_BOOL16_OK(
                plugin.SetExportOptionText(options, key, value, error, sizeof(error), c.filter)))
                << error;
        }
        std::array<char, 256> text{};
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetExportOptionText(
            options, text.data(), static_cast<int32_t>(text.size()), c.filter)));
        EXPECT_EQ(std::string(text.data()), c.text);
        std::string said(text.data());
        // Cuts the text at commas, the end of the text standing in for the last one. In
        // "codec=lossless,quality=75" the comma is at 14, the next pair starts at 15 and ends at
        // 25, and start becomes 26, which ends the loop.
        for (std::size_t start = 0; start < said.size();) {
            const std::size_t comma = std::min(said.find(',', start), said.size());
            const std::string pair = said.substr(start, comma - start);
            const std::size_t equals = pair.find('=');
            ASSERT_TRUE(MRP_BOOL16_OK(plugin.SetExportOptionText(
                fresh, pair.substr(0, equals).c_str(), pair.substr(equals + 1).c_str(), error,
                sizeof(error), c.filter)))
                << error;
            start = comma + 1;
        }
        // Compares whole blocks, so a setting that the text leaves out would show even though no
        // key names it.
        EXPECT_EQ(again, block);
        // Too little room is a refusal, the text still terminated.
        std::array<char, 8> small{};
        small.fill('x');
        EXPECT_FALSE(MRP_BOOL16_OK(plugin.GetExportOptionText(
            options, small.data(), static_cast<int32_t>(small.size()), c.filter)));
        // Unlike a refusal message, which is cut to fit, the options text is dropped entirely, so
        // half a setting can't be taken for a whole one.
        EXPECT_EQ(small[0], '\0');
    }
    // A filter without options says nothing, and is right to.
    std::array<char, 8> none{'x'};
    // A null block is accepted here because the filter has nothing to read from it.
    EXPECT_TRUE(MRP_BOOL16_OK(plugin.GetExportOptionText(nullptr, none.data(), 8, kGif)));
    EXPECT_EQ(none[0], '\0');
}

} // namespace
