// The open, Save As and build dialogs on the registry's file types.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "CMirastelDoc.h"
#include "HXBuildDialog.h"
#include "HXBuiltInFilters.h"
#include "HXDocumentDialogs.h"
#include "HXExportFilter.h"
#include "HXFileTypeList.h"
#include "HXFilterRegistry.h"
#include "HXMRPOpenFileDialog.h"
#include "HXMRPSaveAs.h"
#include "HXQtDocumentDialogs.h"
#include "HXQtUserInterface.h"
#include "HXResourceIds.h"
#include "HXScriptedDocumentDialogs.h"
#include "HXUserInterface.h"
#include "app_fixture.h"
#include "test_services.h"

namespace {

// Picks the Save As dialog's first file type whose description starts with `type`, as a person
// does; false when there is none.
bool ChooseFileType(HXMRPSaveAs& dialog, const char* type) {
    // A missing combo box and an unknown type both end as index -1, which leaves the dialog
    // untouched.
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    const int index = combo != nullptr ? combo->findText(type, Qt::MatchStartsWith) : -1;
    if (index < 0) {
        return false;
    }
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. The
    // dialog's reaction to a new type, such as renaming the file, is reached by emitting it here.
    emit combo->activated(index);
    return true;
}

// Every frame of a file as ffmpeg decodes it, packed 24-bit RGB; empty without ffmpeg.
QByteArray DecodeWithFfmpeg(const std::string& path) {
    QProcess ffmpeg;
    // The frames go to standard output through the final "-", while errors go to standard error
    // and cannot mix with the pixels.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                  QString::fromStdString(path), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    // False both when ffmpeg could not be started and when it is not done after 60 seconds; either
    // way the result is empty.
    if (!ffmpeg.waitForFinished(60000)) {
        return {};
    }
    return ffmpeg.readAllStandardOutput();
}
using namespace HXAppId;

// Runs `action` on the first modal dialog with this title, passing over any other.
void WhenDialogTitled(const QString& title, std::function<void(QDialog&)> action) {
    // WhenModalShows serves one dialog, so the wait is armed again for each dialog with another
    // title. The title and action are captured by value because the handler runs after this call
    // has returned.
    WhenModalShows([title, action](QDialog& shown) {
        if (shown.windowTitle() == title) {
            action(shown);
        } else {
            WhenDialogTitled(title, action);
        }
    });
}

// Gives the tests a registry holding the built-in file types and a scripted user interface that
// records messages and hands out prepared answers. `ui` and `registry` are references into `test`,
// which therefore has to be declared before them. The plug-ins are loaded only by tests that call
// LoadPlugins, so the others see the bare built-in list.
class FileDialogs : public AppFixture {
protected:
    HXTestServices test{HXTestRegistry::BuiltIn};
    HXScriptedUserInterface& ui = test.ui;
    HXFilterRegistry& registry = *test.registry;
    void LoadPlugins() { registry.LoadPlugins(PluginFolder().toStdString(), ui, nullptr); }
};

TEST_F(FileDialogs, TheOpenDialogStartsWithAllSupportedFormats) {
    HXMRPOpenFileDialog dialog(registry, settings, QString(), true, nullptr);
    const QStringList filters = dialog.nameFilters();
    ASSERT_GE(filters.size(), 3);
    // The patterns appear twice: with commas as part of the description, then with spaces in the
    // form Qt filters by.
    EXPECT_EQ(filters.front(),
              "All Supported Formats (*.bmp,*.tga,*.pcx,*.wav) (*.bmp *.tga *.pcx *.wav)");
    EXPECT_EQ(filters.back(), "All Files (*.*) (*.*)");
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    // Qt's own dialog is needed for the tests to reach its widgets; a native one would have none
    // to find.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
}

TEST_F(FileDialogs, AllSupportedFormatsNamesEveryMovieAndSoundExtension) {
    LoadPlugins();
    HXMRPOpenFileDialog dialog(registry, settings, QString(), true, nullptr);
    const QString all = dialog.nameFilters().front();
    for (const char* pattern :
         {"*.ts", "*.mts", "*.m2ts", "*.webm", "*.ogv", "*.flv", "*.wmv", "*.3gp", "*.m4v", "*.mxf",
          "*.y4m", "*.flac", "*.opus", "*.m4a", "*.aif", "*.aiff"}) {
        // The space before and the space or bracket after make it a whole pattern: without them
        // "*.aif" would be found inside "*.aiff". The comma list in the description cannot match,
        // having no spaces.
        EXPECT_TRUE(all.contains(QStringLiteral(" ") + pattern + QStringLiteral(" ")) ||
                    all.endsWith(QStringLiteral(" ") + pattern + QStringLiteral(")")))
            << pattern << "\n"
            << all.toStdString();
    }
    // The three letters "web" that stand for webm must not turn up as a pattern of their own. The
    // trailing space keeps "*.webm" from matching.
    EXPECT_FALSE(all.contains(QStringLiteral("*.web ")));
}

TEST_F(FileDialogs, TypeListsSplitIntoDescriptionsAndPatterns) {
    const std::string list("A (*.a)\0*.a\0B\0*.b;*.c\0\0", 25);
    const QList<HXFileType> types = ParseFileTypes(list);
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[1].description, "B");
    // One type may carry several patterns: "*.b;*.c" gives two extensions here and a
    // space-separated list in the Qt filter below.
    EXPECT_EQ(PatternExtensions(types[1]), (QStringList{".b", ".c"}));
    EXPECT_EQ(QtNameFilters(types)[1], "B (*.b *.c)");
}

