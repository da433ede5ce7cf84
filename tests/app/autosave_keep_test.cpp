// What autosave keeps of a movie so that a recovery brings back every edit: the settings made
// in a plug-in's dialog, and the files the movie deletes when it closes (a movie pasted as
// new). What it cannot keep, the status bar says once.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CMirastelDoc.h"
#include "HXAutosave.h"
#include "HXFilterRegistry.h"
#include "HXProject.h"
#include "HXResourceIds.h"
#include "app_fixture.h"
#include "filter_by_name.h"

namespace {

namespace fs = std::filesystem;

const std::string kMovie = CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi");
constexpr std::string_view kReduce = "Convert to 256 colours";

// Most tests here have two halves: a first application edits a movie, waits for the autosave file
// and is ended by Crash, then a second one recovers the movie and is compared with the first. Both
// halves share the fixture's home, which is how the files reach the second run.
class KeptAutosave : public AppFixture {
protected:
    QString Folder() const { return HXAutosave::DefaultFolder(); }
    // A failed load is not reported. Callers poll with this while the file may not be written yet,
    // and simply see a project without the entries they wait for.
    static HXProject Read(const QString& path) {
        HXProject project;
        std::string error;
        LoadProject(path.toStdString(), project, error);
        return project;
    }
    // A new run that recovers what the recovery dialog lists first; its document, or null.
    CMirastelDoc* RecoverInNewRun(std::unique_ptr<CMirastelApp>& app, QString& listed) {
        app = MakeApp();
        WhenModalShows([&listed](QDialog& dialog) {
            listed = FindControl<QListWidget>(dialog, HXAppId::kRecoveryList)->item(0)->text();
            QTest::mouseClick(FindControl<QPushButton>(dialog, HXAppId::kRecover), Qt::LeftButton);
        });
        return app->InitInstance({}) == CMirastelApp::StartResult::Running ? app->ActiveDocument()
                                                                           : nullptr;
    }
    // A palette of two greys, named `name` in the test's folder.
    QString GreyPalette(const QString& name) const {
        const QString path = TempPath(name);
        // A JASC palette: signature, version, number of colours, then one line for each colour.
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned.
        std::ofstream(path.toStdString()) << "JASC-PAL\r\n0100\r\n2\r\n0 0 0\r\n200 200 200\r\n";
        return path;
    }
    // Applies the colour reduction with the palette file chosen in its dialog.
    static void ReduceWithPaletteFromFile(CMirastelApp& app, const QString& palette) {
        // The filter commands are numbered when the first window paints.
        uint32_t command = 0;
        // A command id of 0 means that the menus are not built yet. A failed assertion leaves only
        // this helper, so callers check the script length afterwards to know that the filter was
        // applied.
        ASSERT_TRUE(WaitFor([&] {
            command = FilterCommandByName(*app.Registry(), kReduce);
            return command != 0;
        }));
        // Set before the command is sent, since OnCommand returns only after the modal dialog has
        // closed.
        WhenModalShows([&](QDialog& dialog) {
            FindControl<QRadioButton>(dialog, 1001)->click();
            FindControl<QLineEdit>(dialog, 1003)->setText(palette);
            dialog.accept();
        });
        app.OnCommand(command);
    }
};

TEST_F(KeptAutosave, SettingsMadeInAPluginsDialogAreRecovered) {
    const QString palette = GreyPalette(QStringLiteral("greys.pal"));
    QString file;
    {
        auto app = MakeApp();
        ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
                  CMirastelApp::StartResult::Running);
        app->Autosave()->SetQuietPeriod(0);
        ReduceWithPaletteFromFile(*app, palette);
        // Two steps: the opening of the movie and the reduction. The project file leaves the
        // opening out, so its entries run one behind this length.
        ASSERT_EQ(app->ActiveDocument()->GetManager().GetScriptLength(), 2);
        // And the steps after it are kept too.
        app->OnCommand(HXAppCommand::kReverse);
        file = app->Autosave()->FileOf(app->ActiveDocument());
        // Crash preserves only what is already on disk. Without this wait the file could still
        // hold the reduction alone, and the recovery would lack the Reverse.
        ASSERT_TRUE(WaitFor([&] { return Read(file).entries.size() == 2; }));
        const HXProject project = Read(file);
        EXPECT_EQ(project.entries[0].filter.options, "file=" + palette.toStdString());
        Crash(app);
    }
    QString listed;
    std::unique_ptr<CMirastelApp> app;
    CMirastelDoc* document = RecoverInNewRun(app, listed);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetManager().GetScriptLength(), 3);
    HXProject again;
    std::string error;
    // Builds a project from the recovered document, to show that the palette option is held by the
    // live filter again and would survive another autosave.
    ASSERT_TRUE(document->MakeProject(false, again, error)) << error;
    EXPECT_EQ(again.entries.at(0).filter.options, "file=" + palette.toStdString());
}

