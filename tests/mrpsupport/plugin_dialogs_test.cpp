// The dialogs as a host meets them: F1 asking the host editor for its help, and the texture
// plug-in's list dialog run through ModifyFilterOptions on a real window, driven by the
// controls' ids.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "FileSpace/StringList.h"
#include "HostHelp.h"
#include "ImageFilterSpace/FilterOptions.h"
#include "LevelDialogs.h"
#include "ListDialog.h"
#include "mrpplugin.h"
#include "packed_fixture.h"
#include "qt_application.h"

namespace {

// Controls carry their numeric id as object name, so 1013 is looked up as "1013". The result is
// null when no child has both that name and type T.
template <typename T> T* Find(QWidget& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

// Runs drive on the next modal window of type W to show, from the event loop it runs in.
template <typename W> void WhenShown(std::function<void(W&)> drive) {
    // The timer has no parent and outlives this call; it keeps polling until a matching window is
    // active, then disposes of itself.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, drive] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Stopped before drive runs, because drive may open another modal window whose event
            // loop would otherwise fire this timer again. deleteLater is needed since the timer is
            // still emitting its signal.
            poll->stop();
            poll->deleteLater();
            drive(*window);
        }
    });
    poll->start(5);
}

// F1 pressed and released on control, as the keyboard delivers it to the focused control.
void PressF1(QWidget& control) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_F1, Qt::NoModifier);
        // sendEvent delivers synchronously, so the effects of the key can be checked as soon as
        // PressF1 returns.
        QApplication::sendEvent(&control, &key);
    }
}

// A host main window with the editor's "Help Topics" command, counting its uses.
struct HostWindow {
    QMainWindow window;
    // Owned by window, which must therefore be declared first.
    QAction* help = new QAction("Help Topics", &window);
    int helpShown = 0;
    HostWindow() {
        help->setObjectName(QString::number(mrpdialogs::kHelpTopicsCommand));
        // The lambda keeps this pointer, so a HostWindow has to stay where it was built.
        QObject::connect(help, &QAction::triggered, [this] { ++helpShown; });
    }
};

} // namespace

TEST(PluginDialogs, F1AsksTheHostForItsHelpFromAnyControl) {
    mrptest::Application();
    HostWindow host;
    const mrpdialogs::RangeControl::Message quiet = [](const QString&) {};
    mrpdialogs::LevelDialog brightness(GeneralSpace::LevelDialog::Brightness, 12, quiet,
                                       &host.window);
    mrpdialogs::RgbDialog rgb({0.5F, 0.0F, -0.5F}, quiet, &host.window);
    mrpdialogs::ListDialog list(GeneralSpace::ListDialogState{}, quiet, &host.window);
    struct Case {
        QDialog* dialog;
        int focus; // the control that has the key
    };
    for (const Case& c : {Case{&brightness, 1013}, Case{&rgb, 1002}, Case{&list, 1013}}) {
        // Comparing with the count before the key shows that press and release together ask for
        // help exactly once.
        const int before = host.helpShown;
        QWidget* control = Find<QWidget>(*c.dialog, c.focus);
        ASSERT_NE(control, nullptr) << c.dialog->windowTitle().toStdString();
        const QString text = c.dialog->findChild<QLineEdit*>()->text();
        PressF1(*control);
        EXPECT_EQ(host.helpShown, before + 1) << c.dialog->windowTitle().toStdString();
        EXPECT_EQ(c.dialog->findChild<QLineEdit*>()->text(), text) << "the key goes no further";
    }
    mrpdialogs::LevelDialog alone(GeneralSpace::LevelDialog::Contrast, 0, quiet, nullptr);
    // With the action renamed and the dialog parentless, no action carries the command's id any
    // more. The last key press has no expectation of its own; it only runs F1 through that case.
    host.help->setObjectName("other");
    EXPECT_FALSE(mrpdialogs::ShowHostHelp(alone)) << "a host without the command shows nothing";
    PressF1(*Find<QWidget>(alone, 1013));
}