TEST_F(FileDialogs, ExtensionsAreReplacedOrAppended) {
    // The last four characters, ".avi", begin with a dot and are cut off before the new extension
    // is added.
    EXPECT_EQ(HXMRPSaveAs::WithExtension("movie.avi", "bmp"), "movie.bmp");
    EXPECT_EQ(HXMRPSaveAs::WithExtension("movie", "bmp"), "movie.bmp");
    // The last four characters count, whatever comes before them.
    EXPECT_EQ(HXMRPSaveAs::WithExtension("a.b.c", "tga"), "a.tga");
    // The last four characters are the whole name "a.bc", which begins with a letter, so nothing
    // is cut. In "a.b.c" above they are ".b.c", which goes entirely.
    EXPECT_EQ(HXMRPSaveAs::WithExtension("a.bc", "tga"), "a.bc.tga");
    // Three letters stand for a longer extension, which stays as typed.
    EXPECT_EQ(HXMRPSaveAs::WithExtension("movie.webm", "web"), "movie.webm");
    EXPECT_EQ(HXMRPSaveAs::WithExtension("tone.FLAC", "fla"), "tone.FLAC");
    // "webm" without its dot fills the last four characters, so the old extension stays and the
    // new one is appended.
    EXPECT_EQ(HXMRPSaveAs::WithExtension("movie.webm", "avi"), "movie.webm.avi");
    EXPECT_EQ(HXMRPSaveAs::WithExtension("movie.avi", "webm"), "movie.webm");
    EXPECT_EQ(HXMRPSaveAs::WithExtension("movie.webm", "webm"), "movie.webm");
}

