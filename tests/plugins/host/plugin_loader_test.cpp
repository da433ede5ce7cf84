#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "HXFilterRegistry.h"
#include "HXPluginLoader.h"
#include "HXProgress.h"
#include "HXUserInterface.h"
#include "host_fixtures.h"

namespace {

using host_test::IsMapped;
using host_test::ScratchFolder;

class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { host_test::ResetLog(); }

    HXScriptedUserInterface ui;
    ScratchFolder folder;
    HXFilterRegistry registry;
};

TEST_F(PluginLoaderTest, RegistersTheValidFiltersOfEveryLibraryAndSkipsTheRest) {
    const std::string full = folder.AddFixture("a_full", "a_full.so");
    const std::string missing = folder.AddFixture("b_missing", "b_missing.so");
    const std::string refused = folder.AddFixture("c_refuse", "c_refuse.so");
    const std::string noInfo = folder.AddFixture("d_noinfo", "d_noinfo.so");
    folder.AddFile("x.so", "#!/bin/sh\necho not a library\n");
    folder.AddFile("notes.txt", "not looked at");
    std::filesystem::create_directory(folder.Path() / "folder.so");

    registry.SetMenusDirty(false);
    HXSilentProgress progress;
    EXPECT_TRUE(registry.LoadPlugins(folder.Path().string(), ui, &progress));
    EXPECT_TRUE(registry.MenusDirty());

    // a_full: import 0 (1 refuses its record), export 0 and 2 (1 fails its defaults), edit 0
    // and 4 (1..3 have impossible option sizes, 5 refuses its record). b_missing: nothing.
    ASSERT_EQ(registry.ImportFilters().size(), 1u);
    EXPECT_STREQ(registry.ImportFilters()[0]->GetImportInfo()->name, "Fixture Movie");
    ASSERT_EQ(registry.ExportFilters().size(), 2u);
    EXPECT_STREQ(registry.ExportFilters()[0]->GetExportInfo()->name, "Fixture Plain");
    EXPECT_STREQ(registry.ExportFilters()[1]->GetExportInfo()->name, "Fixture Options");
    ASSERT_EQ(registry.EditFilters().size(), 2u);
    EXPECT_EQ(registry.EditFilters()[0]->GetFilterIndex(), 0);
    EXPECT_EQ(registry.EditFilters()[1]->GetFilterIndex(), 4);

    const std::string saveTypes = registry.BuildExportFilterString(HXFilterRegistry::kAllStreams);
    EXPECT_EQ(saveTypes.find("Fixture Broken"), std::string::npos);
    EXPECT_NE(saveTypes.find("Fixture Options"), std::string::npos);

    // Only the library that refused its record is reported, once.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Plugin: " + refused + " is not a valid Mirastel plugin filter.");
    EXPECT_EQ(ui.messages[0].icon, HXMessageIcon::Stop);

    // Five *.so files were scanned; two libraries were accepted.
    EXPECT_EQ(progress.GetMinimum(), 0);
    EXPECT_EQ(progress.GetMaximum(), 5);
    EXPECT_EQ(progress.GetPos(), 2);
    EXPECT_EQ(progress.GetText(), (folder.Path() / "x.so").string());

    // Registration leaves no library in memory.
    for (const std::string& path : {full, missing, refused, noInfo}) {
        EXPECT_FALSE(IsMapped(path)) << path;
    }
    auto reduce = registry.CreateTo8BitFilter();
    ASSERT_NE(reduce, nullptr);
    EXPECT_EQ(reduce->GetModuleName(), full);
}

// The version field is the plug-in's to fill; the loader takes a library whatever it says.
TEST_F(PluginLoaderTest, TheVersionFieldDoesNotDecideWhetherALibraryLoads) {
    const std::string current = folder.AddFixture("a_full", "a_current.so");
    const std::string zero = folder.AddFixture("g_version0", "g_zero.so");
    const std::string later = folder.AddFixture("h_version999", "h_later.so");
    EXPECT_TRUE(registry.LoadPlugins(folder.Path().string(), ui, nullptr));
    EXPECT_TRUE(ui.messages.empty());
    const std::string modules[] = {current, zero, later};
    ASSERT_EQ(registry.EditFilters().size(), 2 * std::size(modules));
    for (std::size_t i = 0; i < registry.EditFilters().size(); ++i) {
        EXPECT_EQ(registry.EditFilters()[i]->GetModuleName(), modules[i / 2]);
    }
}

TEST_F(PluginLoaderTest, LoadsLibrariesInNameOrder) {
    const std::string second = folder.AddFixture("a_full", "m_second.so");
    const std::string first = folder.AddFixture("a_full", "b_first.so");
    EXPECT_TRUE(registry.LoadPlugins(folder.Path().string(), ui, nullptr));
    ASSERT_EQ(registry.EditFilters().size(), 4u);
    EXPECT_EQ(registry.EditFilters()[0]->GetModuleName(), first);
    EXPECT_EQ(registry.EditFilters()[1]->GetModuleName(), first);
    EXPECT_EQ(registry.EditFilters()[2]->GetModuleName(), second);
    EXPECT_EQ(registry.EditFilters()[3]->GetModuleName(), second);
}

