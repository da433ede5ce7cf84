// The Save As dialog's preset list: a preset chooses its file type and sets its options, so
// that OK asks for none, and the movie written is the preset's; the user's presets from the
// settings are offered beside the program's.
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "CMirastelDoc.h"
#include "HXExportPresets.h"
#include "HXFileTypeList.h"
#include "HXFilterRegistry.h"
#include "HXMRPSaveAs.h"
#include "HXQtDocumentDialogs.h"
#include "HXQtUserInterface.h"
#include "HXResourceIds.h"
#include "HXScriptedDocumentDialogs.h"
#include "app_fixture.h"
#include "dialog_test_support.h"
#include "test_services.h"

namespace {

// One field of the first stream of a kind ("v", "a") as ffprobe prints it, frames counted.
QString Probed(const QString& path, const char* kind, const char* field) {
    QProcess probe;
    // The selector is built from the kind, so "v" gives "v:0", the first video stream. The default
    // writer without wrappers and keys prints the bare value, such as "20", which the tests can
    // compare as text.
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"),
                 QString::fromLatin1(kind) + QStringLiteral(":0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=") + field, QStringLiteral("-of"),
                 QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    // An ffprobe that is not installed or runs past a minute gives an empty string here, which
    // matches no codec name or frame count.
    if (!probe.waitForFinished(60000)) {
        return {};
    }
    // A file without a stream of this kind prints nothing, so the result is empty. The sound
    // formats below use that to show that no picture was written.
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

QString ProbedVideo(const QString& path, const char* field) {
    return Probed(path, "v", field);
}

class SaveAsPresets : public AppFixture {
protected:
    HXTestServices test{HXTestRegistry::BuiltIn};
    HXScriptedDocumentDialogs scripted;
    // Bound to what the services own, so `test` must stay declared above it.
    HXFilterRegistry& registry = *test.registry;
};

// Runs the real Save As dialog from inside its own modal loop: the handler picks a preset, presses
// OK and notes what it saw, and the checks follow once SaveAs has returned. The written file is
// then probed, since the name and type in the dialog do not prove which codec was used.
TEST_F(SaveAsPresets, APresetChoosesItsTypeAndOptions) {
    registry.LoadPlugins(PluginFolder().toStdString(), test.ui, nullptr);
    // Stored before the dialog exists, so that its list has to find it in the settings.
    ASSERT_TRUE(SaveUserExportPreset(settings, {"Small H.265", "mp4", {{"codec", "h265"}}, true}));
    QWidget mainWindow;
    // The lambda holds a reference to the window, which is why the window is declared first and
    // outlives the interface, the dialogs and the document.
    HXQtUserInterface qtUi([&] { return &mainWindow; });
    HXQtDocumentDialogs qtDialogs(registry, settings, qtUi);
    CMirastelDoc document(test.services, qtDialogs);
    ASSERT_TRUE(document.OpenMovieFile(
        CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"), false, 0));
    // Gives the document a name of its own, from which the preset is later expected to make
    // "movie.mov" by changing only the extension.
    document.SetPathName(TempPath("movie.avi").toStdString());
    settings.WriteString("Directories", "SaveAs", home.path().toStdString());
    QStringList offered;
    QString nameAfterPreset;
    QString typeAfterPreset;
    bool stayedOpen = true;
    // Shared and captured by value, because the inner handler may still be waiting when the outer
    // lambda has ended. Cleared after SaveAs, it keeps that handler from acting on a later modal.
    const auto watching = std::make_shared<bool>(true);
    // Set up before SaveAs, which does not return until the dialog is closed.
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
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it to act as one.
        emit presets->activated(prores);
        nameAfterPreset = FileNameEdit(dialog)->text();
        typeAfterPreset = dialog.selectedNameFilter();
        // An options dialog would be a modal of its own: OK must not show one.
        WhenModalShows([watching](QDialog& shown) {
            // Modals with other titles are left alone. An options dialog is reported and also
            // rejected, so that the save can go on to its end.
            if (*watching && shown.windowTitle().endsWith(QStringLiteral("Options"))) {
                ADD_FAILURE() << "options showed: " << shown.windowTitle().toStdString();
                shown.reject();
            }
        });
        dialog.accept();
        // OK leaves the dialog visible when it refuses the input. Rejecting it then ends the modal
        // loop, and the test fails with a result instead of hanging.
        stayedOpen = dialog.isVisible();
        if (stayedOpen) {
            dialog.reject();
        }
    });
    ASSERT_TRUE(document.SaveAs(nullptr));
    *watching = false;
    EXPECT_FALSE(stayedOpen);
    // Checked by presence alone, so neither the order of the list nor further presets matter.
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
    // With -count_frames this number comes from reading the stream, not from the file's header, so
    // it shows that the movie's 20 frames arrived.
    EXPECT_EQ(ProbedVideo(saved, "nb_read_frames"), "20");
}

// Options chosen in the filter's own dialog are kept as the user's preset by a name, and
// offered at once.
TEST_F(SaveAsPresets, TheChosenOptionsAreKeptAsAPresetOfTheUsers) {
    registry.LoadPlugins(PluginFolder().toStdString(), test.ui, nullptr);
    HXScriptedUserInterface& ui = test.ui;
    // The scripted dialogs only serve the opening here; the Save As dialog is constructed directly
    // at the end of the test and run with the same registry and settings.
    CMirastelDoc document(test.services, scripted);
    ASSERT_TRUE(document.OpenMovieFile(
        CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi"), false, 0));
    document.SetPathName(TempPath("movie.avi").toStdString());
    QStringList offered;
    WhenModalShows([&](QDialog& shown) {
        auto& dialog = static_cast<HXMRPSaveAs&>(shown);
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // Matched by its beginning, so that text after the type's name in the entry does not
        // matter.
        const int webm = types->findText(QStringLiteral("WebM Movie"), Qt::MatchStartsWith);
        types->setCurrentIndex(webm);
        emit types->activated(webm);
        // Each click below opens a modal and returns only when it is closed, so the handler that
        // answers it has to be in place before the click.
        WhenModalShows([](QDialog& options) {
            options.findChild<QComboBox*>(QStringLiteral("codec"))->setCurrentIndex(1);
            options.findChild<QSpinBox*>(QStringLiteral("quality"))->setValue(50);
            options.accept();
        });
        FindControl<QPushButton>(dialog, HXAppId::kSaveOptions)->click();
        WhenModalShows([](QDialog& asked) {
            auto& input = static_cast<QInputDialog&>(asked);
            input.setTextValue(QStringLiteral("My AV1"));
            input.accept();
        });
        dialog.findChild<QPushButton*>(QStringLiteral("savePreset"))->click();
        auto* presets = dialog.findChild<QComboBox*>(QStringLiteral("exportPreset"));
        // The current entry is read, not the whole list, so this also shows that the new preset is
        // selected as soon as it is saved.
        offered << presets->currentText();
        // Cancelling makes Run return false, yet the preset must be in the settings afterwards: it
        // is kept by its own button, not by OK.
        dialog.reject();
    });
    HXSaveAsAnswer answer;
    EXPECT_FALSE(HXMRPSaveAs(nullptr, document, registry, settings, ui).Run(answer));
    EXPECT_EQ(offered, QStringList{QStringLiteral("My AV1")});
    const std::vector<HXExportPreset> kept = ReadUserExportPresets(settings);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "My AV1");
    // The type is recorded as "web", not as the "webm" that its file names end in.
    EXPECT_EQ(kept[0].extension, "web");
    // Codec entry 1 and quality 50 were set above. The "preset=fast" part was not touched and
    // shows that untouched options are stored with the rest.
    EXPECT_EQ(PresetOptionsText(kept[0]), "codec=av1 quality=50 preset=fast");
    EXPECT_TRUE(ui.messages.empty());
}

// Every new export through the real dialog, its options dialog answered as a person would,
// read back by ffprobe. The movie has 20 frames at 10 fps and two seconds of 22050 Hz sound.
TEST_F(SaveAsPresets, EveryNewFormatRoundTripsThroughTheDialog) {
    registry.LoadPlugins(PluginFolder().toStdString(), test.ui, nullptr);
    QWidget mainWindow;
    HXQtUserInterface qtUi([&] { return &mainWindow; });
    HXQtDocumentDialogs qtDialogs(registry, settings, qtUi);
    CMirastelDoc document(test.services, qtDialogs);
    const std::string movie = CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi");
    ASSERT_TRUE(document.OpenMovieFile(movie, false, 0));
    settings.WriteString("Directories", "SaveAs", home.path().toStdString());
    // Read from the source movie, so the comparison below is between two values from the same
    // tool.
    const QString sampleRate = Probed(QString::fromStdString(movie), "a", "sample_rate");
    // A null videoCodec marks a sound format: the video flag is turned off for it, and the file
    // must have no video stream.
    struct Case {
        const char* type;
        const char* file;
        int codec; // the options dialog's codec; -1: a sound format without options
        const char* videoCodec;
        const char* soundCodec;
    };
    for (const Case& c :
         {Case{"WebM Movie", "vp9.webm", 0, "vp9", "opus"},
          Case{"WebM Movie", "av1.webm", 1, "av1", "opus"},
          Case{"QuickTime Movie for editing", "prores.mov", 0, "prores", "pcm_s16le"},
          Case{"MPEG-4 Movie", "h265.mp4", 1, "hevc", "aac"},
          Case{"FLAC Sound", "sound.flac", -1, nullptr, "flac"},
          Case{"MP3 Sound", "sound.mp3", -1, nullptr, "mp3"},
          Case{"Opus Sound", "sound.opus", -1, nullptr, "opus"},
          Case{"Ogg Vorbis Sound", "sound.ogg", -1, nullptr, "vorbis"},
          Case{"MPEG-4 Sound", "sound.m4a", -1, nullptr, "aac"}}) {
        SCOPED_TRACE(c.file);
        document.SetVideoFlag(c.videoCodec != nullptr);
        WhenModalShows([&](QDialog& shown) {
            auto& dialog = static_cast<HXMRPSaveAs&>(shown);
            auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // The word after the family decides between "MPEG-4 Movie" and "MPEG-4 Sound", so the
            // table gives enough of the name to tell them apart.
            const int type = types->findText(QString::fromLatin1(c.type), Qt::MatchStartsWith);
            ASSERT_GE(type, 0);
            types->setCurrentIndex(type);
            emit types->activated(type);
            FileNameEdit(dialog)->setText(QString::fromLatin1(c.file));
            // Formats marked -1 show no options dialog, so a handler set for them would be left
            // waiting with nothing to answer.
            if (c.codec >= 0) {
                WhenModalShows([&](QDialog& options) {
                    auto* codec = options.findChild<QComboBox*>(QStringLiteral("codec"));
                    ASSERT_NE(codec, nullptr);
                    // The index means a codec of the chosen type: in a WebM movie 0 is VP9 and 1
                    // is AV1, while in an MPEG-4 movie 1 is H.265, which ffprobe calls "hevc".
                    codec->setCurrentIndex(c.codec);
                    options.accept();
                });
            }
            dialog.accept();
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.reject();
            }
        });
        ASSERT_TRUE(document.SaveAs(nullptr));
        const QString saved = TempPath(QString::fromLatin1(c.file));
        if (c.videoCodec != nullptr) {
            EXPECT_EQ(ProbedVideo(saved, "codec_name"), c.videoCodec);
            EXPECT_EQ(ProbedVideo(saved, "nb_read_frames"), "20");
            EXPECT_EQ(ProbedVideo(saved, "width"), "160");
            // ffprobe prints rates as fractions, so 10 fps reads "10/1".
            EXPECT_EQ(ProbedVideo(saved, "r_frame_rate"), "10/1");
        } else {
            EXPECT_EQ(ProbedVideo(saved, "codec_name"), "");
        }
        EXPECT_EQ(Probed(saved, "a", "codec_name"), c.soundCodec);
        // Opus is decoded at 48000 Hz whatever went in, so its rate cannot equal the source's. The
        // string_view makes this compare the text and not the pointers.
        if (std::string_view(c.soundCodec) != "opus") {
            EXPECT_EQ(Probed(saved, "a", "sample_rate"), sampleRate);
        }
    }
}

} // namespace
