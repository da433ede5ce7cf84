// Planning a reconciliation reads the two descriptions and asks nothing: the plan names the
// question and what each answer converts.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "HXDocumentStrings.h"
#include "HXReconcilePlan.h"
#include "HXStreamInfo.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"
#include "fake_video_source.h"

namespace {

using Question = HXReconcileQuestion;

// Turns a side into the word the expected strings use. Anything other than Existing reads as
// "added", so a plan that names the wrong side shows up as a plain text difference.
std::string SideName(HXReconcileSide side) {
    return side == HXReconcileSide::Existing ? "existing" : "added";
}

// "true colour added", "256 existing from added", "resize added 4x2", ... joined with "; ".
std::string Describe(const std::vector<HXReconcileConversion>& conversions) {
    std::string text;
    for (const HXReconcileConversion& c : conversions) {
        // The separator goes in front of each entry but the first, and entries keep the order of
        // the plan. The comparison therefore also checks the sequence: "true colour added; 256
        // added from existing" does not match the same two steps swapped.
        if (!text.empty()) {
            text += "; ";
        }
        const std::string side = SideName(c.side);
        // formatOf is optional and names the side whose format is taken over. The suffix is built
        // for every conversion, but only the 256-colour and sound texts print it, as in "sound
        // added from existing".
        const std::string from = c.formatOf ? " from " + SideName(*c.formatOf) : "";
        switch (c.kind) {
        case HXReconcileConversion::Kind::FrameRate:
            // The duration is printed as a raw number, and " drop" follows only when dropDuplicate
            // is set. A duration of 66666 for the added side reads "rate added 66666 drop".
            text += "rate " + side + " " + std::to_string(c.duration) +
                    (c.dropDuplicate ? " drop" : "");
            break;
        case HXReconcileConversion::Kind::TrueColour:
            text += "true colour " + side;
            break;
        case HXReconcileConversion::Kind::Colours256:
            text += "256 " + side + from;
            break;
        case HXReconcileConversion::Kind::Resize:
            text +=
                "resize " + side + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
            break;
        case HXReconcileConversion::Kind::Sound:
            text += "sound " + side + from;
            break;
        }
    }
    return text;
}

// The conversions of Existing, New and Both.
std::array<std::string, 3> Answers(const HXReconcilePlan& plan) {
    // The expected arrays below rely on this order. {"", "256 existing", ""} means that only the
    // answer New converts anything.
    return {Describe(plan.For(HXQueryChoice::Existing)), Describe(plan.For(HXQueryChoice::New)),
            Describe(plan.For(HXQueryChoice::Both))};
}

// A video description; shade tints the grey colour table of 8-bit ones.
HXStreamInfoPtr Video(int32_t width, int32_t height, uint16_t bits, uint8_t shade = 0) {
    std::array<MRPRGBQUAD, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        // The shade is XORed into the red byte alone. With 0 the table is a pure grey ramp; with
        // 0x55 entry 0 becomes red 0x55 and entry 1 red 0x54, so every entry differs from the
        // ramp.
        colours[static_cast<std::size_t>(i)] = MRPRGBQUAD{v, v, static_cast<uint8_t>(v ^ shade), 0};
    }
    // Only 8-bit descriptions get a colour table. Other depths pass a null pointer with a count of
    // 0, so shade has no effect on them.
    return MakeVideoStreamInfo(MakeImageHeader(width, height, bits),
                               bits == 8 ? colours.data() : nullptr, bits == 8 ? 256 : 0);
}

