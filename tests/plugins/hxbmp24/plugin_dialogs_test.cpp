// The options dialog and the about box, shown on a real application object and worked by
// finding their controls by id, as a user would click them.
#include "corpus_files.h"
#include "filter_session.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace hxbmp24_test {
namespace {

// Drives modal dialogs from inside their own event loop. A call that shows a dialog does not
// return until the dialog closes, so each test first arms a timer with the actions to perform and
// then makes the call; the timer fires while the dialog is running, finds the window by type and
// title, and works its controls. Results are checked both inside that action and after the call
// has returned. Armed actions refer to locals of the test, which is sound because the blocking
// call ends before they go out of scope.
template <typename T> T* FindWindow(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<T*>(widget);
        if (window != nullptr && window->isVisible() && window->windowTitle() == title) {
            return window;
        }
    }
    return nullptr;
}

// Waits in the running event loop until the window appears, then acts on it.
template <typename T>
void WhenShown(const QString& title, std::function<void(T*)> act, int attempts = 500) {
    // The lambda holds copies, because this function has returned by the time the timer fires.
    // With 500 attempts at 10 ms each, the wait ends in a test failure after about 5 seconds.
    QTimer::singleShot(10, [title, act, attempts] {
        if (T* window = FindWindow<T>(title)) {
            act(window);
        } else if (attempts > 0) {
            // A single-shot timer fires once, so each miss arms a new one.
            WhenShown<T>(title, act, attempts - 1);
        } else {
            ADD_FAILURE() << "no window " << title.toStdString();
        }
    });
}

void Press(QDialog* dialog, QDialogButtonBox::StandardButton which) {
    dialog->findChild<QDialogButtonBox*>()->button(which)->click();
}

