// The settings file the command-line tool shares with the editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "HXIniSettings.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder, removed again afterwards. The settings file and its Halvex
// parent are only named here, not created, so a test that writes straight away also proves that
// the write makes the folder.
class IniSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in the buffer it is given, so the pattern must be
        // writable and folder can be taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "mirastel-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "Halvex" / "Mirastel.conf";
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Content() const {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path folder;
    fs::path file;
};

TEST_F(IniSettingsTest, ValuesSurviveAndKeepTheEditorsLayout) {
    HXIniSettings settings(file);
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
    EXPECT_EQ(settings.ReadString("Directories", "SaveAs", "none"), "none");
    ASSERT_TRUE(settings.WriteInt("Preferences", "RenderWarnLimit", 40));
    ASSERT_TRUE(settings.WriteInt("Preferences", "DisableRenderWarn", 1));
    ASSERT_TRUE(settings.WriteString("Recent File List", "File1", "/movies/a, b.avi"));
    ASSERT_TRUE(settings.WriteString("Directories", "SaveAs", " /with spaces/ "));
    // Writing a key again replaces its line in place: RenderWarnLimit goes from 40 to 30, yet
    // stays ahead of DisableRenderWarn and appears once.
    ASSERT_TRUE(settings.WriteInt("Preferences", "RenderWarnLimit", 30));

    HXIniSettings again(file);
    EXPECT_EQ(again.ReadInt("Preferences", "RenderWarnLimit", 25), 30);
    EXPECT_EQ(again.ReadInt("Preferences", "DisableRenderWarn", 0), 1);
    EXPECT_EQ(again.ReadString("Recent File List", "File1", ""), "/movies/a, b.avi");
    EXPECT_EQ(again.ReadString("Directories", "SaveAs", ""), " /with spaces/ ");
    // Sections stand in the order of their first write, a space in a section name becomes %20, and
    // a string with a comma or outer spaces is quoted.
    EXPECT_EQ(Content(), "[Preferences]\nRenderWarnLimit=30\nDisableRenderWarn=1\n\n"
                         "[Recent%20File%20List]\nFile1=\"/movies/a, b.avi\"\n\n"
                         "[Directories]\nSaveAs=\" /with spaces/ \"\n");
}

TEST_F(IniSettingsTest, ReadsWhatTheEditorWrote) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // settings reads it. Mixed line endings and spaces around the equals sign must both be
    // accepted.
    std::ofstream(file) << "[General]\nx=1\n\n[Preferences]\r\nRenderWarnLimit = 12\r\n"
                           "DisableDiscardPaletteWarn=true\n; a comment\n"
                           "[Tools]\nImageRobot=\"\\\"C:/robot.exe\\\" /x\"\n";
    HXIniSettings settings(file);
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 12);
    // A value that is no number reads as the default.
    EXPECT_EQ(settings.ReadInt("Preferences", "DisableDiscardPaletteWarn", 7), 7);
    EXPECT_EQ(settings.ReadString("Tools", "ImageRobot", ""), "\"C:/robot.exe\" /x");
    ASSERT_TRUE(settings.WriteInt("Tools", "BatchMaster", 3));
    EXPECT_NE(Content().find("a comment\n"), std::string::npos) << "other lines are kept";
    EXPECT_EQ(settings.ReadString("Tools", "ImageRobot", ""), "\"C:/robot.exe\" /x");
}

TEST_F(IniSettingsTest, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because the later setenv calls may invalidate the pointer from getenv. After them,
    // saved serves only as a null check that tells an unset variable from an empty one.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/config/here", 1);
    EXPECT_EQ(HXIniSettings::DefaultPath(), fs::path("/config/here/Halvex/Mirastel.conf"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative value is ignored, and the path falls back to .config under HOME.
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        EXPECT_EQ(HXIniSettings::DefaultPath(),
                  fs::path(home) / ".config" / "Halvex" / "Mirastel.conf");
    }
    if (saved != nullptr) {
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

TEST_F(IniSettingsTest, AnUnwritableFileReportsFailure) {
    HXIniSettings settings(folder / "missing-parent-is-a-file" / "x.conf");
    // With a plain file where the parent folder should be, the write cannot succeed, and the later
    // read must give the default 25 rather than the unsaved 1.
    std::ofstream(folder / "missing-parent-is-a-file") << "x";
    EXPECT_FALSE(settings.WriteInt("Preferences", "RenderWarnLimit", 1));
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
}

} // namespace
