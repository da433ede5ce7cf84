// Which entries of a processing script made of plug-in and built-in effects can be deleted:
// the last one always; one in the middle when its step may be taken out (it keeps the format)
// and the next step can read another input, which a whole-movie effect can and a splice around
// a segment cannot. Deleting a middle entry leaves the movie the remaining steps make.
#include "document_fixture.h"

namespace {

const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";

class ScriptDeleteTest : public DocumentFixture {
protected:
    void SetUp() override {
        if (!LoadPlugins() || FilterCommand("Texture") == 0) {
            GTEST_SKIP() << "the texture plug-in is not built beside the tests";
        }
    }
    // Applies the effect named `name` (menu text without "&") to the frames first..last, or
    // to the whole movie when last is -1.
    bool Apply(CMirastelDoc& document, const std::string& name, int32_t first, int32_t last) {
        document.SetSelection(first, last);
        HXEditFilter* prototype = registry->FindEditFilter(FilterCommand(name));
        return prototype != nullptr && document.ApplyFilterWithOptions(*prototype, "");
    }
};

TEST_F(ScriptDeleteTest, MiddleEntriesGoOnlyWhenTheNextStepCanReadAnotherInput) {
    struct Step {
        const char* name;
        int32_t first, last;
    };
    struct Case {
        std::vector<Step> steps;
        std::vector<bool> deletable; // rows 1 onwards
    };
    const std::vector<Case> cases{
        {{{"Texture", 0, -1}, {"Negative", 0, -1}}, {true, true}},
        {{{"Negative", 0, -1}, {"Texture", 0, -1}}, {true, true}},
        {{{"Texture", 0, -1}, {"Negative", 0, -1}, {"Negative", 0, -1}}, {true, true, true}},
        {{{"Texture", 0, -1}, {"Negative", 1, 3}}, {false, true}},
        {{{"Texture", 1, 3}, {"Negative", 0, -1}}, {false, true}},
    };
    for (const Case& c : cases) {
        auto document = BuildFrom(Corpus(kGradient24), 6);
        ASSERT_TRUE(document);
        std::string script;
        for (const Step& step : c.steps) {
            ASSERT_TRUE(Apply(*document, step.name, step.first, step.last)) << step.name;
            script += std::string(step.name) + " ";
        }
        const HXVideoSourceManager& manager = document->GetManager();
        ASSERT_EQ(manager.GetScriptLength(), static_cast<int>(c.steps.size()) + 1) << script;
        EXPECT_FALSE(manager.CanDeleteScriptEntry(0)) << script;
        for (std::size_t row = 1; row <= c.deletable.size(); ++row) {
            EXPECT_EQ(manager.CanDeleteScriptEntry(static_cast<int>(row)), c.deletable[row - 1])
                << script << "row " << row;
        }
    }
}

TEST_F(ScriptDeleteTest, DeletingAMiddleEffectKeepsTheStepsAfterIt) {
    auto document = BuildFrom(Corpus(kGradient24), 6);
    ASSERT_TRUE(document);
    ASSERT_TRUE(Apply(*document, "Texture", 0, -1));
    ASSERT_TRUE(Apply(*document, "Negative", 0, -1));
    HXVideoSourceManager& manager = document->GetManager();
    ASSERT_TRUE(manager.DeleteScriptEntry(1));
    ASSERT_EQ(manager.GetScriptLength(), 2);
    std::string description;
    ASSERT_TRUE(manager.ScriptDescribe(1, description));
    EXPECT_EQ(description, "Negative");
    EXPECT_EQ(document->GetFrameCount(), 6);
    // Undo now goes back past the deleted step, to the movie as built.
    ASSERT_TRUE(document->OnUndo());
    EXPECT_EQ(manager.GetScriptLength(), 1);
}

} // namespace
