// The project file: what is written reads back the same, and every kind of damage is refused
// with one message that says where it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HXJson.h"
#include "HXProject.h"
#include "HXVideoSourceManager.h"

namespace {

namespace fs = std::filesystem;
using Kind = HXProjectStep::Kind;

// The text tests pass this path only as a string; its folder, /projects/film, decides which paths
// are written relative.
const std::string kProjectPath = "/projects/film/cut.mrproj";

// One step of each of five kinds, and a sixth as the redo entry. The tests below rely on the
// order, as their messages name entries by position counted from 1: delete is entry 1, fps 2,
// filter 3, insert 4 and resize 5. They also search the written text for these values, so changing
// one here means changing the edits there.
HXProject Sample() {
    HXProject project;
    // The modification time is above 2^53 and no multiple of 256, the spacing of doubles of that
    // size, so it reads back the same only if it never passes through a double.
    project.base = {"/projects/film/footage/take 1.avi", 84080, 1797627151290014550};
    project.importExtension = "avi";
    HXProjectStep del;
    del.kind = Kind::Delete;
    del.selection = std::pair<int32_t, int32_t>{2, 5};
    del.description = "Delete";
    HXProjectStep fps;
    fps.kind = Kind::Fps;
    fps.duration = 66667;
    fps.flag = true;
    HXProjectStep filter;
    filter.kind = Kind::Filter;
    filter.filter = {"Convert to 256 colours", "hxbmp24.so", 0, "palette=/p/x.pal"};
    HXProjectStep insert;
    insert.kind = Kind::Insert;
    insert.currentFrame = 7;
    // A path outside the project's folder, with quotes that JSON must escape and a character
    // beyond ASCII; the negative time checks that the sign survives.
    insert.file = {"/elsewhere/clip \"é\".avi", 10, -3};
    HXProjectStep resize;
    resize.kind = Kind::Resize;
    resize.width = 320;
    resize.height = 240;
    project.entries = {del, fps, filter, insert, resize};
    HXProjectStep revert;
    revert.kind = Kind::Revert;
    project.redo = revert;
    return project;
}

// Compares the fields whatever the kind, so those a step leaves at their defaults must read back
// as defaults too. EXPECT rather than ASSERT lets one run show every field that differs.
void ExpectSameStep(const HXProjectStep& a, const HXProjectStep& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.selection, b.selection);
    EXPECT_EQ(a.currentFrame, b.currentFrame);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.filter.name, b.filter.name);
    EXPECT_EQ(a.filter.library, b.filter.library);
    EXPECT_EQ(a.filter.index, b.filter.index);
    EXPECT_EQ(a.filter.options, b.filter.options);
    EXPECT_EQ(a.file.path, b.file.path);
    EXPECT_EQ(a.file.size, b.file.size);
    EXPECT_EQ(a.file.modified, b.file.modified);
    EXPECT_EQ(a.description, b.description);
}

