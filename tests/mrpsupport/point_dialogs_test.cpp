// The Brightness, Contrast and Red/Green/Blue dialogs, driven through the filters'
// AlterState as a plug-in's options call runs them.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "ImageFilterSpace/BrightnessFilter.h"
#include "ImageFilterSpace/ContrastFilter.h"
#include "ImageFilterSpace/RgbFilter.h"
#include "QtFilterDialogs.h"
#include "qt_application.h"

using namespace ImageFilterSpace;

namespace {

QApplication& App() {
    return mrptest::Application();
}

// Runs `drive` on the dialog once it shows, then presses OK (or Cancel).
void WhenShown(std::function<void(QDialog&)> drive, bool accept = true) {
    // A zero timer fires on the first pass of the next event loop, which is the one the modal
    // dialog runs. WhenShown must therefore be called before AlterState, which blocks until the
    // dialog closes.
    QTimer::singleShot(0, [drive, accept] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // An ASSERT that fails inside drive returns only from drive, so the dialog is still closed
        // below and the test does not hang.
        drive(*dialog);
        if (accept) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// Collects the text of every message box shown, closing each.
struct MessageWatch {
    QStringList texts;
    QTimer timer;
    MessageWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                // The visibility test skips boxes that were closed but not yet destroyed, so a
                // text is not recorded twice.
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    texts << box->text();
                    box->accept();
                }
            }
        });
        timer.start(5);
    }
};

MRPFILTEROPTIONS& Base(auto& options) {
    // This is a view of the caller's block, not a copy, so the block must stay alive while the
    // reference is used.
    return reinterpret_cast<MRPFILTEROPTIONS&>(options);
}

template <typename T> T* Find(QDialog& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

// The member order matters. The application must exist before the widget, the dialogs take the
// window, and the scope takes the dialogs; destruction runs in the reverse order, so the scope
// ends first.
class PointDialogs : public testing::Test {
protected:
    QApplication& app = App();
    QWidget window;
    mrpdialogs::QtFilterDialogs dialogs{&window};
    GeneralSpace::DialogsScope scope{dialogs};
};

} // namespace

TEST_F(PointDialogs, BrightnessEditAndSliderFollowEachOther) {
    BrightnessFilter filter;
    MessageWatch messages;
    WhenShown([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Brightness");
        auto* slider = Find<QSlider>(dialog, 1022);
        auto* edit = Find<QLineEdit>(dialog, 1013);
        ASSERT_TRUE(slider && edit);
        EXPECT_EQ(slider->minimum(), -100);
        EXPECT_EQ(slider->maximum(), 100);
        EXPECT_EQ(edit->text(), "0");
        slider->setValue(-37);
        EXPECT_EQ(edit->text(), "-37");
        // 150 lies outside -100 to 100, so the edit is set back to 0 and a message is shown, which
        // the watch closes.
        edit->setText("150");
        EXPECT_EQ(edit->text(), "0");
        EXPECT_EQ(slider->value(), 0);
        // A lone minus sign, as when a negative number is half typed, counts as 0. Text after a
        // number is ignored, so "42abc" gives 42.
        edit->setText("-");
        EXPECT_EQ(slider->value(), 0);
        edit->setText("42abc");
        EXPECT_EQ(slider->value(), 42);
    });
    EXPECT_EQ(filter.AlterState(), GeneralSpace::True);
    EXPECT_EQ(filter.Level(), 42);
    // Exactly one message is expected, which also shows that "-" and "42abc" raised none.
    EXPECT_EQ(messages.texts, QStringList{"This control understands the range: [ -100, 100 ]"});
}

TEST_F(PointDialogs, CancelKeepsTheLevel) {
    auto options = LevelOptions{sizeof(LevelOptions), nullptr, 25};
    ContrastFilter filter(Base(options));
    WhenShown(
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Contrast");
            ASSERT_NE(Find<QSlider>(dialog, 1000), nullptr);
            EXPECT_EQ(Find<QLineEdit>(dialog, 1013)->text(), "25");
            // The edit changes to -90, but the dialog is then rejected, so the filter must still
            // report 25.
            Find<QLineEdit>(dialog, 1013)->setText("-90");
        },
        false);
    EXPECT_EQ(filter.AlterState(), GeneralSpace::False);
    EXPECT_EQ(filter.Level(), 25);
    EXPECT_EQ(filter.Table()[200], ContrastFilter(filter).Table()[200]);
}

TEST_F(PointDialogs, RgbShowsPercentsAndReadsHundredths) {
    auto options = RgbOptions{sizeof(RgbOptions), nullptr, 0.125F, -0.125F, 1.0F};
    RgbFilter filter(Base(options));
    WhenShown([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Red/Green/Blue");
        // 0.125 is 12.5 percent and shows as 13, and -0.125 shows as -13: halves round away from
        // zero.
        EXPECT_EQ(Find<QLineEdit>(dialog, 1014)->text(), "13");
        EXPECT_EQ(Find<QLineEdit>(dialog, 1015)->text(), "-13");
        EXPECT_EQ(Find<QLineEdit>(dialog, 1016)->text(), "100");
        // Slider 1002 sets green and edit 1016 sets blue; red is left alone.
        Find<QSlider>(dialog, 1002)->setValue(50);
        Find<QLineEdit>(dialog, 1016)->setText("-7");
        EXPECT_EQ(Find<QSlider>(dialog, 1003)->value(), -7);
    });
    EXPECT_EQ(filter.AlterState(), GeneralSpace::True);
    // Red was not touched, yet it changes from 0.125 to 0.13, because OK reads the levels back
    // from the whole percents shown.
    EXPECT_FLOAT_EQ(filter.RedLevel(), 0.13F);
    EXPECT_FLOAT_EQ(filter.GreenLevel(), 0.5F);
    EXPECT_FLOAT_EQ(filter.BlueLevel(), -0.07F);
}

TEST(PointDialogsWithoutWindow, NoWindowMeansNoDialogs) {
    App();
    EXPECT_EQ(mrpdialogs::MakeDialogs(nullptr), nullptr);
}
