/*
 * Checks that plug-in libraries are first described in a separate probe process, so that one that
 * crashes or hangs is left out instead of stopping the host. The fixture fills a folder with one
 * working library and three bad ones, and hands out settings that name the probe program, a cache
 * file and a time limit. The tests go in through the registry's LoadPlugins or straight through
 * ProbePluginLibraries; one of them repeats the calls with the same cache file to see which
 * verdicts are remembered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "HXFilterRegistry.h"
#include "HXPluginLoader.h"
#include "HXPluginProbe.h"
#include "HXUserInterface.h"
#include "host_fixtures.h"

namespace {

using host_test::IsMapped;
using host_test::ScratchFolder;
using namespace std::chrono_literals;

class PluginProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_test::ResetLog();
        good = folder.AddFixture("a_full", "a_full.so");
        crashInInfo = folder.AddFixture("crash_in_info", "crash_in_info.so");
        crashInConstructor = folder.AddFixture("crash_in_constructor", "crash_in_constructor.so");
        hang = folder.AddFixture("hang_in_info", "hang_in_info.so");
        // Just the top folder is made here. The levels below it and the cache file are left to the
        // probing code, so a test can check the modes they are created with.
        std::filesystem::create_directory(cacheFolder.Path() / "cache");
    }

    // Long enough that a crashing child under a sanitizer, which symbolises its report before it
    // ends, is not taken for a hung one on a busy machine.
    HXPluginProbeSettings Settings() const {
        return {PLUGIN_PROBE_PROGRAM,
                (cacheFolder.Path() / "cache" / "Halvex" / "Mirastel" / "plugin-probe").string(),
                5000ms};
    }

    HXScriptedUserInterface ui;
    ScratchFolder folder;
    // Kept apart from the scanned folder. GoogleTest builds a new fixture object for each test, so
    // each one starts without cached verdicts.
    ScratchFolder cacheFolder;
    std::string good, crashInInfo, crashInConstructor, hang;
};

TEST_F(PluginProbeTest, LibrariesThatCrashOrHangWhileDescribedAreLeftOutWithOneMessage) {
    HXFilterRegistry registry;
    registry.SetPluginProbe(Settings());
    EXPECT_TRUE(registry.LoadPlugins(folder.Path().string(), ui, nullptr));

    // The good library is registered as without the probe; the others never reach this process.
    EXPECT_EQ(registry.ImportFilters().size(), 1u);
    EXPECT_EQ(registry.ExportFilters().size(), 2u);
    EXPECT_EQ(registry.EditFilters().size(), 2u);
    // The log counts calls made in this process, so 1 means the working library alone was asked
    // here, once; the probe's own calls happen in another process.
    EXPECT_EQ(mirastel_fixture_log.pluginInfoCalls.load(), 1);
    for (const std::string& path : {crashInInfo, crashInConstructor, hang}) {
        EXPECT_FALSE(IsMapped(path)) << path;
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    EXPECT_NE(text.find(crashInInfo + " (it crashed)"), std::string::npos) << text;
    EXPECT_NE(text.find(crashInConstructor + " (it crashed)"), std::string::npos) << text;
    EXPECT_NE(text.find(hang + " (it did not answer within 5 s)"), std::string::npos) << text;
    EXPECT_EQ(text.find(good), std::string::npos) << text;
}

TEST_F(PluginProbeTest, OnlyNewOrChangedLibrariesAreDescribedAgain) {
    const HXPluginProbeSettings settings = Settings();
    // The library with the aborting constructor is left out, so that the registry further down,
    // which scans all four, meets exactly one without a cached verdict and shows one message.
    const std::vector<std::string> paths = {good, crashInInfo, hang};
    const auto first = ProbePluginLibraries(paths, settings);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].verdict, HXPluginVerdict::Described);
    EXPECT_EQ(first[1].verdict, HXPluginVerdict::Crashed);
    EXPECT_EQ(first[2].verdict, HXPluginVerdict::Hung);
    for (const auto& outcome : first) {
        EXPECT_TRUE(outcome.probedNow);
    }
    struct stat status {};
    ASSERT_EQ(::stat(settings.cacheFile.c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions: owner only, for the file and for
    // its folder.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(std::filesystem::path(settings.cacheFile).parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // Unchanged: the verdicts come from the cache, and a later start says nothing more.
    const auto second = ProbePluginLibraries(paths, settings);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_FALSE(second[i].probedNow) << paths[i];
        EXPECT_EQ(second[i].verdict, first[i].verdict) << paths[i];
    }
    {
        HXFilterRegistry registry;
        registry.SetPluginProbe(settings);
        registry.LoadPlugins(folder.Path().string(), ui, nullptr);
        ASSERT_EQ(ui.messages.size(), 1u); // the constructor that aborts was new
        EXPECT_EQ(ui.messages[0].text.find(hang), std::string::npos);
        EXPECT_EQ(registry.EditFilters().size(), 2u);
    }

    // A hanging library replaced by a working one is described again, and loaded.
    std::filesystem::copy_file(host_test::FixturePath("a_full"), hang,
                               std::filesystem::copy_options::overwrite_existing);
    // Only the contents behind the third path changed, so the crash verdict at index 1 still comes
    // from the cache.
    const auto third = ProbePluginLibraries(paths, settings);
    EXPECT_FALSE(third[0].probedNow);
    EXPECT_FALSE(third[1].probedNow);
    EXPECT_TRUE(third[2].probedNow);
    EXPECT_EQ(third[2].verdict, HXPluginVerdict::Described);
}

TEST_F(PluginProbeTest, WithoutAProbeProgramLibrariesAreDescribedHere) {
    // With an empty program path nothing is probed: even the hanging library is passed on as
    // Described, with probedNow false, and no cache file is written.
    const auto outcomes = ProbePluginLibraries(std::vector<std::string>{good, hang},
                                               {"", Settings().cacheFile, 5000ms});
    for (const auto& outcome : outcomes) {
        EXPECT_FALSE(outcome.probedNow);
        EXPECT_EQ(outcome.verdict, HXPluginVerdict::Described);
    }
    EXPECT_FALSE(std::filesystem::exists(Settings().cacheFile));
}

} // namespace
