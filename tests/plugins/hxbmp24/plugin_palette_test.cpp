// Palette files read through the exports: a private copy of the library finds whatever
// file the test puts where its Omni palette belongs.
#include "corpus_files.h"
#include "filter_session.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hxbmp24_test {
namespace {

class PluginPaletteFiles : public ::testing::Test {
protected:
    PluginCopy copy;
    // Declared after copy, so it is destroyed before it.
    std::unique_ptr<Hxbmp24Library> library;

    void SetUp() override {
        // A one-colour palette is in place before the library loads; the tests then overwrite the
        // file without loading the library again.
        copy.WriteOmni("JASC-PAL\n0100\n1\n1 2 3\n");
        library = std::make_unique<Hxbmp24Library>(copy.LibraryFile());
        ASSERT_EQ(library->Error(), "");
    }
};

TEST_F(PluginPaletteFiles, CorpusPalettesLoadTheirReferenceColours) {
    for (const char* name : {"devil_jasc-256_lf_from-8bit", "script_jasc-16_lf",
                             "script_jasc-16_crlf", "script_riff-16", "script_riff-256"}) {
        const auto file = CorpusFile(std::string("palettes/") + name + ".pal");
        copy.WriteOmniFrom(file);
        bool ok = false;
        const hxbmp24::Hxbmp24Options options = library->DefaultOptions(&ok);
        ASSERT_TRUE(ok);
        const std::vector<Rgb> expected =
            ReadRgb(CorpusFile(std::string("palettes/") + name + ".rgb"));
        // Stops the test on a mismatch, since the memcmp below takes its length from the expected
        // colours and not from colourCount.
        ASSERT_EQ(options.colourCount, int(expected.size())) << name;
        const std::vector<MRPRGBQUAD> quads = Quads(expected);
        EXPECT_EQ(std::memcmp(options.palette, quads.data(), quads.size() * 4), 0) << name;
    }
}

TEST_F(PluginPaletteFiles, RejectedFilesLeaveAnEmptyPaletteAndTakeNothingFromTheFile) {
    for (const char* name : {"broken_jasc_count3-two-lines", "broken_riff-256_data-chunk-1032"}) {
        copy.WriteOmniFrom(CorpusFile(std::string("palettes/") + name + ".pal"));
        bool ok = false;
        const hxbmp24::Hxbmp24Options options = library->DefaultOptions(&ok);
        // A rejected palette does not fail the call: the defaults still come back, with useOmni
        // set and a count of 0.
        EXPECT_TRUE(ok) << name;
        EXPECT_EQ(options.colourCount, 0) << name;
        EXPECT_EQ(options.useOmni, 1) << name;
        // Walks the whole array rather than colourCount entries, so colours parsed before the
        // rejection would show up here.
        for (const MRPRGBQUAD& entry : options.palette) {
            ASSERT_EQ(entry.rgbRed | entry.rgbGreen | entry.rgbBlue, 0) << name;
        }
    }
}

TEST_F(PluginPaletteFiles, EveryDefaultsCallReadsTheFileAgain) {
    copy.WriteOmni("JASC-PAL\n0100\n2\n300 0 0\n0 0 9\n");
    hxbmp24::Hxbmp24Options options = library->DefaultOptions();
    ASSERT_EQ(options.colourCount, 2);
    // 300 does not fit a byte; the low eight bits stay, 300 - 256 = 44.
    EXPECT_EQ(options.palette[0].rgbRed, 44);
    EXPECT_EQ(options.palette[1].rgbBlue, 9);
    // The data contains zero bytes, so the length is given: 20 bytes of chunk headers, 4 of
    // version and count, 4 for the single colour.
    copy.WriteOmni(std::string("RIFF\x10\0\0\0PAL data\x08\0\0\0\0\x03\x01\0\x0A\x0B\x0C\0", 28));
    options = library->DefaultOptions();
    ASSERT_EQ(options.colourCount, 1);
    EXPECT_EQ(options.palette[0].rgbRed, 0x0A);
    EXPECT_EQ(options.palette[0].rgbGreen, 0x0B);
    EXPECT_EQ(options.palette[0].rgbBlue, 0x0C);
}

} // namespace
} // namespace hxbmp24_test
