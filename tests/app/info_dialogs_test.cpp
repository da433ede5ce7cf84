// The movie properties dialog and the about box.
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include "CAboutDlg.h"
#include "CMirastelDoc.h"
#include "HXMovieProperties.h"
#include "HXMoviePropertiesDialog.h"
#include "HXResourceIds.h"
#include "HXScriptedDocumentDialogs.h"
#include "app_fixture.h"
#include "test_services.h"

namespace {
using namespace HXAppId;

// Opens movies from the corpus into a document, builds the properties dialog on it or the about
// box on its own, and reads the controls by resource id. The plugins go into the registry of the
// services the document was built with, before a test body opens a movie. The about box tests use
// no document: they compare two forms of each list item, the raw line with tabs under Qt::UserRole
// and the text on display, for content, alignment and width.
class InfoDialogs : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        test.registry->LoadPlugins(PluginFolder().toStdString(), test.ui, nullptr);
    }
    QString Value(QDialog& dialog, int id) { return FindControl<QLabel>(dialog, id)->text(); }

    // The order counts: document is constructed from test and dialogs, so both stand before it and
    // are destroyed after it.
    HXTestServices test{HXTestRegistry::BuiltIn};
    HXScriptedDocumentDialogs dialogs;
    CMirastelDoc document{test.services, dialogs};
};

TEST_F(InfoDialogs, PropertiesShowWhatTheCommandLineToolShows) {
    const std::string movie = CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi");
    ASSERT_TRUE(document.OpenMovieFile(movie, false, 0));
    // Gives the document its name; the untitled test leaves this step out.
    document.SetPathName(movie);
    const HXMovieProperties expected = DescribeMovie(document.GetManager(), movie);
    HXMoviePropertiesDialog dialog(document, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Properties");
    // 20 frames at 10 frames a second last 20 / 10 = 2.000 seconds.
    EXPECT_EQ(Value(dialog, kPropLength), "2.000 seconds");
    EXPECT_EQ(Value(dialog, kPropFrames), "20");
    EXPECT_EQ(Value(dialog, kPropWidth), "160");
    EXPECT_EQ(Value(dialog, kPropHeight), "120");
    // 24 bits a pixel give 2^24 = 16,777,216 colours, shown as 16.8M; the 8-bit movie of the next
    // test gives 2^8 = 256.
    EXPECT_EQ(Value(dialog, kPropColours), "16.8M");
    EXPECT_EQ(Value(dialog, kPropRate).toStdString(), expected.framesPerSecond);
    EXPECT_EQ(Value(dialog, kPropFormat), "PCM 22.050KHz, 16 bit Stereo");
    EXPECT_TRUE(FindControl<QGroupBox>(dialog, kPropVideoGroup)->isEnabled());
    EXPECT_TRUE(FindControl<QGroupBox>(dialog, kPropAudioGroup)->isEnabled());
}

TEST_F(InfoDialogs, ASilentUntitledMovieShowsItsTitleAndNoSound) {
    ASSERT_TRUE(
        document.OpenMovieFile(CorpusMovie("ff_rawvideo-pal8_160x120_10fps.avi"), false, 0));
    HXMoviePropertiesDialog dialog(document, nullptr);
    EXPECT_EQ(Value(dialog, kPropFile), "Untitled");
    EXPECT_EQ(Value(dialog, kPropColours), "256");
    EXPECT_FALSE(FindControl<QGroupBox>(dialog, kPropAudioGroup)->isEnabled());
    EXPECT_EQ(Value(dialog, kPropFormat), "");
}

TEST_F(InfoDialogs, TheAboutBoxListsTheSystemInformation) {
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "About mirastel");
    EXPECT_EQ(Value(dialog, kAboutVersion), "Mirastel Version 1.0");
    auto* list = FindControl<QListWidget>(dialog, kAboutList);
    // Has to stop the test when it fails: the loop below reads items 0 to 6, and item() returns
    // null past the end.
    ASSERT_GE(list->count(), 7);
    const QStringList labels{"Build Date\t\t",    "Temp Directory\t\t",        "Free Space in ",
                             "Total Memory\t\t",  "Operating System\t\tLinux", "Qt\t\t6.",
                             "FFmpeg\t\tavcodec "};
    // Only the start of each line is compared, as the values after it differ between machines and
    // library builds.
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(list->item(i)->data(Qt::UserRole).toString().startsWith(labels[i]))
            << list->item(i)->data(Qt::UserRole).toString().toStdString();
    }
}

TEST_F(InfoDialogs, AboutBoxValuesStandApartFromALongFolderName) {
    const QString folder = TempPath("a-temporary-folder-with-a-long-name");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray saved = qgetenv("TMPDIR");
    // The list is filled while the dialog is constructed, so the variable has to hold for that one
    // line. It is put back before the checks, which can leave the test early.
    qputenv("TMPDIR", folder.toUtf8());
    CAboutDlg dialog;
    qputenv("TMPDIR", saved);
    auto* list = FindControl<QListWidget>(dialog, kAboutList);
    bool sawFreeSpace = false;
    qsizetype column = -1;
    for (int i = 0; i < list->count(); ++i) {
        const QString line = list->item(i)->data(Qt::UserRole).toString();
        const QString shown = list->item(i)->text();
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) {
            continue;
        }
        SCOPED_TRACE(shown.toStdString());
        const QString label = line.left(tab);
        // For a raw line "Qt\t\t6.x" the tab is at 2: the label is "Qt" and the value "6.x", with
        // both tabs dropped.
        const QString value = line.mid(tab).remove('\t');
        ASSERT_TRUE(shown.startsWith(label));
        ASSERT_TRUE(shown.endsWith(value));
        // At least two spaces between, and every value in one column.
        EXPECT_GE(shown.size() - value.size() - label.size(), 2);
        // The first line with a tab sets the column, counted in characters from the start of the
        // text; the later ones must match it.
        if (column < 0) {
            column = shown.size() - value.size();
        }
        EXPECT_EQ(shown.size() - value.size(), column);
        sawFreeSpace = sawFreeSpace || label.startsWith("Free Space in " + folder);
    }
    // Without this the test could pass on a list that never held the long label it is about.
    EXPECT_TRUE(sawFreeSpace);
}

TEST_F(InfoDialogs, EveryAboutBoxLineIsSeenWhole) {
    CAboutDlg dialog;
    // The item rectangles and the viewport width are measured below, so the dialog has to be shown
    // and laid out first.
    dialog.show();
    QApplication::processEvents();
    auto* list = FindControl<QListWidget>(dialog, kAboutList);
    for (int i = 0; i < list->count(); ++i) {
        SCOPED_TRACE(list->item(i)->text().toStdString());
        EXPECT_LE(list->visualItemRect(list->item(i)).left() +
                      list->fontMetrics().horizontalAdvance(list->item(i)->text()),
                  list->viewport()->width());
    }
}

} // namespace
