// The settings file the editor and the command-line tool share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "HXIniSettings.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh temporary folder. Neither the settings file nor its parent folder exists
// at the start, so a test either creates them itself or relies on the first write to do it.
class IniSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mirastel-ini-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so the folder's name can be taken
        // from pattern only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "Halvex" / "Mirastel.conf";
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Content() const {
        // A missing file gives an empty string here, not an error.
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
    // Writes a key a second time: the new value must replace 40 on the same line, ahead of
    // DisableRenderWarn, and not be added at the end.
    ASSERT_TRUE(settings.WriteInt("Preferences", "RenderWarnLimit", 30));

    // A second store has no memory of the first one's writes, so these values must come from the
    // file.
    HXIniSettings again(file);
    EXPECT_EQ(again.ReadInt("Preferences", "RenderWarnLimit", 25), 30);
    EXPECT_EQ(again.ReadInt("Preferences", "DisableRenderWarn", 0), 1);
    EXPECT_EQ(again.ReadString("Recent File List", "File1", ""), "/movies/a, b.avi");
    EXPECT_EQ(again.ReadString("Directories", "SaveAs", ""), " /with spaces/ ");
    // Fixes the layout byte for byte: groups in the order they were first written with a blank
    // line between them, spaces in a group name as %20, and quotes around values with a comma or
    // with spaces at the ends.
    EXPECT_EQ(Content(), "[Preferences]\nRenderWarnLimit=30\nDisableRenderWarn=1\n\n"
                         "[Recent%20File%20List]\nFile1=\"/movies/a, b.avi\"\n\n"
                         "[Directories]\nSaveAs=\" /with spaces/ \"\n");
}

TEST_F(IniSettingsTest, ReadsWhatTheEditorWrote) {
    fs::create_directories(file.parent_path());
    // Mixes what a reader has to put up with: CRLF and LF line ends, spaces around the equals
    // sign, a comment line and a quoted value with escaped quotes inside.
    std::ofstream(file) << "[General]\nx=1\n\n[Preferences]\r\nRenderWarnLimit = 12\r\n"
                           "DisableDiscardPaletteWarn=true\n; a comment\n"
                           "[Tools]\nImageRobot=\"\\\"C:/robot.exe\\\" /x\"\n";
    HXIniSettings settings(file);
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 12);
    // A value that is no number reads as the default.
    EXPECT_EQ(settings.ReadInt("Preferences", "DisableDiscardPaletteWarn", 7), 7);
    EXPECT_EQ(settings.ReadString("Tools", "ImageRobot", ""), "\"C:/robot.exe\" /x");
    // Adds a key to a group that is already there, which rewrites the file; the comment line and
    // the group's older key must both come through.
    ASSERT_TRUE(settings.WriteInt("Tools", "BatchMaster", 3));
    EXPECT_NE(Content().find("a comment\n"), std::string::npos) << "other lines are kept";
    EXPECT_EQ(settings.ReadString("Tools", "ImageRobot", ""), "\"C:/robot.exe\" /x");
}

