// Projects: a session saved with convert --save-project renders to the same bytes as the
// session itself, lists the same script, and a project that cannot be rebuilt is refused
// with one message and no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;

// Saves editing sessions as projects and checks that the tool can rebuild them. Saved runs a
// conversion that writes the movie and the project in one command and keeps the printed script;
// the tests then render or inspect that project and compare with the session. Other tests alter
// the project's text or its base file and expect a refusal that names the cause. SetUp copies two
// corpus movies into the runner's folder, so that tests can move, touch or delete them without
// harming the corpus.
class CliProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CliRunner::HasAviPlugin()) {
            GTEST_SKIP() << "the AVI plug-in is not built";
        }
        fs::copy_file(CliRunner::Corpus("movies/ff_huffyuv_160x120_10fps.avi"),
                      cli.Path("base.avi"));
        fs::copy_file(CliRunner::Corpus("movies/ff_mjpeg_640x480_15fps_pcm-u8-mono.avi"),
                      cli.Path("other.avi"));
    }

    // convert with the operations and --save-project; the project's path.
    std::string Saved(const std::vector<std::string>& operations, const std::string& out,
                      const std::string& base = "base.avi") {
        // The operations go between the output path and the closing flags in the order given,
        // since each edit applies to the result of those before it.
        std::vector<std::string> arguments{"convert", cli.Path(base), out};
        arguments.insert(arguments.end(), operations.begin(), operations.end());
        arguments.push_back("--script");
        arguments.push_back("--save-project");
        arguments.push_back(cli.Path("p.mrproj"));
        const CliResult result = cli.Run(arguments);
        // The fatal ASSERT form returns without a value and cannot be used in a function that
        // returns a string. After a failure the caller therefore goes on with a project that may
        // not exist.
        EXPECT_EQ(result.status, 0) << result.err;
        script = result.out;
        // Each call writes the same project name, so within one test only the latest saved project
        // is available.
        return cli.Path("p.mrproj");
    }

    CliRunner cli;
    std::string script; // what --script printed for the last saved session
};

TEST_F(CliProjectTest, RenderedProjectEqualsTheSessionByteForByte) {
    const std::string pal = CliRunner::Corpus("palettes/script_jasc-16_lf.pal");
    const struct {
        std::string name;
        std::vector<std::string> operations;
        // Recipes that name no base use the plain movie. The sound recipe names the other one,
        // because its filter and edits need a movie with sound.
        std::string base = "base.avi";
    } recipes[] = {
        {"sound filter and edits with sound",
         {"--filter", "Volume:level=-6", "--select", "3-20", "--delete", "--reverse"},
         "other.avi"},
        {"edits",
         {"--select", "2-5", "--delete", "--select", "1-9", "--crop", "--select", "0-3",
          "--reverse", "--select", "4-6", "--pingpong"}},
        {"frame rates", {"--fps", "15", "--fps", "7.5:drop"}},
        {"built-in filters",
         {"--filter", "Sharpen / Blur:amount=-50", "--select", "3-8", "--filter", "Negative",
          "--select", "none", "--resize", "80x60:nearest", "--filter", "Mirror", "--filter",
          "Add Noise:strength=20"}},
        {"plug-in filter", {"--filter", "Convert to 256 colours:palette=" + pal}},
        {"insert with reconciliation",
         {"--at", "3", "--insert", cli.Path("other.avi"), "--answer", "size=existing", "--answer",
          "rate=existing"}},
        {"replace",
         {"--select", "2-4", "--replace", cli.Path("other.avi"), "--answer", "size=existing",
          "--answer", "rate=existing"}},
        {"undo then redo",
         {"--reverse", "--fps", "15", "--undo", "--redo", "--filter", "Flip", "--undo"}},
        {"revert and undo", {"--reverse", "--revert", "--filter", "Emboss", "--undo", "--undo"}},
    };
    for (const auto& recipe : recipes) {
        SCOPED_TRACE(recipe.name);
        const std::string session = cli.Path("session.avi");
        const std::string project = Saved(recipe.operations, session, recipe.base);
        const CliResult render = cli.Run({"render", project, cli.Path("rendered.avi")});
        ASSERT_EQ(render.status, 0) << render.err;
        EXPECT_TRUE(render.err.empty()) << render.err;
        const std::string expected = ReadFileText(session);
        // Without this, two files that are both empty or unreadable would count as equal.
        ASSERT_FALSE(expected.empty());
        // The comparison is made outside the macro so that a mismatch does not print two whole
        // movies into the log.
        EXPECT_TRUE(expected == ReadFileText(cli.Path("rendered.avi")));

        // Each project is a seed for the project reader's fuzzer (tests/fuzz).
        const fs::path seeds = fs::path(MIRASTEL_BINARY_DIR) / "tests" / "fuzz_seeds" / "project";
        // Copying the seeds is a side task: its errors go into a variable nobody reads, so a
        // folder that cannot be written does not fail the test.
        std::error_code ignored;
        fs::create_directories(seeds, ignored);
        // The loop variable is a reference into the array, so subtracting the array's start gives
        // the index: the first recipe becomes recipe0.mrproj.
        fs::copy_file(project, seeds / ("recipe" + std::to_string(&recipe - recipes) + ".mrproj"),
                      fs::copy_options::overwrite_existing, ignored);

        // The reopened movie has the same script (but for the base file's path, which the
        // project holds absolute).
        const CliResult info = cli.Run({"info", project});
        ASSERT_EQ(info.status, 0) << info.err;
        // Both texts are compared from their first line end on, which drops the line with the base
        // file's path. A text without a line end would make substr throw.
        EXPECT_EQ(info.out.substr(info.out.find('\n')), script.substr(script.find('\n')));
    }
}