TEST_F(KeptAutosave, WhatCannotBeKeptIsSaidOnceInTheStatusBar) {
    // A comma ends a named option: this path cannot be given back as one.
    const QString palette = GreyPalette(QStringLiteral("greys,dark.pal"));
    auto app = MakeApp();
    ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
              CMirastelApp::StartResult::Running);
    app->Autosave()->SetQuietPeriod(0);
    // Connected before the filter runs, so that the first notice cannot be missed.
    QSignalSpy said(app->Autosave(), &HXAutosave::notice);
    ReduceWithPaletteFromFile(*app, palette);
    // The edit itself works with this path; only its settings cannot be written down.
    ASSERT_EQ(app->ActiveDocument()->GetManager().GetScriptLength(), 2);
    ASSERT_TRUE(WaitFor([&] { return said.count() == 1; }));
    EXPECT_TRUE(
        app->MainFrame()->statusBar()->currentMessage().contains(QStringLiteral("cannot be kept")))
        << app->MainFrame()->statusBar()->currentMessage().toStdString();
    app->OnCommand(HXAppCommand::kReverse);
    // Gives the autosave time to deal with the second edit. A repeated notice would arrive during
    // this wait and raise the count to 2.
    QTest::qWait(1200);
    EXPECT_EQ(said.count(), 1);
}

TEST_F(KeptAutosave, AMoviePastedAsNewIsRecoveredFromItsKeptFile) {
    QString kept;
    {
        auto app = MakeApp();
        ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
                  CMirastelApp::StartResult::Running);
        app->Autosave()->SetQuietPeriod(0);
        // Both ends of a selection are included: frames 2 to 5 are four frames, the count checked
        // after pasting.
        app->ActiveDocument()->SetSelection(2, 5);
        app->OnCommand(HXAppCommand::kCopy);
        app->OnCommand(HXAppCommand::kPasteAsNew);
        // Pasting as new makes the new movie the active one, so the document has to be fetched
        // again.
        CMirastelDoc* pasted = app->ActiveDocument();
        ASSERT_NE(pasted, nullptr);
        ASSERT_EQ(pasted->GetFrameCount(), 4);
        pasted->SetSelection(0, 1);
        app->OnCommand(HXAppCommand::kReverse);
        const QString file = app->Autosave()->FileOf(pasted);
        ASSERT_TRUE(WaitFor([&] { return Read(file).entries.size() == 1; }));
        const HXProject project = Read(file);
        EXPECT_TRUE(project.baseTemporary);
        kept = QString::fromStdString(project.base.path);
        // The project must name a copy inside the autosave folder, because the pasted movie's own
        // temporary file goes away with its window.
        EXPECT_TRUE(kept.startsWith(Folder())) << kept.toStdString();
        EXPECT_TRUE(QFile::exists(kept));
        Crash(app);
    }
    QString listed;
    std::unique_ptr<CMirastelApp> app;
    CMirastelDoc* document = RecoverInNewRun(app, listed);
    ASSERT_NE(document, nullptr) << listed.toStdString();
    EXPECT_EQ(document->GetFrameCount(), 4);
    // The opening and the Reverse. The copy and paste belong to the first movie's session and are
    // not steps of this one.
    EXPECT_EQ(document->GetManager().GetScriptLength(), 2);
    EXPECT_TRUE(document->IsModified());
    // A clip pasted into the recovered movie is kept beside the file it was recovered from.
    const qint64 keptSize = QFileInfo(kept).size();
    app->Autosave()->SetQuietPeriod(0);
    document->SetSelection(0, 0);
    app->OnCommand(HXAppCommand::kCopy);
    app->OnCommand(HXAppCommand::kPasteAfter);
    ASSERT_EQ(document->GetFrameCount(), 5);
    // The recovered Reverse and the new paste make two entries. Waiting for both ensures that the
    // second clip is on disk before the folder is counted.
    ASSERT_TRUE(
        WaitFor([&] { return Read(app->Autosave()->FileOf(document)).entries.size() == 2; }));
    EXPECT_EQ(QFileInfo(kept).size(), keptSize);
    EXPECT_EQ(QFileInfo(kept).dir().entryList(QDir::Files).size(), 3) << "two clips, a marker";
    // The kept file lives as long as the movie, also once it is saved: its folder names the
    // run that reads it, so that another run does not sweep it meanwhile. Closing the window
    // discards it.
    EXPECT_TRUE(QFile::exists(kept));
    // The name has to be taken now, while the autosave file exists; the marker is compared with it
    // after that file has gone.
    const QString session = QFileInfo(app->Autosave()->FileOf(document)).fileName();
    // Clearing the flag has the effect of a save: the movie no longer needs its autosave file,
    // which is removed, while the clips stay because the movie still reads them.
    document->SetModifiedFlag(false);
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(app->Autosave()->FileOf(document)); }));
    QFile marker(QFileInfo(kept).dir().filePath(QStringLiteral("adopted-by")));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(marker.readAll()), session);
    EXPECT_TRUE(QFile::exists(kept));
    // Destroying the window closes the movie. The checks that follow use only paths and leave
    // `document` alone.
    delete app->ActiveChild();
    EXPECT_FALSE(QFile::exists(kept));
    // Nothing may be left behind, neither the second clip, nor the marker, nor the folder that
    // held them.
    EXPECT_TRUE(QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << QDir(Folder())
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
               .join(',')
               .toStdString();
}

