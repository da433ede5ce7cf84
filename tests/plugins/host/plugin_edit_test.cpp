/*
 * Tests the edit filter that wraps one entry of a plug-in library. A filter reads its record,
 * default options and capabilities when it is constructed, and afterwards holds the library loaded
 * only while a stream is open. The tests follow this through the library's load count and through
 * the shared log, which tells how often the plug-in itself was called. Filters on the same library
 * share one HXFilterDLL, so a load that is not given back would show in its count.
 */
#include <gtest/gtest.h>

#include <memory>

#include "HXPluginEditFilter.h"
#include "host_fixtures.h"

namespace {

using host_test::FixturePath;
using host_test::IsMapped;

// Edit filters of the full fixture.
constexpr int32_t kPlain = 0;
constexpr int32_t kDialog = 4;
constexpr int32_t kRefusedInfo = 5;

// Reads the second 32-bit word of the block, where the fixture keeps its value. The block must not
// be null and must hold at least eight bytes.
uint32_t OptionWord(MRPFILTEROPTIONS* options) {
    return reinterpret_cast<const uint32_t*>(options)[1];
}

// The library object is created but not loaded here; loading is left to the filters. The two
// formats start zeroed, and a test changes them where the fixture should react.
class PluginEditTest : public ::testing::Test {
protected:
    void SetUp() override { host_test::ResetLog(); }