TEST(ProjectFileTest, WrittenProjectReadsBackTheSame) {
    const HXProject project = Sample();
    const std::string text = WriteProjectText(project, kProjectPath);
    // Below the project's folder the path is relative; elsewhere it stays absolute.
    EXPECT_NE(text.find("\"footage/take 1.avi\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"/elsewhere/clip"), std::string::npos) << text;
    HXProject read;
    std::string error;
    ASSERT_TRUE(ReadProjectText(text, kProjectPath, read, error)) << error;
    EXPECT_EQ(read.base.path, project.base.path);
    EXPECT_EQ(read.base.size, project.base.size);
    EXPECT_EQ(read.base.modified, project.base.modified);
    EXPECT_EQ(read.importExtension, "avi");
    // Has to stop the test on a mismatch, because the loop indexes both lists by the size of the
    // one read.
    ASSERT_EQ(read.entries.size(), project.entries.size());
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
        ExpectSameStep(read.entries[i], project.entries[i]);
    }
    ASSERT_TRUE(read.redo.has_value());
    ExpectSameStep(*read.redo, *project.redo);
    // The same project moved elsewhere finds its base file beside it again.
    ASSERT_TRUE(ReadProjectText(text, "/moved/cut.mrproj", read, error)) << error;
    // The stored "footage/take 1.avi" is joined to the folder of the path given to the reader,
    // here /moved, and not to the folder it was written for.
    EXPECT_EQ(read.base.path, "/moved/footage/take 1.avi");
}

// Replaces the first `from` in the sample's text.
std::string Edited(std::string_view from, std::string_view to) {
    // Each call writes the sample anew, so edits do not add up from case to case.
    std::string text = WriteProjectText(Sample(), kProjectPath);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // The expectation above does not leave the function, and replace would throw std::out_of_range
    // at npos. When nothing matches, the text goes back unchanged and the test has already failed.
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(ProjectFileTest, DamageIsRefusedWithOneMessageThatSaysWhere) {
    // The undamaged text, which two of the cases cut in half or lengthen by one byte.
    const std::string good = WriteProjectText(Sample(), kProjectPath);
    // Each message is a part the error must contain. In the second case the text is 31 bytes long,
    // so byte 31, counted from 0, is its end, where the next key should start. 4294967296 is 2^32,
    // one more than 32 unsigned bits hold. The bytes C0 AF are an overlong form, which UTF-8
    // forbids. The selection edit spells out the line breaks and indentation of the written text,
    // so it depends on the writer's layout.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "This is not a Mirastel project."},
        {"{\"format\": \"mirastel project\", ",
         "The project is damaged: an object key that is not a string at byte 31."},
        {good.substr(0, good.size() / 2), "The project is damaged:"},
        {good + "x", "text after the end of the data"},
        {"[1]", "This is not a Mirastel project."},
        {"{\"format\": \"something else\"}", "This is not a Mirastel project."},
        {Edited("\"version\": 1", "\"version\": 2"),
         "written by a newer Mirastel (version 2); this one reads version 1."},
        {Edited("\"version\": 1", "\"version\": 0"), "The project has a bad \"version\""},
        {Edited("\"version\": 1", "\"version\": 1.5"), "a number that is not whole"},
        {Edited("\"kind\": \"delete\"", "\"kind\": \"explode\""),
         "Entry 1 is of an unknown kind \"explode\""},
        {Edited("66667", "0"), "Entry 2 has a bad \"frameDuration\""},
        {Edited("66667", "4294967296"), "Entry 2 has a bad \"frameDuration\""},
        {Edited("\"hxbmp24.so\"", "\"../../lib/evil.so\""),
         "Entry 3's filter has a bad name or library"},
        {Edited("\"index\": 0", "\"index\": -1"), "Entry 3's filter has a bad \"index\""},
        {Edited("\"width\": 320", "\"width\": \"320\""), "Entry 5 has a bad \"width\""},
        {Edited("\"selection\": [\n        2,\n        5\n      ]", "\"selection\": [5, 2]"),
         "Entry 1 has a bad \"selection\""},
        {Edited("\"kind\": \"revert\"", "\"knd\": \"revert\""), "The redo entry has no \"kind\""},
        {Edited("\"path\": \"footage/take 1.avi\"", "\"path\": \"\""),
         "The project's base file has an empty path"},
        {Edited("\"entries\": [", "\"entries\": {\"a\": ["), "The project is damaged:"},
        {Edited("\"Delete\"", "\"\\ud800\""), "a lone surrogate"},
        {Edited("\"Delete\"", "\"\xC0\xAF\""), "text that is not UTF-8"},
        {Edited("\"Delete\"", "\"a\\u0000b\""), "Entry 1 has a bad \"description\""},
        {"{\"a\": " + std::string(100, '[') + std::string(100, ']') + "}", "nesting too deep"},
        {"{\"format\": 1, \"format\": 2}", "a key given twice"},
    };
    for (const auto& c : cases) {
        HXProject read;
        std::string error;
        EXPECT_FALSE(ReadProjectText(c.text, kProjectPath, read, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos)
            << "expected: " << c.message << "\ngot: " << error;
        // Holds also where the damage comes late: with the bad width in entry 5, the four good
        // entries before it must not be left in the result.
        EXPECT_TRUE(read.entries.empty()) << c.message;
    }
}

// Texts longer than the program ever writes are refused at once, with a message that does not
// repeat them, however long they are.
TEST(ProjectFileTest, OverlongTextsAreRefusedWithAShortMessage) {
    // 5,000,005 bytes, nearly all of them in a single path component.
    const std::string tenMegabytes = "/x/" + std::string(5'000'000, 'a') + std::string("/a", 2);
    std::string manyParts = "/x";
    // About the same size, 5,000,002 bytes, but split into 2,500,001 components, so that work done
    // per component before the length is checked would show as well.
    for (int i = 0; i < 2'500'000; ++i) {
        manyParts += "/a";
    }
    // Several cases pass their limit only narrowly: 4097 bytes against 4096, 8193 against 8192,
    // and a library name of 256 + 3 = 259 against 255. Where the searched text includes the
    // quotes, the replacement brings its own through JsonQuoted; the others change only the inside
    // of a string.
    const struct {
        std::string from;
        std::string to;
        std::string message;
    } cases[] = {
        {"footage/take 1.avi", tenMegabytes,
         "The project's base file has a \"path\" longer than 4096 bytes"},
        {"footage/take 1.avi", manyParts,
         "The project's base file has a \"path\" longer than 4096 bytes"},
        {"footage/take 1.avi", std::string(4097, 'p'),
         "The project's base file has a \"path\" longer than 4096 bytes"},
        {"\"Delete\"", JsonQuoted(std::string(8193, 'd')),
         "Entry 1 has a \"description\" longer than 8192 bytes"},
        {"\"kind\": \"delete\"", "\"kind\": " + JsonQuoted(std::string(1'000'000, 'k')),
         "Entry 1 has a \"kind\" longer than 32 bytes"},
        {"palette=/p/x.pal", "palette=" + std::string(70'000, 'o'),
         "Entry 3's filter has a \"options\" longer than 65536 bytes"},
        {"hxbmp24.so", std::string(256, 'l') + ".so",
         "Entry 3's filter has a \"library\" longer than 255 bytes"},
    };
    for (const auto& c : cases) {
        HXProject read;
        std::string error;
        EXPECT_FALSE(ReadProjectText(Edited(c.from, c.to), kProjectPath, read, error)) << c.message;
        // The whole message is compared, not a part as in the damage test, so an error that
        // repeated the long value would fail.
        EXPECT_EQ(error, c.message);
    }
    // The longest path still reads.
    HXProject longest = Sample();
    // One slash and 4095 letters make 4096 bytes, exactly the limit. The path lies outside the
    // project's folder, so it is written absolute, at its full length.
    longest.base.path = "/" + std::string(4095, 'p');
    HXProject read;
    std::string error;
    EXPECT_TRUE(ReadProjectText(WriteProjectText(longest, kProjectPath), kProjectPath, read, error))
        << error;
    EXPECT_EQ(read.base.path, longest.base.path);
}

// A history deeper than the program can read is refused when the project is read, before any
// of it runs; one entry fewer is read.
TEST(ProjectFileTest, AHistoryLongerThanAMovieCanHoldIsRefusedWithAMessage) {
    // The most entries a project may have, with the redo entry counted among them.
    constexpr int kMost = HXVideoSourceManager::kMaxChainDepth - 1;
    HXProjectStep reverse;
    reverse.kind = Kind::Reverse;
    reverse.description = "Reverse";
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo);
        HXProject project = Sample();
        // The sample brings a redo entry of its own, which would upset the count in the pass
        // without one.
        project.redo.reset();
        if (redo) {
            project.redo = reverse;
        }
        // Replaces the sample's five entries. With a redo step one fewer is put in, so both passes
        // start at exactly kMost in all.
        project.entries.assign(static_cast<std::size_t>(kMost - (redo ? 1 : 0)), reverse);
        HXProject read;
        std::string error;
        EXPECT_TRUE(
            ReadProjectText(WriteProjectText(project, kProjectPath), kProjectPath, read, error))
            << error;
        // Now one too many, kMost + 1 with the redo step included, which is the number the message
        // must give.
        project.entries.push_back(reverse);
        EXPECT_FALSE(
            ReadProjectText(WriteProjectText(project, kProjectPath), kProjectPath, read, error));
        EXPECT_EQ(error, "The project has " + std::to_string(kMost + 1) +
                             " entries, more than the program can read: a movie's history holds "
                             "at most " +
                             std::to_string(kMost) + ".");
        // The successful read just before filled this same object, so a refused read must also
        // clear what was there.
        EXPECT_TRUE(read.entries.empty());
    }
}

TEST(ProjectFileTest, SavedFileLoadsAndAFileThatIsNoProjectIsRefused) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("project_file_test_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "p.mrproj").string();
    std::string error;
    ASSERT_TRUE(SaveProject(Sample(), path, error)) << error;
    HXProject read;
    // The movie files the sample names are not created here, so saving and loading have to manage
    // without them.
    ASSERT_TRUE(LoadProject(path, read, error)) << error;
    // The redo step is kept apart from the entries and does not count here.
    EXPECT_EQ(read.entries.size(), 5u);
    EXPECT_FALSE(LoadProject((folder / "missing.mrproj").string(), read, error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    // A folder exists under its path, unlike the missing file above, yet it must be refused as
    // well.
    EXPECT_FALSE(LoadProject(folder.string(), read, error));
    fs::remove_all(folder);
}

} // namespace
