// The settings file as the editor's settings library (QSettings) writes and reads it, shared
// value for value with the program's own store of the same file.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <string>

#include "HXIniSettings.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;

class SettingsLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }

    fs::path File() const { return folder.Path() / "Halvex" / "Mirastel.conf"; }
    std::string Content() const { return folder.Read("Halvex/Mirastel.conf"); }

    // One use of the file through QSettings, as the editor's library would make it.
    bool QtWrite(const std::string& section, const std::string& key, const QVariant& value) const {
        QSettings settings(QFile::decodeName(File().c_str()), QSettings::IniFormat);
        settings.setValue(QString::fromStdString(section + "/" + key), value);
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
    std::string QtRead(const std::string& section, const std::string& key) const {
        const QSettings settings(QFile::decodeName(File().c_str()), QSettings::IniFormat);
        const QVariant value = settings.value(QString::fromStdString(section + "/" + key));
        return value.isValid() ? value.toString().toStdString() : "?";
    }

    TestFolder folder;
};

TEST_F(SettingsLayoutTest, ReadsDefaultsUntilWrittenThenTheValueInTheSharedLayout) {
    HXIniSettings settings(File());
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 25);
    EXPECT_EQ(settings.ReadString("Directories", "OpenFile", "/home"), "/home");
    EXPECT_FALSE(fs::exists(File())) << "reading makes no file";

    ASSERT_TRUE(settings.WriteInt("Preferences", "RenderWarnLimit", 40));
    ASSERT_TRUE(settings.WriteString("Recent File List", "File1", "/movies/one.avi"));
    ASSERT_TRUE(settings.WriteInt("Preferences", "DisableRenderWarn", -1));
    EXPECT_EQ(settings.ReadInt("Preferences", "RenderWarnLimit", 25), 40);
    EXPECT_EQ(settings.ReadInt("Preferences", "DisableRenderWarn", 0), -1);
    EXPECT_EQ(settings.ReadString("Recent File List", "File1", ""), "/movies/one.avi");
    EXPECT_EQ(settings.ReadInt("Directories", "RenderWarnLimit", 7), 7) << "sections are apart";
    EXPECT_NE(Content().find("[Recent%20File%20List]\nFile1=/movies/one.avi\n"), std::string::npos)
        << Content();
    EXPECT_NE(Content().find("[Preferences]\n"), std::string::npos) << Content();
    EXPECT_EQ(QtRead("Recent File List", "File1"), "/movies/one.avi");
    EXPECT_EQ(QtRead("Preferences", "RenderWarnLimit"), "40");
}

// Each value goes through the file both ways: written by the editor's library and read by the
// store, and written by the store and read by the library.
TEST_F(SettingsLayoutTest, TheStoreAndTheEditorsLibraryReadEachOthersValues) {
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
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
    HXIniSettings store(File());
    for (const Case& c : cases) {
        const std::string other = c.value + "!";
        ASSERT_TRUE(QtWrite(c.section, c.key, QString::fromStdString(c.value))) << c.value;
        EXPECT_EQ(store.ReadString(c.section, c.key, "?"), c.value) << Content();
        ASSERT_TRUE(store.WriteString(c.section, c.key, other)) << c.value;
        EXPECT_EQ(QtRead(c.section, c.key), other) << Content();
    }
    // All of them are still there after the two writers took turns on the file.
    for (const Case& c : cases) {
        EXPECT_EQ(QtRead(c.section, c.key), c.value + "!");
        EXPECT_EQ(store.ReadString(c.section, c.key, "?"), c.value + "!");
    }
}

TEST_F(SettingsLayoutTest, NumbersAreTheSameTextToBothReaders) {
    HXIniSettings store(File());
    ASSERT_TRUE(QtWrite("Preferences", "RenderWarnLimit", 30));
    EXPECT_EQ(store.ReadInt("Preferences", "RenderWarnLimit", 25), 30);
    ASSERT_TRUE(store.WriteInt("Preferences", "RenderWarnLimit", -12));
    EXPECT_EQ(QtRead("Preferences", "RenderWarnLimit"), "-12");
    // Text that is not a plain number reads as the default.
    for (const char* text : {"12 fps", "+5", "0x10", "true", "", "99999999999"}) {
        ASSERT_TRUE(QtWrite("Preferences", "DisableRenderWarn", QString::fromUtf8(text)));
        EXPECT_EQ(store.ReadInt("Preferences", "DisableRenderWarn", 7), 7) << text;
    }
}

TEST_F(SettingsLayoutTest, AFileEditedByHandIsReadAndKeptByBoth) {
    fs::create_directories(File().parent_path());
    folder.MakeFile("Halvex/Mirastel.conf", "[Preferences]\nnot a value\nRenderWarnLimit = 12\n"
                                            "; a comment\n[Recent%20File%20List]\n"
                                            "File1=/movies/a, b.avi\n");
    HXIniSettings store(File());
    EXPECT_EQ(store.ReadInt("Preferences", "RenderWarnLimit", 25), 12);
    // Unquoted, the comma makes a list for the editor's library; the text is what is wanted.
    EXPECT_EQ(store.ReadString("Recent File List", "File1", ""), "/movies/a, b.avi");
    // The line that is no value makes the library report a format error, though it writes.
    QtWrite("Directories", "OpenFile", "/movies");
    EXPECT_EQ(store.ReadInt("Preferences", "RenderWarnLimit", 25), 12);
    EXPECT_EQ(store.ReadString("Recent File List", "File1", ""), "/movies/a, b.avi");
    EXPECT_EQ(store.ReadString("Directories", "OpenFile", ""), "/movies");
}

// The editor's file layout doubles a leading '@' (a lone one introduces a typed value); the
// store must write and read it the same way.
TEST_F(SettingsLayoutTest, AValueStartingWithAnAtSignCrossesBothWays) {
    HXIniSettings store(File());
    ASSERT_TRUE(QtWrite("Directories", "OpenFile", "@home"));
    EXPECT_EQ(QtRead("Directories", "OpenFile"), "@home");
    EXPECT_EQ(store.ReadString("Directories", "OpenFile", ""), "@home");
    ASSERT_TRUE(store.WriteString("Directories", "SaveAs", "@@two"));
    EXPECT_EQ(QtRead("Directories", "SaveAs"), "@@two");
}

} // namespace
