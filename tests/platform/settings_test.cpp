/*
 * Checks the in-memory settings store: a read returns the caller's default until a value is
 * written under that section and key, and numbers and text are two views of the same stored value.
 */
#include <gtest/gtest.h>

#include "HXMemorySettings.h"
#include "HXSettings.h"

namespace {

TEST(SettingsTest, ReadsDefaultsUntilWrittenThenTheValue) {
    HXMemorySettings settings;
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
    EXPECT_EQ(settings.ReadString("Directories", "OpenFile", "/home"), "/home");
    EXPECT_TRUE(settings.WriteInt("Preferences", "RenderWarnLimit", 10));
    EXPECT_TRUE(settings.WriteString("Directories", "OpenFile", "/data/movies"));
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 10);
    // The default differs from the stored text, so the value cannot have come from the call
    // itself.
    EXPECT_EQ(settings.ReadString("Directories", "OpenFile", ""), "/data/movies");
}

TEST(SettingsTest, SectionsAndKeysAreSeparateAndValuesConvertLikeAnIniFile) {
    HXMemorySettings settings;
    settings.WriteInt("Preferences", "DisableRenderWarn", 1);
    EXPECT_EQ(settings.ReadInt("Directories", "DisableRenderWarn", 0), 0);
    EXPECT_EQ(settings.ReadString("Preferences", "DisableRenderWarn", ""), "1");
    settings.WriteString("Preferences", "RenderWarnLimit", "12");
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 12);
    settings.WriteString("Preferences", "RenderWarnLimit", "12 fps");
    // Text that is not a number as a whole counts as unreadable: "12 fps" gives the default 25,
    // not the leading 12.
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
    // An empty section name is refused on writing, and the refused write leaves no entry behind.
    EXPECT_FALSE(settings.WriteInt("", "Key", 1));
    EXPECT_FALSE(settings.Contains("", "Key"));
}

} // namespace