TEST_F(IniSettingsTest, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because setenv may make the pointer from getenv invalid. Afterwards saved is
    // only compared with null.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/config/here", 1);
    EXPECT_EQ(HXIniSettings::DefaultPath(), fs::path("/config/here/Halvex/Mirastel.conf"));
    const char* home = std::getenv("HOME");
    // A relative or empty value counts as not set, so the path falls back to .config under the
    // home folder.
    for (const char* value : {"relative", ""}) {
        ::setenv("XDG_CONFIG_HOME", value, 1);
        // The expected path is built from HOME, so the check is made only where HOME is an
        // absolute path.
        if (home != nullptr && home[0] == '/') {
            EXPECT_EQ(HXIniSettings::DefaultPath(),
                      fs::path(home) / ".config" / "Halvex" / "Mirastel.conf")
                << value;
        }
    }
    ::unsetenv("XDG_CONFIG_HOME");
    if (home != nullptr && home[0] == '/') {
        EXPECT_EQ(HXIniSettings::DefaultPath(),
                  fs::path(home) / ".config" / "Halvex" / "Mirastel.conf");
    }
    // The environment belongs to the whole process, so later tests would see a changed value. A
    // variable that was unset is removed again, not set to empty. The checks above are EXPECT and
    // not ASSERT, so a failure still reaches this point.
    if (saved != nullptr) {
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

TEST_F(IniSettingsTest, AnUnwritableFileReportsFailure) {
    HXIniSettings settings(folder / "missing-parent-is-a-file" / "x.conf");
    // The parent of the settings path becomes a regular file, so no folder can be made there and
    // the write has to fail. The temporary stream closes at the end of the statement.
    std::ofstream(folder / "missing-parent-is-a-file") << "x";
    EXPECT_FALSE(settings.WriteInt("Preferences", "RenderWarnLimit", 1));
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
    // A store with an empty path has nowhere to write: it refuses writes and answers reads with
    // the default.
    HXIniSettings nowhere{fs::path()};
    EXPECT_FALSE(nowhere.WriteInt("Preferences", "RenderWarnLimit", 1));
    EXPECT_EQ(nowhere.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
}

TEST_F(IniSettingsTest, NamesAndValuesTheFileCannotHoldAreRefused) {
    HXIniSettings settings(file);
    struct Case {
        const char* what;
        std::string section;
        std::string key;
        std::string value;
    };
    // Each row breaks one rule in one field. The byte E9 starts a three-byte UTF-8 sequence that
    // never follows; C0 AF is a two-byte spelling of the slash, 2F, which UTF-8 forbids. The
    // control character is joined to "b" in a separate string, since \x01b would be read as the
    // single byte 1B. The explicit length 4 keeps the text after the NUL.
    const Case refused[] = {
        {"empty section", "", "Key", "v"},
        {"empty key", "Preferences", "", "v"},
        {"slash in section", "Pre/ferences", "Key", "v"},
        {"slash in key", "Preferences", "a/b", "v"},
        {"backslash in key", "Preferences", "a\\b", "v"},
        {"bad UTF-8 in key", "Preferences", "caf\xE9", "v"},
        {"bad UTF-8 in value", "Directories", "OpenFile", "/caf\xE9"},
        {"overlong UTF-8", "Directories", "OpenFile", "/\xC0\xAF"},
        {"control character", "Directories", "OpenFile", std::string("/a\x01") + "b"},
        {"NUL", "Directories", "OpenFile", std::string("/a\0b", 4)},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(settings.WriteString(c.section, c.key, c.value)) << c.what;
        // Reading under a refused name gives the default as well, and a refused value leaves
        // nothing behind under a good name.
        EXPECT_EQ(settings.ReadString(c.section, c.key, "default"), "default") << c.what;
    }
    EXPECT_FALSE(settings.WriteInt("Pre/ferences", "Key", 1));
    // All the refused writes went to this one path, so a single check covers them: not even an
    // empty file may appear.
    EXPECT_FALSE(fs::exists(file)) << "nothing was written";
}

// Two stores on one file stand for two programs: each sees what the other wrote.
TEST_F(IniSettingsTest, EveryReadSeesTheLatestWriteOfAnotherWriter) {
    HXIniSettings editor(file);
    HXIniSettings tool(file);
    ASSERT_TRUE(editor.WriteString("Directories", "OpenFile", "/aaaa"));
    EXPECT_EQ(editor.ReadString("Directories", "OpenFile", ""), "/aaaa");
    // The same length at once after: a cache keyed on size and time alone would miss it.
    for (const char* value : {"/bbbb", "/cccc", "/dddd"}) {
        ASSERT_TRUE(tool.WriteString("Directories", "OpenFile", value));
        EXPECT_EQ(editor.ReadString("Directories", "OpenFile", ""), value);
        // Writes a different key, so OpenFile has to pass through the editor's rewrite of the file
        // with the tool's value intact.
        ASSERT_TRUE(editor.WriteInt("Preferences", "RenderWarnLimit", 10));
        EXPECT_EQ(tool.ReadString("Directories", "OpenFile", ""), value)
            << "a write must not bring back an older value";
    }
}

TEST_F(IniSettingsTest, WritersOnSeveralThreadsLoseNothing) {
    HXIniSettings settings(file);
    constexpr int kThreads = 4;
    constexpr int kWrites = 10;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // The store is shared by reference, while t is copied because the loop goes on changing
        // it.
        writers.emplace_back([&settings, t] {
            for (int i = 0; i < kWrites; ++i) {
                // The result is not looked at here; a failed or lost write shows up in the reading
                // below.
                settings.WriteInt("Thread" + std::to_string(t), "Value" + std::to_string(i), i);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    HXIniSettings reader(file);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string section = "Thread" + std::to_string(t);
            // 4 threads with 10 values each make 40 checks. The default -1 is never written, so a
            // value lost to another thread's rewrite cannot pass for a stored one.
            EXPECT_EQ(reader.ReadInt(section, "Value" + std::to_string(i), -1), i) << section;
        }
    }
}

// The file is read once for any number of lookups, and again only after another writer
// replaced it; the store's own writes need no reading back.
TEST_F(IniSettingsTest, TheFileIsReadOnceUntilAnotherWriterReplacesIt) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[Preferences]\nRenderWarnLimit=12\n";
    HXIniSettings settings(file);
    EXPECT_EQ(settings.FileReads(), 0) << "nothing is read before the first lookup";
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 12);
        // A key that is not in the file must be answered from memory too, without another look at
        // the disk.
        ASSERT_EQ(settings.ReadString("Tools", "ImageRobot", "none"), "none");
    }
    EXPECT_EQ(settings.FileReads(), 1);
    ASSERT_TRUE(settings.WriteInt("Preferences", "RenderWarnLimit", 30));
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 30);
    // Still 1: the store's own write brought its copy up to date.
    EXPECT_EQ(settings.FileReads(), 1);

    HXIniSettings other(file);
    ASSERT_TRUE(other.WriteInt("Preferences", "RenderWarnLimit", 40));
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 40);
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 40);
    // Two lookups followed the other store's write, but only the first had to read the file again,
    // so the count goes from 1 to 2.
    EXPECT_EQ(settings.FileReads(), 2);
}

