// The Texture and Watermark dialog on its own copy of the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "ListDialog.h"
#include "packed_fixture.h"
#include "qt_application.h"

namespace {

// Qt widgets need an application object before the first of them is created, so the fixture calls
// this at the start of its constructor.
QApplication& App() {
    return mrptest::Application();
}

// Gives each test two good bitmaps, one file that only has a bitmap's name, and a list that
// collects the messages the dialog sends.
class ListDialogTest : public testing::Test {
protected:
    ListDialogTest() {
        App();
        std::filesystem::create_directories(m_folder);
        // The colour is given as blue, green, red, so 0, 0, 255 is red.
        mrptest::Packed red = mrptest::MakeFilled(3, 2, 0, 0, 255);
        mrptest::WriteBytes(Path("red.bmp"), mrptest::BmpFile(red));
        mrptest::Packed blue = mrptest::MakeFilled(5, 5, 255, 0, 0);
        mrptest::WriteBytes(Path("blue.bmp"), mrptest::BmpFile(blue));
        mrptest::WriteBytes(Path("text.bmp"), {'h', 'e', 'l', 'l', 'o'});
    }
    ~ListDialogTest() override { std::filesystem::remove_all(m_folder); }
    std::string Path(const std::string& file) const { return (m_folder / file).string(); }

    // The dialog's controls carry their numeric id as object name. The result is null if no child
    // of that type has it.
    template <typename T> T* Find(QWidget& dialog, int id) {
        return dialog.findChild<T*>(QString::number(id));
    }
    // Returns 0 when there is no preview. That cannot be mistaken for a colour, since qRgb sets
    // the alpha to 255 and even black is nonzero.
    QRgb PreviewCentre(QWidget& dialog) {
        const QImage image = Find<QLabel>(dialog, 1005)->pixmap().toImage();
        return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
    }

    // Initialised before the constructor body runs, which already writes files into it.
    std::filesystem::path m_folder = std::filesystem::temp_directory_path() /
                                     ("mrpsupport-dialog-" + std::to_string(::getpid()));
    QStringList messages;
    mrpdialogs::RangeControl::Message message = [this](const QString& text) { messages << text; };
};

} // namespace

TEST_F(ListDialogTest, OpensOnItsCopyWithoutMissingEntries) {
    GeneralSpace::ListDialogState state;
    state.kind = GeneralSpace::ListDialog::Watermark;
    state.paths = {Path("gone.bmp"), Path("red.bmp"), Path("blue.bmp")};
    // Beyond the list on purpose: with the missing entry dropped two remain, so the slider runs
    // from 0 to 1 and the selection falls back to 0.
    state.current = 9;
    // Shown as a percentage, 30.5 rounds up to 31.
    state.level = 0.305F;
    mrpdialogs::ListDialog dialog(state, message, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Watermark");
    EXPECT_EQ(Find<QLineEdit>(dialog, 1013)->text(), "31");
    EXPECT_EQ(Find<QSlider>(dialog, 1027)->maximum(), 100);
    auto* entries = Find<QSlider>(dialog, 1010);
    EXPECT_EQ(entries->maximum(), 1);
    EXPECT_EQ(entries->value(), 0);
    EXPECT_EQ(PreviewCentre(dialog), qRgb(255, 0, 0));
    Find<QPushButton>(dialog, 1011)->click();
    EXPECT_EQ(entries->value(), 1);
    EXPECT_EQ(PreviewCentre(dialog), qRgb(0, 0, 255));
    Find<QPushButton>(dialog, 1011)->click();
    EXPECT_EQ(entries->value(), 1) << "> stops at the last entry";
    Find<QLineEdit>(dialog, 1013)->setText("250");
    // The out-of-range text is reported exactly once; the slider set next supplies the level in
    // the result, 64 / 100.
    EXPECT_EQ(messages, QStringList{"This control understands the range: [ 0, 100 ]"});
    Find<QSlider>(dialog, 1027)->setValue(64);
    const GeneralSpace::ListDialogState result = dialog.Result();
    EXPECT_EQ(result.paths, (std::vector<std::string>{Path("red.bmp"), Path("blue.bmp")}));
    EXPECT_EQ(result.current, 1);
    EXPECT_FLOAT_EQ(result.level, 0.64F);
}

TEST_F(ListDialogTest, InstallAddsOnlyBitmapsAndUninstallRemovesTheCurrent) {
    GeneralSpace::ListDialogState state;
    state.paths = {Path("red.bmp")};
    QString next;
    // The last argument supplies the path to install. It captures next by reference, so each click
    // on 1006 takes whatever the test has just put there.
    mrpdialogs::ListDialog dialog(state, message, nullptr, [&](QWidget*) { return next; });
    EXPECT_EQ(dialog.windowTitle(), "Texture");
    next = QString::fromStdString(Path("text.bmp"));
    Find<QPushButton>(dialog, 1006)->click();
    EXPECT_EQ(messages, QStringList{"This is not a recognized bitmap"});
    EXPECT_EQ(dialog.Result().paths.size(), 1u);
    next = QString::fromStdString(Path("blue.bmp"));
    Find<QPushButton>(dialog, 1006)->click();
    EXPECT_EQ(dialog.Result().paths.size(), 2u);
    // An installed bitmap becomes the current one, as the blue preview confirms.
    EXPECT_EQ(dialog.Result().current, 1);
    EXPECT_EQ(PreviewCentre(dialog), qRgb(0, 0, 255));
    Find<QPushButton>(dialog, 1007)->click();
    EXPECT_EQ(dialog.Result().paths, std::vector<std::string>{Path("red.bmp")});
    // Removing the last entry moves the selection back to the one before it.
    EXPECT_EQ(dialog.Result().current, 0);
    Find<QPushButton>(dialog, 1007)->click();
    Find<QPushButton>(dialog, 1007)->click(); // on an empty list: nothing
    EXPECT_TRUE(dialog.Result().paths.empty());
    EXPECT_EQ(PreviewCentre(dialog), 0u);
}

TEST_F(ListDialogTest, BothSlidersHaveRoomToBeDragged) {
    for (const auto kind :
         {GeneralSpace::ListDialog::Texture, GeneralSpace::ListDialog::Watermark}) {
        GeneralSpace::ListDialogState state;
        state.kind = kind;
        state.paths = {Path("red.bmp"), Path("blue.bmp")};
        mrpdialogs::ListDialog dialog(state, message, nullptr);
        dialog.show();
        // Lets the pending show and layout events run, so that the sizes read below are the ones
        // really used.
        QApplication::processEvents();
        for (const int id : {1010, 1027}) {
            SCOPED_TRACE(id);
            auto* slider = Find<QSlider>(dialog, id);
            ASSERT_NE(slider, nullptr);
            const QSize hint = slider->sizeHint();
            EXPECT_GE(slider->height(), hint.height());
            EXPECT_GE(slider->width(), hint.width());
            // A handle with a track to move along: at least a few widths of the handle.
            EXPECT_GE(slider->width(), 3 * hint.height());
            // A widget's geometry is in its parent's coordinates, so this comparison fits sliders
            // placed directly on the dialog.
            EXPECT_TRUE(dialog.rect().contains(slider->geometry()));
        }
    }
}