    const std::string path = FixturePath("a_full");
    std::shared_ptr<HXFilterDLL> library = std::make_shared<HXFilterDLL>(path);
    MRPIMAGEDATAFORMAT input{};
    MRPIMAGEDATAFORMAT output{};
};

TEST_F(PluginEditTest, OptionsSizesOneToThreeAndRefusedRecordsAreRejected) {
    struct Case {
        int32_t index;
        bool valid;
        bool hasBlock;
    };
    // A missing block does not by itself mean a bad filter: kPlain has no options and is valid.
    // Indexes 1 to 3 are the ones with option sizes too small to accept, and the last one has its
    // record refused by the plug-in.
    const Case cases[] = {{kPlain, true, false}, {1, false, false},
                          {2, false, false},     {3, false, false},
                          {kDialog, true, true}, {kRefusedInfo, false, false}};
    for (const Case& c : cases) {
        HXPluginEditFilter filter(library, c.index);
        EXPECT_EQ(filter.IsValid(), c.valid) << c.index;
        EXPECT_EQ(filter.GetOptions() != nullptr, c.hasBlock) << c.index;
    }
    // This library lacks the Filter export among others, so its filters are unusable even though
    // the library loads.
    HXPluginEditFilter incomplete(std::make_shared<HXFilterDLL>(FixturePath("b_missing")), 0);
    EXPECT_FALSE(incomplete.IsValid());
    // Construction needs the library for a moment and must give it back, whether the filter was
    // accepted or not.
    EXPECT_EQ(library->GetLoadCount(), 0);
}

TEST_F(PluginEditTest, AFilterWithoutOptionsIsGivenANullBlockInEveryCall) {
    HXPluginEditFilter filter(library, kPlain);
    ASSERT_TRUE(filter.IsValid());
    MRPFILTERDATA data{sizeof(MRPFILTERDATA), MRP_FILTER_VIDEO, nullptr, nullptr};
    EXPECT_TRUE(filter.GetOutputFormat(&input, &output));
    EXPECT_TRUE(filter.SetSize(320, 240));
    EXPECT_TRUE(filter.SetPalette(input.colours, 256));
    ASSERT_TRUE(filter.OpenStream(&input, &output));
    EXPECT_TRUE(filter.Filter(&data));
    EXPECT_TRUE(filter.CloseStream());
    // One for each call above: output format, size, palette, open, filter and close.
    EXPECT_EQ(mirastel_fixture_log.nullOptionsCalls.load(), 6);
    EXPECT_EQ(mirastel_fixture_log.blockOptionsCalls.load(), 0);
    EXPECT_FALSE(filter.ModifyOptions(&data)) << "nothing to modify";
}

TEST_F(PluginEditTest, CapabilitiesAreReadFromTheLowSixteenBitsAtEveryConstruction) {
    HXPluginEditFilter filter(library, kPlain);
    // The constructor asks for every code once.
    EXPECT_EQ(mirastel_fixture_log.capsCalls.load(), MRP_CAP_COUNT);
    // Only the low half of an answer counts. 0x10000 has a low half of 0 and means no, 0x20001
    // leaves 1 and means yes, and 0xFFFF is yes as well.
    struct Case {
        int32_t code;
        bool value;
    };
    // The fixture answers 0x10000 for code 0, 0x20001 for code 3, 0xFFFF for code 7, 0 else.
    const Case cases[] = {{MRP_CAP_NOT_ASKED, false},
                          {MRP_CAP_ACCEPTS_DEPENDENT_FRAMES, false},
                          {MRP_CAP_CHANGES_FORMAT, true},
                          {MRP_CAP_TO_8_BIT, true},
                          {MRP_CAP_WHOLE_MOVIE_DEPTH_CHECKED, false}};
    for (const Case& c : cases) {
        // Starts from the opposite of the expected value, so an output that was never written
        // fails the check.
        bool value = !c.value;
        EXPECT_TRUE(filter.GetCaps(c.code, value)) << c.code;
        EXPECT_EQ(value, c.value) << c.code;
    }
    bool value = false;
    // The codes just outside the range are turned down at both ends.
    EXPECT_FALSE(filter.GetCaps(MRP_CAP_COUNT, value));
    EXPECT_FALSE(filter.GetCaps(-1, value));

    // The answers are kept, not asked again; every clone asks anew.
    EXPECT_EQ(mirastel_fixture_log.capsCalls.load(), MRP_CAP_COUNT);
    auto clone = filter.Clone();
    EXPECT_EQ(mirastel_fixture_log.capsCalls.load(), 2 * MRP_CAP_COUNT);
    EXPECT_TRUE(clone->HasCapability(MRP_CAP_TO_8_BIT));

    // A refused filter has no answers to give, not even for a code that is otherwise valid.
    HXPluginEditFilter refused(library, kRefusedInfo);
    EXPECT_FALSE(refused.GetCaps(MRP_CAP_TO_8_BIT, value));
}

TEST_F(PluginEditTest, NestedStreamsReachThePluginOnceEachWay) {
    HXPluginEditFilter filter(library, kDialog);
    ASSERT_TRUE(filter.OpenStream(&input, &output));
    ASSERT_TRUE(filter.OpenStream(&input, &output));
    EXPECT_EQ(filter.GetStreamOpenCount(), 2);
    // Two opens of the stream, but a single load of the library: the inner open only raises the
    // filter's own count.
    EXPECT_EQ(library->GetLoadCount(), 1);
    // The inner close merely lowers that count. The plug-in is called and the library released
    // when it reaches 0.
    EXPECT_TRUE(filter.CloseStream());
    EXPECT_EQ(mirastel_fixture_log.closeFilterStreamCalls.load(), 0);
    EXPECT_TRUE(IsMapped(path));
    EXPECT_TRUE(filter.CloseStream());
    EXPECT_EQ(mirastel_fixture_log.openFilterStreamCalls.load(), 1);
    EXPECT_EQ(mirastel_fixture_log.closeFilterStreamCalls.load(), 1);
    EXPECT_EQ(library->GetLoadCount(), 0);
    EXPECT_FALSE(IsMapped(path));

    // One close too many does nothing.
    EXPECT_TRUE(filter.CloseStream());
    EXPECT_EQ(mirastel_fixture_log.closeFilterStreamCalls.load(), 1);
    // With no stream open the library is gone, and so is Filter.
    MRPFILTERDATA data{sizeof(MRPFILTERDATA), MRP_FILTER_VIDEO, nullptr, nullptr};
    EXPECT_FALSE(filter.Filter(&data));
}

TEST_F(PluginEditTest, AFailedStreamOpenLeavesNothingOpenOrLoaded) {
    HXPluginEditFilter filter(library, kDialog);
    // The fixture refuses a stream whose input format carries this size. The library was loaded
    // for the attempt, so the failure has to undo that load too.
    input.size = kRefuseStreamWord;
    EXPECT_FALSE(filter.OpenStream(&input, &output));
    EXPECT_EQ(filter.GetStreamOpenCount(), 0);
    EXPECT_EQ(library->GetLoadCount(), 0);
    // With nothing open a close succeeds without calling the plug-in.
    EXPECT_TRUE(filter.CloseStream());
    EXPECT_EQ(mirastel_fixture_log.closeFilterStreamCalls.load(), 0);
}

TEST_F(PluginEditTest, DestroyingAFilterClosesItsOpenStream) {
    {
        HXPluginEditFilter filter(library, kDialog);
        ASSERT_TRUE(filter.OpenStream(&input, &output));
        // Neither open is matched by a close, yet the plug-in must see exactly one close when the
        // filter goes away.
        ASSERT_TRUE(filter.OpenStream(&input, &output));
    }
    EXPECT_EQ(mirastel_fixture_log.closeFilterStreamCalls.load(), 1);
    EXPECT_EQ(library->GetLoadCount(), 0);
}

TEST_F(PluginEditTest, ACancelledDialogLeavesTheOptionsAsTheyWere) {
    HXPluginEditFilter filter(library, kDialog);
    ASSERT_NE(filter.GetOptions(), nullptr);
    EXPECT_EQ(filter.GetOptions()->size, 16u);
    EXPECT_EQ(OptionWord(filter.GetOptions()), kDefaultOptionWord);
    // The dialog writes into the copy it is given and then reports 0x10000: cancelled.
    EXPECT_FALSE(filter.ModifyOptions(nullptr));
    EXPECT_EQ(OptionWord(filter.GetOptions()), kDefaultOptionWord);
    // The fixture takes a null parent as cancel and any other as confirm. The integer only lends
    // its address.
    int parent = 0;
    EXPECT_TRUE(filter.ModifyOptions(&parent));
    EXPECT_EQ(OptionWord(filter.GetOptions()), kDialogOptionWord);

    // A clone begins with the plug-in's defaults, not with the options set in the original.
    auto clone = filter.Clone();
    EXPECT_EQ(OptionWord(static_cast<HXPluginEditFilter&>(*clone).GetOptions()),
              kDefaultOptionWord);
}

TEST_F(PluginEditTest, NamedOptionsAreSetOnWorkingCopiesTheFilterAccepts) {
    std::string error;
    HXPluginEditFilter plain(library, kPlain);
    EXPECT_FALSE(plain.SetOptionText("word", "5", error));
    EXPECT_EQ(error, "this edit filter has no options");

    HXPluginEditFilter filter(library, kDialog);
    struct Case {
        const char* key;
        const char* value;
        const char* error; // null: accepted
        uint32_t word;     // the option word afterwards
    };
    // The cases run on one filter and build on each other. The first stores 123, and the two
    // refused ones must leave it in place, as a change is tried on a copy first.
    for (const Case& c : {Case{"word", "123", nullptr, 123u},
                          Case{"word", "1x", "word must be a decimal number", 123u},
                          Case{"colour", "1", "unknown option; the only one is word", 123u}}) {
        EXPECT_EQ(filter.SetOptionText(c.key, c.value, error), c.error == nullptr) << c.key;
        // Success has to clear the text as well: the message from the plain filter is still in it
        // when the first case runs.
        EXPECT_EQ(error, c.error != nullptr ? c.error : "") << c.key;
        EXPECT_EQ(OptionWord(filter.GetOptions()), c.word) << c.key;
    }
}

TEST_F(PluginEditTest, NamesTheFilterByItsMenuTextAndLibrary) {
    HXPluginEditFilter filter(library, kDialog);
    std::string name;
    filter.GetName(name);
    EXPECT_EQ(name, "Dialog");
    // The path is kept just as it was given to the library object.
    EXPECT_EQ(filter.GetModuleName(), path);
    EXPECT_EQ(filter.GetFilterIndex(), kDialog);
    EXPECT_EQ(filter.Clone()->GetFilterIndex(), kDialog);
    // The plug-in filled the description to the last byte; the host ends it inside the field.
    const MRPEDITFILTERINFO& info = filter.GetEditFilterInfo();
    // Without an end mark inside the field, building the string would read past it. The last byte
    // is given up for the mark, so the text is one shorter than the field.
    EXPECT_EQ(std::string(info.description).size(), sizeof(info.description) - 1);
}

} // namespace
