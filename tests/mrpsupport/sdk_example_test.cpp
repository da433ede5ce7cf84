// The plug-in SDK as an outside author uses it: installed into a prefix, the example plug-in
// built against it with pkg-config, dropped into a filters folder, listed and applied by
// mirastel-cli.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_folder.h"

namespace fs = std::filesystem;

// Each step uses the result of the one before: install, query pkg-config, configure, compile, copy
// the plug-in, list it, convert with it. Failed commands therefore stop the test with their
// output. Everything is written below the ProgramFolder root and goes away with it.
TEST(PluginSdk, TheExampleBuildsAgainstTheInstalledSdkAndRuns) {
    mrptest::ProgramFolder folder;
    const fs::path prefix = folder.Root() / "prefix";
    const fs::path build = folder.Root() / "example-build";
    // mrpsupport's shared library itself comes with the programs, the SDK adds its link name.
    for (const char* component : {"runtime", "plugin-sdk"}) {
        const mrptest::RunResult install =
            mrptest::RunProcess({"cmake", "--install", MIRASTEL_BINARY_DIR, "--prefix",
                                 prefix.string(), "--component", component},
                                {}, folder.Root());
        ASSERT_EQ(install.status, 0) << component << install.out << install.err;
    }
    for (const char* file : {"include/mrpplugin.h", "include/mrpmedia.h",
                             "include/mrpsupport/ImageFilterSpace/PluginAdapter.h",
                             "include/mrpsupport/BitmapSpace/PackedRaster24.h"}) {
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    }
    fs::path pkgconfig;
    // Searched for rather than named, because the library folder's name in an install prefix
    // differs between systems.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix)) {
        if (entry.path().filename() == "mirastel-plugin.pc") {
            pkgconfig = entry.path().parent_path();
        }
    }
    ASSERT_FALSE(pkgconfig.empty()) << "mirastel-plugin.pc installed";
    // Handed to both the pkg-config calls and the configure step, so they find the SDK in this
    // prefix.
    const std::vector<std::string> environment = {"PKG_CONFIG_PATH=" + pkgconfig.string()};
    const mrptest::RunResult flags = mrptest::RunProcess(
        {"pkg-config", "--cflags", "--libs", "mirastel-plugin"}, environment, folder.Root());
    ASSERT_EQ(flags.status, 0) << flags.err;
    EXPECT_NE(flags.out.find("-lmrpsupport"), std::string::npos) << flags.out;
    // The dialogs come as an archive that needs Qt Widgets after it.
    EXPECT_TRUE(fs::exists(prefix / "include/mrpsupport/PluginDialogs.h"));
    const mrptest::RunResult dialogs = mrptest::RunProcess(
        {"pkg-config", "--libs", "mirastel-plugin-dialogs"}, environment, folder.Root());
    ASSERT_EQ(dialogs.status, 0) << dialogs.err;
    // The trailing space keeps the second search from matching the start of -lmrpsupport_dialogs.
    // Order matters because a linker takes an archive's undefined symbols from the libraries after
    // it. If the dialogs library is absent, find gives npos, which is less than nothing, and the
    // check fails.
    EXPECT_LT(dialogs.out.find("-lmrpsupport_dialogs"), dialogs.out.find("-lmrpsupport "))
        << dialogs.out;

    const mrptest::RunResult configure =
        mrptest::RunProcess({"cmake", "-S", MIRASTEL_SOURCE_DIR "/examples/plugin", "-B",
                             build.string(), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"},
                            environment, folder.Root());
    ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
    const mrptest::RunResult compile =
        mrptest::RunProcess({"cmake", "--build", build.string()}, environment, folder.Root());
    ASSERT_EQ(compile.status, 0) << compile.out << compile.err;
    // Must come before the tool runs, since Run uses the private filters folder and not the
    // build's.
    folder.AddPluginFile(build / "posterize.so");

    const mrptest::RunResult listed = folder.Run({"filters"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("Effects > Posterize (video)"), std::string::npos) << listed.out;

    const std::string in = mrptest::CorpusImage("im_bmp3-24_64x48_grad.bmp");
    const mrptest::RgbImage reference = mrptest::ReadReference("im_bmp3-24_64x48_grad", 64, 48);
    // Width 0 marks a reference that could not be read at its expected size.
    ASSERT_GT(reference.width, 0);
    const mrptest::RunResult run =
        folder.Run({"convert", in, folder.Path("out.bmp"), "--filter", "Posterize:bits=2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const mrptest::RgbImage out = mrptest::ReadBmpRgb(folder.Path("out.bmp"));
    // An unreadable output has an empty rgb and stops here; equal sizes also keep the loop's
    // indexing in range.
    ASSERT_EQ(out.rgb.size(), reference.rgb.size());
    // Differences are counted so that a bad filter gives one failure rather than up to 9216.
    int wrong = 0;
    for (std::size_t i = 0; i < out.rgb.size(); ++i) {
        // Two bits per channel keep only the top two: 200 (0xC8) becomes 192 and 100 (0x64)
        // becomes 64. The comparison adds 1 for each byte that differs.
        wrong += out.rgb[i] != (reference.rgb[i] & 0xC0);
    }
    EXPECT_EQ(wrong, 0);
}
