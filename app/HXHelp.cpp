/*
 * Shows the HTML help in a single window that is reused while it stays open. A dialog number is
 * looked up in a table, the context found becomes an anchor in index.html, and Show() loads that
 * address and brings the window to the front.
 */
#include "HXHelp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <utility>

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

void Show(int context) {
    if (g_window == nullptr) {
        g_window = new QTextBrowser;
        g_window->setObjectName(QStringLiteral("helpWindow"));
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setWindowTitle(QStringLiteral("Mirastel Help"));
        g_window->setOpenExternalLinks(false);
        g_window->resize(720, 560);
    }
    g_window->setSource(QUrl(HelpUrl(context)));
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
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
    const QString beside =
        QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("help"));
    // The page itself is looked for, so a help folder without index.html does not count.
    if (QFileInfo::exists(beside + QStringLiteral("/index.html"))) {
        return beside;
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