TEST_F(CliProjectTest, RangeRendersPartOfTheProject) {
    const std::string project = Saved({"--reverse"}, cli.Path("all.avi"));
    // The reference comes from a direct conversion with the same edit and range, so the test shows
    // that a range means the same frames for a project as for a session.
    ASSERT_EQ(cli.Run({"convert", cli.Path("base.avi"), cli.Path("part.avi"), "--reverse",
                       "--range", "2-4"})
                  .status,
              0);
    const CliResult render =
        cli.Run({"render", project, cli.Path("rendered.avi"), "--range", "2-4"});
    ASSERT_EQ(render.status, 0) << render.err;
    EXPECT_TRUE(ReadFileText(cli.Path("part.avi")) == ReadFileText(cli.Path("rendered.avi")));
}

TEST_F(CliProjectTest, ProjectThatCannotBeRebuiltIsRefusedWithOneMessage) {
    const std::string out = cli.Path("out.avi");
    // All three questions the insertion could raise are answered in advance. The messages below
    // count entries from 1: the filter is entry 1 and the insertion entry 2, while --at makes no
    // entry.
    const std::string project = Saved(
        {"--filter", "Convert to 256 colours", "--at", "2", "--insert", cli.Path("other.avi"),
         "--answer", "depth=existing", "--answer", "rate=existing", "--answer", "size=existing"},
        cli.Path("session.avi"));
    const std::string text = ReadFileText(project);
    int edits = 0;
    // Each call starts again from the saved text and writes a new numbered file, so the damages do
    // not add up. The searched text must occur in the project: if it does not, replace gets npos
    // as its position and throws.
    const auto write = [&](const std::string& from, const std::string& to) {
        const std::string path = cli.Path("edited" + std::to_string(++edits) + ".mrproj");
        std::string edited = text;
        edited.replace(edited.find(from), from.size(), to);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(edited.data(), 1, edited.size(), file);
        std::fclose(file);
        return path;
    };
    // Removing the "library" line makes the reader look for a built-in filter of that name. The
    // truncated case searches for the whole second half of the text and replaces it with nothing,
    // so the first half remains.
    const struct {
        std::string name;
        std::string project;
        std::string message;
    } cases[] = {
        {"plug-in not installed", write("hxbmp24.so", "hxgone.so"),
         "Entry 1 (filter): the plug-in hxgone.so (filter 0, Convert to 256 colours) is not "
         "installed."},
        {"unknown built-in", write("\"library\": \"hxbmp24.so\",", ""),
         "Entry 1 (filter): there is no built-in filter Convert to 256 colours."},
        {"inserted file missing", write("\"path\": \"other.avi\"", "\"path\": \"gone.avi\""),
         "Entry 2 (insert): the file " + cli.Path("gone.avi") + " is missing."},
        {"future version", write("\"version\": 1", "\"version\": 9"),
         "written by a newer Mirastel (version 9)"},
        {"truncated", write(text.substr(text.size() / 2), ""), "The project is damaged:"},
        {"no project", cli.Path("base.avi"), "This is not a Mirastel project."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An output left by an earlier case would otherwise be taken for one written by this case.
        fs::remove(out);
        const CliResult result = cli.Run({"render", c.project, out});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Exactly one line end means one message, with no follow-up errors after it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// A history deeper than the program can read ends with a message, never by running out of
// stack: a project of 50 000 entries is refused as it is read, and an edit that would pass
// the limit is refused when it is made. Neither leaves a file.
TEST_F(CliProjectTest, AHistoryDeeperThanTheProgramReadsIsRefusedWithAMessage) {
    const std::string project = Saved({"--reverse"}, cli.Path("session.avi"));
    std::string text = ReadFileText(project);
    // This has to match the saved file to the letter, including the indentation and the order of
    // the keys. If the project writer changes its layout, the assertion below stops the test and
    // prints the text.
    const std::string entry = "{\n      \"currentFrame\": 0,\n      \"description\": "
                              "\"Reverse\",\n      \"kind\": \"reverse\"\n    }";
    const std::size_t at = text.find(entry);
    ASSERT_NE(at, std::string::npos) << text;
    std::string entries = entry;
    // The string already holds one entry, so counting from 1 adds 49999 more and makes 50000.
    for (int i = 1; i < 50000; ++i) {
        entries += ", " + entry;
    }
    text.replace(at, entry.size(), entries);
    const std::string deep = cli.Path("deep.mrproj");
    std::FILE* file = std::fopen(deep.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);

    const std::string out = cli.Path("out.avi");
    const CliResult rendered = cli.Run({"render", deep, out});
    EXPECT_EQ(rendered.status, 1) << rendered.err;
    EXPECT_NE(rendered.err.find("The project has 50000 entries, more than the program can read"),
              std::string::npos)
        << rendered.err;

    std::vector<std::string> arguments{"convert", cli.Path("base.avi"), out};
    // These edits are made one after another in a single command, so this run meets the limit
    // while editing and not while reading a project.
    arguments.insert(arguments.end(), 3100, "--reverse");
    const CliResult converted = cli.Run(arguments);
    EXPECT_EQ(converted.status, 1) << converted.err;
    EXPECT_NE(converted.err.find("as long as the program can read"), std::string::npos)
        << converted.err;

    EXPECT_FALSE(fs::exists(out));
    // Saving under a temporary name must not leave that file behind either, so the whole folder is
    // searched for its prefix.
    for (const auto& item : fs::directory_iterator(cli.Folder())) {
        EXPECT_FALSE(item.path().filename().string().starts_with("MRP-saving-")) << item.path();
    }
}

TEST_F(CliProjectTest, ChangedOrMissingBaseFileIsReportedWithTheChoiceToGoOn) {
    const std::string project = Saved({"--reverse"}, cli.Path("session.avi"));
    const std::string out = cli.Path("out.avi");
    // Only the time stamp moves, by five seconds; the contents stay the same. That is enough for
    // the file to count as changed, and it lets the render that goes on regardless be compared
    // with the session byte for byte.
    fs::last_write_time(cli.Path("base.avi"),
                        fs::last_write_time(cli.Path("base.avi")) + std::chrono::seconds(5));
    CliResult result = cli.Run({"render", project, out});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("The base file " + cli.Path("base.avi") +
                              " changed since the project was saved. To render it anyway: "
                              "--answer basechanged=go-on"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(out));
    result = cli.Run({"render", project, out, "--answer", "basechanged=go-on"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("going on as asked"), std::string::npos) << result.err;
    EXPECT_TRUE(ReadFileText(out) == ReadFileText(cli.Path("session.avi")));

    // A project moved with its base file finds it again beside itself.
    fs::create_directory(cli.Path("moved"));
    fs::rename(cli.Path("base.avi"), cli.Path("moved/base.avi"));
    fs::rename(project, cli.Path("moved/p.mrproj"));
    // The answer is still needed after the move, because renaming keeps the altered time stamp.
    result = cli.Run({"render", cli.Path("moved/p.mrproj"), out, "--answer", "basechanged=go-on"});
    EXPECT_EQ(result.status, 0) << result.err;
    fs::remove(cli.Path("moved/base.avi"));
    result = cli.Run({"info", cli.Path("moved/p.mrproj")});
    EXPECT_EQ(result.status, 1);
    // The path in the message is the one beside the moved project, not the folder where the
    // project was saved.
    EXPECT_NE(result.err.find("The base file " + cli.Path("moved/base.avi") + " is missing."),
              std::string::npos)
        << result.err;
}

// A message names a long path by its start and end, so a damaged project cannot make it huge.
TEST_F(CliProjectTest, AMissingFileWithALongPathIsNamedShortly) {
    std::string folder = "/nowhere";
    // Starting from 8 characters and adding 7 at a time, the loop stops at exactly 3900; with the
    // file name the path has 3909.
    while (folder.size() < 3900) {
        folder += "/deeper";
    }
    const std::string project = cli.Path("long.mrproj");
    // The project is written by hand with no entries, so the missing base file is the only thing
    // to report. The temporary stream closes with the statement, before the tool reads the file.
    std::ofstream(project) << "{\"format\": \"mirastel project\", \"version\": 1, \"base\": "
                              "{\"path\": \""
                           << folder << "/base.avi\", \"size\": 1, \"modified\": 1}, "
                           << "\"entries\": []}";
    const CliResult result = cli.Run({"info", project});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("The base file /nowhere/deeper/deeper"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("/deeper/base.avi is missing."), std::string::npos) << result.err;
    // The whole message must stay below 400 characters although the path alone is almost ten times
    // as long.
    EXPECT_LT(result.err.size(), 400u) << result.err;
}

} // namespace
