/*
 * Runs the main window around an MDI area. The fixed commands have one QAction each, shared by
 * both menu sets and the toolbar, so a change of state shows in all places at once; triggering one
 * goes to the HXCommandTarget, which also answers what is enabled, checked or renamed. When the
 * active window changes, the fitting menu set is shown, the shared actions take that set's texts
 * and shortcuts, and their state is refreshed. Closing first ends a running operation, then asks
 * the movie windows one by one, and only then signals that the program may quit.
 */
#include "CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <string_view>
#include <utility>

#include "CChildFrame.h"
#include "HXCommandTarget.h"
#include "HXMenuResources.h"
#include "HXProgressDialog.h"
#include "HXRecentFileList.h"
#include "HXResourceIds.h"

namespace {

QString MenuText(const char* text) {
    return QString::fromUtf8(text);
}

// Width of n average characters of the status bar's font.
int Characters(const QWidget* widget, int n) {
    return widget->fontMetrics().averageCharWidth() * n + 8;
}

} // namespace

// The target is called back from in here, through ShowMenuSet and UpdateCommandUI, before whoever
// creates the frame holds a pointer to it. The target must therefore answer its queries without
// the frame.
CMainFrame::CMainFrame(HXCommandTarget& target) : m_target(target), m_mdi(new QMdiArea(this)) {
    setObjectName(QString::number(HXAppId::kMainMenu));
    UpdateTitle();
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // Both sets are built once and kept; ShowMenuSet only swaps which top-level entries the bar
    // holds.
    m_mainTop = BuildMenus(false);
    m_movieTop = BuildMenus(true);
    ShowMenuSet(false);

    auto* toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setObjectName(QStringLiteral("toolbar128"));
    // A command of 0 stands for a separator, and its icon is not read.
    const struct {
        uint32_t command;
        QStyle::StandardPixmap icon;
    } kButtons[] = {
        {HXAppCommand::kOpen, QStyle::SP_DialogOpenButton},
        {HXAppCommand::kSave, QStyle::SP_DialogSaveButton},
        {HXAppCommand::kBuild, QStyle::SP_FileDialogNewFolder},
        {0, QStyle::SP_CustomBase},
        {HXAppCommand::kUndo, QStyle::SP_ArrowBack},
        {HXAppCommand::kRedo, QStyle::SP_ArrowForward},
        {0, QStyle::SP_CustomBase},
        {HXAppCommand::kRender, QStyle::SP_BrowserReload},
        {HXAppCommand::kProperties, QStyle::SP_FileDialogInfoView},
        {0, QStyle::SP_CustomBase},
        {HXAppCommand::kHelpTopics, QStyle::SP_MessageBoxQuestion},
    };
    for (const auto& button : kButtons) {
        if (button.command == 0) {
            toolbar->addSeparator();
            continue;
        }
        // This is the same action the menus use, so the button follows its enabled state and
        // triggers the same command without a connection of its own.
        QAction* action = CommandAction(button.command);
        action->setIcon(style()->standardIcon(button.icon));
        toolbar->addAction(action);
    }
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);

    m_estimate = new QLabel(this);
    m_estimate->setObjectName(QString::number(HXAppId::kPaneEstimate));
    m_estimate->setMinimumWidth(Characters(statusBar(), 5));
    m_estimate->setAlignment(Qt::AlignCenter);
    m_movie = new QLabel(this);
    m_movie->setObjectName(QString::number(HXAppId::kPaneMovie));
    m_movie->setMinimumWidth(Characters(statusBar(), 25));
    m_movie->setAlignment(Qt::AlignCenter);
    statusBar()->addPermanentWidget(m_estimate);
    statusBar()->addPermanentWidget(m_movie);
    SetPanes(nullptr, nullptr);

    // The two view switches act on their bars directly and do not pass through the target;
    // CommandAction cuts that connection when it makes them.
    connect(CommandAction(HXAppCommand::kViewToolbar), &QAction::toggled, toolbar,
            &QWidget::setVisible);
    connect(CommandAction(HXAppCommand::kViewStatusBar), &QAction::toggled, statusBar(),
            &QWidget::setVisible);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { OnSubWindowActivated(); });
    setAcceptDrops(true);
}

// Returns null for a command without a registered action. Filter items are not found here, because
// MakeCommandAction does not enter what it makes into the map.
QAction* CMainFrame::Action(uint32_t command) const {
    const auto found = m_actions.find(command);
    return found != m_actions.end() ? found->second : nullptr;
}

// The command number is stored as the action's data, which is how UpdateCommandUI recognises
// filter items that are not in m_actions. The state is refreshed after the command has run, since
// it may have changed what is possible next.
QAction* CMainFrame::MakeCommandAction(uint32_t command, const QString& text) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::number(command));
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] {
        m_target.OnCommand(command);
        UpdateCommandUI();
    });
    return action;
}