TEST_F(FileDialogs, TheSoundOnlySaveOffersTheSoundFormats) {
    LoadPlugins();
    const QString movie = TempPath("movie.avi");
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi")),
        movie));
    HXScriptedDocumentDialogs scripted;
    CMirastelDoc document(test.services, scripted);
    ASSERT_TRUE(document.OpenMovieFile(movie.toStdString(), false, 0));
    // Opening alone does not give the document a file name; the name that the dialog changes to
    // movie.flac comes from here.
    document.SetPathName(movie.toStdString());
    // With the picture switched off only sound is left to save, and the dialog's list of types
    // shrinks to match.
    document.SetVideoFlag(false);
    QStringList offered;
    QString chosenName;
    WhenModalShows([&](QDialog& shown) {
        auto& dialog = static_cast<HXMRPSaveAs&>(shown);
        offered = dialog.nameFilters();
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        const int flac = combo->findText("FLAC Sound", Qt::MatchStartsWith);
        combo->setCurrentIndex(flac);
        emit combo->activated(flac);
        // Read before the next line overwrites it, because this is the name the dialog made when
        // the type changed.
        chosenName = FileNameEdit(dialog)->text();
        FileNameEdit(dialog)->setText(TempPath("tone.flac"));
        dialog.accept();
    });
    HXSaveAsAnswer answer;
    ASSERT_TRUE(HXMRPSaveAs(nullptr, document, registry, settings, ui).Run(answer));
    for (const char* type : {"Microsoft WAV File", "FLAC Sound", "MP3 Sound", "Opus Sound",
                             "Ogg Vorbis Sound", "MPEG-4 Sound (AAC)"}) {
        // Exactly one match, so a type listed twice fails as well as one that is missing.
        EXPECT_TRUE(offered.filter(QString::fromLatin1(type)).size() == 1) << type;
    }
    EXPECT_TRUE(offered.filter(QStringLiteral("Windows Bitmap")).isEmpty());
    EXPECT_EQ(chosenName, "movie.flac") << "the type's whole extension";
    EXPECT_TRUE(QString::fromStdString(answer.path).endsWith("tone.flac")) << answer.path;
    ASSERT_NE(answer.filter, nullptr);
    // The filter still reports three letters, though the dialog wrote the whole .flac.
    EXPECT_STREQ(answer.filter->GetExportInfo()->extension, "fla");
}

TEST_F(FileDialogs, SaveAsFollowsTheTypeAndRefusesAReadOnlyTarget) {
    LoadPlugins();
    const QString movie = TempPath("movie.avi");
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi")),
        movie));
    HXScriptedDocumentDialogs scripted;
    CMirastelDoc document(test.services, scripted);
    ASSERT_TRUE(document.OpenMovieFile(movie.toStdString(), false, 0));
    document.SetPathName(movie.toStdString());
    // Both ends are included: frames 2, 3, 4 and 5 give the "4" that the dialog shows.
    document.SetSelection(2, 5);
    const QString readOnly = TempPath("movie.bmp");
    // An empty write-protected movie.bmp, the very name the dialog arrives at once the bitmap type
    // is chosen for movie.avi.
    QFile target(readOnly);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser));

    QString shownName;
    QString changedName;
    QString frames;
    bool selected = false;
    bool stayedOpen = false;
    WhenModalShows([&](QDialog& shown) {
        auto& dialog = static_cast<HXMRPSaveAs&>(shown);
        shownName = FileNameEdit(dialog)->text();
        selected = FindControl<QRadioButton>(dialog, kSaveSelected)->isChecked();
        frames = FindControl<QLabel>(dialog, kInfoFrames)->text();
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        const int bitmap = combo->findText("Windows Bitmap", Qt::MatchStartsWith);
        combo->setCurrentIndex(bitmap);
        emit combo->activated(bitmap);
        changedName = FileNameEdit(dialog)->text();
        // The refusal comes while accept runs, so visibility is read straight after it. The reject
        // that follows ends Run, which would otherwise wait for another answer.
        dialog.accept();
        stayedOpen = dialog.isVisible();
        dialog.reject();
    });
    HXSaveAsAnswer answer;
    EXPECT_FALSE(HXMRPSaveAs(nullptr, document, registry, settings, ui).Run(answer));
    EXPECT_EQ(shownName, "movie.avi");
    EXPECT_TRUE(selected);
    EXPECT_EQ(frames, "4");
    EXPECT_EQ(changedName, "movie.bmp");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The specified file is read only.");
    EXPECT_TRUE(stayedOpen);
}

