/*
 * Checks the texture and watermark filters together with what they rest on: tiling a bitmap to the
 * frame's size, turning 8-bit pixels into 24-bit ones, and the list files that name the bitmaps.
 * The filters take their bitmaps from lists shared by the whole process, so the fixture empties
 * these around each test and fills them by hand. A filter gets its entry and level through an
 * options record, and its effect is read back pixel by pixel. The last tests follow a list to disk
 * and back, and settle which folder it is saved to and loaded from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "BitmapSpace/PackedRaster24.h"
#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/StringList.h"
#include "ImageFilterSpace/TextureFilter.h"
#include "ImageFilterSpace/Tiling.h"
#include "ImageFilterSpace/WatermarkFilter.h"
#include "packed_fixture.h"

using namespace ImageFilterSpace;
using BitmapSpace::InfoOf;
using mrptest::Packed;

namespace {

// The filters accept the general options record, so the longer list record is passed under that
// type.
MRPFILTEROPTIONS& Base(ListOptions& options) {
    return reinterpret_cast<MRPFILTEROPTIONS&>(options);
}

ListOptions Options(int32_t current, float level) {
    return {sizeof(ListOptions), nullptr, current, level};
}

// Works for 24-bit blocks only. The row counts in storage order, with no flip, and the stored
// blue, green, red comes back as red, green, blue.
std::array<int, 3> PixelAt(Packed& packed, int x, int storedRow) {
    const auto rowWidth = BitmapSpace::RowWidth(InfoOf(packed).biWidth, 24);
    const unsigned char* p = mrptest::Raster(packed) + storedRow * rowWidth + x * 3;
    return {p[2], p[1], p[0]};
}

class ListFilters : public testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("mrpsupport-list-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        for (BitmapList* list : {&TextureFilter::TexturesS(), &WatermarkFilter::WatermarksS()}) {
            // Has to happen before a filter uses the list, because a first load would fill it from
            // disk.
            list->IsFirstLoad() = GeneralSpace::False; // never the build's own list file
            list->Paths().clear();
        }
    }
    void TearDown() override {
        TextureFilter::TexturesS().Paths().clear();
        WatermarkFilter::WatermarksS().Paths().clear();
        std::filesystem::remove_all(m_folder);
    }
    // Writes the bitmap and appends its path to the list in memory, without saving the list. Using
    // a name again overwrites the earlier file.
    std::string Install(BitmapList& list, const std::string& name, Packed& bitmap) {
        const std::string path = (m_folder / name).string();
        mrptest::WriteBytes(path, mrptest::BmpFile(bitmap));
        list.Paths().push_back(path);
        return path;
    }
    std::filesystem::path m_folder;
};

} // namespace

TEST(Tiling, AnOddTileRepeatsFromTheFirstStoredRowAndColumn) {
    // The sizes cover a tile that fits 100 by 50 unevenly (100 is 14 * 7 + 2), a single pixel, and
    // one larger than the target, of which only a part is used.
    for (const auto& [tw, th] :
         {std::pair{30, 20}, std::pair{7, 5}, std::pair{1, 1}, std::pair{120, 70}}) {
        Packed tile = mrptest::MakePacked(tw, th, 24);
        Packed tiled;
        TilePacked(tile, 100, 50, tiled);
        ASSERT_EQ(InfoOf(tiled).biWidth, 100);
        ASSERT_EQ(InfoOf(tiled).biHeight, 50);
        int wrong = 0;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) {
                wrong += PixelAt(tiled, x, y) != PixelAt(tile, x % tw, y % th);
            }
        }
        EXPECT_EQ(wrong, 0) << tw << " x " << th;
    }
}

// A tile whose header names more rows than its block holds is refused, not walked past.
TEST(Tiling, RefusesTilesShorterThanTheirHeaders) {
    Packed tile = mrptest::MakePacked(4, 4, 24);
    // The block holds 4 rows of 12 bytes, 48 in all, while the header now asks for 60.
    InfoOf(tile).biHeight = 5;
    Packed tiled;
    EXPECT_THROW(TilePacked(tile, 100, 50, tiled), ExceptionSpace::Precondition);
    Packed eight = mrptest::MakePacked(4, 4, 8);
    // Here the width is what lies: a row of 1048576 bytes against the 4 the block really has.
    InfoOf(eight).biWidth = 1 << 20;
    EXPECT_THROW(Packed8To24(eight, tiled), ExceptionSpace::Parameter);
}

TEST_F(ListFilters, AHeaderBeyondSixtyFourBitsIsRefusedAsATexture) {
    const std::string path = (m_folder / "overflow.bmp").string();
    mrptest::WriteBytes(path, mrptest::BmpHeaderFile(1908874353, 2147483645, 24, 16));
    Packed tiled;
    EXPECT_THROW(LoadTiled(path, 64, 48, tiled), ExceptionSpace::Parameter);
}

TEST(Tiling, EightBitBitmapsBecomeTheirColours) {
    Packed eight = mrptest::MakePacked(3, 2, 8);
    Packed converted;
    Packed8To24(eight, converted);
    // Pixel byte at stored row 1, column 2 is 1 * 16 + 2 = 18: colour (18, 237, 9) as BGR.
    EXPECT_EQ(PixelAt(converted, 2, 1), (std::array<int, 3>{9, 237, 18}));
    try {
        // The converted 24-bit block goes back in as the source, to show that other depths are
        // refused.
        Packed8To24(converted, eight);
        FAIL();
    } catch (const ExceptionSpace::Parameter& error) {
        EXPECT_STREQ(error.HintText(), "Packed8To24 requires a standard 8-bit bitmap");
    }
}

// The expected values fit one shift for all three channels: level times the difference between the
// texture's brightness and the mean of the frame pixel, then clamped to 0 to 255. For the third
// case the mean is (250 + 250 + 10) / 3 = 170, the shift 0.8 * (255 - 170) = 68, so red becomes 78
// and the others stop at 255. For the second it is about -33, which takes red from 200 to 167 and
// leaves the zeros at zero.
TEST_F(ListFilters, TextureMovesBrightnessTowardTheTexture) {
    struct Case {
        float level;
        std::array<uint8_t, 3> textureBgr;
        std::array<uint8_t, 3> frameBgr;
        std::array<int, 3> rgb;
    };
    for (const Case& c : {Case{1.0F, {160, 160, 160}, {100, 100, 100}, {160, 160, 160}},
                          Case{0.5F, {0, 0, 0}, {0, 0, 200}, {167, 0, 0}},
                          Case{0.8F, {255, 255, 255}, {250, 250, 10}, {78, 255, 255}}}) {
        TextureFilter::TexturesS().Paths().clear();
        Packed texture =
            mrptest::MakeFilled(3, 3, c.textureBgr[0], c.textureBgr[1], c.textureBgr[2]);
        Install(TextureFilter::TexturesS(), "t.bmp", texture);
        ListOptions options = Options(0, c.level);
        TextureFilter filter(Base(options));
        Packed frame = mrptest::MakeFilled(4, 2, c.frameBgr[0], c.frameBgr[1], c.frameBgr[2]);
        filter.PerformModify(InfoOf(frame));
        EXPECT_EQ(PixelAt(frame, 3, 1), c.rgb) << c.level;
    }
}

TEST_F(ListFilters, WatermarkAddsTheScaledColour) {
    Packed mark = mrptest::MakeFilled(2, 2, 255, 255, 255);
    Install(WatermarkFilter::WatermarksS(), "w.bmp", mark);
    ListOptions options = Options(0, 0.5F);
    WatermarkFilter filter(Base(options));
    Packed source = mrptest::MakeFilled(5, 3, 200, 150, 100);
    Packed target = mrptest::MakeFilled(5, 3, 0, 0, 0);
    filter.PerformCopy(InfoOf(source), InfoOf(target));
    // White at level 0.5 adds 127, the fraction being dropped: red 100 becomes 227, while 150 and
    // 200 pass 255 and are clamped.
    EXPECT_EQ(PixelAt(target, 4, 2), (std::array<int, 3>{227, 255, 255}));
    // Copying must leave the source frame untouched.
    EXPECT_EQ(PixelAt(source, 4, 2), (std::array<int, 3>{100, 150, 200}));
}

TEST_F(ListFilters, AnEmptyListLeavesTheFrameAsItIs) {
    // The level is at its full value, so only the empty list can explain an unchanged frame.
    ListOptions options = Options(0, 1.0F);
    TextureFilter filter(Base(options));
    Packed frame = mrptest::MakePacked(4, 3, 24);
    const Packed before = frame;
    filter.PerformModify(InfoOf(frame));
    EXPECT_EQ(std::memcmp(frame.Data(), before.Data(), frame.Count()), 0);
    Packed target = mrptest::MakeFilled(4, 3, 7, 7, 7);
    // Without a bitmap the copy still has to happen, or the target would keep its 7s.
    filter.PerformCopy(InfoOf(frame), InfoOf(target));
    EXPECT_EQ(std::memcmp(target.Data(), before.Data(), target.Count()), 0);
}

TEST_F(ListFilters, BadBitmapsAndFramesFailWithoutHarm) {
    Packed texture = mrptest::MakeFilled(2, 2, 9, 9, 9);
    const std::string good = Install(TextureFilter::TexturesS(), "good.bmp", texture);
    ListOptions options = Options(7, 0.5F); // beyond the list: the first entry
    TextureFilter filter(Base(options));
    Packed eightBit = mrptest::MakePacked(4, 4, 8);
    EXPECT_THROW(filter.PerformModify(InfoOf(eightBit)), ExceptionSpace::Parameter);
    Packed frame = mrptest::MakeFilled(4, 4, 100, 100, 100);
    // The same filter works after refusing the 8-bit frame. Moving 100 halfway to 9 gives 54.5,
    // expected as 55.
    filter.PerformModify(InfoOf(frame));
    EXPECT_EQ(PixelAt(frame, 0, 0), (std::array<int, 3>{55, 55, 55}));
    Packed larger = mrptest::MakeFilled(9, 5, 100, 100, 100);
    filter.PerformModify(InfoOf(larger)); // another size: tiled again
    EXPECT_EQ(filter.Cache().Current().GetWidth(), 9);
    EXPECT_EQ(PixelAt(larger, 8, 4), (std::array<int, 3>{55, 55, 55}));

    // Replaces the file that the list still names. The bytes at offset 14 read as a header size of
    // 40, but the signature is wrong.
    mrptest::WriteBytes(
        good, {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p', 0, 0, 40, 0, 0, 0});
    // A new filter is needed, since the first one already holds the tiled texture and would not
    // show the change.
    TextureFilter fresh(Base(options));
    EXPECT_THROW(fresh.PerformModify(InfoOf(frame)), ExceptionSpace::Exception);
    EXPECT_THROW(fresh.PerformModify(InfoOf(frame)), ExceptionSpace::Parameter)
        << "the same conditions are not tried again, and nothing unbuilt is walked";
    Packed small = mrptest::MakeFilled(3, 4, 1, 1, 1);
    EXPECT_THROW(fresh.PerformCopy(InfoOf(frame), InfoOf(small)), ExceptionSpace::Parameter);
}

TEST_F(ListFilters, RecordsAndOptions) {
    MRPEDITFILTERINFO info{};
    info.size = sizeof info;
    WatermarkFilter watermark;
    watermark.GetSizeAndSome(info);
    EXPECT_STREQ(info.item, "&Watermark");
    EXPECT_STREQ(info.description, "This filter adds a Watermark to the image.");
    EXPECT_EQ(info.optionsSize, sizeof(ListOptions));
    TextureFilter texture;
    // Reuses the record filled by the other filter, so the item text must be overwritten.
    texture.GetSizeAndSome(info);
    EXPECT_STREQ(info.item, "&Texture");

    MRPIMAGEDATAFORMAT format{};
    format.size = sizeof format;
    format.header.biBitCount = 8;
    texture.GetPreferredFormat(format);
    EXPECT_EQ(format.header.biBitCount, 24);
    // A record that states too small a size is refused.
    format.size = 12;
    EXPECT_THROW(texture.GetPreferredFormat(format), ExceptionSpace::Exception);

    // Both values differ from the filter's own, so the checks after GetState prove that the whole
    // record is overwritten, owner included.
    ListOptions options = Options(3, 0.0F);
    texture.GetState(Base(options));
    EXPECT_EQ(options.size, sizeof(ListOptions));
    EXPECT_EQ(options.owner, &texture);
    EXPECT_EQ(options.current, 0);
    EXPECT_FLOAT_EQ(options.level, 0.5F);
    EXPECT_TRUE(texture == Base(options));
}

TEST_F(ListFilters, ListFileRoundTripsByteForByte) {
    const std::string program = BitmapList::MirastelDirectory();
    ASSERT_FALSE(program.empty());
    // Lies under the program's folder, the one case in which a path is stored relative. It is
    // outside the scratch folder, so the test removes it itself further down.
    const std::string inside =
        program + "/mrpsupport-texture-" + std::to_string(::getpid()) + ".bmp";
    Packed bitmap = mrptest::MakeFilled(1, 1, 1, 2, 3);
    mrptest::WriteBytes(inside, mrptest::BmpFile(bitmap));
    const std::string outside = (m_folder / "Wood.BMP").string();
    mrptest::WriteBytes(outside, mrptest::BmpFile(bitmap));
    const std::string gone = (m_folder / "gone.bmp").string();

    BitmapList list("no-such-module", "Texture.bin");
    list.Paths() = {inside, gone, outside};
    const std::string file = (m_folder / "Texture.bin").string();
    list.Save(file);
    // Save prunes the list in memory too, not only what it writes.
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{inside, outside})) << "missing entries go";

    const std::string relative = "RELATIVE" + inside.substr(program.size());
    const std::vector<unsigned char> expected =
        FileSpace::WriteStringList(std::vector<std::string>{relative, outside});
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, expected);
    // Two bytes of count come first, then the one-byte length of the first string, whose text
    // starts at index 3.
    EXPECT_EQ(written[2], relative.size());
    EXPECT_EQ(std::string(written.begin() + 3, written.begin() + 12), "RELATIVE/");

    BitmapList again("no-such-module", "Texture.bin");
    again.Load(file);
    EXPECT_EQ(again.Paths(), (std::vector<std::string>{inside, outside}));
    std::filesystem::remove(outside);
    // Loading checks for existence as well: the file on disk still names the removed bitmap, but
    // the list no longer does.
    again.Load(file);
    EXPECT_EQ(again.Paths(), (std::vector<std::string>{inside}));
    std::filesystem::remove(inside);

    // Only the backslash right after the marker is replaced by the folder and a slash; those
    // further on stay as they are.
    EXPECT_EQ(BitmapList::ReadForm("RELATIVE\\TEX\\A.BMP", "/p"), "/p/TEX\\A.BMP");
    // The folder must match as a whole component: "/pro" merely begins with "/p", so the path is
    // stored unchanged.
    EXPECT_EQ(BitmapList::StoredForm("/pro/x.bmp", "/p"), "/pro/x.bmp");

    // Claims three strings: the first is empty, and the second promises 5 bytes where one is left.
    mrptest::WriteBytes(file, {3, 0, 5, 'a'});
    EXPECT_THROW(again.Load(file), ExceptionSpace::Parameter);
}

TEST_F(ListFilters, TheListFileIsWrittenForTheUserAndTheOneBesideTheModuleIsTheDefault) {
    const std::filesystem::path modules = m_folder / "filters";
    std::filesystem::create_directories(modules);
    std::filesystem::copy_file(MRPSUPPORT_TEXTURE_PLUGIN, modules / "texture.so");
    // The module has to be loaded for ModuleDirectory to find its folder. The lookup below ignores
    // case, as "TEXTURE" finds texture.so.
    void* library = dlopen((modules / "texture.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(BitmapList::ModuleDirectory("TEXTURE"), modules.string());
    const std::string data = (m_folder / "data").string();
    const std::string home = (m_folder / "home").string();
    // Copied into a string because the later setenv may invalidate the pointer that getenv
    // returns.
    const std::string oldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    // The module's folder is writable here, and still nothing is written into it.
    const struct {
        const char* dataHome; // null: unset
        std::string folder;
    } kCases[] = {{data.c_str(), data + "/Halvex/Mirastel"},
                  {nullptr, home + "/.local/share/Halvex/Mirastel"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.folder);
        if (c.dataHome != nullptr) {
            ::setenv("XDG_DATA_HOME", c.dataHome, 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        BitmapList list("texture", "Texture.bin");
        EXPECT_EQ(list.SavePath(), c.folder + "/Texture.bin");
        // As long as nothing exists at the save path, loading looks beside the module; once Save
        // has run, the user's own file takes over.
        EXPECT_EQ(list.LoadPath(), (modules / "Texture.bin").string()) << "until saved there";
        std::filesystem::create_directories(c.folder);
        list.Save(list.SavePath());
        EXPECT_TRUE(std::filesystem::exists(c.folder + "/Texture.bin"));
        EXPECT_FALSE(std::filesystem::exists(modules / "Texture.bin"));
        EXPECT_EQ(list.LoadPath(), c.folder + "/Texture.bin");
    }
    ::setenv("HOME", oldHome.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    // Comes last because each list in the loop looks up the folder of the loaded module.
    dlclose(library);
}