TEST_F(KeptAutosave, AMovieBuiltFromStillsIsRecovered) {
    const QString still = QString::fromStdString(CorpusImage("im_bmp3-24_64x48_grad.bmp"));
    {
        auto app = MakeApp();
        // The start dialog is dismissed and the result of InitInstance is not looked at:
        // BuildMovie opens the window that this test needs.
        WhenModalShows([](QDialog& start) { start.reject(); });
        app->InitInstance({});
        app->Autosave()->SetQuietPeriod(0);
        ASSERT_TRUE(app->BuildMovie({still, still, still}, 10));
        CMirastelDoc* built = app->ActiveDocument();
        ASSERT_NE(built, nullptr);
        built->SetSelection(0, 1);
        app->OnCommand(HXAppCommand::kReverse);
        const QString file = app->Autosave()->FileOf(built);
        ASSERT_TRUE(WaitFor([&] { return Read(file).entries.size() == 1; }));
        // The project stores the list of pictures, one for each use, so the same file given three
        // times counts three.
        EXPECT_EQ(Read(file).stills.size(), 3u);
        Crash(app);
    }
    QString listed;
    std::unique_ptr<CMirastelApp> app;
    CMirastelDoc* document = RecoverInNewRun(app, listed);
    // A movie made of stills has no file name of its own; the recovery list shows it under its
    // first picture.
    EXPECT_TRUE(listed.startsWith(still)) << listed.toStdString();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetFrameCount(), 3);
    EXPECT_EQ(document->GetManager().GetScriptLength(), 2);
}

// Deletes five frames, renders, then reverses two. The render replaces the movie's source in the
// middle of the script, so the recovery has to open the kept render before it can repeat the later
// step.
TEST_F(KeptAutosave, ARenderedMovieIsRecoveredFromItsKeptRender) {
    int scriptLength = 0;
    int entries = 0;
    {
        auto app = MakeApp();
        ASSERT_EQ(app->InitInstance({QString::fromStdString(kMovie)}),
                  CMirastelApp::StartResult::Running);
        app->Autosave()->SetQuietPeriod(0);
        CMirastelDoc* document = app->ActiveDocument();
        document->SetSelection(0, 4);
        app->OnCommand(HXAppCommand::kDelete);
        ASSERT_TRUE(document->Render(nullptr, true));
        document->SetSelection(0, 1);
        app->OnCommand(HXAppCommand::kReverse);
        const QString file = app->Autosave()->FileOf(document);
        // Delete, render and Reverse in that order, which puts the render at index 1 as a step
        // that opens a file.
        ASSERT_TRUE(WaitFor([&] { return Read(file).entries.size() == 3; }));
        const HXProjectStep render = Read(file).entries[1];
        EXPECT_EQ(render.kind, HXProjectStep::Kind::Open);
        EXPECT_TRUE(QString::fromStdString(render.file.path).startsWith(Folder()))
            << render.file.path;
        // Taken before Crash destroys the document, since the recovered one is measured against
        // these counts.
        scriptLength = document->GetManager().GetScriptLength();
        entries = document->GetManager().GetEntryCount();
        Crash(app);
    }
    QString listed;
    std::unique_ptr<CMirastelApp> app;
    CMirastelDoc* document = RecoverInNewRun(app, listed);
    ASSERT_NE(document, nullptr) << listed.toStdString();
    EXPECT_EQ(document->GetManager().GetScriptLength(), scriptLength);
    EXPECT_EQ(document->GetManager().GetEntryCount(), entries);
    // The movie has 20 frames: five were deleted, and reversing changes the order but not the
    // number.
    EXPECT_EQ(document->GetFrameCount(), 15);
}

} // namespace