// Runs each pair of depths through PlanColourDepth. When inserting, Both gives the same
// conversions as New; in the export form the existing side is the one converted, under New alone,
// and the other two answers stay empty.
TEST(ReconcilePlan, ColourDepthNamesTheQuestionAndTheConversionOfEachAnswer) {
    struct Case {
        const char* name;
        uint16_t existing;
        uint16_t added;
        bool exportForm;
        Question question;
        std::array<std::string, 3> answers;
    };
    const Case cases[] = {
        {"same depth", 24, 24, false, Question::None, {"", "", ""}},
        {"insert true colour into 256",
         8,
         24,
         false,
         Question::ColourDepth,
         {"256 added from existing", "true colour existing", "true colour existing"}},
        {"insert 256 into true colour",
         24,
         8,
         false,
         Question::ColourDepth,
         {"true colour added", "256 existing from added", "256 existing from added"}},
        {"export wants 256", 24, 8, true, Question::ConvertTo256, {"", "256 existing", ""}},
        {"export wants true colour",
         8,
         24,
         true,
         Question::ConvertToTrue,
         {"", "true colour existing", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides have the same size, so the depth and the export flag are the only inputs that
        // change from case to case.
        const HXReconcilePlan plan =
            PlanColourDepth(*Video(4, 2, c.existing), *Video(4, 2, c.added), c.exportForm);
        EXPECT_EQ(plan.question, c.question);
        EXPECT_EQ(plan.Needed(), c.question != Question::None);
        EXPECT_EQ(Answers(plan), c.answers);
    }
    // The texts that fill in the question are checked apart from the table. When inserting,
    // existing and added hold the colour counts of the two sides; in the export form existing
    // holds the whole question text instead.
    const HXReconcilePlan insert = PlanColourDepth(*Video(4, 2, 8), *Video(4, 2, 24), false);
    EXPECT_EQ(insert.existing, "256");
    EXPECT_EQ(insert.added, "16.8M");
    EXPECT_EQ(PlanColourDepth(*Video(4, 2, 24), *Video(4, 2, 8), true).existing,
              HXDocumentText::kConvertTo256);
}

TEST(ReconcilePlan, PalettesDifferOnlyBetweenTwo256ColourMoviesWithOtherTables) {
    // Both sides are 8-bit and 4 x 2, so the tables alone differ. A side that takes over the
    // other's table goes to true colour first and is then mapped to 256 colours, while Both leaves
    // the two sides in true colour.
    const HXReconcilePlan plan = PlanPalette(*Video(4, 2, 8), *Video(4, 2, 8, 0x55), false, false);
    EXPECT_EQ(plan.question, Question::Palette);
    EXPECT_EQ(Answers(plan),
              (std::array<std::string, 3>{"true colour added; 256 added from existing",
                                          "true colour existing; 256 existing from added",
                                          "true colour added; true colour existing"}));
    // Each of these four calls removes one condition for the question: equal tables, the last flag
    // set, the flag before it set, and finally two 24-bit sides that have no table to compare.
    EXPECT_FALSE(PlanPalette(*Video(4, 2, 8), *Video(4, 2, 8), false, false).Needed());
    EXPECT_FALSE(PlanPalette(*Video(4, 2, 8), *Video(4, 2, 8, 0x55), false, true).Needed());
    EXPECT_FALSE(PlanPalette(*Video(4, 2, 8), *Video(4, 2, 8, 0x55), true, false).Needed());
    EXPECT_FALSE(PlanPalette(*Video(4, 2, 24), *Video(4, 2, 24), false, false).Needed());
}

TEST(ReconcilePlan, SizeResizesTheSideThatGivesWayToTheOther) {
    // Existing is 4 x 2 and added is 8 x 6. Keeping Existing shrinks the added side to 4x2, New
    // enlarges the existing one to 8x6, and Both resolves like Existing here, whereas for colour
    // depth it follows New.
    const HXReconcilePlan insert = PlanSize(*Video(4, 2, 24), *Video(8, 6, 24), false);
    EXPECT_EQ(insert.question, Question::Resize);
    EXPECT_EQ(insert.existing, "(4 x 2)");
    EXPECT_EQ(insert.added, "(8 x 6)");
    EXPECT_EQ(insert.resample, 1);
    EXPECT_EQ(Answers(insert), (std::array<std::string, 3>{
                                   "resize added 4x2", "resize existing 8x6", "resize added 4x2"}));
    // 256-colour movies are resized without resampling, so the box is not offered.
    EXPECT_EQ(PlanSize(*Video(4, 2, 8), *Video(8, 6, 8), false).resample, -1);

    // In the export form the added side sets the required size, so New resizes the existing movie
    // to 8x6. The field existing then carries the full sentence rather than a size in brackets.
    const HXReconcilePlan exported = PlanSize(*Video(4, 2, 24), *Video(8, 6, 24), true);
    EXPECT_EQ(exported.question, Question::ResizeTo);
    EXPECT_EQ(exported.existing,
              "This operation can only be performed on 8 x 6 movies.\nResize the movie?");
    EXPECT_EQ(Describe(exported.For(HXQueryChoice::New)), "resize existing 8x6");
    // The sizes match and only the depths differ, 24 against 8. PlanSize leaves that difference
    // alone, as it is the subject of PlanColourDepth.
    EXPECT_FALSE(PlanSize(*Video(4, 2, 24), *Video(4, 2, 8), false).Needed());
}

TEST(ReconcilePlan, SoundFormatsThatDifferAskWhichOneStays) {
    const auto mono22 = MakeSoundStreamInfo(MakePcmFormat(22050, 1, 16), 1470);
    const auto stereo44 = MakeSoundStreamInfo(MakePcmFormat(44100, 2, 16), 2940);
    // The two PCM formats are equal and only the last argument differs, 1470 against 735. That
    // value alone must not raise a question.
    EXPECT_FALSE(
        PlanSound(*mono22, *MakeSoundStreamInfo(MakePcmFormat(22050, 1, 16), 735)).Needed());
    const HXReconcilePlan plan = PlanSound(*mono22, *stereo44);
    EXPECT_EQ(plan.question, Question::AudioFormat);
    // The two texts have to differ, or the user could not tell the choices apart. Their wording is
    // left open.
    EXPECT_NE(plan.existing, plan.added);
    EXPECT_EQ(Answers(plan),
              (std::array<std::string, 3>{"sound added from existing", "sound existing from added",
                                          "sound existing from added"}));
}

TEST(ReconcilePlan, FrameRateAsksOnlyWhenBothSidesHaveVideoAndARate) {
    // An expected question of None does not mean an empty plan. Where just one side can give way,
    // the conversion is filed under New and no question is asked. For example, an added side
    // without video takes the rate 66666 of the existing movie.
    struct Case {
        const char* name;
        FakeMovie existing;
        FakeMovie added;
        uint32_t mask;
        Question question;
        std::array<std::string, 3> answers;
    };
    const Case cases[] = {
        {"same rate", {}, {}, kMaskBoth, Question::None, {"", "", ""}},
        {"both with video",
         {.frameDuration = 66666},
         {.frameDuration = 40000},
         kMaskBoth,
         Question::FrameRate,
         {"rate added 66666 drop", "rate existing 40000 drop", ""}},
        {"sound only inserted",
         {.frameDuration = 66666},
         {.frameDuration = 40000},
         kMaskSound,
         Question::None,
         {"", "rate added 66666 drop", ""}},
        {"added has no video",
         {.frameDuration = 66666},
         {.frameDuration = 40000, .video = false, .sound = true},
         kMaskBoth,
         Question::None,
         {"", "rate added 66666 drop", ""}},
        {"existing has no video",
         {.frameDuration = 66666, .video = false, .sound = true},
         {.frameDuration = 40000},
         kMaskBoth,
         Question::None,
         {"", "rate existing 40000 drop", ""}},
        {"added without a rate",
         {.frameDuration = 66666},
         {.frameDuration = MRP_NO_FRAME_RATE},
         kMaskBoth,
         Question::None,
         {"", "rate added 66666", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own interface and manager, so source indices and messages do not
        // carry over. The interface is declared first and so outlives the manager built on it.
        HXScriptedUserInterface ui;
        HXVideoSourceManager manager{ui};
        const int existing = manager.AddSource(
            std::make_unique<FakeVideoSource>(&manager, manager.NextId(), c.existing));
        const int added = manager.AddSource(
            std::make_unique<FakeVideoSource>(&manager, manager.NextId(), c.added));
        // The mask says which streams are to be inserted. With kMaskSound the video of the added
        // movie does not count, so the two rates that raise a question under kMaskBoth raise none
        // here.
        const HXReconcilePlan plan = PlanFrameRate(manager, existing, added, c.mask);
        EXPECT_EQ(plan.question, c.question);
        EXPECT_EQ(Answers(plan), c.answers);
        // An empty message list shows that planning put nothing to the user, even in the case
        // where the plan holds a question.
        EXPECT_TRUE(ui.messages.empty());
    }
}

} // namespace
