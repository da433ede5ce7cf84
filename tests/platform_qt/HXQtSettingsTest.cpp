// The editor's settings file, written and read through QSettings, and shared value for value
// with the command-line tool's own reader and writer of the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "HXIniSettings.h"
#include "HXQtSettings.h"
#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

// The settings file lies in a subfolder that the fixture itself does not create, so a test starts
// without a file unless it writes one.
class QtSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }

    fs::path File() const { return folder.Path() / "Halvex" / "Mirastel.conf"; }
    std::string Content() const { return folder.Read("Halvex/Mirastel.conf"); }

    TestFolder folder;
};

TEST_F(QtSettingsTest, ReadsDefaultsUntilWrittenThenTheValueInTheSharedLayout) {
    HXQtSettings settings(File());
    // With no file yet, the caller's default must come back, and reading must not create the file
    // as a side effect.
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
    EXPECT_EQ(settings.ReadString("Directories", "OpenFile", "/home"), "/home");
    EXPECT_FALSE(fs::exists(File())) << "reading makes no file";

    ASSERT_TRUE(settings.WriteInt("Preferences", "RenderWarnLimit", 40));
    ASSERT_TRUE(settings.WriteString("Recent File List", "File1", "/movies/one.avi"));
    ASSERT_TRUE(settings.WriteInt("Preferences", "DisableRenderWarn", -1));
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 40);
    EXPECT_EQ(settings.ReadInt("Preferences", "DisableRenderWarn", 0), -1);
    EXPECT_EQ(settings.ReadString("Recent File List", "File1", ""), "/movies/one.avi");
    // The key was written under Preferences only; the same key in another section must still give
    // that caller's default.
    EXPECT_EQ(settings.ReadInt("Directories", "RenderWarnLimit", 7), 7) << "sections are apart";
    // On disk the spaces of a section name are percent-encoded, while a path without special
    // characters stays unquoted. The check is on the raw text because the command-line tool parses
    // the same bytes.
    EXPECT_NE(Content().find("[Recent%20File%20List]\nFile1=/movies/one.avi\n"), std::string::npos)
        << Content();
    EXPECT_NE(Content().find("[Preferences]\n"), std::string::npos) << Content();
}

// Each value goes through the file both ways: written by the editor and read by the tool,
// and written by the tool and read by the editor.
TEST_F(QtSettingsTest, TheToolAndTheEditorReadEachOthersValues) {
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    // Most values carry something an INI file treats specially: outer spaces, a backslash, a comma
    // that could make a list, a semicolon or # that could start a comment, an equals sign, quotes,
    // tabs and line ends. UTF-8 text and an empty value are here too.
    const Case cases[] = {
        {"Directories", "OpenFile", "/home/user/movies"},
        {"Directories", "SaveAs", " /with spaces/ "},
        {"Directories", "Build", ""},
        {"Directories", "Overlay", "C:\\Windows\\path"},
        {"Recent File List", "File1", "/movies/a, b.avi"},
        {"Recent File List", "File2", "/movies/x;y=z.avi"},
        {"Recent File List", "File3", "/movies/caf\xC3\xA9 \xE4\xB8\xAD.avi"},
        {"Recent File List", "File4", "#not a comment"},
        {"Tools", "ImageRobot", "\"/opt/jasc/robot\" \"%1\""},
        {"Tools", "BatchMaster", "/opt/batch \\\"quoted\\\" tab\tend"},
        {"Preferences", "Note", "two\nlines\r\n"},
        {"Preferences", "RenderWarnLimit", "25"},
    };
    HXQtSettings editor(File());
    HXIniSettings tool(File());
    for (const Case& c : cases) {
        // The tool writes back a different text from the one the editor wrote, so the editor
        // cannot pass by returning its own earlier value.
        const std::string other = c.value + "!";
        ASSERT_TRUE(editor.WriteString(c.section, c.key, c.value)) << c.value;
        // The default is a text that no case uses, so an empty value that was stored can be told
        // from one that is missing.
        EXPECT_EQ(tool.ReadString(c.section, c.key, "?"), c.value) << Content();
        ASSERT_TRUE(tool.WriteString(c.section, c.key, other)) << c.value;
        EXPECT_EQ(editor.ReadString(c.section, c.key, "?"), other) << Content();
    }
    // All of them are still there after the two writers took turns on the file.
    for (const Case& c : cases) {
        EXPECT_EQ(editor.ReadString(c.section, c.key, "?"), c.value + "!");
        EXPECT_EQ(tool.ReadString(c.section, c.key, "?"), c.value + "!");
    }
}