// Loads a private copy of the texture plug-in for each test and looks up the two entry points a
// host calls. The folder name holds the process id, so test programs running side by side do not
// share it, while tests within one process rely on TearDown to clear it.
class TexturePluginDialog : public testing::Test {
protected:
    void SetUp() override {
        mrptest::Application();
        // The user's list files go here, not into the real home.
        ::setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        std::filesystem::create_directories(m_folder / "filters");
        std::filesystem::copy_file(MRPSUPPORT_TEXTURE_PLUGIN, m_folder / "filters" / "texture.so");
        // RTLD_NOW makes an unresolved symbol fail here, where dlerror can explain it, rather than
        // at a later call.
        m_library = dlopen((m_folder / "filters" / "texture.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        // Both function pointers are valid only until TearDown closes the library.
        m_defaults = reinterpret_cast<MRPGetDefaultFilterOptionsFn>(
            dlsym(m_library, "GetDefaultFilterOptions"));
        m_modify =
            reinterpret_cast<MRPModifyFilterOptionsFn>(dlsym(m_library, "ModifyFilterOptions"));
        ASSERT_TRUE(m_defaults != nullptr && m_modify != nullptr);
        mrptest::WriteBytes(Bitmap(), mrptest::BmpFile(mrptest::MakeFilled(7, 3, 255, 0, 0)));
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the library may not have been
        // loaded.
        if (m_library != nullptr) {
            dlclose(m_library);
        }
        std::filesystem::remove_all(m_folder);
        ::unsetenv("XDG_DATA_HOME");
    }
    std::string Bitmap() const { return (m_folder / "blue.bmp").string(); }
    std::vector<std::string> SavedList() const {
        std::ifstream in(m_folder / "data" / "Halvex" / "Mirastel" / "Texture.bin",
                         std::ios::binary);
        // A file that does not exist reads as no bytes.
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
        return FileSpace::ReadStringList(bytes);
    }

    std::filesystem::path m_folder = std::filesystem::temp_directory_path() /
                                     ("mrpsupport-plugin-dialog-" + std::to_string(::getpid()));
    void* m_library = nullptr;
    MRPGetDefaultFilterOptionsFn m_defaults = nullptr;
    MRPModifyFilterOptionsFn m_modify = nullptr;
};

// Runs the list dialog twice on one options block: first accepted, then cancelled, so the second
// run must leave the first run's values in place.
TEST_F(TexturePluginDialog, InstallAndStrengthThroughModifyFilterOptions) {
    ImageFilterSpace::ListOptions options{};
    options.size = sizeof options;
    // The block is a view of the same memory, so what the plug-in writes is read back through
    // options.
    auto* block = reinterpret_cast<MRPFILTEROPTIONS*>(&options);
    ASSERT_EQ(m_defaults(block, 0) & 0xFFFF, 1u);
    EXPECT_EQ(m_modify(block, nullptr, 0) & 0xFFFF, 0u) << "no window, no dialog";

    QWidget window;
    window.show();
    const std::string bitmap = Bitmap();
    // Registered before m_modify is called, because that call does not return until the dialog
    // closes.
    WhenShown<QDialog>([&bitmap](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Texture");
        // The same order applies inside: the click below blocks while the file dialog is open, so
        // its driver has to be waiting already.
        WhenShown<QFileDialog>([&bitmap](QFileDialog& files) {
            files.selectFile(QString::fromStdString(bitmap));
            // QFileDialog makes accept protected; calling through the QDialog base reaches it, and
            // virtual dispatch still runs the file dialog's own version.
            static_cast<QDialog&>(files).accept();
        });
        Find<QPushButton>(dialog, 1006)->click();
        EXPECT_EQ(Find<QSlider>(dialog, 1010)->maximum(), 0) << "one entry, and it is current";
        // Typing moves the slider too, and the 40 comes back as level 0.4 once button 1 closes the
        // dialog.
        Find<QLineEdit>(dialog, 1013)->setText("40");
        EXPECT_EQ(Find<QSlider>(dialog, 1027)->value(), 40);
        Find<QPushButton>(dialog, 1)->click();
    });
    EXPECT_EQ(m_modify(block, &window, 0) & 0xFFFF, 1u);
    EXPECT_EQ(options.current, 0);
    EXPECT_FLOAT_EQ(options.level, 0.4F);
    EXPECT_EQ(SavedList(), std::vector<std::string>{bitmap}) << "saved in the user's data folder";
    EXPECT_FALSE(std::filesystem::exists(m_folder / "filters" / "Texture.bin"));

    WhenShown<QDialog>([](QDialog& dialog) {
        // 90 would give level 0.9 if accepted; button 2 must discard it and leave 0.4.
        Find<QLineEdit>(dialog, 1013)->setText("90");
        Find<QPushButton>(dialog, 2)->click();
    });
    EXPECT_EQ(m_modify(block, &window, 0) & 0xFFFF, 0u) << "Cancel";
    EXPECT_FLOAT_EQ(options.level, 0.4F);
}