TEST_F(FileDialogs, SaveAsMessagesAreCaptionedWithTheDialogsName) {
    const QString movie = TempPath("movie.bmp");
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(CorpusImage("im_bmp3-24_64x48_grad.bmp")), movie));
    // The opened picture is itself the protected target, so the name the dialog starts with is
    // refused without choosing a type.
    ASSERT_TRUE(QFile::setPermissions(movie, QFile::ReadOwner | QFile::ReadUser));
    HXScriptedDocumentDialogs scripted;
    CMirastelDoc document(test.services, scripted);
    ASSERT_TRUE(document.OpenMovieFile(movie.toStdString(), false, 0));
    document.SetPathName(movie.toStdString());
    // The real interface rather than the scripted one, because the check is about the caption of
    // an actual message box.
    HXQtUserInterface qtUi([] { return nullptr; });
    // A reference to a list that fills as boxes are answered, which is why it is compared only
    // after Run.
    const QStringList& texts = AnswerMessagesWithOk();
    QString title;
    WhenModalShows([&](QDialog& dialog) {
        title = dialog.windowTitle();
        dialog.accept();
        dialog.reject();
    });
    HXSaveAsAnswer answer;
    EXPECT_FALSE(HXMRPSaveAs(nullptr, document, registry, settings, qtUi).Run(answer));
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(texts, QStringList{"The specified file is read only."});
    EXPECT_EQ(AnsweredCaptions(), QStringList{"Save As"});
}