template <typename T> T* Control(QDialog* dialog, int id) {
    // Controls carry their numeric id in decimal as the Qt object name, so id 1003 is looked up as
    // "1003".
    T* control = dialog->findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Presses OK and answers the warning that follows; returns its caption and text.
std::pair<QString, QString> PressOkExpectingWarning(QDialog* dialog) {
    std::pair<QString, QString> seen;
    // Has to be armed before the click below: the click runs the dialog's handler at once, and the
    // warning's own loop holds it until this action presses OK. By the time the click returns,
    // `seen` is filled.
    WhenShown<QMessageBox>("Convert to 256 colours", [&seen](QMessageBox* box) {
        seen = {box->windowTitle(), box->text()};
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->button(QMessageBox::Ok)->click();
    });
    Press(dialog, QDialogButtonBox::Ok);
    return seen;
}

constexpr const char* kTitle = "Reduce Colour Depth";

class PluginDialogs : public ::testing::Test {
protected:
    // Runs before the first fixture object is built, which matters because the `parent` widget
    // needs an existing application. The static object is created once per process, and argc and
    // argv are static too because QApplication keeps referring to them.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_hxbmp24_dialogs";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }

    Hxbmp24Library library;
    QWidget parent;
    hxbmp24::Hxbmp24Options options{};

    void SetUp() override {
        ASSERT_EQ(library.Error(), "");
        options = library.DefaultOptions();
    }
    bool Modify() { return MRP_BOOL16_OK(library.modifyFilterOptions(Block(options), &parent, 0)); }
};

// No action is armed here, since neither call may open a window; one that did would block the
// test.
TEST_F(PluginDialogs, NullParentShowsNothingEvenWithAnApplication) {
    EXPECT_FALSE(MRP_BOOL16_OK(library.displayAboutBox(nullptr)));
    EXPECT_FALSE(MRP_BOOL16_OK(library.modifyFilterOptions(Block(options), nullptr, 0)));
}

TEST_F(PluginDialogs, AboutBoxShowsTheProgramLine) {
    QString text;
    // Joins the text of the labels, so the check does not depend on which label holds the line.
    WhenShown<QDialog>("About", [&text](QDialog* box) {
        for (QLabel* label : box->findChildren<QLabel*>()) {
            text += label->text();
        }
        Press(box, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(MRP_BOOL16_OK(library.displayAboutBox(&parent)));
    EXPECT_TRUE(text.contains("24bit to 8 bit Bitmap Converter for Mirastel 1.00"));
}

// 1000 and 1001 are the radio buttons for the Omni palette and for a palette file, 1003 is the
// path field and 1004 the button enabled along with it. While Omni is chosen, the path is shown
// but cannot be edited.
TEST_F(PluginDialogs, OpensOnTheOmniPaletteAndCancelReturnsFalse) {
    const std::string omniPath = options.palettePath;
    WhenShown<QDialog>(kTitle, [&omniPath](QDialog* dialog) {
        EXPECT_TRUE(Control<QRadioButton>(dialog, 1000)->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(dialog, 1001)->isChecked());
        EXPECT_FALSE(Control<QLineEdit>(dialog, 1003)->isEnabled());
        EXPECT_FALSE(Control<QPushButton>(dialog, 1004)->isEnabled());
        EXPECT_EQ(Control<QLineEdit>(dialog, 1003)->text().toStdString(), omniPath);
        Press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(Modify());
    EXPECT_EQ(options.useOmni, 1);
}

TEST_F(PluginDialogs, OkValidatesThePathBeforeClosing) {
    const std::string valid = CorpusFile("palettes/script_riff-16.pal").string();
    const std::string broken = CorpusFile("palettes/broken_jasc_count3-two-lines.pal").string();
    const std::string missing = "/nonexistent/missing.pal";
    std::vector<std::pair<QString, QString>> warnings;
    WhenShown<QDialog>(kTitle, [&](QDialog* dialog) {
        Control<QRadioButton>(dialog, 1001)->click();
        EXPECT_TRUE(Control<QLineEdit>(dialog, 1003)->isEnabled());
        EXPECT_TRUE(Control<QPushButton>(dialog, 1004)->isEnabled());
        // The order matters, as the warnings are compared by position afterwards. Each refused
        // path must leave the dialog open, so that the valid one can be entered in the same run.
        for (const std::string& path : {missing, broken}) {
            Control<QLineEdit>(dialog, 1003)->setText(QString::fromStdString(path));
            warnings.push_back(PressOkExpectingWarning(dialog));
            EXPECT_TRUE(dialog->isVisible());
        }
        Control<QLineEdit>(dialog, 1003)->setText(QString::fromStdString(valid));
        Press(dialog, QDialogButtonBox::Ok);
    });
    // Blocks until the armed action has closed the dialog, so `warnings` is complete on the next
    // line.
    ASSERT_TRUE(Modify());
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].second.toStdString(), missing + " does not exist.");
    EXPECT_EQ(warnings[1].second.toStdString(), broken + " is not a valid palette file.");
    EXPECT_EQ(options.useOmni, 0);
    EXPECT_EQ(std::string(options.palettePath), valid);
    EXPECT_EQ(options.colourCount, 16);
}

TEST_F(PluginDialogs, ChoosingOmniAgainLoadsTheOmniPalette) {
    const std::string omniPath = options.palettePath;
    const std::string file = CorpusFile("palettes/script_jasc-16_lf.pal").string();
    // Edits the record by hand to look as if a 16-colour file had been chosen earlier. The Omni
    // path was saved above because this overwrites it.
    options.useOmni = 0;
    // Strictly less leaves room for the terminating zero; a longer path would be cut by snprintf
    // and fail the comparisons below.
    ASSERT_LT(file.size(), sizeof options.palettePath);
    std::snprintf(options.palettePath, sizeof options.palettePath, "%s", file.c_str());
    options.colourCount = 16;
    WhenShown<QDialog>(kTitle, [&](QDialog* dialog) {
        EXPECT_TRUE(Control<QRadioButton>(dialog, 1001)->isChecked());
        EXPECT_EQ(Control<QLineEdit>(dialog, 1003)->text().toStdString(), file);
        Control<QRadioButton>(dialog, 1000)->click();
        EXPECT_EQ(Control<QLineEdit>(dialog, 1003)->text().toStdString(), omniPath);
        EXPECT_FALSE(Control<QLineEdit>(dialog, 1003)->isEnabled());
        Press(dialog, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(Modify());
    EXPECT_EQ(options.useOmni, 1);
    EXPECT_EQ(std::string(options.palettePath), omniPath);
    EXPECT_EQ(options.colourCount, 256);
}

// The radio button writes through to the record as soon as it is clicked, so cancelling does not
// undo it. A caller that gets false back can still find useOmni changed.
TEST_F(PluginDialogs, CancelKeepsTheRadioButtonChoiceInTheRecord) {
    WhenShown<QDialog>(kTitle, [](QDialog* dialog) {
        Control<QRadioButton>(dialog, 1001)->click();
        Press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(Modify());
    EXPECT_EQ(options.useOmni, 0);
    EXPECT_EQ(options.colourCount, 256); // the palette itself is reloaded only on OK
}

} // namespace
} // namespace hxbmp24_test
