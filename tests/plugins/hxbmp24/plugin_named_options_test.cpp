// The named options through the exports: each choice of the dialog can be set as text and is
// given back as the same text, and what cannot be said that way is not said.
#include "hxbmp24_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace hxbmp24_test {
namespace {

namespace fs = std::filesystem;

class NamedOptions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(library.Error(), "");
        fs::create_directories(folder);
        bool ok = false;
        options = library.DefaultOptions(&ok);
        ASSERT_TRUE(ok);
    }
    void TearDown() override { fs::remove_all(folder); }
    MRPFILTEROPTIONS* Block() { return reinterpret_cast<MRPFILTEROPTIONS*>(&options); }
    std::string Palette(const std::string& name, const std::string& contents) const {
        const std::string path = (folder / name).string();
        std::ofstream(path) << contents;
        return path;
    }
    bool Set(const char* key, const std::string& value, std::string* message = nullptr) {
        char error[256] = "untouched";
        const bool set = MRP_BOOL16_OK(
            library.setFilterOptionText(Block(), key, value.c_str(), error, sizeof error, 0));
        if (message != nullptr) {
            *message = error;
        }
        return set;
    }
    // The text given back; "(none)" when the plug-in says it cannot.
    std::string Text() {
        char text[512] = {};
        return MRP_BOOL16_OK(library.getFilterOptionText(Block(), text, sizeof text, 0))
                   ? std::string(text)
                   : "(none)";
    }

    Hxbmp24Library library;
    fs::path folder = fs::temp_directory_path() / ("hxbmp24-named-" + std::to_string(::getpid()));
    hxbmp24::Hxbmp24Options options{};
};

constexpr const char* kGreys = "JASC-PAL\n0100\n2\n0 0 0\n200 200 200\n";

TEST_F(NamedOptions, EachChoiceOfTheDialogIsSetAndGivenBackAsText) {
    EXPECT_EQ(Text(), "omni=1");
    const int omniColours = options.colourCount;
    const std::string greys = Palette("greys.pal", kGreys);
    ASSERT_TRUE(Set("file", greys));
    EXPECT_EQ(options.useOmni, 0);
    EXPECT_EQ(options.colourCount, 2);
    EXPECT_EQ(options.palette[1].rgbRed, 200);
    EXPECT_EQ(Text(), "file=" + greys);
    ASSERT_TRUE(Set("omni", "1"));
    EXPECT_EQ(options.useOmni, 1);
    EXPECT_EQ(options.colourCount, omniColours);
    EXPECT_EQ(Text(), "omni=1");
}

TEST_F(NamedOptions, BadOptionsAreRefusedWithAReasonAndChangeNothing) {
    const std::string damaged = Palette("damaged.pal", "JASC-PAL\n0100\n3\n1 2\n");
    const struct {
        const char* key;
        std::string value;
        const char* says;
    } kCases[] = {
        {"file", (folder / "missing.pal").string(), "does not exist"},
        {"file", damaged, "not a valid palette"},
        {"omni", "0", "omni takes 1"},
        {"dither", "1", "unknown option dither"},
        {"?", "", "options: omni=1, file=PALETTE"},
    };
    const hxbmp24::Hxbmp24Options before = options;
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::string message;
        EXPECT_FALSE(Set(c.key, c.value, &message));
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(std::memcmp(&before, &options, sizeof options), 0);
    }
}

TEST_F(NamedOptions, SettingsNoOptionGivesAreNotGivenBack) {
    // A path holding the comma that separates options.
    ASSERT_TRUE(Set("file", Palette("greys,dark.pal", kGreys)));
    EXPECT_EQ(Text(), "(none)");
    // A palette the host set another way than by a file.
    ASSERT_TRUE(Set("omni", "1"));
    const MRPRGBQUAD two[2] = {{0, 0, 0, 0}, {9, 9, 9, 0}};
    ASSERT_TRUE(MRP_BOOL16_OK(library.setPalette(two, 2, Block(), 0)));
    EXPECT_EQ(Text(), "(none)");
    // A text that does not fit.
    ASSERT_TRUE(Set("omni", "1"));
    char small[4] = {};
    EXPECT_FALSE(MRP_BOOL16_OK(library.getFilterOptionText(Block(), small, sizeof small, 0)));
}

} // namespace
} // namespace hxbmp24_test