TEST_F(QtSettingsTest, NumbersAreTheSameTextToBothReaders) {
    HXQtSettings editor(File());
    HXIniSettings tool(File());
    ASSERT_TRUE(editor.WriteInt("Preferences", "RenderWarnLimit", 30));
    EXPECT_EQ(tool.ReadInt("Preferences", "RenderWarnLimit", 25), 30);
    ASSERT_TRUE(tool.WriteInt("Preferences", "RenderWarnLimit", -12));
    EXPECT_EQ(editor.ReadInt("Preferences", "RenderWarnLimit", 25), -12);
    // Text that is not a plain number reads as the default to both.
    for (const char* text : {"12 fps", "+5", "0x10", "true", "", "99999999999"}) {
        // Each text is stored by one side and parsed by the other, then the roles swap.
        // 99999999999 consists of digits only but does not fit a 32-bit int, so it counts as no
        // number, as does +5 with its explicit sign.
        ASSERT_TRUE(tool.WriteString("Preferences", "DisableRenderWarn", text));
        EXPECT_EQ(editor.ReadInt("Preferences", "DisableRenderWarn", 7), 7) << text;
        ASSERT_TRUE(editor.WriteString("Preferences", "DisableRenderWarn", text));
        EXPECT_EQ(tool.ReadInt("Preferences", "DisableRenderWarn", 7), 7) << text;
    }
}

TEST_F(QtSettingsTest, EveryReadSeesTheLatestWriteOfAnotherWriter) {
    HXQtSettings editor(File());
    HXIniSettings tool(File());
    ASSERT_TRUE(editor.WriteString("Directories", "OpenFile", "/aaaa"));
    EXPECT_EQ(editor.ReadString("Directories", "OpenFile", ""), "/aaaa");
    // The same length at once after: a cache keyed on size and time would miss it.
    for (const char* value : {"/bbbb", "/cccc", "/dddd"}) {
        ASSERT_TRUE(tool.WriteString("Directories", "OpenFile", value));
        EXPECT_EQ(editor.ReadString("Directories", "OpenFile", ""), value);
        // The editor writes an unrelated key right after the tool changed OpenFile. If it saved a
        // state it had loaded earlier, /aaaa or the value of the previous round would come back.
        ASSERT_TRUE(editor.WriteInt("Preferences", "RenderWarnLimit", 10));
        EXPECT_EQ(tool.ReadString("Directories", "OpenFile", ""), value)
            << "a write must not bring back an older value";
    }
}

// Four threads share one settings object and write ten values each, 40 in all. Each thread has its
// own section, so no two write the same key, and a missing value means that one write of the file
// undid another.
TEST_F(QtSettingsTest, WritersOnSeveralThreadsLoseNothing) {
    HXQtSettings settings(File());
    constexpr int kThreads = 4;
    constexpr int kWrites = 10;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&settings, t] {
            for (int i = 0; i < kWrites; ++i) {
                // The result is not checked here; a write that failed shows up when the values are
                // read back below.
                settings.WriteInt("Thread" + std::to_string(t), "Value" + std::to_string(i), i);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // Reading through the other implementation proves that the values reached the file and are not
    // just held by the object that wrote them.
    HXIniSettings tool(File());
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string section = "Thread" + std::to_string(t);
            // The stored values run from 0 to 9, so a default of -1 can only mean that the entry
            // is missing.
            EXPECT_EQ(tool.ReadInt(section, "Value" + std::to_string(i), -1), i) << section;
        }
    }
}

TEST_F(QtSettingsTest, NamesAndValuesTheFileCannotHoldAreRefused) {
    HXQtSettings settings(File());
    struct Case {
        const char* what;
        std::string section;
        std::string key;
        std::string value;
    };
    // A slash is what QSettings puts between section and key, so neither name may contain one. A
    // lone E9 byte is not valid UTF-8. The control-character text is built from two parts because
    // \x01b would be read as a single escape, and the NUL text needs its explicit length so that
    // it does not stop at the NUL.
    const Case refused[] = {
        {"empty section", "", "Key", "v"},
        {"empty key", "Preferences", "", "v"},
        {"slash in section", "Pre/ferences", "Key", "v"},
        {"slash in key", "Preferences", "a/b", "v"},
        {"backslash in key", "Preferences", "a\\b", "v"},
        {"bad UTF-8 in key", "Preferences", "caf\xE9", "v"},
        {"bad UTF-8 in value", "Directories", "OpenFile", "/caf\xE9"},
        {"control character", "Directories", "OpenFile", std::string("/a\x01") + "b"},
        {"NUL", "Directories", "OpenFile", std::string("/a\0b", 4)},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(settings.WriteString(c.section, c.key, c.value)) << c.what;
        // Reading under the refused name must give the default too, without failing or finding
        // some other entry.
        EXPECT_EQ(settings.ReadString(c.section, c.key, "default"), "default") << c.what;
    }
    EXPECT_FALSE(settings.WriteInt("Pre/ferences", "Key", 1));
    // Holds only because every write above was refused; one accepted write would have created the
    // file.
    EXPECT_FALSE(fs::exists(File())) << "nothing was written";
}

