/*
 * Tests how a plug-in library is loaded, counted, queried and released, using small fixture
 * libraries and some files that are no libraries at all. Load and Unload work as a pair around a
 * counter, and the mapping lives from the first load to the last unload. What the object reports
 * is compared with two outside witnesses: the call log that the fixtures write to, and the dynamic
 * loader's own view through IsMapped.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "HXFilterDLL.h"
#include "host_fixtures.h"

namespace {

using host_test::FixturePath;
using host_test::IsMapped;

class FilterDllTest : public ::testing::Test {
protected:
    // The log is shared by the whole process, so counts from an earlier test would otherwise show
    // up in this one.
    void SetUp() override { host_test::ResetLog(); }
};

TEST_F(FilterDllTest, LoadsAreCountedAndTheLastUnloadFreesTheLibrary) {
    const std::string path = FixturePath("a_full");
    HXFilterDLL library(path);
    ASSERT_TRUE(library.Load());
    ASSERT_TRUE(library.Load());
    EXPECT_EQ(library.GetLoadCount(), 2);
    // Only the first load maps the file and asks for the library's record.
    EXPECT_EQ(mirastel_fixture_log.pluginInfoCalls.load(), 1);
    const MRPPLUGININFO info = library.GetPluginInfo();
    EXPECT_STREQ(info.name, "Fixture");
    EXPECT_EQ(info.importFilters, 2);
    EXPECT_EQ(info.exportFilters, 3);
    EXPECT_EQ(info.editFilters, 6);

    // Lowers the count from 2 to 1, so the file stays mapped and its entry points stay usable. The
    // second unload brings it to 0 and frees both.
    EXPECT_TRUE(library.Unload());
    EXPECT_TRUE(IsMapped(path));
    EXPECT_TRUE(library.HasExport(HXPluginExport::Filter));
    EXPECT_TRUE(library.Unload());
    EXPECT_EQ(library.GetLoadCount(), 0);
    EXPECT_FALSE(IsMapped(path));
    for (std::size_t i = 0; i < kPluginExportCount; ++i) {
        EXPECT_FALSE(library.HasExport(static_cast<HXPluginExport>(i))) << i;
    }
    // A call with the library gone finds no entry point instead of jumping into freed code.
    EXPECT_EQ(library.Filter(nullptr, nullptr, 0), 0u);
    // One unload too many still succeeds, and the count stays at 0 instead of turning negative.
    EXPECT_TRUE(library.Unload());
    EXPECT_EQ(library.GetLoadCount(), 0);

    // Loaded again, every name is resolved afresh.
    ASSERT_TRUE(library.Load());
    EXPECT_EQ(mirastel_fixture_log.pluginInfoCalls.load(), 2);
    EXPECT_TRUE(library.HasExport(HXPluginExport::CanOpenFile));
    library.Unload();
}

TEST_F(FilterDllTest, ResolvesEveryExportByName) {
    HXFilterDLL full(FixturePath("a_full"));
    ASSERT_TRUE(full.Load());
    for (std::size_t i = 0; i < kPluginExportCount; ++i) {
        const auto which = static_cast<HXPluginExport>(i);
        EXPECT_TRUE(full.HasExport(which)) << PluginExportName(which);
    }
    full.Unload();

    HXFilterDLL missing(FixturePath("b_missing"));
    // A library that lacks some functions still loads. Callers have to ask HasExport for what they
    // need.
    ASSERT_TRUE(missing.Load());
    for (HXPluginExport absent :
         {HXPluginExport::ReadData, HXPluginExport::WriteData, HXPluginExport::Filter}) {
        EXPECT_FALSE(missing.HasExport(absent)) << PluginExportName(absent);
    }
    EXPECT_TRUE(missing.HasExport(HXPluginExport::GetImportInformation));
    missing.Unload();
    // The spelling is part of the expected export name and must stay as it is.
    EXPECT_EQ(PluginExportName(HXPluginExport::ModifyDetaultImportOptions),
              "ModifyDetaultImportOptions");
}

TEST_F(FilterDllTest, RefusedLibrariesSayWhyAndAreNotKeptMapped) {
    host_test::ScratchFolder folder;
    struct Case {
        std::string path;
        HXLoadFailure reason;
    };
    // The first two are real shared objects that are turned down after they have been opened, for
    // lack of a record or because of its contents. The other three never get past the dynamic
    // loader: plain text, an empty file and a path where nothing exists.
    const Case cases[] = {
        {FixturePath("d_noinfo"), HXLoadFailure::NotAPlugin},
        {FixturePath("c_refuse"), HXLoadFailure::NotValid},
        {folder.AddFile("x.so", "this is not a shared object\n"), HXLoadFailure::CannotLoad},
        {folder.AddFile("empty.so", ""), HXLoadFailure::CannotLoad},
        {(folder.Path() / "absent.so").string(), HXLoadFailure::CannotLoad},
    };
    for (const Case& c : cases) {
        HXFilterDLL library(c.path);
        HXLoadFailure reason = HXLoadFailure::NotAPlugin;
        EXPECT_FALSE(library.Load(&reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_EQ(library.GetLoadCount(), 0);
        // Turning a library down has to give back the mapping made to inspect it.
        EXPECT_FALSE(IsMapped(c.path)) << c.path;
        EXPECT_FALSE(library.HasExport(HXPluginExport::GetPluginInfo));
    }
}

TEST_F(FilterDllTest, DestructionFreesALibraryStillLoaded) {
    const std::string path = FixturePath("a_full");
    {
        // Two loads are left without an unload, so the destructor must release the library
        // whatever the count is.
        HXFilterDLL library(path);
        ASSERT_TRUE(library.Load());
        ASSERT_TRUE(library.Load());
    }
    EXPECT_FALSE(IsMapped(path));
}

TEST_F(FilterDllTest, LoadFailureIsTracedOnlyInDebugMode) {
    host_test::ScratchFolder folder;
    const std::string path = folder.AddFile("x.so", "not ELF");

    // Cleared first so that the caller's environment does not decide the outcome. Both settings
    // are tried in one process, so the variable must not be remembered from the first failure.
    unsetenv("MIRASTEL_DEBUG");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HXFilterDLL(path).Load());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    setenv("MIRASTEL_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HXFilterDLL(path).Load());
    const std::string trace = testing::internal::GetCapturedStderr();
    // Cleared again before the checks, to keep later tests quiet.
    unsetenv("MIRASTEL_DEBUG");
    // rfind with position 0 tests for a prefix. The rest of the line is the loader's own error
    // text, which differs between systems.
    EXPECT_EQ(trace.rfind("Load Library " + path + " failed, error = ", 0), 0u) << trace;
    EXPECT_EQ(trace.back(), '\n');
}

} // namespace
