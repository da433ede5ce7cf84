/*
 * Drives the host's adapter for a plug-in's export filters against prepared libraries. A test
 * builds a HXPluginExportFilter from a library and a filter index, clones it for an output name,
 * and takes the clone through GetPreferredFormat, Open, WriteData and Close. Besides return values
 * it watches the library's load count, which must be back at zero when no file is open, and
 * mirastel_fixture_log, a global that outlives a single test and so is reset in SetUp.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "HXPluginExportFilter.h"
#include "host_fixtures.h"

namespace {

using host_test::FixturePath;

// Reads bytes 4 to 7 of the block without a null check, so the filter must have options: filter 2
// of a_full does, while filter 0 returns null.
uint32_t OptionWord(MRPFILTEROPTIONS* options) {
    return reinterpret_cast<const uint32_t*>(options)[1];
}

class PluginExportTest : public ::testing::Test {
protected:
    void SetUp() override { host_test::ResetLog(); }

    // Adapters share ownership of this object; the test keeps its own share to read the load count
    // after they have used it.
    std::shared_ptr<HXFilterDLL> library = std::make_shared<HXFilterDLL>(FixturePath("a_full"));
};

// The index picks the outcome: 0 is valid without options, 1 is invalid, 2 is valid with an
// options block.
TEST_F(PluginExportTest, AFailingDefaultsCallMakesTheFilterUnusable) {
    HXPluginExportFilter plain(library, 0);
    HXPluginExportFilter broken(library, 1);
    HXPluginExportFilter withOptions(library, 2);
    EXPECT_TRUE(plain.IsValid());
    EXPECT_EQ(plain.GetOptions(), nullptr);
    EXPECT_FALSE(broken.IsValid());
    EXPECT_EQ(broken.GetExportInfo(), nullptr);
    EXPECT_FALSE(broken.HasOptions());
    // This has to stop the test on failure, because the next check reads through the options
    // pointer.
    ASSERT_TRUE(withOptions.IsValid());
    EXPECT_EQ(OptionWord(withOptions.GetOptions()), kDefaultOptionWord);

    HXPluginExportFilter incomplete(std::make_shared<HXFilterDLL>(FixturePath("b_missing")), 0);
    EXPECT_FALSE(incomplete.IsValid());
    // All three adapters on this library are still alive here, so existing is not enough to keep
    // it loaded.
    EXPECT_EQ(library->GetLoadCount(), 0);
}

TEST_F(PluginExportTest, AnOpenFileHoldsTheLibraryUntilItCloses) {
    HXPluginExportFilter prototype(library, 0);
    auto clone = prototype.Clone("out.fx0");
    ASSERT_TRUE(clone->IsValid());
    EXPECT_EQ(clone->GetFile(), "out.fx0");

    MRPVIDEOSTREAMINFO video{};
    // Slot 0 carries the video description through the generic stream type; the null in slot 1
    // means there is no second stream.
    std::array<MRPSTREAMINFO*, 2> streams{reinterpret_cast<MRPSTREAMINFO*>(&video), nullptr};
    EXPECT_TRUE(clone->GetPreferredFormat(streams));
    const MRPMOVIEINFO movie{sizeof(MRPMOVIEINFO), 3, 40000, 1};
    ASSERT_TRUE(clone->Open(movie, streams));
    EXPECT_EQ(library->GetLoadCount(), 1);
    std::array<MRPSTREAMDATA*, 2> data{};
    EXPECT_TRUE(clone->WriteData(data, 0));
    EXPECT_TRUE(clone->Close());
    // The first Close took the count from 1 to 0. A second one has to report failure and must not
    // unload again.
    EXPECT_FALSE(clone->Close());
    EXPECT_FALSE(clone->WriteData(data, 1));
    EXPECT_EQ(library->GetLoadCount(), 0);

    // An empty name still gives a valid filter, which reports an empty file name.
    auto unbound = prototype.Clone({});
    EXPECT_TRUE(unbound->IsValid());
    EXPECT_EQ(unbound->GetFile(), "");
}

// A file the host has made and opened is handed over as it is; without one the name is.
TEST_F(PluginExportTest, TheHostsOpenFileIsHandedOverInsteadOfItsName) {
    HXPluginExportFilter prototype(library, 0);
    auto clone = prototype.Clone("made.fx0");
    MRPVIDEOSTREAMINFO video{};
    std::array<MRPSTREAMINFO*, 2> streams{reinterpret_cast<MRPSTREAMINFO*>(&video), nullptr};
    const MRPMOVIEINFO movie{sizeof(MRPMOVIEINFO), 3, 40000, 1};
    // The test never opens 37; it is only a number to be found again in the log.
    clone->SetOutputDescriptor(37);
    ASSERT_TRUE(clone->Open(movie, streams));
    EXPECT_TRUE(clone->Close());
    EXPECT_EQ(mirastel_fixture_log.exportDescriptor.load(), 37);
    EXPECT_TRUE(mirastel_fixture_log.exportDescriptorNamed.load());
    EXPECT_EQ(mirastel_fixture_log.exportsByPath.load(), 0);

    // A negative descriptor goes back to handing over the name. The log is not reset in between,
    // so exportsByPath moves from 0 to 1 with this second Open of the same clone.
    clone->SetOutputDescriptor(-1);
    ASSERT_TRUE(clone->Open(movie, streams));
    EXPECT_TRUE(clone->Close());
    EXPECT_EQ(mirastel_fixture_log.exportsByPath.load(), 1);
}

TEST_F(PluginExportTest, WithoutPreferredFormatsTheStreamsAreWrittenAsTheyAre) {
    HXPluginExportFilter prototype(std::make_shared<HXFilterDLL>(FixturePath("e_nopreferred")), 0);
    ASSERT_TRUE(prototype.IsValid());
    auto clone = prototype.Clone("out.fx0");
    MRPVIDEOSTREAMINFO video{};
    // Values other than zero make it visible if the adapter clears or rewrites the header.
    video.header.biWidth = 7;
    video.header.biHeight = 5;
    video.header.biBitCount = 8;
    const MRPVIDEOSTREAMINFO before = video;
    std::array<MRPSTREAMINFO*, 2> streams{reinterpret_cast<MRPSTREAMINFO*>(&video), nullptr};
    // The missing preference counts as success, with the streams left alone, so a caller can go on
    // to Open without a special case.
    ASSERT_TRUE(clone->GetPreferredFormat(streams));
    EXPECT_EQ(std::memcmp(&video, &before, sizeof(video)), 0);
    ASSERT_TRUE(clone->Open(MRPMOVIEINFO{sizeof(MRPMOVIEINFO), 1, 40000, 1}, streams));
    std::array<MRPSTREAMDATA*, 2> data{};
    EXPECT_TRUE(clone->WriteData(data, 0));
    EXPECT_TRUE(clone->Close());
}

TEST_F(PluginExportTest, ACancelledDialogLeavesTheOptionsAsTheyWere) {
    HXPluginExportFilter plain(library, 0);
    EXPECT_FALSE(plain.ModifyOptions(nullptr)) << "no options block, nothing to change";

    HXPluginExportFilter adapter(library, 2);
    ASSERT_TRUE(adapter.HasOptions());
    EXPECT_FALSE(adapter.ModifyOptions(nullptr));
    EXPECT_EQ(OptionWord(adapter.GetOptions()), kDefaultOptionWord);
    // Any non-null address serves as the parent here; with a null parent the dialog call fails and
    // stands for a cancelled one.
    int parent = 0;
    EXPECT_TRUE(adapter.ModifyOptions(&parent));
    EXPECT_EQ(OptionWord(adapter.GetOptions()), kDialogOptionWord);
    auto clone = adapter.Clone("out.fx0");
    EXPECT_EQ(OptionWord(static_cast<HXPluginExportFilter&>(*clone).GetOptions()),
              kDefaultOptionWord);
}

TEST_F(PluginExportTest, NamedOptionsAreSetOnlyWhenTheFilterAcceptsThem) {
    std::string error;
    HXPluginExportFilter plain(library, 0);
    EXPECT_FALSE(plain.SetOptionText("word", "5", error));
    EXPECT_EQ(error, "this export filter has no options");

    HXPluginExportFilter adapter(library, 2);
    struct Case {
        const char* key;
        const char* value;
        const char* error; // null: accepted
        uint32_t word;     // the option word afterwards
    };
    // The rows run in order on one adapter, so the expected word depends on the rows before. 123
    // is accepted and survives four refusals, then 77 replaces it. 4294967296 is one more than a
    // uint32_t holds and must be refused, not wrapped to 0.
    const Case cases[] = {
        {"word", "123", nullptr, 123u},
        {"word", "12x", "word must be a decimal number", 123u},
        {"colour", "1", "unknown option; the only one is word", 123u},
        {"word", "", "word must be a decimal number", 123u},
        {"word", "4294967296", "word must be a decimal number", 123u},
        {"word", "77", nullptr, 77u},
    };
    for (const Case& c : cases) {
        // Starting from old text proves that an accepted option clears the message, since success
        // expects an empty string.
        error = "stale";
        const bool set = adapter.SetOptionText(c.key, c.value, error);
        EXPECT_EQ(set, c.error == nullptr) << c.key << "=" << c.value;
        EXPECT_EQ(error, c.error != nullptr ? c.error : "") << c.key << "=" << c.value;
        EXPECT_EQ(OptionWord(adapter.GetOptions()), c.word) << c.key << "=" << c.value;
    }
    // Text the plug-in could only see cut short at the NUL is refused before it is called.
    EXPECT_FALSE(adapter.SetOptionText("word",
                                       std::string_view("5\0"
                                                        "1",
                                                        3),
                                       error));
    // The wording is left open here; a refusal only has to give some message.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(OptionWord(adapter.GetOptions()), 77u);

    // A clone starts from the defaults; the options it is given are its own.
    auto clone = adapter.Clone("out.fx0");
    // The cast holds because the clone of a HXPluginExportFilter is one as well.
    auto& cloned = static_cast<HXPluginExportFilter&>(*clone);
    EXPECT_EQ(OptionWord(cloned.GetOptions()), kDefaultOptionWord);
    EXPECT_TRUE(cloned.SetOptionText("word", "8", error));
    EXPECT_EQ(OptionWord(cloned.GetOptions()), 8u);
    EXPECT_EQ(OptionWord(adapter.GetOptions()), 77u);
}

} // namespace
