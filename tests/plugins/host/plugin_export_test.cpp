#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "HXPluginExportFilter.h"
#include "host_fixtures.h"

namespace {

using host_test::FixturePath;

uint32_t OptionWord(MRPFILTEROPTIONS* options) {
    return reinterpret_cast<const uint32_t*>(options)[1];
}

class PluginExportTest : public ::testing::Test {
protected:
    void SetUp() override { host_test::ResetLog(); }

    std::shared_ptr<HXFilterDLL> library = std::make_shared<HXFilterDLL>(FixturePath("a_full"));
};

TEST_F(PluginExportTest, AFailingDefaultsCallMakesTheFilterUnusable) {
    HXPluginExportFilter plain(library, 0);
    HXPluginExportFilter broken(library, 1);
    HXPluginExportFilter withOptions(library, 2);
    EXPECT_TRUE(plain.IsValid());
    EXPECT_EQ(plain.GetOptions(), nullptr);
    EXPECT_FALSE(broken.IsValid());
    EXPECT_EQ(broken.GetExportInfo(), nullptr);
    EXPECT_FALSE(broken.HasOptions());
    ASSERT_TRUE(withOptions.IsValid());
    EXPECT_EQ(OptionWord(withOptions.GetOptions()), kDefaultOptionWord);

    HXPluginExportFilter incomplete(std::make_shared<HXFilterDLL>(FixturePath("b_missing")), 0);
    EXPECT_FALSE(incomplete.IsValid());
    EXPECT_EQ(library->GetLoadCount(), 0);
}

TEST_F(PluginExportTest, AnOpenFileHoldsTheLibraryUntilItCloses) {
    HXPluginExportFilter prototype(library, 0);
    auto clone = prototype.Clone("out.fx0");
    ASSERT_TRUE(clone->IsValid());
    EXPECT_EQ(clone->GetFile(), "out.fx0");

    MRPVIDEOSTREAMINFO video{};
    std::array<MRPSTREAMINFO*, 2> streams{reinterpret_cast<MRPSTREAMINFO*>(&video), nullptr};
    EXPECT_TRUE(clone->GetPreferredFormat(streams));
    const MRPMOVIEINFO movie{sizeof(MRPMOVIEINFO), 3, 40000, 1};
    ASSERT_TRUE(clone->Open(movie, streams));
    EXPECT_EQ(library->GetLoadCount(), 1);
    std::array<MRPSTREAMDATA*, 2> data{};
    EXPECT_TRUE(clone->WriteData(data, 0));
    EXPECT_TRUE(clone->Close());
    EXPECT_FALSE(clone->Close());
    EXPECT_FALSE(clone->WriteData(data, 1));
    EXPECT_EQ(library->GetLoadCount(), 0);

    auto unbound = prototype.Clone({});
    EXPECT_TRUE(unbound->IsValid());
    EXPECT_EQ(unbound->GetFile(), "");
}

TEST_F(PluginExportTest, ACancelledDialogLeavesTheOptionsAsTheyWere) {
    HXPluginExportFilter plain(library, 0);
    EXPECT_FALSE(plain.ModifyOptions(nullptr)) << "no options block, nothing to change";

    HXPluginExportFilter adapter(library, 2);
    ASSERT_TRUE(adapter.HasOptions());
    EXPECT_FALSE(adapter.ModifyOptions(nullptr));
    EXPECT_EQ(OptionWord(adapter.GetOptions()), kDefaultOptionWord);
    int parent = 0;
    EXPECT_TRUE(adapter.ModifyOptions(&parent));
    EXPECT_EQ(OptionWord(adapter.GetOptions()), kDialogOptionWord);
    auto clone = adapter.Clone("out.fx0");
    EXPECT_EQ(OptionWord(static_cast<HXPluginExportFilter&>(*clone).GetOptions()),
              kDefaultOptionWord);
}

} // namespace
