/*
 * Checks the registry that CreateFilterRegistry fills with the built-in filters: their order, the
 * strings for the open and save dialogs, and the choice of a filter for a path. The registry lists
 * prototypes, while asking it for a path yields a clone whose record may carry another name, as
 * "Wave" turns into "Microsoft Wave". Each test builds its own dialogs object and registry, so no
 * state passes between them.
 */
#include <gtest/gtest.h>

#include "HXBuiltInFilters.h"
#include "HXFilterExtension.h"

namespace {

const std::string kCorpus = MIRASTEL_CORPUS_DIR;

// The order counts beyond the menu: a chosen type is a position in it counted from one, so type 2
// below selects "Truevision Targa".
TEST(BuiltInRegistryTest, FiltersAreRegisteredInMenuOrder) {
    HXFilterDialogs dialogs;
    auto registry = CreateFilterRegistry(dialogs);
    std::vector<std::string> imports;
    for (const auto& filter : registry->ImportFilters()) {
        imports.emplace_back(RecordText(filter->GetImportInfo()->name));
    }
    EXPECT_EQ(imports, (std::vector<std::string>{"Windows Bitmap", "Truevision Targa",
                                                 "ZSoft Paintbrush", "Wave"}));
    std::vector<std::string> exports;
    for (const auto& filter : registry->ExportFilters()) {
        exports.emplace_back(RecordText(filter->GetExportInfo()->extension));
    }
    EXPECT_EQ(exports, (std::vector<std::string>{"bmp", "tga", "pcx", "wav"}));
    EXPECT_EQ(registry->EditFilters().size(), BuiltInEditFilterFactories().size());
    EXPECT_FALSE(registry->BuiltInRegistrationStopped());
}

TEST(BuiltInRegistryTest, OpenDialogListsTheBuiltInTypes) {
    HXFilterDialogs dialogs;
    auto registry = CreateFilterRegistry(dialogs);
    const std::string list = registry->BuildImportFilterString(HXFilterRegistry::kAllStreams);
    // The string holds label and pattern with a NUL after each, so c_str() stops at the end of the
    // first label. That label has 47 characters, which puts its pattern at offset 48.
    const std::string first = list.c_str();
    const std::string pattern = list.c_str() + first.size() + 1;
    EXPECT_EQ(first, "All Supported Formats (*.bmp,*.tga,*.pcx,*.wav)");
    EXPECT_EQ(pattern, "*.bmp;*.tga;*.pcx;*.wav");
    // The wave export prototype is offered for sound only.
    const std::string video = registry->BuildExportFilterString(MRP_STREAM_VIDEO);
    EXPECT_EQ(video.find("WAV"), std::string::npos);
    EXPECT_NE(registry->BuildExportFilterString(MRP_STREAM_SOUND).find("Microsoft WAV File"),
              std::string::npos);
}

TEST(BuiltInRegistryTest, FilesFindTheirFilters) {
    HXFilterDialogs dialogs;
    auto registry = CreateFilterRegistry(dialogs);
    constexpr uint32_t all = HXFilterRegistry::kAllStreams;
    // Without a chosen type a Targa file is read by the bitmap filter.
    auto targa = registry->CreateImportFilter(kCorpus + "/images/im_tga-24_64x48_grad.tga", 0, all);
    ASSERT_NE(targa, nullptr);
    EXPECT_STREQ(targa->GetImportInfo()->name, "Windows Bitmap");
    auto chosen =
        registry->CreateImportFilter(kCorpus + "/images/im_tga-24_64x48_grad.tga", 2, all);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->GetImportInfo()->name, "Truevision Targa");
    auto wave = registry->CreateImportFilter(kCorpus + "/sound/sox_pcm-u8_mono_11025.wav", 0, all);
    ASSERT_NE(wave, nullptr);
    EXPECT_STREQ(wave->GetImportInfo()->name, "Microsoft Wave");
    // A wave that cannot be read gives an invalid clone, which is not handed out.
    EXPECT_EQ(registry->CreateImportFilter(
                  kCorpus + "/sound/broken_pcm-u8_mono_8000_no-data-chunk.wav", 4, all),
              nullptr);
    EXPECT_EQ(registry->CreateImportFilter(kCorpus + "/README.md", 0, all), nullptr);
    EXPECT_EQ(registry->CreateDefaultExportFilter(), nullptr);
    // The upper-case extension must still match the registered "wav".
    auto saveWave = registry->CreateExportFilterForFile("/tmp/out.WAV", 0);
    ASSERT_NE(saveWave, nullptr);
    EXPECT_STREQ(saveWave->GetExportInfo()->name, "Microsoft WAV file");
}

} // namespace