TEST_F(PluginLoaderTest, AnEmptyOrMissingFolderLoadsNothingAndSucceeds) {
    HXSilentProgress progress;
    EXPECT_TRUE(registry.LoadPlugins(folder.Path().string(), ui, &progress));
    EXPECT_EQ(progress.GetMaximum(), 0);
    EXPECT_TRUE(registry.LoadPlugins((folder.Path() / "absent").string(), ui, &progress));
    EXPECT_TRUE(registry.ImportFilters().empty());
    EXPECT_TRUE(registry.EditFilters().empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PluginLoaderTest, CancellingEndsTheScanAndKeepsWhatWasLoaded) {
    folder.AddFixture("a_full", "a.so");
    folder.AddFixture("a_full", "b.so");
    // Updates: range, position and text for a.so, then the position for b.so is refused.
    HXSilentProgress progress(4);
    EXPECT_FALSE(registry.LoadPlugins(folder.Path().string(), ui, &progress));
    EXPECT_EQ(registry.EditFilters().size(), 2u);

    HXFilterRegistry untouched;
    HXSilentProgress refusedAtOnce(1);
    EXPECT_FALSE(untouched.LoadPlugins(folder.Path().string(), ui, &refusedAtOnce));
    EXPECT_TRUE(untouched.EditFilters().empty());
}

// A library that reports far more filters than it has must neither hang the start nor fill the
// memory: each kind stops at the first number it does not describe or at the cap, and the
// options blocks of the prototypes stay within a bound. The trace says what was cut.
TEST_F(PluginLoaderTest, DoesNotTrustTheFilterCountsALibraryReports) {
    const std::string liar = folder.AddFixture("f_liar", "f_liar.so");
    ::setenv("MIRASTEL_DEBUG", "1", 1);
    ::testing::internal::CaptureStderr();
    const bool loaded = registry.LoadPlugins(folder.Path().string(), ui, nullptr);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    ::unsetenv("MIRASTEL_DEBUG");
    EXPECT_TRUE(loaded);

    EXPECT_EQ(registry.ImportFilters().size(), 2u);
    EXPECT_EQ(mirastel_fixture_log.importInfoCalls.load(), 3);
    EXPECT_EQ(registry.ExportFilters().size(), std::size_t(kMaxPluginFiltersPerKind));
    EXPECT_EQ(mirastel_fixture_log.exportInfoCalls.load(), kMaxPluginFiltersPerKind);
    // 16 MiB blocks: four fit the 64 MiB bound; the fifth ends the registration.
    EXPECT_EQ(registry.EditFilters().size(), 4u);
    EXPECT_EQ(mirastel_fixture_log.editInfoCalls.load(), 5);

    EXPECT_NE(trace.find("Plugin " + liar +
                         " declares 2147483647 import filters but does not "
                         "describe number 2"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("declares 2147483647 export filters; only the first 256 are looked at"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("edit filter 4 would take the filters' options past"), std::string::npos)
        << trace;
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(IsMapped(liar));
}

TEST(PluginFolderTest, IsTheFiltersFolderBesideTheProgram) {
    const std::filesystem::path folder = GetPluginFolder();
    EXPECT_EQ(folder.filename(), "filters");
    EXPECT_TRUE(std::filesystem::equivalent(
        folder.parent_path(), std::filesystem::path(MIRASTEL_BINARY_DIR) / "tests" / "bin"));
}

} // namespace

// A second name for a library (a link to it, in the folder or from elsewhere) registers its
// filters once, under the first name in order.
TEST_F(PluginLoaderTest, ALibraryReachedUnderTwoNamesIsRegisteredOnce) {
    const std::string full = folder.AddFixture("a_full", "b_full.so");
    std::filesystem::create_symlink(full, folder.Path() / "a_link.so");
    std::filesystem::create_hard_link(full, folder.Path() / "c_hard.so");
    ScratchFolder elsewhere;
    const std::string outside = elsewhere.AddFixture("e_nopreferred", "outside.so");
    std::filesystem::create_symlink(outside, folder.Path() / "d_outside.so");

    EXPECT_EQ(FindPluginLibraries(folder.Path().string()),
              (std::vector<std::string>{(folder.Path() / "a_link.so").string(),
                                        (folder.Path() / "d_outside.so").string()}));
    EXPECT_TRUE(registry.LoadPlugins(folder.Path().string(), ui, nullptr));
    // a_full's 1 import, 2 export and 2 edit filters, and e_nopreferred's.
    EXPECT_EQ(registry.ImportFilters().size(), 2u);
    EXPECT_EQ(registry.EditFilters().size(), 4u);
    EXPECT_TRUE(ui.messages.empty());
}
