// Export presets: the user's are kept in the settings and read back; only presets whose
// export filter is there are offered.
#include <gtest/gtest.h>

#include <string>

#include "HXExportPresets.h"
#include "HXFilterRegistry.h"
#include "HXMemorySettings.h"
#include "fake_filters.h"

namespace {

// Saving under a name already in use drops the earlier entry and appends the new one: "Small MP4"
// was saved first, yet after the replacement "Sound" is read at index 0 and "small mp4" at index
// 1.
TEST(ExportPresets, TheUsersPresetsAreKeptInTheSettings) {
    HXMemorySettings settings;
    EXPECT_TRUE(ReadUserExportPresets(settings).empty());
    const HXExportPreset mine{"Small MP4", "mp4", {{"quality", "40"}, {"preset", "slow"}}, true};
    ASSERT_TRUE(SaveUserExportPreset(settings, mine));
    ASSERT_TRUE(SaveUserExportPreset(settings, {"Sound", "fla", {}, true}));
    // The same name, in any case, replaces the earlier preset.
    ASSERT_TRUE(SaveUserExportPreset(settings, {"small mp4", "mp4", {{"quality", "30"}}, true}));
    const std::vector<HXExportPreset> read = ReadUserExportPresets(settings);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Sound");
    EXPECT_TRUE(read[0].options.empty());
    EXPECT_EQ(read[1].name, "small mp4");
    EXPECT_EQ(PresetOptionsText(read[1]), "quality=30");
    EXPECT_TRUE(read[1].user);

    struct Refused {
        HXExportPreset preset;
        const char* why;
    };
    // A stored entry is one string of tab-separated fields with options as key=value, so a tab in
    // a name or value, or '=' in a key, could not be read back as it was saved. Names clash with
    // built-in presets regardless of case too.
    for (const Refused& r :
         {Refused{{"", "mp4", {}, true}, "no name"}, Refused{{"a\tb", "mp4", {}, true}, "a tab"},
          Refused{{"a\nb", "mp4", {}, true}, "a line break"},
          Refused{{"web vp9", "web", {}, true}, "a built-in preset's name"},
          Refused{{"x", "webm", {}, true}, "no filter's extension"},
          Refused{{"x", "mp4", {{"a=b", "c"}}, true}, "a key with '='"},
          Refused{{"x", "mp4", {{"q", "1\t2"}}, true}, "a value with a tab"}}) {
        EXPECT_FALSE(SaveUserExportPreset(settings, r.preset)) << r.why;
    }
    // A refused save must leave the stored list as it was, still the two presets from above.
    EXPECT_EQ(ReadUserExportPresets(settings).size(), 2u);
}

TEST(ExportPresets, DamagedEntriesAreSkipped) {
    HXMemorySettings settings;
    // The count claims one entry more than the three written below, so a counted slot without a
    // string has to be skipped as well.
    settings.WriteInt("ExportPresets", "Count", 4);
    settings.WriteString("ExportPresets", "Preset1", "Good\tmkv\tcodec=h264");
    settings.WriteString("ExportPresets", "Preset2", "no extension");
    // One option without '=' drops the whole entry, not just that option.
    settings.WriteString("ExportPresets", "Preset3", "Bad option\tmp4\tquality");
    const std::vector<HXExportPreset> read = ReadUserExportPresets(settings);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "Good");
    EXPECT_EQ(PresetOptionsText(read[0]), "codec=h264");
    // The count comes from the settings and may be damaged, so it must not decide how long reading
    // takes or how much is reserved.
    settings.WriteInt("ExportPresets", "Count", 1 << 30);
    EXPECT_EQ(ReadUserExportPresets(settings).size(), 1u) << "a huge count reads what is there";
}

TEST(ExportPresets, OnlyPresetsWhoseFilterIsThereAreOffered) {
    HXFilterRegistry registry;
    registry.AddExportFilter(std::make_unique<FakeExportFilter>("mkv", "Matroska", 3));
    registry.AddExportFilter(std::make_unique<FakeExportFilter>("gif", "GIF", 1));
    HXMemorySettings settings;
    ASSERT_TRUE(SaveUserExportPreset(settings, {"Mine", "mkv", {}, true}));
    // Saving takes no registry, so a preset for an absent filter is stored without complaint and
    // is filtered out only when the offer is made.
    ASSERT_TRUE(SaveUserExportPreset(settings, {"Elsewhere", "xyz", {}, true}));
    // Built-in presets come before the user's. With only mkv and gif registered, "Elsewhere" (xyz)
    // falls away and three remain.
    const std::vector<HXExportPreset> offered = AvailableExportPresets(registry, settings);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].name, "Archive lossless");
    EXPECT_EQ(offered[1].name, "Chat GIF");
    EXPECT_EQ(offered[2].name, "Mine");
    ASSERT_NE(FindExportPreset(offered, "chat gif"), nullptr);
    EXPECT_EQ(FindExportPreset(offered, "chat gif")->extension, "gif");
    // The search covers only the list passed in, so a built-in preset whose filter is absent is
    // not found.
    EXPECT_EQ(FindExportPreset(offered, "Web VP9"), nullptr);
}

} // namespace
