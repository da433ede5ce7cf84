// The Save As dialog's preset list: a preset chooses its file type and sets its options, so
// that OK asks for none, and the movie written is the preset's; the user's presets from the
// settings are offered beside the program's.
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

#include "CMirastelDoc.h"
#include "HXExportPresets.h"
#include "HXFileTypeList.h"
#include "HXFilterRegistry.h"
#include "HXMRPSaveAs.h"
#include "HXQtDocumentDialogs.h"
#include "HXQtUserInterface.h"
#include "app_fixture.h"
#include "dialog_test_support.h"
#include "test_services.h"

namespace {

// One field of the video stream as ffprobe prints it, frames counted.
QString ProbedVideo(const QString& path, const char* field) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                 QStringLiteral("-show_entries"), QStringLiteral("stream=") + field,
                 QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1"),
                 path});
    if (!probe.waitForFinished(60000)) {
        return {};
    }
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

class SaveAsPresets : public AppFixture {
protected:
    HXTestServices test{HXTestRegistry::BuiltIn};
    HXFilterRegistry& registry = *test.registry;
};

TEST_F(SaveAsPresets, APresetChoosesItsTypeAndOptions) {
    registry.LoadPlugins(PluginFolder().toStdString(), test.ui, nullptr);
    ASSERT_TRUE(SaveUserExportPreset(settings, {"Small H.265", "mp4", {{"codec", "h265"}}, true}));
    QWidget mainWindow;
    HXQtUserInterface qtUi([&] { return &mainWindow; });
    HXQtDocumentDialogs qtDialogs(registry, settings, qtUi);
    CMirastelDoc document(test.services, qtDialogs);
    ASSERT_TRUE(document.OpenMovieFile(
        CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"), false, 0));
    document.SetPathName(TempPath("movie.avi").toStdString());
    settings.WriteString("Directories", "SaveAs", home.path().toStdString());
    QStringList offered;
    QString nameAfterPreset;
    QString typeAfterPreset;
    bool stayedOpen = true;
    WhenModalShows([&](QDialog& shown) {
        auto& dialog = static_cast<HXMRPSaveAs&>(shown);
        auto* presets = dialog.findChild<QComboBox*>(QStringLiteral("exportPreset"));
        ASSERT_NE(presets, nullptr);
        for (int i = 0; i < presets->count(); ++i) {
            offered << presets->itemText(i);
        }
        const int prores = presets->findText(QStringLiteral("Editing intermediate ProRes"));
        ASSERT_GE(prores, 0);
        presets->setCurrentIndex(prores);
        emit presets->activated(prores);
        nameAfterPreset = FileNameEdit(dialog)->text();
        typeAfterPreset = dialog.selectedNameFilter();
        // Any options dialog would be a modal of its own: OK must not show one.
        WhenModalShows([](QDialog& unexpected) {
            ADD_FAILURE() << "a dialog showed: " << unexpected.windowTitle().toStdString();
            unexpected.reject();
        });
        dialog.accept();
        stayedOpen = dialog.isVisible();
        if (stayedOpen) {
            dialog.reject();
        }
    });
    ASSERT_TRUE(document.SaveAs(nullptr));
    EXPECT_FALSE(stayedOpen);
    for (const char* name : {"(No preset)", "Web H.264", "Web VP9", "Archive lossless",
                             "Editing intermediate ProRes", "Chat GIF", "Small H.265"}) {
        EXPECT_TRUE(offered.contains(QString::fromLatin1(name))) << name;
    }
    EXPECT_EQ(nameAfterPreset, "movie.mov");
    EXPECT_TRUE(typeAfterPreset.startsWith("QuickTime Movie for editing"))
        << typeAfterPreset.toStdString();
    const QString saved = TempPath("movie.mov");
    EXPECT_EQ(ProbedVideo(saved, "codec_name"), "prores");
    EXPECT_EQ(ProbedVideo(saved, "profile"), "HQ");
    EXPECT_EQ(ProbedVideo(saved, "nb_read_frames"), "20");
}

} // namespace
