/*
 * Checks how a colour table is saved to a palette file, either from a plain list of colours or
 * from the current movie of a manager. The fixture gives each test its own temporary folder, a
 * queue of scripted dialog answers and a recording user interface. A test queues a path and a type
 * with Choose, calls SavePalette, then reads the file back byte by byte. The recorded filters and
 * messages show whether the user was asked or told anything.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HXSavePalette.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"
#include "fake_video_source.h"

namespace {

// Answers save dialogs from a queue (cancel once it is empty) and records what was asked.
class ScriptedFileDialogs : public HXFileDialogs {
public:
    // The request is recorded before the queue is looked at, so a cancelled dialog still counts as
    // asked. Answers are used up in the order they were queued.
    std::optional<HXSaveFileChoice> AskSavePath(std::string_view filters,
                                                std::string_view defaultExtension) override {
        askedFilters.emplace_back(filters);
        askedExtension = std::string(defaultExtension);
        if (answers.empty()) {
            return std::nullopt;
        }
        HXSaveFileChoice choice = answers.front();
        answers.pop_front();
        return choice;
    }

    std::deque<HXSaveFileChoice> answers;
    std::vector<std::string> askedFilters;
    std::string askedExtension;
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SavePaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the folder unique, so tests running in parallel
        // processes do not delete each other's files in TearDown.
        dir = std::filesystem::temp_directory_path() /
              ("mrp-save-palette-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void Choose(const std::filesystem::path& path, int type) {
        dialogs.answers.push_back(HXSaveFileChoice{path.string(), type});
    }
    // Adds a source and puts it on the active list, which makes it the current movie. A later call
    // replaces it in that role, as the tests that open two movies rely on.
    int OpenMovie(const FakeMovie& movie) {
        const int index =
            manager.AddSource(std::make_unique<FakeVideoSource>(&manager, manager.NextId(), movie));
        EXPECT_TRUE(manager.AddActiveEntry(index, "Load: movie", true, 0, -1, 5));
        return index;
    }

    std::filesystem::path dir;
    ScriptedFileDialogs dialogs;
    HXScriptedUserInterface ui;
    HXVideoSourceManager manager{ui};
    // Entries are in blue, green, red order. The last one has a fourth byte of 9 so that a test
    // can see whether it reaches the file.
    std::vector<MRPRGBQUAD> colours{{1, 2, 3, 0}, {40, 50, 60, 0}, {255, 128, 0, 9}};
};

TEST_F(SavePaletteTest, TheChosenTypeDecidesTheFormat) {
    Choose(dir / "first.pal", 1);
    Choose(dir / "second.pal", 2);
    ASSERT_TRUE(SavePalette(colours, dialogs, ui));
    ASSERT_TRUE(SavePalette(colours, dialogs, ui));

    // The text form lists red, green, blue, so {1, 2, 3} is written as "3 2 1". The line before
    // the colours is their count.
    EXPECT_EQ(ReadAll(dir / "first.pal"), "JASC-PAL\n0100\n3\n3 2 1\n60 50 40\n0 128 255\n");
    const std::string riff = ReadAll(dir / "second.pal");
    // The colours start after 24 bytes of headers and take four bytes each, 36 bytes in all for
    // three entries.
    ASSERT_EQ(riff.size(), 24u + 3u * 4u);
    EXPECT_EQ(riff.substr(0, 4), "RIFF");
    EXPECT_EQ(riff.substr(8, 8), "PAL data");
    // The explicit length 12 is needed because the data contains zero bytes, where a plain literal
    // would end. The fourth byte of the last colour is written as 0, not as the 9 it had.
    EXPECT_EQ(riff.substr(24), std::string("\x03\x02\x01\x00\x3c\x32\x28\x00\x00\x80\xff\x00", 12));

    ASSERT_EQ(dialogs.askedFilters.size(), 2u);
    EXPECT_EQ(dialogs.askedFilters[0],
              "JASC Palette (*.pal)|*.pal|Microsoft Palette (*.pal)|*.pal|");
    EXPECT_EQ(dialogs.askedExtension, ".pal");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SavePaletteTest, CancellingWritesNothingAndSaysNothing) {
    EXPECT_FALSE(SavePalette(colours, dialogs, ui));
    EXPECT_EQ(dialogs.askedFilters.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SavePaletteTest, AFailedWriteIsReportedAndIsNoSuccess) {
    for (int type : {1, 2}) {
        // The parent folder does not exist, so opening the file fails for both formats. Each
        // attempt adds one message.
        Choose(dir / "missing-folder" / "colours.pal", type);
        EXPECT_FALSE(SavePalette(colours, dialogs, ui)) << type;
    }
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Error saving palette");
    EXPECT_EQ(ui.messages[0].icon, HXMessageIcon::Exclamation);
}

TEST_F(SavePaletteTest, SavesTheColourTableOfTheCurrentEightBitMovie) {
    FakeMovie movie;
    // The file must follow the movie's own count of 16 and not a full table of 256.
    movie.coloursUsed = 16;
    OpenMovie(movie);
    Choose(dir / "movie.pal", 2);
    ASSERT_TRUE(SavePalette(manager, dialogs));
    const std::string riff = ReadAll(dir / "movie.pal");
    ASSERT_EQ(riff.size(), 24u + 16u * 4u);
    // Entry 5 of the grey ramp.
    EXPECT_EQ(riff.substr(24 + 5 * 4, 4), std::string("\x05\x05\x05\x00", 4));

    Choose(dir / "full.pal", 1);
    FakeMovie full;
    OpenMovie(full);
    ASSERT_TRUE(SavePalette(manager, dialogs));
    // rfind with position 0 matches at the start only, so this checks the beginning of the file:
    // the count 256 and the first two colours.
    EXPECT_EQ(ReadAll(dir / "full.pal").rfind("JASC-PAL\n0100\n256\n0 0 0\n1 1 1\n", 0), 0u);
}

TEST_F(SavePaletteTest, AMovieWithoutEightBitVideoAsksNothing) {
    EXPECT_FALSE(SavePalette(manager, dialogs)) << "no movie";
    FakeMovie trueColour;
    trueColour.bitCount = 24;
    OpenMovie(trueColour);
    EXPECT_FALSE(SavePalette(manager, dialogs));
    FakeMovie soundOnly;
    soundOnly.video = false;
    soundOnly.sound = true;
    OpenMovie(soundOnly);
    EXPECT_FALSE(SavePalette(manager, dialogs));
    // None of the three attempts may open a dialog. The check for an 8-bit picture has to come
    // before the question for a path.
    EXPECT_TRUE(dialogs.askedFilters.empty());
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
