// The main window: the movie windows in an MDI area, the menu bar (the main menu while no
// movie window is active, the movie menu otherwise), the toolbar and the status bar with its
// message pane and two panes the active view fills.
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <map>
#include <utility>

class CChildFrame;
class HXCommandTarget;
class QLabel;
class QMdiArea;
class QMenu;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(HXCommandTarget& target);

    QAction* Action(uint32_t command) const;
    // The movie menu bar's top-level entries, which the filter menus are merged into.
    const QList<QAction*>& MovieMenuBar() const { return m_movieTop; }
    const QList<QAction*>& MainMenuBar() const { return m_mainTop; }
    bool ShowsMovieMenu() const { return m_showingMovie; }
    // Shows the menu bar that fits the active window again (after the filter items changed).
    void RefreshMenuBar();
    // The action of a filter item; triggering it sends its command.
    QAction* MakeCommandAction(uint32_t command, const QString& text);

    QMdiArea* MdiArea() const { return m_mdi; }
    CChildFrame* ActiveChild() const;
    QList<CChildFrame*> Children() const;
    void AddChild(CChildFrame* child);

    // Enabling, checks and changing texts from the target's handlers.
    void UpdateCommandUI();
    // The two panes; null text disables a pane.
    void SetPanes(const QString* estimate, const QString* movie);
    void SetRecentFiles(const QStringList& files);
    // The title names the active movie and whether it has unsaved changes.
    void UpdateTitle();
    // The Window menu's entries for the open movie windows, the active one checked.
    QList<QAction*> WindowListActions() const { return m_windowActions; }

signals:
    void filesDropped(const QStringList& files);
    void closeRequested();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kIdlePollMs = 50;

    QAction* CommandAction(uint32_t command);
    void CloseOnceIdle();
    QList<QAction*> BuildMenus(bool movie);
    void ShowMenuSet(bool movie);
    void OnSubWindowActivated();
    void RefreshWindowList();

    HXCommandTarget& m_target;
    QMdiArea* m_mdi;
    std::map<uint32_t, QAction*> m_actions;
    // Texts and shortcuts a command has in each menu set.
    std::map<std::pair<bool, uint32_t>, std::pair<QString, QString>> m_setTexts;
    QList<QAction*> m_mainTop;
    QList<QAction*> m_movieTop;
    QList<QMenu*> m_recentMenus;
    QList<QAction*> m_recentActions;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowActions;
    QLabel* m_estimate;
    QLabel* m_movie;
    bool m_showingMovie = false;
};
