// The information records, capabilities, default options and format negotiation, driven
// through the library's exports as the host drives them.
#include "corpus_files.h"
#include "hxbmp24_library.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstring>

namespace hxbmp24_test {
namespace {

using hxbmp24::Hxbmp24Options;

// Reinterprets the address without copying, so whatever an export writes through the block lands
// in the caller's options object.
MRPFILTEROPTIONS* Block(Hxbmp24Options& options) {
    return reinterpret_cast<MRPFILTEROPTIONS*>(&options);
}

class PluginRecords : public ::testing::Test {
protected:
    Hxbmp24Library library;
    // A fatal failure here makes GoogleTest skip the test body, so the bodies can call the exports
    // without checking each time that the library loaded.
    void SetUp() override { ASSERT_EQ(library.Error(), ""); }
};

TEST_F(PluginRecords, PluginInfoNamesOneEditFilterAndAnswersAlike) {
    // The second round starts from a zeroed record again, so its values must come from the second
    // call and not be left over from the first.
    for (int call = 0; call < 2; ++call) {
        MRPPLUGININFO info;
        std::memset(&info, 0, sizeof info);
        // The caller states the record's size before the call, and the library checks it: the next
        // test shows 1043 being refused.
        info.size = 1044;
        ASSERT_TRUE(MRP_BOOL16_OK(library.getPluginInfo(&info)));
        EXPECT_EQ(info.version, 100);
        EXPECT_STREQ(info.name, "Bitmap Converter");
        EXPECT_STREQ(info.text1, "Halvex");
        EXPECT_STREQ(info.text2, "Halvex");
        EXPECT_GT(std::strlen(info.legal), 0u);
        EXPECT_EQ(info.importFilters, 0);
        EXPECT_EQ(info.exportFilters, 0);
        EXPECT_EQ(info.editFilters, 1);
    }
}

TEST_F(PluginRecords, PluginInfoRefusesOtherSizesAndLeavesTheRecord) {
    EXPECT_FALSE(MRP_BOOL16_OK(library.getPluginInfo(nullptr)));
    MRPPLUGININFO info;
    // A non-zero filler makes any write visible, even one that only clears a field. The comparison
    // copy is taken after the size is set, so it matches the record exactly as passed in.
    std::memset(&info, 0x5A, sizeof info);
    info.size = 1043;
    MRPPLUGININFO before = info;
    EXPECT_FALSE(MRP_BOOL16_OK(library.getPluginInfo(&info)));
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

TEST_F(PluginRecords, EditFilterInformation) {
    MRPEDITFILTERINFO info;
    std::memset(&info, 0, sizeof info);
    info.size = 364;
    ASSERT_TRUE(MRP_BOOL16_OK(library.getEditFilterInformation(&info, 0)));
    EXPECT_EQ(info.streamKind, MRP_FILTER_VIDEO);
    EXPECT_STREQ(info.menu, "Video");
    EXPECT_STREQ(info.subMenu, "");
    EXPECT_STREQ(info.item, "Convert to 256 colours");
    EXPECT_STREQ(info.description, "Converts 24 bit movie to 8 bit movie");
    // The options record holds a pointer, so its size is that of this platform's layout.
    EXPECT_EQ(info.optionsSize, sizeof(Hxbmp24Options));
    // With 8-byte pointers this is 1304, which is why 1300 serves as a wrong options size in the
    // tests below.
    EXPECT_EQ(info.optionsSize, 1296 + sizeof(void*));

    MRPEDITFILTERINFO untouched;
    std::memset(&untouched, 0x33, sizeof untouched);
    untouched.size = 364;
    const MRPEDITFILTERINFO before = untouched;
    // Index 1 is refused although the size is right, as the plug-in has a single filter at index
    // 0. The next call turns this round: a valid index with a wrong size.
    EXPECT_FALSE(MRP_BOOL16_OK(library.getEditFilterInformation(&untouched, 1)));
    untouched.size = 360;
    EXPECT_FALSE(MRP_BOOL16_OK(library.getEditFilterInformation(&untouched, 0)));
    // The test itself changed the size, so it is put back before the comparison; any difference
    // left is then the library's doing.
    untouched.size = 364;
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
    EXPECT_FALSE(MRP_BOOL16_OK(library.getEditFilterInformation(nullptr, 0)));
}

TEST_F(PluginRecords, CapabilitiesOfTheOnlyFilter) {
    // Indexed by capability code, so the order of the values matters: codes 1, 3, 7 and 8 are
    // answered with yes, the others with no.
    const bool expected[MRP_CAP_COUNT] = {false, true,  false, true, false,
                                          false, false, true,  true};
    for (int code = 0; code < MRP_CAP_COUNT; ++code) {
        EXPECT_EQ(MRP_BOOL16_OK(library.getFilterCaps(code, 0)), expected[code]) << code;
        // The same code must be refused for filter 1, including the codes that filter 0 answers
        // with yes.
        EXPECT_FALSE(MRP_BOOL16_OK(library.getFilterCaps(code, 1))) << code;
    }
    EXPECT_FALSE(MRP_BOOL16_OK(library.getFilterCaps(9, 0)));
    EXPECT_FALSE(MRP_BOOL16_OK(library.getFilterCaps(-1, 0)));
}

TEST_F(PluginRecords, DefaultOptionsUseTheInstalledOmniPalette) {
    bool ok = false;
    const Hxbmp24Options options = library.DefaultOptions(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(options.useOmni, 1);
    EXPECT_EQ(options.stream, nullptr);
    const std::filesystem::path plugin(HXBMP24_PLUGIN_PATH);
    // The paths are compared as text, so the expected one is made absolute and freed of dot
    // segments first; another spelling of the same file would fail.
    const std::string expectedPath =
        (std::filesystem::absolute(plugin).lexically_normal().parent_path() / "hxbmp24" /
         "omni.pal")
            .string();
    EXPECT_EQ(std::string(options.palettePath), expectedPath);
    ASSERT_TRUE(std::filesystem::exists(expectedPath));

    // The delivered palette: a 6 x 6 x 6 cube, then 40 greys, all different.
    ASSERT_EQ(options.colourCount, 256);
    // Red changes slowest and blue fastest. Entry 100 is 2 * 36 + 4 * 6 + 4, so its red is 2 * 51
    // = 102 and its green and blue are 4 * 51 = 204.
    for (int i = 0; i < 216; ++i) {
        EXPECT_EQ(options.palette[i].rgbRed, i / 36 * 51) << i;
        EXPECT_EQ(options.palette[i].rgbGreen, i / 6 % 6 * 51) << i;
        EXPECT_EQ(options.palette[i].rgbBlue, i % 6 * 51) << i;
        EXPECT_EQ(options.palette[i].rgbReserved, 0) << i;
    }
    for (int i = 216; i < 256; ++i) {
        const MRPRGBQUAD& grey = options.palette[i];
        EXPECT_EQ(grey.rgbRed, grey.rgbGreen);
        EXPECT_EQ(grey.rgbGreen, grey.rgbBlue);
        // The cube already holds the greys 0, 51, 102, 153, 204 and 255, so a multiple of 51 would
        // repeat one of them.
        EXPECT_NE(grey.rgbRed % 51, 0) << i;
        // The greys must rise strictly. For the first one the factor is 0, because the entry
        // before it is the cube's last, white at 255, which no grey could exceed.
        EXPECT_GT(grey.rgbRed, options.palette[i - 1].rgbRed * (i > 216)) << i;
    }
}

TEST_F(PluginRecords, DefaultOptionsRefuseOtherSizesAndLeaveTheRecord) {
    Hxbmp24Options options;
    std::memset(&options, 0x11, sizeof options);
    // An unset size, one below the real size and one just above it: the size has to match exactly,
    // not merely be large enough.
    for (const uint32_t size : {0u, 1300u, hxbmp24::kOptionsSize + 1}) {
        options.size = size;
        const Hxbmp24Options before = options;
        EXPECT_FALSE(MRP_BOOL16_OK(library.getDefaultFilterOptions(Block(options), 0))) << size;
        EXPECT_EQ(std::memcmp(&options, &before, sizeof options), 0) << size;
    }
    EXPECT_FALSE(MRP_BOOL16_OK(library.getDefaultFilterOptions(nullptr, 0)));
}

TEST(PluginOmniPath, MissingOmniPaletteStillGivesUsableDefaults) {
    // WriteOmni is not called, so no palette is put in place for this copy. The path is still
    // reported and only the colour count shows that nothing was loaded.
    PluginCopy copy;
    Hxbmp24Library library(copy.LibraryFile());
    ASSERT_EQ(library.Error(), "");
    bool ok = false;
    const Hxbmp24Options options = library.DefaultOptions(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(options.useOmni, 1);
    EXPECT_EQ(std::string(options.palettePath), copy.OmniPath().string());
    EXPECT_EQ(options.colourCount, 0);
    EXPECT_EQ(options.stream, nullptr);
}

TEST(PluginOmniPath, FolderIsNamedAfterTheLibraryFile) {
    // With the library under another name, the palette is looked for in a folder of that name
    // beside it, not in a fixed hxbmp24 folder.
    PluginCopy copy("reducer");
    copy.WriteOmni("JASC-PAL\n0100\n2\n1 2 3\n4 5 6\n");
    Hxbmp24Library library(copy.LibraryFile());
    ASSERT_EQ(library.Error(), "");
    const Hxbmp24Options options = library.DefaultOptions();
    EXPECT_EQ(std::string(options.palettePath), (copy.Folder() / "reducer" / "omni.pal").string());
    EXPECT_EQ(options.colourCount, 2);
}

TEST_F(PluginRecords, PreferredFormatAsksForUncompressed24Bit) {
    PackedFrame frame(7, 5, 8);
    // Starts from a compressed 8-bit header, so the call has to change both the bit count and the
    // compression while keeping the dimensions.
    frame.Header().biCompression = MRP_BI_RLE8;
    MRPIMAGEDATAFORMAT format = ImageFormat(frame.Header());
    ASSERT_TRUE(MRP_BOOL16_OK(library.getPreferredFormat(&format, 0)));
    EXPECT_EQ(format.header.biBitCount, 24);
    EXPECT_EQ(format.header.biCompression, MRP_BI_RGB);
    EXPECT_EQ(format.header.biWidth, 7);
    EXPECT_EQ(format.header.biHeight, 5);

    format.size = 1075;
    // The successful call left 24 here. Without going back to 8, a refused call that still wrote
    // the bit count would go unnoticed.
    format.header.biBitCount = 8;
    EXPECT_FALSE(MRP_BOOL16_OK(library.getPreferredFormat(&format, 0)));
    EXPECT_EQ(format.header.biBitCount, 8);
    EXPECT_FALSE(MRP_BOOL16_OK(library.getPreferredFormat(nullptr, 0)));
}

TEST_F(PluginRecords, OutputFormatIsTheInputAt8BitWithThePalette) {
    Hxbmp24Options options = library.DefaultOptions();
    const MRPRGBQUAD colours[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    // Sets three known colours, so the output's palette can be told apart from the default one.
    ASSERT_TRUE(MRP_BOOL16_OK(library.setPalette(colours, 3, Block(options), 0)));

    PackedFrame frame(33, 17, 24);
    frame.Header().biXPelsPerMeter = 2835;
    MRPIMAGEDATAFORMAT input = ImageFormat(frame.Header());
    MRPIMAGEDATAFORMAT output = input;
    // Marks the colour table so the checks below can tell written entries from untouched ones.
    std::memset(output.colours, 0xEE, sizeof output.colours);
    ASSERT_TRUE(MRP_BOOL16_OK(library.getOutputFormat(Block(options), &input, &output, 0)));
    // The header is compared as a whole, so a change to any field other than the bit count fails
    // the test.
    MRPBITMAPINFOHEADER expected = frame.Header();
    expected.biBitCount = 8;
    EXPECT_EQ(std::memcmp(&output.header, &expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(output.colours, colours, sizeof colours), 0);
    EXPECT_EQ(output.colours[3].rgbRed, 0xEE); // beyond the colour count: not written

    // Any record of the wrong size refuses the call and leaves the output alone.
    const MRPIMAGEDATAFORMAT before = output;
    input.size = 1000;
    EXPECT_FALSE(MRP_BOOL16_OK(library.getOutputFormat(Block(options), &input, &output, 0)));
    // Each size is put right before the next is broken, so every refusal is down to a single
    // record. Restoring the output's size also keeps it out of the final comparison.
    input.size = 1076;
    output.size = 1000;
    EXPECT_FALSE(MRP_BOOL16_OK(library.getOutputFormat(Block(options), &input, &output, 0)));
    output.size = 1076;
    options.size = 1300;
    EXPECT_FALSE(MRP_BOOL16_OK(library.getOutputFormat(Block(options), &input, &output, 0)));
    EXPECT_EQ(std::memcmp(&output, &before, sizeof output), 0);
}

TEST_F(PluginRecords, SetPaletteReplacesTheColours) {
    Hxbmp24Options options = library.DefaultOptions();
    const MRPRGBQUAD colours[2] = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    ASSERT_TRUE(MRP_BOOL16_OK(library.setPalette(colours, 2, Block(options), 0)));
    EXPECT_EQ(options.colourCount, 2);
    EXPECT_EQ(std::memcmp(options.palette, colours, sizeof colours), 0);

    // A null pointer is accepted together with a count of 0 and empties the palette.
    ASSERT_TRUE(MRP_BOOL16_OK(library.setPalette(nullptr, 0, Block(options), 0)));
    EXPECT_EQ(options.colourCount, 0);

    // Counts the record cannot hold are refused rather than written past its palette.
    std::vector<MRPRGBQUAD> many(257, MRPRGBQUAD{1, 1, 1, 0});
    EXPECT_FALSE(MRP_BOOL16_OK(library.setPalette(many.data(), 257, Block(options), 0)));
    EXPECT_FALSE(MRP_BOOL16_OK(library.setPalette(many.data(), -1, Block(options), 0)));
    // 256 is the largest count that fits, so the limit lies exactly between this call and the
    // refused 257.
    EXPECT_TRUE(MRP_BOOL16_OK(library.setPalette(many.data(), 256, Block(options), 0)));
    EXPECT_EQ(options.colourCount, 256);

    // The copy starts with 256 colours; a refused call that still stored its count would leave 2.
    Hxbmp24Options wrong = options;
    wrong.size = 1300;
    EXPECT_FALSE(MRP_BOOL16_OK(library.setPalette(colours, 2, Block(wrong), 0)));
    EXPECT_EQ(wrong.colourCount, 256);
}

TEST_F(PluginRecords, DialogsWithoutApplicationOrParentShowNothing) {
    int window = 0; // stands for a parent; never touched while there is no application
    EXPECT_FALSE(MRP_BOOL16_OK(library.displayAboutBox(nullptr)));
    EXPECT_FALSE(MRP_BOOL16_OK(library.displayAboutBox(&window)));
    Hxbmp24Options options = library.DefaultOptions();
    const Hxbmp24Options before = options;
    EXPECT_FALSE(MRP_BOOL16_OK(library.modifyFilterOptions(Block(options), nullptr, 0)));
    EXPECT_FALSE(MRP_BOOL16_OK(library.modifyFilterOptions(Block(options), &window, 0)));
    EXPECT_EQ(std::memcmp(&options, &before, sizeof options), 0);
    options.size = 1300;
    EXPECT_FALSE(MRP_BOOL16_OK(library.modifyFilterOptions(Block(options), &window, 0)));
}

} // namespace
} // namespace hxbmp24_test