// Makes the action on first use and hands out the same one afterwards. It starts without a text;
// ShowMenuSet fills that in from the set being shown.
QAction* CMainFrame::CommandAction(uint32_t command) {
    if (QAction* existing = Action(command)) {
        return existing;
    }
    QAction* action = MakeCommandAction(command, QString());
    if (command == HXAppCommand::kViewToolbar || command == HXAppCommand::kViewStatusBar) {
        action->setCheckable(true);
        action->setChecked(true);
        // Removes the connection MakeCommandAction has just made, so that toggling a bar does not
        // reach the target as a command.
        disconnect(action, &QAction::triggered, this, nullptr);
    }
    // Shortcuts work whichever menu bar shows.
    addAction(action);
    m_actions[command] = action;
    return action;
}

// Creates the top-level entries of one set and returns them in order without showing them. Texts
// and shortcuts go into m_setTexts rather than onto the actions, because the other set may word
// the same command differently.
QList<QAction*> CMainFrame::BuildMenus(bool movie) {
    QList<QAction*> top;
    auto fill = [this, movie](QMenu* menu, std::span<const HXMenuEntry> entries,
                              const HXMenuDefinition* definition) {
        int index = 0;
        for (const HXMenuEntry& entry : entries) {
            // subAt counts entries, separators included: with 2, the submenu comes after two
            // entries and before the third.
            if (definition != nullptr && definition->subAt == index) {
                QMenu* sub = menu->addMenu(MenuText(definition->subTitle));
                for (const HXMenuEntry& subEntry : definition->subEntries) {
                    QAction* action = CommandAction(subEntry.command);
                    m_setTexts[{movie, subEntry.command}] = {
                        MenuText(subEntry.text).section(QLatin1Char('\t'), 0, 0),
                        subEntry.shortcut != nullptr ? MenuText(subEntry.shortcut) : QString()};
                    sub->addAction(action);
                }
                connect(sub, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
            }
            ++index;
            if (entry.command == 0) {
                menu->addSeparator();
            } else if (entry.command == kRecentFilesPlace) {
                m_recentMenus << menu;
                // The named separator marks the spot SetRecentFiles looks for; without the name
                // the files would land at the end of the menu.
                menu->addSeparator()->setObjectName(QStringLiteral("recentPlace"));
            } else {
                QAction* action = CommandAction(entry.command);
                // Text after a tab is only the shortcut as a menu would print it. It is cut off
                // because the real shortcut is set separately and Qt draws it itself: "&Save", a
                // tab and "Ctrl+S" leave "&Save".
                m_setTexts[{movie, entry.command}] = {
                    MenuText(entry.text).section(QLatin1Char('\t'), 0, 0),
                    entry.shortcut != nullptr ? MenuText(entry.shortcut) : QString()};
                menu->addAction(action);
            }
        }
    };
    for (const HXMenuDefinition& definition : movie ? MovieMenu() : MainMenu()) {
        auto* action = new QAction(MenuText(definition.title), this);
        // A definition without entries becomes a bare top-level entry with no menu yet.
        if (!definition.entries.empty()) {
            auto* menu = new QMenu(MenuText(definition.title), this);
            fill(menu, definition.entries, &definition);
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
            action->setMenu(menu);
            // The Window menu is recognised by its title, so changing that text in the definitions
            // also means changing it here; otherwise m_windowMenu stays null and the open windows
            // are not listed.
            if (movie && std::string_view(definition.title) == "&Window") {
                m_windowMenu = menu;
                menu->setObjectName(QStringLiteral("windowMenu"));
                connect(menu, &QMenu::aboutToShow, this, &CMainFrame::RefreshWindowList);
            }
        }
        top << action;
    }
    return top;
}

void CMainFrame::ShowMenuSet(bool movie) {
    m_showingMovie = movie;
    QMenuBar* bar = menuBar();
    // The entries belong to the frame, not to the bar, so they survive being cleared and can be
    // added again.
    bar->clear();
    for (QAction* action : movie ? m_movieTop : m_mainTop) {
        // Filter menus made since get refreshed on the next show.
        if (QMenu* menu = action->menu()) {
            // This runs on each switch of menus, and the unique connection keeps UpdateCommandUI
            // from being called several times per opening. It needs a member function as its slot;
            // Qt cannot compare lambdas.
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI,
                    Qt::UniqueConnection);
        }
        bar->addAction(action);
    }
    for (const auto& [key, texts] : m_setTexts) {
        if (key.first == movie) {
            if (QAction* action = Action(key.second)) {
                action->setText(texts.first);
                action->setShortcut(QKeySequence(texts.second, QKeySequence::PortableText));
            }
        }
    }
    // A shortcut of the other set whose command this set does not have must not fire.
    for (const auto& [key, texts] : m_setTexts) {
        if (key.first != movie && !m_setTexts.contains({movie, key.second})) {
            if (QAction* action = Action(key.second)) {
                action->setShortcut(QKeySequence(texts.second, QKeySequence::PortableText));
            }
        }
    }
    // Comes last because the target may replace a text that was just reset, such as the one for
    // undo.
    UpdateCommandUI();
}

