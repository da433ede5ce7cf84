// The document's own projects: every entry the commands add is kept with what re-creates it,
// the history itself decides what a project holds, and Open Project runs it all again.
#include "document_fixture.h"

#include <fstream>

#include "HXPluginEditFilter.h"
#include "HXProcessVideoSource.h"
#include "HXProject.h"
#include "HXProjectFilters.h"
#include "HXVolumeSoundFilter.h"

namespace {

// Checks projects by round trip. A document is edited, MakeProject turns its history into an
// HXProject, SaveProject writes it, and a second document opens the file and must match in script,
// frames or rendered sound. MakeProject's first argument says whether the project is kept for
// later: then temporary files are refused, while for a recovery they are accepted. SaveProject
// gets round that refusal by copying such files into a clips folder beside the project. Filter
// settings are changed through the fixture's dialog hook, which must be set before the command
// that opens the dialog.
const std::string kStereo44100 = "sound/sox_pcm-s16_stereo_44100.wav";

class ProjectTest : public DocumentFixture {
protected:
    // The script's lines as the Processing Script dialog shows them.
    static std::vector<std::string> Script(const CMirastelDoc& document) {
        const HXVideoSourceManager& manager = document.GetManager();
        std::vector<std::string> lines;
        for (int i = 0; i < manager.GetScriptLength(); ++i) {
            HXVideoSourceManager::ActiveEntry entry;
            std::string text;
            manager.GetScriptEntry(i, entry);
            manager.ScriptDescribe(i, text);
            // Description, settings text and frame range go into one string, so comparing two
            // lists compares the entries in all three.
            lines.push_back(entry.description + "|" + text + "|" + std::to_string(entry.first) +
                            "-" + std::to_string(entry.last));
        }
        return lines;
    }

    // Saves the whole movie through the Save As dialog and returns the sound data without the
    // file's headers. A second call with the same name writes over the first file.
    std::vector<uint8_t> Rendered(CMirastelDoc& document, const std::string& name) {
        dialogs.saveAs.push_back({InFolder(name), nullptr, 0});
        // An EXPECT, because an ASSERT returns without a value and so cannot be used in a function
        // that returns one.
        EXPECT_TRUE(document.SaveAs());
        return WaveData(ReadAll(InFolder(name)));
    }