TEST_F(QtSettingsTest, AFileThatCannotBeWrittenReportsFailure) {
    // A plain file stands where a folder is needed, so the path cannot be created whatever rights
    // the user has. Taking away write permission would not stop root.
    folder.MakeFile("a-file", "x");
    HXQtSettings blocked(folder.Path() / "a-file" / "Mirastel.conf");
    EXPECT_FALSE(blocked.WriteInt("Preferences", "RenderWarnLimit", 1));
    EXPECT_EQ(blocked.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
    // An empty path is accepted by the constructor: writes then fail and reads give the default.
    HXQtSettings nowhere{fs::path()};
    EXPECT_FALSE(nowhere.WriteInt("Preferences", "RenderWarnLimit", 1));
    EXPECT_EQ(nowhere.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
}

TEST_F(QtSettingsTest, TheDefaultFileIsTheOneTheToolUses) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, since the setenv calls below may invalidate the pointer from getenv. The
    // pointer itself is later only compared with null.
    const std::string previous = saved != nullptr ? saved : "";
    // An absolute, a relative and an empty value. What matters here is that both classes pick the
    // same file for each; the exact path is checked below for the absolute one only.
    for (const char* value : {"/config/here", "relative", ""}) {
        ::setenv("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ(HXQtSettings::DefaultPath(), HXIniSettings::DefaultPath()) << value;
    }
    ::setenv("XDG_CONFIG_HOME", "/config/here", 1);
    EXPECT_EQ(HXQtSettings::DefaultPath(), fs::path("/config/here/Halvex/Mirastel.conf"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(HXQtSettings::DefaultPath(), HXIniSettings::DefaultPath());
    // If the variable was not set before the test, the unsetenv above has already restored that
    // state.
    if (saved != nullptr) {
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    }
}

TEST_F(QtSettingsTest, AFileEditedByHandIsReadAndKeptByTheEditor) {
    fs::create_directories(File().parent_path());
    // Holds what a person might type: a line without an equals sign, spaces around one, a comment,
    // and a value with a comma but no quotes.
    folder.MakeFile("Halvex/Mirastel.conf", "[Preferences]\nnot a value\nRenderWarnLimit = 12\n"
                                            "; a comment\n[Recent%20File%20List]\n"
                                            "File1=/movies/a, b.avi\n");
    HXQtSettings editor(File());
    HXIniSettings tool(File());
    EXPECT_EQ(editor.ReadInt("Preferences", "RenderWarnLimit", 25), 12);
    // Unquoted, the comma would split the value into a list; the text is what is wanted.
    EXPECT_EQ(editor.ReadString("Recent File List", "File1", ""), "/movies/a, b.avi");
    // Adding one key makes the editor save a file it did not lay out itself. The tool then reads
    // the older entries to show that they survived, including the text after the comma.
    ASSERT_TRUE(editor.WriteString("Directories", "OpenFile", "/movies"));
    EXPECT_EQ(tool.ReadInt("Preferences", "RenderWarnLimit", 25), 12);
    EXPECT_EQ(tool.ReadString("Recent File List", "File1", ""), "/movies/a, b.avi");
    EXPECT_EQ(tool.ReadString("Directories", "OpenFile", ""), "/movies");
}

// The editor's file layout doubles a leading '@' (a lone one introduces a typed value);
// the command-line tool must write and read it the same way.
TEST_F(QtSettingsTest, AValueStartingWithAnAtSignCrossesBothWays) {
    HXQtSettings editor(File());
    HXIniSettings tool(File());
    ASSERT_TRUE(editor.WriteString("Directories", "OpenFile", "@home"));
    EXPECT_EQ(editor.ReadString("Directories", "OpenFile", ""), "@home");
    EXPECT_EQ(tool.ReadString("Directories", "OpenFile", ""), "@home");
    // Only one sign is added in front: @@two is stored as @@@two, and reading takes one off again.
    // A reader that collapsed every pair would lose a character here.
    ASSERT_TRUE(tool.WriteString("Directories", "SaveAs", "@@two"));
    EXPECT_EQ(editor.ReadString("Directories", "SaveAs", ""), "@@two");
}

} // namespace
