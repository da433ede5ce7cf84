// The AVI options dialog and the about box: shown only inside a Qt application with a
// parent window, and the options change only when the user accepts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include "movie_plugin_host.h"

using namespace hxmovie_test;

namespace {

// The test passes this struct to the plug-in as an MRPFILTEROPTIONS block for export filter 0, so
// the field order and widths are part of the interface. The size word is filled in before the
// first call.
struct AviOptions {
    uint32_t size;
    uint32_t codec;
    uint32_t quality;
};

// Runs `action` on the modal dialog as soon as it shows.
template <typename Action> void WhenModalShows(Action action) {
    // Call this before the function that opens the dialog: that function blocks until the dialog
    // closes, and the timer fires from the event loop running inside it. Stopping the timer first
    // makes the action run once, and deleteLater is used because the timer is still emitting its
    // signal.
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

TEST(Dialogs, ShownOnlyWithAnApplicationAndAParentAndAppliedOnlyOnOk) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    AviOptions options{sizeof(AviOptions), 0, 0};
    auto* block = reinterpret_cast<MRPFILTEROPTIONS*>(&options);
    ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetDefaultExportOptions(block, 0)));
    EXPECT_EQ(options.codec, 1u); // lossless
    EXPECT_EQ(options.quality, 75u);

    // The order matters: these two refusals have to be checked before the QApplication below
    // exists.
    int fakeParent = 0; // never touched: without an application nothing is shown
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.ModifyExportOptions(block, &fakeParent, 0)));
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.DisplayAboutBox(&fakeParent)));

    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // QApplication keeps references to argc and argv, so both are locals that outlive it.
    QApplication application(argc, argv);
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.ModifyExportOptions(block, nullptr, 0)));
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.DisplayAboutBox(nullptr)));
    QWidget parent;
    // Only the AVI filter has options.
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.ModifyExportOptions(block, &parent, 1)));

    // The edits are made and then cancelled, which proves that the dialog does not write to the
    // block while the user is still choosing.
    WhenModalShows([](QWidget* dialog) {
        dialog->findChild<QComboBox*>("codec")->setCurrentIndex(4);
        dialog->findChild<QSpinBox*>("quality")->setValue(40);
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_FALSE(MRP_BOOL16_OK(plugin.ModifyExportOptions(block, &parent, 0)));
    EXPECT_EQ(options.codec, 1u);
    EXPECT_EQ(options.quality, 75u);

    // The same edits are now accepted. Index 4 of the box arrives as codec 4, so here the position
    // in the list equals the stored value.
    WhenModalShows([](QWidget* dialog) {
        dialog->findChild<QComboBox*>("codec")->setCurrentIndex(4);
        dialog->findChild<QSpinBox*>("quality")->setValue(40);
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(MRP_BOOL16_OK(plugin.ModifyExportOptions(block, &parent, 0)));
    EXPECT_EQ(options.codec, 4u);
    EXPECT_EQ(options.quality, 40u);

    WhenModalShows([](QWidget* box) { static_cast<QDialog*>(box)->accept(); });
    EXPECT_TRUE(MRP_BOOL16_OK(plugin.DisplayAboutBox(&parent)));
}

// Export filters 1 and 2 take a block with one more field than the AVI one.
struct MovieOptions {
    uint32_t size;
    uint32_t codec;
    uint32_t quality;
    uint32_t preset;
};

TEST(Dialogs, TheMp4AndMatroskaOptionsShowTheirWholeTitle) {
    MoviePlugin plugin;
    ASSERT_NE(plugin.library, nullptr);
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QWidget parent;
    for (const int index : {1, 2}) {
        SCOPED_TRACE(index);
        MovieOptions options{sizeof(MovieOptions), 0, 0, 0};
        auto* block = reinterpret_cast<MRPFILTEROPTIONS*>(&options);
        ASSERT_TRUE(MRP_BOOL16_OK(plugin.GetDefaultExportOptions(block, index)));
        QString title;
        int width = 0;
        int needed = 0;
        // Capturing locals by reference works because ModifyExportOptions returns only after the
        // dialog has closed, so the three values are set before the checks below.
        WhenModalShows([&](QWidget* dialog) {
            title = dialog->windowTitle();
            width = dialog->width();
            // The text at the title bar's bolder weight, beside an icon and three buttons.
            QFont bold = dialog->font();
            bold.setBold(true);
            // The extra room is 3 x 24 + 24 = 96 pixels, so a title 110 pixels wide needs a dialog
            // of at least 206.
            needed = QFontMetrics(bold).horizontalAdvance(title) + 3 * 24 + 24;
            static_cast<QDialog*>(dialog)->reject();
        });
        EXPECT_FALSE(MRP_BOOL16_OK(plugin.ModifyExportOptions(block, &parent, index)));
        EXPECT_EQ(title, index == 1 ? "MPEG-4 Options" : "Matroska Options");
        EXPECT_GE(width, needed);
    }
}

} // namespace