TEST_F(FileDialogs, SaveAsAnswersWithTheChosenFilterAndRange) {
    LoadPlugins();
    HXScriptedDocumentDialogs scripted;
    CMirastelDoc document(test.services, scripted);
    ASSERT_TRUE(document.OpenMovieFile(
        CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"), false, 0));
    // Asked beforehand so that the handler arms a second wait only when an options dialog will
    // come; a wait left over could catch some later dialog.
    const bool hasOptions = registry.CreateExportFilterForFile("x.bmp", 0)->HasOptions();
    WhenModalShows([&](QDialog& shown) {
        auto& dialog = static_cast<HXMRPSaveAs&>(shown);
        // Nothing is selected in this document, so saving the selection is not on offer.
        EXPECT_FALSE(FindControl<QRadioButton>(dialog, kSaveSelected)->isEnabled());
        QTest::mouseClick(FindControl<QRadioButton>(dialog, kSaveCurrent), Qt::LeftButton);
        EXPECT_EQ(FindControl<QLabel>(dialog, kInfoFrames)->text(), "1");
        EXPECT_EQ(FindControl<QLabel>(dialog, kInfoWidth)->text(), "160");
        // No folder and no extension: the folder comes from the SaveAs setting and the extension
        // from the current type, giving out.bmp in the temporary home.
        FileNameEdit(dialog)->setText("out");
        // The export filter confirms its options before the dialog closes.
        if (hasOptions) {
            WhenModalShows([](QDialog& options) { options.accept(); });
        }
        dialog.accept();
    });
    HXSaveAsAnswer answer;
    // Written before the dialog is made, so that it is there to be read and the result lands in
    // the test's home.
    settings.WriteString("Directories", "SaveAs", home.path().toStdString());
    ASSERT_TRUE(HXMRPSaveAs(nullptr, document, registry, settings, ui).Run(answer));
    // A movie without a file name starts at the first type, the bitmap series.
    EXPECT_EQ(QString::fromStdString(answer.path), TempPath("out.bmp"));
    ASSERT_NE(answer.filter, nullptr);
    EXPECT_STREQ(answer.filter->GetExportInfo()->extension, "bmp");
    // The answer carries the choice of the current frame as 2.
    EXPECT_EQ(answer.range, 2);
}

// GIF has no options of its own: OK closes the dialog, the document asks to convert, the
// reduction's options dialog comes up over the main window, and the file is written.
TEST_F(FileDialogs, SaveAsGifOfATrueColourMovieAsksConvertsAndSaves) {
    LoadPlugins();
    // Stands in for the main window as the parent of dialogs, and is declared first so that it
    // outlives the objects that ask for it.
    QWidget mainWindow;
    HXQtUserInterface qtUi([&] { return &mainWindow; });
    HXQtDocumentDialogs qtDialogs(registry, settings, qtUi);
    CMirastelDoc document(test.services, qtDialogs);
    ASSERT_TRUE(document.OpenMovieFile(
        CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"), false, 0));
    document.SetSoundFlag(false);
    settings.WriteString("Directories", "SaveAs", home.path().toStdString());
    bool stayedOpen = true;
    QString optionsTitle;
    WhenModalShows([&](QDialog& shown) {
        auto& dialog = static_cast<HXMRPSaveAs&>(shown);
        ASSERT_TRUE(ChooseFileType(dialog, "GIF"));
        FileNameEdit(dialog)->setText("out.gif");
        EXPECT_FALSE(FindControl<QPushButton>(dialog, kSaveOptions)->isEnabled());
        // The progress dialog of the save is up before the reduction's options.
        WhenDialogTitled("Reduce Colour Depth", [&](QDialog& options) {
            optionsTitle = options.windowTitle();
            options.accept();
        });
        dialog.accept();
        stayedOpen = dialog.isVisible();
        // If OK was refused, the dialog is closed here so that the test fails on stayedOpen and
        // does not hang.
        if (stayedOpen) {
            dialog.reject();
        }
    });
    // The question goes through the scripted interface of the test services, not through qtUi, so
    // its answer is laid down before the save starts.
    ui.answers = {HXAnswer::Yes};
    ASSERT_TRUE(document.SaveAs(nullptr));
    EXPECT_FALSE(stayedOpen);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "This operation can only be performed on 256 colour movies.\nConvert to 256 "
              "colours?");
    EXPECT_EQ(optionsTitle, "Reduce Colour Depth");
    QFile saved(TempPath("out.gif"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The six-byte signature at the head of a GIF file; reading it shows that a real file was
    // written.
    EXPECT_EQ(saved.read(6), "GIF89a");
}

// The still formats of a plug-in in the real Save As dialog: a 20-frame movie saved as PNG is
// a numbered series that ffmpeg decodes to the movie's frames; chosen by its type, WebP is
// written though the WebM movie export shares its three letters.
class StillSaveAs : public FileDialogs, public ::testing::WithParamInterface<const char*> {};

TEST_P(StillSaveAs, WritesANumberedSeries) {
    const std::string type = GetParam();
    const bool png = type == "PNG Image";
    LoadPlugins();
    // No export filter for a .png name means the plug-in is absent, and the test is skipped rather
    // than failed.
    if (!registry.CreateExportFilterForFile("x.png", 0)) {
        GTEST_SKIP() << "the still-image plug-in is not built";
    }
    QWidget mainWindow;
    HXQtUserInterface qtUi([&] { return &mainWindow; });
    HXQtDocumentDialogs qtDialogs(registry, settings, qtUi);
    CMirastelDoc document(test.services, qtDialogs);
    const std::string movie = CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi");
    ASSERT_TRUE(document.OpenMovieFile(movie, false, 0));
    document.SetSoundFlag(false);
    settings.WriteString("Directories", "SaveAs", home.path().toStdString());
    WhenModalShows([&](QDialog& shown) {
        auto& dialog = static_cast<HXMRPSaveAs&>(shown);
        ASSERT_TRUE(ChooseFileType(dialog, type.c_str()));
        // The dialog gives the name the type's whole extension.
        FileNameEdit(dialog)->setText("walk");
        dialog.accept();
    });
    ASSERT_TRUE(document.SaveAs(nullptr));
    QByteArray frames;
    for (int i = 0; i < 20; ++i) {
        const QString name = png ? QStringLiteral("walk%1.png") : QStringLiteral("walk%1.webp");
        // Two digits filled with zeros: i = 7 gives walk07.png, and the series runs from walk00 to
        // walk19.
        const QString still = TempPath(name.arg(i, 2, 10, QLatin1Char('0')));
        QFile file(still);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << still.toStdString();
        const QByteArray head = file.read(12);
        // PNG has its mark at the very start. WebP is a RIFF file: four bytes "RIFF", four bytes
        // of size, then "WEBP" at offset 8, so 12 bytes are enough.
        EXPECT_TRUE(png ? head.startsWith("\x89PNG") : head.mid(8, 4) == "WEBP") << i;
        frames += DecodeWithFfmpeg(still.toStdString());
    }
    // The name as typed, without a number, must not be written beside the series.
    EXPECT_FALSE(QFile::exists(TempPath(png ? "walk.png" : "walk.webp")));
    if (png) {
        // PNG is lossless, so the stills joined in order must equal the movie byte for byte: 160 x
        // 120 x 3 is 57600 bytes a frame, 1152000 for twenty. Without ffmpeg both sides are empty
        // and compare equal. WebP is checked by its header alone, as it may lose detail.
        EXPECT_EQ(frames, DecodeWithFfmpeg(movie));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, StillSaveAs, ::testing::Values("PNG Image", "WebP Image"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // space in "PNG Image" rules out using the type itself.
                             return std::string(info.param) == "PNG Image" ? "png" : "webp";
                         });

TEST_F(FileDialogs, TheBuildDialogOffersThePluginStillFormats) {
    LoadPlugins();
    if (!registry.CreateExportFilterForFile("x.png", 0)) {
        GTEST_SKIP() << "the still-image plug-in is not built";
    }
    HXBuildDialog dialog(settings, nullptr, HXBuildDialog::StillTypes(registry));
    const QStringList filters = dialog.nameFilters();
    ASSERT_FALSE(filters.isEmpty());
    // The built-in formats keep their place at the front and those of the plug-in follow.
    EXPECT_TRUE(filters.front().startsWith("All Supported Formats (*.bmp,*.tga,*.pcx,"))
        << filters.front().toStdString();
    EXPECT_TRUE(filters.front().contains("*.png,*.jpg,*.tif")) << filters.front().toStdString();
    // The brackets, star and dot are escaped to be taken literally, and a count of one also
    // catches a type listed twice.
    EXPECT_EQ(
        filters.filter(QRegularExpression(QStringLiteral("^PNG Image \\(\\*\\.png\\)"))).size(), 1)
        << filters.join('|').toStdString();
    EXPECT_TRUE(filters.contains(QStringLiteral("WebP Image (*.webp) (*.webp)")))
        << filters.join('|').toStdString();
    // Movies are not stills.
    EXPECT_FALSE(filters.join('|').contains("AVI"));
}

TEST_F(FileDialogs, TheBuildDialogSortsByNameWithoutRegardToCase) {
    // Chosen to tell three orders apart: whole paths would put /a/C.bmp first, and a
    // case-sensitive order would put C before b. Sorting by bare name without case gives A, b, C.
    QStringList files{"/x/b.bmp", "/a/C.bmp", "/z/A.bmp"};
    HXBuildDialog::SortByName(files);
    EXPECT_EQ(files, (QStringList{"/z/A.bmp", "/x/b.bmp", "/a/C.bmp"}));
    // Made without a list of types, so the dialog falls back on its own filters.
    HXBuildDialog dialog(settings, nullptr);
    EXPECT_EQ(dialog.nameFilters().size(), 5);
    EXPECT_NE(FindControl<QWidget>(dialog, kBuildRate), nullptr);
    EXPECT_NE(FindControl<QWidget>(dialog, kBuildSort), nullptr);
}

} // namespace