    void SetLevelOfNextDialog(int32_t level) {
        // The hook outlives this call, so it holds its own copy of the level. It is in force until
        // another call replaces it or it is set to null.
        filterDialogs.change = [level](std::string_view dialog, void* settings) {
            // The settings arrive as an untyped pointer. The dialog's name is what makes the cast
            // below valid, so the check must come first.
            if (dialog == HXVolumeSoundFilter::kDialog) {
                static_cast<HXVolumeSettings*>(settings)->level = level;
            }
        };
    }
};

TEST_F(ProjectTest, ReopenedProjectHasEveryEntryWithScriptDeletionsAndChangedSettings) {
    const std::string base = CopyToFolder(kStereo44100, "base.wav");
    auto document = Open(base);
    ASSERT_TRUE(document);
    const uint32_t volume = FilterCommand("Volume");
    ASSERT_NE(volume, 0u);

    // The steps give script entries 1 to 6 over the base at 0: delete, volume -40, volume 30,
    // reverse, volume 20 and insert.
    document->SetSelection(2, 4);
    ASSERT_TRUE(document->OnDelete());
    SetLevelOfNextDialog(-40);
    ASSERT_TRUE(document->OnApplyFilter(volume));
    SetLevelOfNextDialog(30);
    ASSERT_TRUE(document->OnApplyFilter(volume));
    ASSERT_TRUE(document->OnReverse());
    // Twelve frames are left after the delete, so this filter covers only part of the movie and
    // its range has to survive the round trip too.
    document->SetSelection(5, 8);
    SetLevelOfNextDialog(20);
    ASSERT_TRUE(document->OnApplyFilter(volume));
    view.currentFrame = 3;
    ASSERT_TRUE(document->InsertFile(base, "Insert: base", false, true));

    // The processing script deletes the first volume change and sets the second one anew.
    HXVideoSourceManager& manager = document->GetManager();
    ASSERT_TRUE(manager.CanDeleteScriptEntry(2));
    // With the -40 entry gone, the later ones move down by one, so index 2 is now the volume
    // change of 30. The next call opens its dialog again and the hook turns 30 into 55.
    ASSERT_TRUE(manager.DeleteScriptEntry(2));
    SetLevelOfNextDialog(55);
    ASSERT_TRUE(manager.ScriptModifyOptions(2, nullptr));
    filterDialogs.change = nullptr;
    // Takes back the insert, so that the project has a step to redo as well.
    ASSERT_TRUE(document->OnUndo());

    HXProject project;
    std::string error;
    ASSERT_TRUE(document->MakeProject(true, project, error)) << error;
    // Delete, volume 55, reverse and volume 20. The base is not counted, so script entry 2 is
    // project entry 1.
    ASSERT_EQ(project.entries.size(), 4u);
    EXPECT_EQ(project.entries[1].filter.options, "level=55");
    ASSERT_TRUE(project.redo);
    EXPECT_EQ(project.redo->kind, HXProjectStep::Kind::Insert);
    ASSERT_TRUE(document->SaveProject(InFolder("p.mrproj")));

    auto reopened = MakeDocument();
    ASSERT_TRUE(reopened->OpenProject(InFolder("p.mrproj")))
        << ::testing::PrintToString(Messages());
    EXPECT_EQ(Script(*reopened), Script(*document));
    EXPECT_EQ(reopened->GetFrameCount(), document->GetFrameCount());
    EXPECT_TRUE(reopened->GetManager().CanRedo());
    // The redo is run in both documents, so the insert restored from the project is compared with
    // the one the session still held.
    ASSERT_TRUE(reopened->OnRedo());
    ASSERT_TRUE(document->OnRedo());
    EXPECT_EQ(Script(*reopened), Script(*document));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole of both recordings.
    EXPECT_TRUE(Rendered(*reopened, "reopened.wav") == Rendered(*document, "session.wav"));
}

TEST_F(ProjectTest, WhatAProjectCannotHoldIsRefusedNamingTheEntry) {
    const std::string base = CopyToFolder(kStereo44100, "base.wav");
    struct Case {
        const char* name;
        // A function and not a finished document, so each movie is made in its own round of the
        // loop, under its own trace.
        std::function<std::unique_ptr<CMirastelDoc>()> make;
        bool forLater;
        std::string expected; // empty: the project is made
    };
    const Case cases[] = {
        {"built from stills: kept by its stills",
         [&] { return BuildFrom(Corpus("images/im_bmp3-24_64x48_grad.bmp"), 3); }, true, ""},
        {"a movie pasted as new, kept for later",
         [&] {
             auto document = MakeDocument();
             // The second argument marks the file as a temporary one that belongs to the document,
             // as a pasted movie's is.
             document->OpenMovieFile(CopyToFolder(kStereo44100, "MRPnew.wav"), true, 0);
             return document;
         },
         true, "The movie was pasted as a new movie"},
        {"the clipboard's temporary file, kept for later",
         [&] {
             auto document = Open(base);
             document->InsertFile(CopyToFolder(kStereo44100, "MRPclip.wav"), "Paste Insert", true,
                                  false);
             return document;
         },
         true, "Entry 1 (insert, Paste Insert) uses a temporary file"},
        {"the clipboard's temporary file, for a recovery",
         [&] {
             auto document = Open(base);
             // The same paste as in the case before; only the purpose differs. For a recovery the
             // clip may be used where it lies, so the project is made.
             document->InsertFile(CopyToFolder(kStereo44100, "MRPclip2.wav"), "Paste Insert", true,
                                  false);
             return document;
         },
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = c.make();
        ASSERT_TRUE(document);
        HXProject project;
        std::string error;
        // Making the project must succeed in just those cases that expect no message.
        EXPECT_EQ(document->MakeProject(c.forLater, project, error), c.expected.empty());
        // A refusal has to begin with the expected text; what comes after it is left open.
        EXPECT_EQ(error.find(c.expected), c.expected.empty() ? error.find("") : 0u) << error;
    }
}

TEST_F(ProjectTest, OpenProjectChecksTheFilesBeforeOpeningAnything) {
    const std::string base = CopyToFolder(kStereo44100, "base.wav");
    auto document = Open(base);
    ASSERT_TRUE(document->OnReverse());
    ASSERT_TRUE(document->SaveProject(InFolder("p.mrproj")));
    // The sound data stays the same. Moving the file's time on by five seconds is enough to bring
    // up the question.
    std::filesystem::last_write_time(base, std::filesystem::last_write_time(base) +
                                               std::chrono::seconds(5));

    ui.answers.push_back(HXAnswer::No);
    auto declined = MakeDocument();
    EXPECT_FALSE(declined->OpenProject(InFolder("p.mrproj")));
    // After a No there is not even a base: the question comes before the first file is opened.
    EXPECT_EQ(declined->GetManager().GetSourceCount(), 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("changed since the project was saved"),
              std::string::npos);

    ui.answers.push_back(HXAnswer::Yes);
    auto accepted = MakeDocument();
    EXPECT_TRUE(accepted->OpenProject(InFolder("p.mrproj")));
    // The base and the reverse.
    EXPECT_EQ(accepted->GetManager().GetScriptLength(), 2);

    std::filesystem::remove(base);
    // No answer is queued here: a missing base is reported and ends the opening, with nothing for
    // the user to decide.
    auto missing = MakeDocument();
    EXPECT_FALSE(missing->OpenProject(InFolder("p.mrproj")));
    EXPECT_TRUE(Shown("The base file " + base + " is missing."));
}

TEST_F(ProjectTest, PluginSettingsAndRenderedBasesAreKeptOnlyWhereTheyCanBeMadeAgain) {
    if (!LoadPlugins()) {
        GTEST_SKIP() << "the plug-ins are not built beside the tests";
    }
    auto document = Open(CopyToFolder("images/im_bmp3-24_64x48_grad.bmp", "base.bmp"));
    ASSERT_TRUE(document);
    HXEditFilter* reduce = FindProjectFilter(*registry, "Convert to 256 colours");
    ASSERT_NE(reduce, nullptr);
    ASSERT_TRUE(document->ApplyFilterWithOptions(*reduce, ""));
    HXProject project;
    std::string error;
    ASSERT_TRUE(document->MakeProject(true, project, error)) << error;
    // The entry names the plug-in's library besides the filter itself. Using at() makes an empty
    // list throw instead of reading past its end.
    EXPECT_EQ(project.entries.at(0).filter.library, "hxbmp24.so");

    // A palette given to the filter another way than through its named options (as its own
    // dialog would) is a setting the project cannot hold.
    const HXVideoSourceManager& manager = document->GetManager();
    auto* source = dynamic_cast<HXProcessVideoSource*>(manager.GetCurrentSource());
    ASSERT_NE(source, nullptr);
    const MRPRGBQUAD grey[2] = {{0, 0, 0, 0}, {200, 200, 200, 0}};
    // Goes straight to the filter inside the current source, so no named option records the new
    // palette.
    ASSERT_TRUE(source->GetFilterProcess().FirstFilter()->SetPalette(grey, 2));
    // Refused even for a recovery, which accepts temporary files: the setting has no text form to
    // write down. The message counts entries from 1, so entries[0] is Entry 1.
    EXPECT_FALSE(document->MakeProject(false, project, error));
    EXPECT_NE(error.find("Entry 1 (filter, Convert to 256 colours"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot be kept in a project"), std::string::npos) << error;

    // A render makes a temporary base: a saved project keeps a copy of it beside itself.
    ASSERT_TRUE(document->OnUndo());
    ASSERT_TRUE(document->Render(nullptr, true));
    // Accepted for a recovery, with the rendered file as a single opening step marked temporary.
    // The same history is refused just below when it is to be kept for later.
    ASSERT_TRUE(document->MakeProject(false, project, error)) << error;
    ASSERT_EQ(project.entries.size(), 1u);
    EXPECT_EQ(project.entries[0].kind, HXProjectStep::Kind::Open);
    EXPECT_TRUE(project.entries[0].temporary);
    EXPECT_FALSE(document->MakeProject(true, project, error));
    ASSERT_TRUE(document->SaveProject(InFolder("p.mrproj")));
    // Reads the project's description back without opening the movie. The base is now the copy in
    // p-clips and no longer marked temporary.
    ASSERT_TRUE(LoadProject(InFolder("p.mrproj"), project, error)) << error;
    EXPECT_FALSE(project.entries.at(0).temporary);
    EXPECT_EQ(project.entries[0].file.path, InFolder("p-clips/clip-1.avi"));
}

TEST_F(ProjectTest, APluginsSettingsChangedAfterItsStepAreKeptAsItsNamedOptions) {
    if (!LoadPlugins()) {
        GTEST_SKIP() << "the plug-ins are not built beside the tests";
    }
    const std::string palette = InFolder("greys.pal");
    // The unnamed stream is destroyed at the end of this statement, so the palette is written and
    // closed before the plug-in reads it.
    std::ofstream(palette) << "JASC-PAL\r\n0100\r\n2\r\n0 0 0\r\n200 200 200\r\n";
    auto document = Open(CopyToFolder("images/im_bmp3-24_64x48_grad.bmp", "base.bmp"));
    ASSERT_TRUE(document);
    HXEditFilter* reduce = FindProjectFilter(*registry, "Convert to 256 colours");
    ASSERT_NE(reduce, nullptr);
    ASSERT_TRUE(document->ApplyFilterWithOptions(*reduce, ""));
    // What the plug-in's dialog does when Use Palette from File is chosen.
    auto* source = dynamic_cast<HXProcessVideoSource*>(document->GetManager().GetCurrentSource());
    ASSERT_NE(source, nullptr);
    // Named options belong to the plug-in kind of filter, hence the second cast.
    auto* filter = dynamic_cast<HXPluginEditFilter*>(source->GetFilterProcess().FirstFilter());
    ASSERT_NE(filter, nullptr);
    std::string error;
    // Unlike SetPalette in the test above, this goes through a named option, so the change can be
    // written into a project.
    ASSERT_TRUE(filter->SetOptionText("file", palette, error)) << error;

    HXProject project;
    ASSERT_TRUE(document->MakeProject(true, project, error)) << error;
    // The step was applied before the palette was chosen, so the project must take its options
    // from the filter as it is now and not from the text given when it was applied.
    EXPECT_EQ(project.entries.at(0).filter.options, "file=" + palette);
    ASSERT_TRUE(document->SaveProject(InFolder("p.mrproj")));
    auto reopened = MakeDocument();
    ASSERT_TRUE(reopened->OpenProject(InFolder("p.mrproj")))
        << ::testing::PrintToString(Messages());
    HXProject again;
    ASSERT_TRUE(reopened->MakeProject(true, again, error)) << error;
    // Making a project from the reopened movie shows that the option reached the new filter and
    // was not merely read from the file.
    EXPECT_EQ(again.entries.at(0).filter.options, "file=" + palette);
    bool is8Bit = false;
    ASSERT_TRUE(reopened->GetManager().GetVideoDepth(is8Bit));
    EXPECT_TRUE(is8Bit);
}

TEST_F(ProjectTest, AMovieBuiltFromStillsIsBuiltAgainFromThem) {
    const std::string first = CopyToFolder("images/im_bmp3-24_64x48_grad.bmp", "a.bmp");
    // The same picture under another name: only the path can tell the two stills apart.
    const std::string second = CopyToFolder("images/im_bmp3-24_64x48_grad.bmp", "b.bmp");
    auto document = MakeDocument();
    // The first still is used twice, and the list read back must still have three items: a
    // repeated still is kept in its place and not merged.
    ASSERT_TRUE(document->Build(std::vector<std::string>{first, second, first}, 5));
    // Leaves the first frame out, so the reverse has a range of its own to restore.
    document->SetSelection(1, 2);
    ASSERT_TRUE(document->OnReverse());
    ASSERT_TRUE(document->SaveProject(InFolder("built.mrproj")))
        << ::testing::PrintToString(Messages());
    HXProject project;
    std::string error;
    ASSERT_TRUE(LoadProject(InFolder("built.mrproj"), project, error)) << error;
    ASSERT_EQ(project.stills.size(), 3u);
    EXPECT_EQ(project.stills[1].path, second);
    EXPECT_EQ(project.stillsPerSecond, 5u);

    auto reopened = MakeDocument();
    ASSERT_TRUE(reopened->OpenProject(InFolder("built.mrproj")))
        << ::testing::PrintToString(Messages());
    EXPECT_EQ(Script(*reopened), Script(*document));
    EXPECT_EQ(reopened->GetFrameCount(), 3);
    EXPECT_TRUE(reopened->IsModified()) << "a built movie has no file of its own";
}

TEST_F(ProjectTest, SaveProjectStoresTheClipsItNeedsBesideItAndReadsThemBack) {
    const std::string base = CopyToFolder(kStereo44100, "base.wav");
    struct Case {
        const char* name;
        // Takes the clip's path because every round makes a new clip: closing a document deletes
        // the one it used.
        std::function<std::unique_ptr<CMirastelDoc>(const std::string& clip)> make;
    };
    const Case cases[] = {
        {"a pasted clip",
         [&](const std::string& clip) {
             auto document = Open(base);
             document->SetSelection(3, 3);
             EXPECT_TRUE(document->InsertFile(clip, "Paste Insert", true, false));
             return document;
         }},
        {"a movie pasted as new",
         [&](const std::string& clip) {
             auto document = MakeDocument();
             // Here the temporary file is the base of the movie itself and not a clip inserted
             // into another one.
             EXPECT_TRUE(document->OpenMovieFile(clip, true, 0));
             return document;
         }},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter goes up here, once per round, and the project's name below uses the same
        // value: MRPclip1.wav goes with kept1.mrproj.
        const std::string clip =
            CopyToFolder(kStereo44100, "MRPclip" + std::to_string(++made) + ".wav");
        // Read now, because the clip will be gone once the document is closed.
        const std::vector<uint8_t> clipBytes = ReadAll(clip);
        auto document = c.make(clip);
        ASSERT_TRUE(document);
        // A step on top of the clip, so reopening has to find the stored file and then run an edit
        // over it.
        ASSERT_TRUE(document->OnReverse());
        const std::vector<uint8_t> before = Rendered(*document, "before.wav");
        const std::string path = InFolder("kept" + std::to_string(made) + ".mrproj");
        ASSERT_TRUE(document->SaveProject(path)) << ::testing::PrintToString(Messages());
        // The clips folder takes the project's name, and numbering starts again at 1 in each, so
        // both rounds expect clip-1.
        const std::string stored = InFolder("kept" + std::to_string(made) + "-clips/clip-1.wav");
        EXPECT_EQ(ReadAll(stored), clipBytes);
        // Closing the movie deletes its temporary clip; the project has its own.
        document.reset();
        EXPECT_FALSE(std::filesystem::exists(clip));
        auto reopened = MakeDocument();
        // The original clip no longer exists, so this can succeed only from the stored copy.
        ASSERT_TRUE(reopened->OpenProject(path)) << ::testing::PrintToString(Messages());
        EXPECT_TRUE(Rendered(*reopened, "after.wav") == before);
    }
}

} // namespace
