// Saving a true-colour movie in a format of 256 colours (GIF): the document asks to convert,
// reduces the colours through the colour-reduction plug-in and writes the file, and every way
// it can end without a file says why, unless the user chose it.
#include "HXBuiltInFilters.h"
#include "HXExportFilter.h"
#include "HXFileNames.h"
#include "document_fixture.h"

namespace {

const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";
constexpr std::string_view kConvertQuestion =
    "This operation can only be performed on 256 colour movies.\nConvert to 256 colours?";

class GifSaveTest : public DocumentFixture {
protected:
    void SetUp() override {
        if (!LoadPlugins() || !registry->CreateExportFilterForFile("x.gif", 0)) {
            GTEST_SKIP() << "the movie plug-in is not built beside the tests";
        }
    }

    // Saves a 6-frame true-colour movie as out.gif; true when the save succeeded.
    bool SaveAsGif() {
        auto document = BuildFrom(Corpus(kGradient24), 6);
        if (!document) {
            return false;
        }
        dialogs.saveAs.push_back({InFolder("out.gif"), nullptr, 0});
        return document->SaveAs(nullptr);
    }

    // Only the plug-ins of `names` from the build's filters folder, as an installation that
    // lacks the others.
    void KeepOnlyPlugins(const std::vector<std::string>& names) {
        const std::filesystem::path built =
            std::filesystem::path(MIRASTEL_BINARY_DIR) / "bin" / "filters";
        const std::filesystem::path kept = folder / "filters";
        std::filesystem::create_directories(kept);
        for (const std::string& name : names) {
            std::filesystem::create_symlink(built / name, kept / name);
        }
        registry = CreateFilterRegistry(filterDialogs);
        registry->LoadPlugins(kept.string(), ui, nullptr);
        services = std::make_unique<HXServices>(
            HXServices{ui, filterDialogs, clipboard, settings, *registry});
    }
};

TEST_F(GifSaveTest, YesConvertsTo256ColoursAndWritesTheFile) {
    ui.answers = {HXAnswer::Yes};
    dialogs.colourReductions = {true};
    ASSERT_TRUE(SaveAsGif()) << (Messages().empty() ? "" : Messages().back());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kConvertQuestion);
    const std::vector<uint8_t> bytes = ReadAll(InFolder("out.gif"));
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    auto saved = Open(InFolder("out.gif"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetFrameCount(), 6);
}

// What the user chose is not reported; a save that fails for want of a converter says so.
TEST_F(GifSaveTest, AFileIsWrittenOnlyWhenTheConversionWasMade) {
    struct Case {
        const char* name;
        HXAnswer answer;
        std::deque<bool> reduction;
        bool withReduction;
        std::string message;
    };
    const std::vector<Case> cases{
        {"answered No", HXAnswer::No, {}, true, ""},
        {"reduction dialog cancelled", HXAnswer::Yes, {false}, true, ""},
        {"no reduction filter installed",
         HXAnswer::Yes,
         {true},
         false,
         "Mirastel cannot save the file " + InFolder("out.gif") +
             ".\n\nThe export filter takes only 256 colour 64 x 48 movies, and the movie could "
             "not be converted to that: the filter that converts it is not installed or does "
             "not work."},
    };
    for (const Case& c : cases) {
        if (!c.withReduction) {
            KeepOnlyPlugins({"hxmovie.so"});
        }
        ui.messages.clear();
        ui.answers = {c.answer};
        dialogs.colourReductions = c.reduction;
        EXPECT_FALSE(SaveAsGif()) << c.name;
        EXPECT_FALSE(FileExists(InFolder("out.gif"))) << c.name;
        EXPECT_TRUE(TemporaryFiles(folder).empty()) << c.name;
        ASSERT_FALSE(ui.messages.empty()) << c.name;
        EXPECT_EQ(ui.messages[0].text, kConvertQuestion) << c.name;
        EXPECT_EQ(ui.messages.size() > 1 ? ui.messages[1].text : "", c.message) << c.name;
    }
}

// The plug-in's library has one options entry point for all its export filters; GIF has no
// options, so the Save As dialog and Save must not wait for a dialog it cannot show.
TEST_F(GifSaveTest, AnExportFilterWithoutAnOptionsBlockHasNoOptions) {
    EXPECT_FALSE(registry->CreateExportFilterForFile("x.gif", 0)->HasOptions());
    EXPECT_TRUE(registry->CreateExportFilterForFile("x.mkv", 0)->HasOptions());
}

} // namespace