// What stands in the file's place and is no settings file: every value reads as its default,
// one warning says so, and a write leaves it as it is.
// A settings file kept elsewhere behind a link (dotfiles under version control) stays behind
// its link: the file it leads to takes each write, and stays the user's alone.
TEST_F(IniSettingsTest, ASymbolicLinkStaysALinkAndTheFileItLeadsToIsWritten) {
    fs::create_directories(file.parent_path());
    fs::create_directories(folder / "dotfiles");
    const fs::path real = folder / "dotfiles" / "Mirastel.conf";
    std::ofstream(real) << "[Preferences]\nRenderWarnLimit=12\n";
    // Starts with group read allowed, so the check after the write shows that the mode was
    // narrowed to the owner alone.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, file);
    HXIniSettings settings(file);
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 12);
    ASSERT_TRUE(settings.WriteInt("Preferences", "RenderWarnLimit", 40));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    // Reads by the real path, past the link, to show that the value landed in the target.
    EXPECT_EQ(HXIniSettings(real).ReadInt("Preferences", "RenderWarnLimit", 25), 40);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A link to a file not made yet: the file is made where the link leads.
    fs::remove(file);
    const fs::path later = folder / "dotfiles" / "later.conf";
    fs::create_symlink(later, file);
    ASSERT_TRUE(HXIniSettings(file).WriteInt("Preferences", "RenderWarnLimit", 7));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(HXIniSettings(later).ReadInt("Preferences", "RenderWarnLimit", 25), 7);
    EXPECT_EQ(fs::status(later).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Lists the target folder to show that the writes left no temporary file beside the two
    // settings files.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder / "dotfiles")) {
        left.push_back(entry.path().filename().string());
    }
    // A directory iterator gives no fixed order. In byte order the capital M sorts before the
    // small l.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Mirastel.conf", "later.conf"}));
}

TEST_F(IniSettingsTest, OnlyARegularFileOfSaneSizeIsRead) {
    // One kind of unsuitable file: make puts it at the settings path, and said is a piece of the
    // warning it must cause.
    struct Case {
        const char* what;
        void (*make)(const fs::path& file);
        const char* said;
    };
    // The file's kind has to be known before its content is read: /dev/zero never ends, and a
    // plain open of a FIFO for reading blocks until a writer comes.
    const Case cases[] = {
        {"symbolic link to /dev/zero",
         [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, "not a regular file"},
        {"FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "not a regular file"},
        {"huge file",
         [](const fs::path& at) {
             std::ofstream out(at, std::ios::binary);
             out << "[Preferences]\nRenderWarnLimit=12\n";
             // The filler alone reaches the limit, and the 33 bytes before it push the file over.
             // Those bytes are valid settings, so reading 25 and not 12 below shows that the
             // content was not used.
             out << std::string(HXIniSettings::kMaxFileBytes, ';');
         },
         "larger than"},
        {"folder", [](const fs::path& at) { fs::create_directory(at); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case. For a link this removes the link and not the device it points
        // to.
        fs::remove_all(folder / "Halvex");
        fs::create_directories(file.parent_path());
        c.make(file);
        // symlink_status does not follow links, so a link swapped for a regular file would show in
        // the comparison at the end.
        const auto before = fs::symlink_status(file).type();
        std::vector<std::string> warnings;
        // The callback writes into warnings, which is declared first and so outlives the store.
        HXIniSettings settings(file, [&](const std::string& text) { warnings.push_back(text); });
        EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
        EXPECT_EQ(settings.ReadString("Tools", "ImageRobot", "none"), "none");
        EXPECT_FALSE(settings.WriteInt("Preferences", "RenderWarnLimit", 40));
        // A file turned away does not count as read.
        EXPECT_EQ(settings.FileReads(), 0);
        // Two reads and a write together give one warning. ASSERT stops the test here if there is
        // none, because the next lines use the first element.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.said), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("default settings are used"), std::string::npos);
        EXPECT_EQ(fs::symlink_status(file).type(), before) << "the write replaced it";
    }
}

} // namespace