void CMainFrame::RefreshMenuBar() {
    ShowMenuSet(m_showingMovie);
}

CChildFrame* CMainFrame::ActiveChild() const {
    return qobject_cast<CChildFrame*>(m_mdi->activeSubWindow());
}

QList<CChildFrame*> CMainFrame::Children() const {
    QList<CChildFrame*> children;
    for (QMdiSubWindow* window : m_mdi->subWindowList()) {
        if (auto* child = qobject_cast<CChildFrame*>(window)) {
            children << child;
        }
    }
    return children;
}

// The signals are connected before the window enters the area, so its first title is not missed.
// The final call brings menus and title up to date even if the area reports no activation.
void CMainFrame::AddChild(CChildFrame* child) {
    connect(child, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateTitle);
    // Maximising and restoring change the main window's title behind our back; it is made
    // again once the area is done.
    connect(child, &QMdiSubWindow::windowStateChanged, this,
            [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateTitle); });
    // The list drops a closed window once the area has let it go.
    connect(child, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateTitle); });
    m_mdi->addSubWindow(child);
    child->show();
    m_mdi->setActiveSubWindow(child);
    OnSubWindowActivated();
}

// Swaps the menu bar only when the kind of window changed; going from one movie to another needs
// just the state refreshed.
void CMainFrame::OnSubWindowActivated() {
    const bool movie = !m_mdi->subWindowList().isEmpty() && ActiveChild() != nullptr;
    if (movie != m_showingMovie) {
        ShowMenuSet(movie);
    } else {
        UpdateCommandUI();
    }
    UpdateTitle();
}

void CMainFrame::UpdateTitle() {
    const QString program = QStringLiteral("Mirastel");
    const CChildFrame* active = ActiveChild();
    // A maximised movie window adds its own title to the main window's, in brackets after
    // it, as the area does for every maximised window; the program's name is then enough.
    const bool named = active != nullptr && !active->isMaximized();
    const QString title = named ? active->windowTitle() + QStringLiteral(" - ") + program : program;
    // A title of the form "Mirastel - [clip.avi]" was put there for a maximised window and is left
    // alone. Otherwise a window called clip.avi gives "clip.avi - Mirastel", and an equal title is
    // not set again.
    if (windowTitle() != title && !(active != nullptr && active->isMaximized() &&
                                    windowTitle().startsWith(program + QStringLiteral(" - [")))) {
        setWindowTitle(title);
    }
    RefreshWindowList();
}

void CMainFrame::RefreshWindowList() {
    if (m_windowMenu == nullptr) {
        return;
    }
    for (QAction* action : std::as_const(m_windowActions)) {
        m_windowMenu->removeAction(action);
        // Deletion waits for the event loop because choosing an entry activates a window, which
        // leads back here while that entry's triggered signal is still being delivered.
        action->deleteLater();
    }
    m_windowActions.clear();
    const QList<CChildFrame*> children = Children();
    if (children.isEmpty()) {
        return;
    }
    // The separator is kept in the same list as the entries, so it goes with them at the next
    // refresh and vanishes when no movie is open.
    m_windowActions << m_windowMenu->addSeparator();
    const CChildFrame* active = ActiveChild();
    for (qsizetype i = 0; i < children.size(); ++i) {
        CChildFrame* child = children[i];
        // The first nine are reached by their digit.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QString::number(i + 1);
        QString title = child->windowTitle();
        // A single ampersand would be taken as a mnemonic: "A&B.avi" is stored as "A&&B.avi" and
        // shown as "A&B.avi".
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(number + QLatin1Char(' ') + title, m_windowMenu);
        action->setObjectName(QStringLiteral("windowEntry%1").arg(i + 1));
        action->setCheckable(true);
        action->setChecked(child == active);
        // The window may be gone by the time its entry is chosen; the guarded pointer is then null
        // and nothing happens.
        connect(action, &QAction::triggered, this, [this, child = QPointer<CChildFrame>(child)] {
            if (child) {
                m_mdi->setActiveSubWindow(child);
            }
        });
        m_windowMenu->addAction(action);
        m_windowActions << action;
    }
}

