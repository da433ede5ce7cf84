/*
 * Runs HXFilterRegistry against fake filters and checks which one it picks, clones and lists. The
 * fixtures fill a registry in a fixed order, and the tests then rely on that order, since a choice
 * or position number is counted over the registered filters that share a stream type with the
 * mask. The Create calls hand out new objects, with null for no match, and the helpers Chosen and
 * Name turn that result into a name or "none". The later tests check the type lists for a file
 * dialog, whose entries stand in the same order as the import choices tested first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HXFilterExtension.h"
#include "HXFilterRegistry.h"
#include "fake_filters.h"

namespace {

constexpr uint32_t kAll = HXFilterRegistry::kAllStreams;

// The import list of a registry without plug-ins: three image types read by one library that
// recognises any picture, and wave files.
class ImportChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration order sets the choice numbers under kAll: bmp is 1, tga 2, pcx 3 and wav 4.
        // That leaves 0 for "All Supported Formats" and 5 for "All Files", so adding a type here
        // shifts the numbers in the tests below.
        Add("bmp", "Windows Bitmap", MRP_STREAM_VIDEO, "picture");
        Add("tga", "Truevision Targa", MRP_STREAM_VIDEO, "picture");
        Add("pcx", "ZSoft Paintbrush", MRP_STREAM_VIDEO, "picture");
        Add("wav", "Wave", MRP_STREAM_SOUND, "sound");
    }
    // Must return void, because a failing ASSERT_TRUE expands to a plain return. It leaves only
    // this helper, so SetUp would carry on with the next filter.
    void Add(const char* extension, const char* name, uint32_t types, const char* recognises) {
        ASSERT_TRUE(registry.RegisterBuiltIn(std::unique_ptr<HXImportFilter>(
            new FakeImportFilter(extension, name, types, recognises))));
    }
    // Gives the name of the filter picked, or "none" for null, and checks on the way that the
    // clone was bound to the requested path. The cast holds because the fixture registers nothing
    // but FakeImportFilter objects.
    std::string Chosen(std::string_view path, int choice, uint32_t mask = kAll) {
        auto filter = registry.CreateImportFilter(path, choice, mask);
        if (!filter) {
            return "none";
        }
        EXPECT_EQ(filter->GetFile(), path);
        return static_cast<FakeImportFilter&>(*filter).Name();
    }

    HXFilterRegistry registry;
};

TEST_F(ImportChoiceTest, AllSupportedFormatsTakesTheFirstFilterThatRecognisesTheFile) {
    // A Targa file goes to the bitmap filter: it is asked first and reads any picture.
    EXPECT_EQ(Chosen("/data/picture.tga", 0), "Windows Bitmap");
    EXPECT_EQ(Chosen("/data/sound.wav", 0), "Wave");
    EXPECT_EQ(Chosen("/data/unknown.xyz", 0), "none");
    // "All Files" comes after the listed types and behaves like "All Supported Formats".
    EXPECT_EQ(Chosen("/data/picture.tga", 5), "Windows Bitmap");
    EXPECT_EQ(Chosen("/data/unknown.xyz", 5), "none");
}

TEST_F(ImportChoiceTest, AChosenTypeMustMatchTheFirstThreeLettersOfTheExtension) {
    struct Case {
        const char* path;
        int choice;
        const char* expected;
    };
    // With choice 2 the extension alone decides: case is ignored, "TgAx" is cut to its first three
    // letters, "tg" is too short, and the dot in "/data.tga/picture" belongs to a folder.
    // "anything.wav" with choice 4 shows that a chosen type need not recognise the file. With four
    // filters "All Files" is 5, so 6 is past the end of the list, and -1 is before it.
    const std::vector<Case> cases = {
        {"/data/picture.tga", 2, "Truevision Targa"},
        {"/data/picture.TGA", 2, "Truevision Targa"},
        {"/data/picture.TgAx", 2, "Truevision Targa"},
        {"/data/picture.bmp", 2, "none"}, // the bitmap filter would read it, but Targa was chosen
        {"/data/picture.tg", 2, "none"},
        {"/data/picture", 2, "none"},
        {"/data.tga/picture", 2, "none"},
        {"/data/picture.pcx", 3, "ZSoft Paintbrush"},
        {"/data/anything.wav", 4, "Wave"},
        {"/data/anything.wav", 6, "none"},
        {"/data/anything.wav", -1, "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Chosen(c.path, c.choice), c.expected) << c.path << " choice " << c.choice;
    }
}

// The mask renumbers the list: wav is choice 4 under kAll but choice 1 among the sound filters. In
// the last case choice 1 is therefore Wave, whose extension does not match bmp.
TEST_F(ImportChoiceTest, ChoicesCountOnlyTheFiltersOfTheStreamMask) {
    EXPECT_EQ(Chosen("/data/x.wav", 1, MRP_STREAM_SOUND), "Wave");
    EXPECT_EQ(Chosen("/data/x.pcx", 3, MRP_STREAM_VIDEO), "ZSoft Paintbrush");
    EXPECT_EQ(Chosen("/data/x.bmp", 1, MRP_STREAM_SOUND), "none");
}

TEST(FilterRegistryTest, CloneThatIsNotValidIsNotHandedOut) {
    HXFilterRegistry registry;
    // The path fits this filter both ways, by the word "picture" for choice 0 and by its extension
    // for choice 1, so the nulls below do not come from a failed match.
    registry.RegisterBuiltIn(std::unique_ptr<HXImportFilter>(
        new FakeImportFilter("bmp", "Broken", MRP_STREAM_VIDEO, "picture", false)));
    EXPECT_EQ(registry.CreateImportFilter("/a/picture.bmp", 0, kAll), nullptr);
    EXPECT_EQ(registry.CreateImportFilter("/a/picture.bmp", 1, kAll), nullptr);
}

TEST(FilterRegistryTest, FirstInvalidBuiltInFilterEndsTheRegistration) {
    HXFilterRegistry registry;
    auto invalid = std::make_unique<FakeImportFilter>("tga", "Invalid", MRP_STREAM_VIDEO);
    // Done while the pointer still has the fake's type; after the move below, the registry's call
    // receives it as a plain HXImportFilter.
    invalid->MakeInvalid();
    EXPECT_TRUE(registry.RegisterBuiltIn(
        std::unique_ptr<HXImportFilter>(new FakeImportFilter("bmp", "A", 1))));
    EXPECT_FALSE(registry.RegisterBuiltIn(std::unique_ptr<HXImportFilter>(std::move(invalid))));
    // This filter is valid and is refused only because an earlier one was not. The stop covers
    // export filters too, as the next call shows.
    EXPECT_FALSE(registry.RegisterBuiltIn(
        std::unique_ptr<HXImportFilter>(new FakeImportFilter("pcx", "C", 1))));
    EXPECT_FALSE(registry.RegisterBuiltIn(
        std::unique_ptr<HXExportFilter>(new FakeExportFilter("bmp", "D", 1))));
    EXPECT_TRUE(registry.BuiltInRegistrationStopped());
    // Plug-in filters still join after the built-in ones.
    EXPECT_TRUE(registry.AddImportFilter(
        std::unique_ptr<HXImportFilter>(new FakeImportFilter("avi", "Movie", 5, "movie"))));
    // Of the four import filters offered, bmp and avi remain. This is an ASSERT because the lines
    // below dereference the info of position 1. These positions start at 0, unlike the dialog
    // choices, where 0 means all supported formats.
    ASSERT_EQ(registry.ImportFilters().size(), 2u);
    EXPECT_TRUE(registry.ExportFilters().empty());
    EXPECT_STREQ(registry.GetImportInfo(1)->extension, "avi");
    EXPECT_EQ(registry.GetImportInfo(2), nullptr);
    EXPECT_EQ(registry.GetImportInfo(-1), nullptr);
}

// Four export filters added through AddExportFilter, at positions 0 to 3 under kAll: bmp, tga,
// pcx, wav. A test may call Add again to append more.
class ExportLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Add("bmp", "Windows Bitmap", MRP_STREAM_VIDEO);
        Add("tga", "Truevision Targa", MRP_STREAM_VIDEO);
        Add("pcx", "ZSoft Paintbrush", MRP_STREAM_VIDEO);
        Add("wav", "Microsoft WAV File", MRP_STREAM_SOUND);
    }
    void Add(const char* extension, const char* name, uint32_t types) {
        registry.AddExportFilter(
            std::unique_ptr<HXExportFilter>(new FakeExportFilter(extension, name, types)));
    }
    // Returns the name as its own string, because callers pass a temporary clone that is destroyed
    // at the end of their expression.
    static std::string Name(const std::unique_ptr<HXExportFilter>& filter) {
        return filter ? static_cast<FakeExportFilter&>(*filter).Name() : "none";
    }

    HXFilterRegistry registry;
};

// Choice 0 searches by extension, ignoring case, while choice n takes the nth filter counted from
// 1 and still needs its extension to match: tga with 2 succeeds, bmp with 2 does not. Choice 5 is
// past the four filters; export has no "All Files" entry there as import does.
TEST_F(ExportLookupTest, ForFileByExtensionOrByListPosition) {
    EXPECT_EQ(Name(registry.CreateExportFilterForFile("/o/walk.PCX", 0)), "ZSoft Paintbrush");
    EXPECT_EQ(Name(registry.CreateExportFilterForFile("/o/walk.avi", 0)), "none");
    EXPECT_EQ(Name(registry.CreateExportFilterForFile("/o/walk.tga", 2)), "Truevision Targa");
    EXPECT_EQ(Name(registry.CreateExportFilterForFile("/o/walk.bmp", 2)), "none");
    EXPECT_EQ(Name(registry.CreateExportFilterForFile("/o/walk.wav", 5)), "none");
    auto filter = registry.CreateExportFilterForFile("/o/walk.bmp", 1);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetFile(), "/o/walk.bmp");
}

TEST_F(ExportLookupTest, PositionsCountOnlyFiltersOfTheMask) {
    EXPECT_EQ(Name(registry.CreateExportFilter(0, MRP_STREAM_SOUND)), "Microsoft WAV File");
    EXPECT_EQ(Name(registry.CreateExportFilter(1, MRP_STREAM_SOUND)), "none");
    EXPECT_EQ(Name(registry.CreateExportFilter(2, MRP_STREAM_VIDEO)), "ZSoft Paintbrush");
    EXPECT_EQ(Name(registry.CreateExportFilter(3, kAll)), "Microsoft WAV File");
    EXPECT_EQ(Name(registry.CreateExportFilter(-1, kAll)), "none");
    auto clone = registry.CreateExportFilter(0, kAll);
    ASSERT_NE(clone, nullptr);
    // No path was given to CreateExportFilter, so the clone has an empty one, unlike the clones
    // made for a file.
    EXPECT_EQ(clone->GetFile(), "");

    // The reverse lookup, from extension to a position that CreateExportFilter takes with the same
    // mask. The position depends on that mask: wav is 0 among the sound filters, though it stands
    // at 3 under kAll. Case is ignored and "pcxx" is compared by its first three letters. No match
    // gives -1, for which CreateExportFilter returns null.
    EXPECT_EQ(registry.FindExportFilterIndex("TGA", MRP_STREAM_VIDEO), 1);
    EXPECT_EQ(registry.FindExportFilterIndex("pcxx", kAll), 2);
    EXPECT_EQ(registry.FindExportFilterIndex("wav", MRP_STREAM_SOUND), 0);
    EXPECT_EQ(registry.FindExportFilterIndex("wav", MRP_STREAM_VIDEO), -1);
    EXPECT_EQ(registry.FindExportFilterIndex("avi", kAll), -1);
}

// The fixture has no avi filter, so the first lookup gives null. Of the two added afterwards the
// earlier wins, and its upper-case extension still matches.
TEST_F(ExportLookupTest, DefaultExportFilterIsTheFirstAviFilter) {
    EXPECT_EQ(registry.CreateDefaultExportFilter(), nullptr);
    Add("AVI", "Movie", MRP_STREAM_VIDEO | MRP_STREAM_SOUND);
    Add("avi", "Second movie", MRP_STREAM_VIDEO | MRP_STREAM_SOUND);
    EXPECT_EQ(Name(registry.CreateDefaultExportFilter()), "Movie");
}

TEST(EditLookupTest, CommandIdsAndCapabilitiesFindPrototypesAndClones) {
    HXFilterRegistry registry;
    // Hands ownership to the registry but keeps a raw pointer, so the test can change the
    // registered prototype later. The pointer is good only while the registry holds the filter.
    auto add = [&](const char* item, int32_t capability) {
        auto filter = std::make_unique<FakeEditFilter>(item, capability);
        FakeEditFilter* raw = filter.get();
        registry.RegisterBuiltIn(std::unique_ptr<HXEditFilter>(std::move(filter)));
        return raw;
    };
    FakeEditFilter* flip = add("&Flip", -1);
    FakeEditFilter* resize = add("&Resize...", MRP_CAP_RESIZES);
    FakeEditFilter* to24 = add("Convert to &24 Bit", MRP_CAP_TO_24_BIT);

    // Before the menus are built no filter has a command.
    EXPECT_EQ(registry.FindEditFilter(0), nullptr);
    EXPECT_EQ(registry.CreateEditFilter(0), nullptr);
    flip->SetCommandId(33000);
    resize->SetCommandId(33001);
    // Find returns the registered prototype itself, whereas Create returns a separate object. The
    // clone does not take over the command id: it reports 0 although its prototype has 33000.
    EXPECT_EQ(registry.FindEditFilter(33001), resize);
    EXPECT_EQ(registry.FindEditFilter(33005), nullptr);
    auto clone = registry.CreateEditFilter(33000);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), flip);
    EXPECT_EQ(clone->GetCommandId(), 0u);
    std::string name;
    clone->GetName(name);
    // The name comes back without the menu's "&" mark, but the dots of "Resize..." stay.
    EXPECT_EQ(name, "Flip");

    auto resizer = registry.CreateResizeFilter();
    ASSERT_NE(resizer, nullptr);
    resizer->GetName(name);
    EXPECT_EQ(name, "Resize...");
    ASSERT_NE(registry.CreateTo24BitFilter(), nullptr);
    // None of the three filters was registered with the 8-bit capability.
    EXPECT_EQ(registry.CreateTo8BitFilter(), nullptr);
    to24->MakeInvalid();
    // An invalid prototype's clones are invalid too, and are not handed out.
    EXPECT_EQ(registry.CreateTo24BitFilter(), nullptr);
}

class TypeStringTest : public ImportChoiceTest {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so the import filters exist only because of this
        // explicit call.
        ImportChoiceTest::SetUp();
        registry.AddExportFilter(std::unique_ptr<HXExportFilter>(
            new FakeExportFilter("bmp", "Windows Bitmap", MRP_STREAM_VIDEO)));
        registry.AddExportFilter(std::unique_ptr<HXExportFilter>(
            new FakeExportFilter("wav", "Microsoft WAV File", MRP_STREAM_SOUND)));
    }
    // The lists contain NUL characters, at which a comparison with a plain literal would stop.
    // Showing each as "|" makes the whole list comparable, with "||" at the end for the last
    // pair's NUL and the list's own.
    static std::string Text(std::string_view list) {
        std::string text(list);
        for (char& c : text) {
            if (c == '\0') {
                c = '|';
            }
        }
        return text;
    }
};

// Each entry is a description followed by its patterns. Counted from 0, the entries line up with
// the choice numbers of CreateImportFilter: under kAll bmp is 1 and "All Files" is 5. The mask
// shortens the summary entry as well as the list.
TEST_F(TypeStringTest, ImportListStartsWithAllSupportedFormatsAndEndsWithAllFiles) {
    EXPECT_EQ(Text(registry.BuildImportFilterString(kAll)),
              "All Supported Formats (*.bmp,*.tga,*.pcx,*.wav)|*.bmp;*.tga;*.pcx;*.wav|"
              "Windows Bitmap (*.bmp)|*.bmp|Truevision Targa (*.tga)|*.tga|"
              "ZSoft Paintbrush (*.pcx)|*.pcx|Wave (*.wav)|*.wav|All Files (*.*)|*.*||");
    EXPECT_EQ(Text(registry.BuildImportFilterString(MRP_STREAM_SOUND)),
              "All Supported Formats (*.wav)|*.wav|Wave (*.wav)|*.wav|All Files (*.*)|*.*||");
}

TEST_F(TypeStringTest, ANameEndingInItsPatternsGivesThemForLongerExtensions) {
    registry.AddImportFilter(std::unique_ptr<HXImportFilter>(
        new FakeImportFilter("web", "WebM Movie (*.webm)", MRP_STREAM_VIDEO)));
    registry.AddImportFilter(std::unique_ptr<HXImportFilter>(
        new FakeImportFilter("aif", "AIFF Sound (*.aif;*.AIFF)", MRP_STREAM_SOUND)));
    // The summary entry puts the name's patterns in lower case, "*.aiff", while the filter's own
    // entry keeps "*.AIFF" as written.
    EXPECT_EQ(Text(registry.BuildImportFilterString(MRP_STREAM_SOUND)),
              "All Supported Formats (*.wav,*.aif,*.aiff)|*.wav;*.aif;*.aiff|Wave (*.wav)|*.wav|"
              "AIFF Sound (*.aif;*.AIFF)|*.aif;*.AIFF|All Files (*.*)|*.*||");
    const std::string video = Text(registry.BuildImportFilterString(MRP_STREAM_VIDEO));
    EXPECT_NE(video.find("|WebM Movie (*.webm)|*.webm|"), std::string::npos) << video;

    // Anything else at the end of a name is only its text.
    struct Case {
        const char* name;
        const char* patterns;
    };
    // Only the first name yields patterns. The others fail on a missing "*.", an extension that
    // does not begin with "web", a space or slash in the pattern, an empty pattern after the
    // semicolon, no text before the bracket, or no closing bracket.
    for (const Case& c :
         {Case{"WebM Movie (*.webm)", "*.webm"}, Case{"WebM (VP9, Opus)", ""},
          Case{"WebM (*.mkv)", ""}, Case{"WebM (*.we)", ""}, Case{"WebM (*.web m)", ""},
          Case{"WebM (*.webm;)", ""}, Case{"(*.webm)", ""}, Case{"WebM (*.webm", ""},
          Case{"WebM (*.web/m)", ""}}) {
        EXPECT_EQ(FilterNamePatterns(c.name, "web"), c.patterns) << c.name;
    }
}

TEST_F(TypeStringTest, ExportListHoldsTheFiltersOfTheMask) {
    EXPECT_EQ(Text(registry.BuildExportFilterString(MRP_STREAM_SOUND)),
              "Microsoft WAV File (*.wav)|*.wav||");
    EXPECT_EQ(Text(registry.BuildExportFilterString(kAll)),
              "Windows Bitmap (*.bmp)|*.bmp|Microsoft WAV File (*.wav)|*.wav||");
    // No filter has this stream type, so the list is just its closing NUL.
    EXPECT_EQ(Text(registry.BuildExportFilterString(0x100)), "|");
}

TEST_F(TypeStringTest, BufferKeepsWholePairsOnlyAndIsAlwaysTerminated) {
    const std::string whole = registry.BuildExportFilterString(kAll);
    // The string's size already counts its closing NULs, so a buffer of that size holds the list
    // with nothing to spare.
    std::vector<char> exact(whole.size());
    EXPECT_TRUE(registry.BuildExportFilterString(exact, kAll));
    EXPECT_EQ(std::string(exact.begin(), exact.end()), whole);

    // One byte short: the last pair does not fit and is left out.
    std::vector<char> shorter(whole.size() - 1, 'x');
    EXPECT_TRUE(registry.BuildExportFilterString(shorter, kAll));
    // The first pair takes 22 + 1 + 5 + 1 = 29 bytes and the closing NUL is byte 30. The buffer
    // was filled with 'x', so that NUL must have been written by the call, which still returns
    // true for a shortened list.
    EXPECT_EQ(Text(std::string_view(shorter.data(), 30)), "Windows Bitmap (*.bmp)|*.bmp||");

    // Three bytes cannot hold even the first pair. The call reports false but still leaves an
    // empty string; with the empty span below there is no byte to write at all.
    std::vector<char> tiny(3, 'x');
    EXPECT_FALSE(registry.BuildImportFilterString(tiny, kAll));
    EXPECT_EQ(tiny[0], '\0');
    EXPECT_FALSE(registry.BuildImportFilterString(std::span<char>(), kAll));
}

} // namespace
