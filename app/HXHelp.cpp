#include "HXHelp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <utility>

#include "HXProgramFolders.h"
#include "HXWindowPlacement.h"

namespace {

// Dialog number first, help context second: dialog 178 has context 22 and opens index.html at
// "context-22". A dialog not listed gets 0.
constexpr std::array<std::pair<int, int>, 19> kContexts{{
    {178, 22}, {169, 102}, {167, 103}, {171, 82}, {135, 53},  {190, 83}, {180, 69},
    {148, 99}, {172, 104}, {179, 100}, {168, 98}, {194, 105}, {145, 67}, {147, 101},
    {154, 18}, {174, 55},  {177, 61},  {198, 60}, {146, 87},
}};

// The window deletes itself when closed, and QPointer then turns null, so the next Show() makes a
// new one instead of using a dead pointer.
QPointer<QTextBrowser> g_window;

// The help window's size where the screen has room for it.
constexpr QSize kHelpSize(720, 560);

void Show(int context) {
    if (g_window == nullptr) {
        g_window = new QTextBrowser;
        g_window->setObjectName(QStringLiteral("helpWindow"));
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setWindowTitle(QStringLiteral("Mirastel Help"));
        g_window->setOpenExternalLinks(false);
        // Placed by the program, in the middle of the free area, rather than wherever the
        // desktop puts a new window (which may be partly off the screen).
        const QRect available = HXWindowPlacement::AvailableArea(QApplication::activeWindow());
        QRect place(QPoint(), kHelpSize.boundedTo(available.size() * 9 / 10));
        place.moveCenter(available.center());
        g_window->resize(place.size());
        g_window->move(place.topLeft());
    }
    // Shown first: the topic is scrolled to once the page is laid out at the window's own
    // width, so that its heading stays in view.
    g_window->show();
    HXWindowPlacement::KeepOnScreen(*g_window);
    g_window->raise();
    g_window->activateWindow();
    const QUrl url(HelpUrl(context));
    g_window->setSource(url);
    if (url.hasFragment()) {
        QTimer::singleShot(0, g_window, [fragment = url.fragment()] {
            if (g_window != nullptr) {
                g_window->scrollToAnchor(fragment);
            }
        });
    }
}

} // namespace

int HelpContextOf(int dialogId) {
    for (const auto& [dialog, context] : kContexts) {
        if (dialog == dialogId) {
            return context;
        }
    }
    return 0;
}

QString HelpFolder() {
    return HelpFolderOf(QApplication::applicationDirPath());
}

QString HelpFolderOf(const QString& programFolder) {
    const QDir program(programFolder);
    const QString beside = program.filePath(QStringLiteral("help"));
    if (QFileInfo::exists(beside + QStringLiteral("/index.html"))) {
        return beside;
    }
    const std::string_view relative = InstalledHelpFromProgram();
    const QString installed = QDir::cleanPath(program.filePath(
        QString::fromUtf8(relative.data(), static_cast<qsizetype>(relative.size()))));
    if (QFileInfo::exists(installed + QStringLiteral("/index.html"))) {
        return installed;
    }
#ifdef MIRASTEL_HELP_SOURCE_DIR
    return QStringLiteral(MIRASTEL_HELP_SOURCE_DIR);
#else
    return beside;
#endif
}

QString HelpUrl(int context) {
    QUrl url = QUrl::fromLocalFile(QDir(HelpFolder()).filePath(QStringLiteral("index.html")));
    if (context != 0) {
        url.setFragment(QStringLiteral("context-%1").arg(context));
    }
    return url.toString();
}

QWidget* HelpWindow() {
    return g_window.data();
}

void ShowDialogHelp(int dialogId) {
    Show(HelpContextOf(dialogId));
}

void ShowHelpContents() {
    Show(0);
}
