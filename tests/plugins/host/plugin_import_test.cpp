/*
 * Drives the host's adapter for a plug-in's import filters, from registration through opening,
 * reading and closing to options and threads. The fixture class owns one library and a prototype,
 * and most tests work on clones of that prototype. An open clone holds one load of the library,
 * and other calls give back what they loaded, so the load count and IsMapped show whether a load
 * leaked. ReadData may run in two clones at once, while the file check must not overlap within one
 * library.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>

#include "HXPluginImportFilter.h"
#include "host_fixtures.h"

namespace {

using host_test::FixturePath;
using host_test::IsMapped;

// The options block is 12 bytes, three 32-bit words, and this returns the middle one. The pointer
// must not be null.
uint32_t OptionWord(MRPFILTEROPTIONS* options) {
    return reinterpret_cast<const uint32_t*>(options)[1];
}

class PluginImportTest : public ::testing::Test {
protected:
    void SetUp() override { host_test::ResetLog(); }

    // Returns the base type, so tests that need the options cast back to HXPluginImportFilter.
    std::unique_ptr<HXImportFilter> Clone(const char* file) { return prototype.Clone(file); }

    // The order of these three members matters: the library is built from the path and the
    // prototype from the library, and members are initialised in the order they are declared.
    const std::string path = FixturePath("a_full");
    std::shared_ptr<HXFilterDLL> library = std::make_shared<HXFilterDLL>(path);
    HXPluginImportFilter prototype{library, 0};
};

TEST_F(PluginImportTest, RegistersWithTheRecordAndTheDefaultOptions) {
    ASSERT_TRUE(prototype.IsValid());
    const MRPIMPORTINFO* info = prototype.GetImportInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->extension, "fx0");
    EXPECT_EQ(info->optionsSize, 12u);
    ASSERT_NE(prototype.GetOptions(), nullptr);
    EXPECT_EQ(prototype.GetOptions()->size, 12u);
    EXPECT_EQ(OptionWord(prototype.GetOptions()), kDefaultOptionWord);
    // Registration holds the library only while it asks.
    EXPECT_EQ(library->GetLoadCount(), 0);
    EXPECT_FALSE(IsMapped(path));
}

// An invalid filter must still answer calls: it returns false or null, even when it was built
// without a library.
TEST_F(PluginImportTest, FailingInformationOrMissingExportsMakeAnInvalidFilter) {
    HXPluginImportFilter refused(library, 1);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(refused.GetImportInfo(), nullptr);

    HXPluginImportFilter incomplete(std::make_shared<HXFilterDLL>(FixturePath("b_missing")), 0);
    EXPECT_FALSE(incomplete.IsValid());
    EXPECT_FALSE(incomplete.Open());
    EXPECT_FALSE(incomplete.CanOpenFile("movie.fx0"));

    HXPluginImportFilter noLibrary(nullptr, 0);
    EXPECT_FALSE(noLibrary.IsValid());
}

TEST_F(PluginImportTest, AnOpenFileHoldsTheLibraryUntilItCloses) {
    auto clone = Clone("movie.fx0");
    ASSERT_TRUE(clone->IsValid());
    ASSERT_TRUE(clone->Open());
    EXPECT_EQ(library->GetLoadCount(), 1);
    EXPECT_EQ(clone->GetMovieInfo()->frames, 5);

    std::array<MRPSTREAMDATA*, 2> data{};
    EXPECT_TRUE(clone->ReadData(data, 2));
    // The movie has 5 frames, so frame 2 can be read and frame 7 is refused.
    EXPECT_FALSE(clone->ReadData(data, 7));
    uint32_t size = 0;
    EXPECT_TRUE(clone->GetStreamInfoSize(0, size));
    EXPECT_EQ(size, 1080u);
    EXPECT_FALSE(clone->GetStreamInfoSize(1, size));
    int32_t key = 0;
    // Frame 3 is answered with the key frame before it, 2; a negative frame is refused.
    EXPECT_TRUE(clone->GetNearestKeyFrame(0, 3, key));
    EXPECT_EQ(key, 2);
    EXPECT_FALSE(clone->GetNearestKeyFrame(0, -1, key));

    // Opening again closes first: still one load.
    ASSERT_TRUE(clone->Open());
    EXPECT_EQ(library->GetLoadCount(), 1);
    // Had the second Open skipped the close, both this number and the load count would be 2.
    EXPECT_EQ(mirastel_fixture_log.openImports.load(), 1);

    EXPECT_TRUE(clone->Close());
    EXPECT_FALSE(clone->Close());
    EXPECT_EQ(library->GetLoadCount(), 0);
    EXPECT_FALSE(IsMapped(path));
    // Reading after Close must fail in the adapter, as the library is no longer mapped.
    EXPECT_FALSE(clone->ReadData(data, 2));
}

// The load taken for the attempt has to be given back when the plug-in refuses the file, or the
// library would stay in memory with no Close to release it.
TEST_F(PluginImportTest, AFailedOpenLeavesTheLibraryUnloaded) {
    auto clone = Clone("unreadable.fx0");
    EXPECT_FALSE(clone->Open());
    EXPECT_FALSE(clone->IsOpen());
    EXPECT_EQ(library->GetLoadCount(), 0);
    EXPECT_EQ(clone->GetMovieInfo(), nullptr);
}

TEST_F(PluginImportTest, DestroyingAnOpenFilterClosesItsFile) {
    {
        // The inner block ends the clone's life without a call to Close, so the checks below see
        // what the destructor did.
        auto clone = Clone("movie.fx0");
        ASSERT_TRUE(clone->Open());
    }
    EXPECT_EQ(mirastel_fixture_log.openImports.load(), 0);
    EXPECT_EQ(library->GetLoadCount(), 0);
}

TEST_F(PluginImportTest, TwoClonesReadAtOnceWithoutTheLibraryLock) {
    auto first = Clone("first.fx0");
    auto second = Clone("second.fx0");
    ASSERT_TRUE(first->Open());
    ASSERT_TRUE(second->Open());
    EXPECT_EQ(library->GetLoadCount(), 2);

    // Each read waits inside the plug-in for the other one to arrive.
    bool firstRead = false;
    bool secondRead = false;
    // One read runs here and the other on the test's own thread. If ReadData held a lock for the
    // library, the first read would wait for a partner that could not get in.
    std::thread reader([&] {
        std::array<MRPSTREAMDATA*, 1> data{};
        firstRead = first->ReadData(data, kRendezvousFrame);
    });
    std::array<MRPSTREAMDATA*, 1> data{};
    secondRead = second->ReadData(data, kRendezvousFrame);
    // Joining comes before the flags are checked, because firstRead is written by the other
    // thread.
    reader.join();
    EXPECT_TRUE(firstRead);
    EXPECT_TRUE(secondRead);

    EXPECT_TRUE(first->Close());
    // Each clone holds its own load, so the count goes from 2 to 1 and the library stays mapped
    // until the second Close.
    EXPECT_EQ(library->GetLoadCount(), 1);
    EXPECT_TRUE(IsMapped(path));
    EXPECT_TRUE(second->Close());
    EXPECT_EQ(library->GetLoadCount(), 0);
    EXPECT_FALSE(IsMapped(path));
}

TEST_F(PluginImportTest, OtherCallsIntoOneLibraryNeverOverlap) {
    auto first = Clone("first.fx0");
    auto second = Clone("second.fx0");
    // Keep the library mapped so the threads do not race on loading it.
    ASSERT_TRUE(library->Load());
    // Each thread has a flag of its own, so neither needs a lock.
    bool allFirst = true;
    bool allSecond = true;
    std::thread checker([&] {
        for (int i = 0; i < 40; ++i) {
            // The call stands left of the && so that it is made in all 40 rounds, even after a
            // failure.
            allFirst = first->CanOpenFile("a.fx0") && allFirst;
        }
    });
    for (int i = 0; i < 40; ++i) {
        allSecond = second->CanOpenFile("b.fx0") && allSecond;
    }
    checker.join();
    // Balances the Load above, after both threads are done with the library.
    library->Unload();
    EXPECT_TRUE(allFirst);
    EXPECT_TRUE(allSecond);
    EXPECT_EQ(mirastel_fixture_log.checkersMost.load(), 1);
    EXPECT_FALSE(prototype.CanOpenFile("movie.avi"));
}

TEST_F(PluginImportTest, ACancelledDialogLeavesTheOptionsAsTheyWere) {
    auto clone = Clone("movie.fx0");
    auto& adapter = static_cast<HXPluginImportFilter&>(*clone);
    ASSERT_TRUE(adapter.HasOptions());
    // Kept to show that a cancelled dialog leaves the same block in place, not merely an equal
    // one.
    MRPFILTEROPTIONS* before = adapter.GetOptions();

    EXPECT_FALSE(adapter.ModifyOptions(nullptr));
    EXPECT_EQ(OptionWord(adapter.GetOptions()), kDefaultOptionWord);
    EXPECT_EQ(adapter.GetOptions(), before);

    int parent = 0;
    EXPECT_TRUE(adapter.ModifyOptions(&parent));
    EXPECT_EQ(OptionWord(adapter.GetOptions()), kDialogOptionWord);
    EXPECT_EQ(adapter.GetOptions()->size, 12u);

    // A clone starts from the plug-in's defaults, not from the options of its original.
    auto again = adapter.Clone("other.fx0");
    EXPECT_EQ(OptionWord(static_cast<HXPluginImportFilter&>(*again).GetOptions()),
              kDefaultOptionWord);
    EXPECT_EQ(library->GetLoadCount(), 0);
}

TEST_F(PluginImportTest, AboutBoxComesFromThePlugin) {
    EXPECT_TRUE(prototype.HasAboutBox());
    int parent = 0;
    EXPECT_TRUE(prototype.DisplayAboutBox(&parent));
    // Without a parent the plug-in's box reports failure, and the load is still given back.
    EXPECT_FALSE(prototype.DisplayAboutBox(nullptr));
    EXPECT_EQ(library->GetLoadCount(), 0);
}

TEST_F(PluginImportTest, NamedOptionsReachTheLibraryAgainAfterEveryReload) {
    std::string error;
    ASSERT_TRUE(prototype.SetOptionText("word", "5", error)) << error;
    EXPECT_EQ(mirastel_fixture_log.importOptionValue.load(), 5u);
    // The option reached the library, yet the library is unloaded again. What it remembered is
    // lost with it, so the adapter has to keep accepted values and send them again.
    EXPECT_EQ(library->GetLoadCount(), 0);
    ASSERT_TRUE(prototype.SetOptionText("word", "9", error));
    // A refused option is not kept: only the accepted value is set again.
    EXPECT_FALSE(prototype.SetOptionText("word", "many", error));
    EXPECT_EQ(error, "word takes a number");
    // The view is two characters long and includes the NUL, so it is refused although it would
    // read as 1 when cut short.
    EXPECT_FALSE(prototype.SetOptionText("word", std::string_view("1\0", 2), error));

    // Clears the calls made by SetOptionText above, so that the count below comes from the clone
    // alone.
    mirastel_fixture_log.importOptionCalls = 0;
    auto clone = Clone("movie.fx0");
    ASSERT_TRUE(clone->Open());
    EXPECT_GE(mirastel_fixture_log.importOptionCalls.load(), 1);
    // 9 replaced 5 as the accepted value, and the refused text left it unchanged.
    EXPECT_EQ(mirastel_fixture_log.importOptionValue.load(), 9u);
    clone->Close();

    HXPluginImportFilter second(library, 1);
    EXPECT_FALSE(second.SetOptionText("word", "1", error));
    HXPluginImportFilter none(std::make_shared<HXFilterDLL>(FixturePath("b_missing")), 0);
    EXPECT_FALSE(none.SetOptionText("word", "1", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