void CMainFrame::UpdateCommandUI() {
    for (const auto& [command, action] : m_actions) {
        // These two keep their own check mark. A target that reports them as unchecked would
        // untick them here and thereby hide the bars.
        if (command == HXAppCommand::kViewToolbar || command == HXAppCommand::kViewStatusBar) {
            continue;
        }
        action->setEnabled(m_target.IsCommandEnabled(command));
        // Commands with a state (the zoom of the picture) show it once a target reports one.
        if (const bool checked = m_target.IsCommandChecked(command);
            checked || action->isCheckable()) {
            action->setCheckable(true);
            action->setChecked(checked);
        }
        if (const auto text = m_target.CommandText(command)) {
            action->setText(QString::fromStdString(*text).section(QLatin1Char('\t'), 0, 0));
        }
    }
    for (QAction* action : m_recentActions) {
        action->setEnabled(m_target.IsCommandEnabled(action->data().toUInt()));
    }
    // Filter items are enabled by the document.
    for (QAction* top : m_movieTop) {
        if (QMenu* menu = top->menu()) {
            // Filter items may sit in submenus at any depth, hence the recursion. Only numbers in
            // the filter range are touched, as the fixed commands were handled above.
            std::function<void(QMenu*)> walk = [&](QMenu* m) {
                for (QAction* item : m->actions()) {
                    if (item->menu() != nullptr) {
                        walk(item->menu());
                        continue;
                    }
                    const uint32_t id = item->data().toUInt();
                    if (id >= HXAppCommand::kFirstFilter && id <= HXAppCommand::kLastFilter) {
                        item->setEnabled(m_target.IsCommandEnabled(id));
                    }
                }
            };
            walk(menu);
        }
    }
}

// A null pointer and an empty string differ: null greys the pane out, while an empty text leaves
// it enabled but blank.
void CMainFrame::SetPanes(const QString* estimate, const QString* movie) {
    m_estimate->setText(estimate != nullptr ? *estimate : QString());
    m_estimate->setEnabled(estimate != nullptr);
    m_movie->setText(movie != nullptr ? *movie : QString());
    m_movie->setEnabled(movie != nullptr);
}

// Replaces the entries in all menus that have a place for them. This may run while one of the old
// entries is being triggered, so they are deleted later; they leave m_actions at once, or
// UpdateCommandUI would reach deleted actions.
void CMainFrame::SetRecentFiles(const QStringList& files) {
    for (QAction* action : m_recentActions) {
        for (QMenu* menu : m_recentMenus) {
            menu->removeAction(action);
        }
        m_actions.erase(action->data().toUInt());
        action->deleteLater();
    }
    m_recentActions.clear();
    for (int i = 0; i < files.size() && i < HXRecentFileList::kSize; ++i) {
        // The position in the list is encoded in the command: the third file gets kRecentFirst + 2
        // and the digit 3.
        const uint32_t command = HXAppCommand::kRecentFirst + static_cast<uint32_t>(i);
        QAction* action = MakeCommandAction(
            command, QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
        action->setStatusTip(files[i]);
        m_recentActions << action;
        m_actions[command] = action;
        for (QMenu* menu : m_recentMenus) {
            QAction* place = nullptr;
            for (QAction* candidate : menu->actions()) {
                if (candidate->objectName() == QStringLiteral("recentPlace")) {
                    place = candidate;
                }
            }
            // Inserting each file before the same separator keeps the list in order, the first
            // file on top.
            menu->insertAction(place, action);
        }
    }
}

void CMainFrame::CloseOnceIdle() {
    // The cancelled operation unwinds through its command before the windows may go: no
    // dialog of an operation, and no nested event loop of a message or dialog it shows.
    QTimer::singleShot(kIdlePollMs, this, [this] {
        // The main event loop counts as level 1, so a message box running its own loop makes it 2
        // and the wait goes on for another 50 ms.
        if (HXProgressDialog::AnyRunning() || QThread::currentThread()->loopLevel() > 1) {
            CloseOnceIdle();
        } else {
            // Passes through closeEvent again, which asks about unsaved changes once no operation
            // is left to cancel.
            close();
        }
    });
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Any dragged link is accepted on entry, but only local files are taken here; a drop
        // without one is ignored.
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    if (!files.isEmpty()) {
        event->acceptProposedAction();
        emit filesDropped(files);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A save or render still running ends first as if its Cancel had been pressed, leaving no
    // file behind; the windows then close as they always do, asking about unsaved changes.
    if (HXProgressDialog::RequestQuit()) {
        event->ignore();
        CloseOnceIdle();
        return;
    }
    // Every movie window asks to save first; one that says Cancel keeps the program open.
    for (CChildFrame* child : Children()) {
        if (!child->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    emit closeRequested();
}
