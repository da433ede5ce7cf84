// A pipe named where the tool expects a file (the movie, a still, a project, a palette named by
// a project's filter option) is refused with a message at once, never waited on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli_runner.h"
#include "fifo_watch.h"

namespace {

namespace fs = std::filesystem;

// Puts one named pipe behind several file names and runs the tool's commands on them, each under a
// FifoWatch that tells whether the command returned without waiting. The commands are gathered in
// a list first, the project cases being added once a real project has been saved and its palette
// path swapped for the pipe. They then run in one loop with the same expectations: status 1 and a
// message that begins with the tool's name.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CliFifoTest, APipeInPlaceOfAnInputIsRefusedWithoutWaiting) {
    CliRunner cli;
    const FifoWatch pipe(cli.Folder() / "pipe");
    ASSERT_TRUE(pipe.Made());
    for (const char* name : {"pipe.avi", "pipe.bmp", "pipe.wav", "pipe.pal", "pipe.mrproj"}) {
        // The link target is relative, so it resolves inside the runner's folder. The five
        // extensions let the same pipe pose as a movie, a still, a sound, a palette and a project.
        fs::create_symlink("pipe", cli.Folder() / name);
    }
    const std::string still = cli.Path("still.bmp");
    ASSERT_TRUE(WriteTestBitmap(still, 8, 6, 1));
    const std::string out = cli.Path("out.bmp");

    std::vector<std::vector<std::string>> commands = {
        {"info", cli.Path("pipe.avi")},
        {"info", cli.Path("pipe.bmp")},
        {"info", cli.Path("pipe.wav")},
        {"info", cli.Path("pipe.mrproj")},
        {"convert", cli.Path("pipe.avi"), out},
        {"convert", still, out, "--insert", cli.Path("pipe.bmp")},
        {"build", out, still, cli.Path("pipe.bmp")},
    };
    // A project whose reduction to 256 colours takes its palette from the pipe.
    const std::string palette = cli.Path("grey.pal");
    // The project has to be saved with a real palette of two colours; only afterwards does its
    // text point at the pipe. The temporary stream closes at the end of the statement, so the file
    // is complete before the tool runs.
    std::ofstream(palette) << "JASC-PAL\n0100\n2\n0 0 0\n255 255 255\n";
    const std::string project = cli.Path("reduce.mrproj");
    const CliResult saved = cli.Run({"convert", still, cli.Path("reduced.bmp"), "--filter",
                                     "Convert to 256 colours:palette=" + palette, "--answer",
                                     "savepalette=no", "--save-project", project});
    if (saved.status == 0) {
        std::string text = ReadText(project);
        const std::size_t at = text.find(palette);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, palette.size(), cli.Path("pipe.pal"));
        std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
        commands.push_back({"info", project});
        commands.push_back({"render", project, cli.Path("rendered.bmp")});
    } else {
        // This records a failure but does not return, so the commands already listed are still
        // tried.
        ADD_FAILURE() << "no project with a palette could be made: " << saved.err;
    }
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1] + (command.size() > 2 ? " " + command[2] : ""));
        CliResult result;
        EXPECT_TRUE(pipe.RunsWithoutWaiting([&] { result = cli.Run(command); }));
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("mirastel-cli: "), std::string::npos);
    }
    // None of the commands may have replaced or removed the pipe itself.
    EXPECT_TRUE(fs::is_fifo(pipe.Path()));
}

} // namespace
