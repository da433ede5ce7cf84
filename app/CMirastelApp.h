// The editor's application object: start-up (splash, filters, shell registration, command
// line, start dialog), the commands the application itself handles, the movie windows, the
// shell's commands through the local socket, and the clean-up at exit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "HXCommandTarget.h"
#include "HXShellCommandQueue.h"

class CChildFrame;
class CMainFrame;
class HXAutosave;
class CMirastelDoc;
class CMirastelView;
class HXAppServices;
class HXFilterMenuBuilder;
class HXFilterRegistry;
class HXQtDocumentDialogs;
class HXRecentFileList;
class HXSettings;
class HXShellServer;
class HXWakeUpEvent;
class HXQuitSignals;
class HXWorkingDialog;

struct HXAppOptions {
    // Empty: the "filters" folder beside the program.
    QString pluginFolder;
    // Empty: the per-user default; "-" for no socket at all.
    QString socketName;
    bool registerShell = true;
    // Null: the shared settings file.
    HXSettings* settings = nullptr;
    // Empty: the per-user autosave folder; "-" for no autosave and no recovery.
    QString autosaveFolder;
    // How a termination signal ends the program once a running save has been cancelled; null:
    // by the signal itself.
    std::function<void(int)> endBySignal;
};

// What the command line asks for.
struct HXCommandLine {
    bool dde = false;
    QStringList files;    // plain file names: opened
    QStringList commands; // "[open(\"...\")]" and the like, from --open, --edit, --build
    QStringList unknown;  // options this program does not know

    static HXCommandLine Parse(const QStringList& arguments);
    // Everything as shell commands, for a running instance.
    QStringList AsCommands() const;
};

class CMirastelApp : public QObject, public HXCommandTarget {
    Q_OBJECT
public:
    enum class StartResult { Failed, Running, HandedOver };

    explicit CMirastelApp(HXAppOptions options = {});
    ~CMirastelApp() override;

    // arguments: without the program's name.
    StartResult InitInstance(const QStringList& arguments);

    // A project file (.mrproj) opens as a project.
    CMirastelDoc* OpenMovieFile(const QString& path, bool asNew, int filterIndex);
    // remember: the project goes into the recent-file list.
    CMirastelDoc* OpenProjectFile(const QString& path, bool remember = true);
    void RegisterTempFile(const QString& path);
    bool IdleUpdateViews();
    void OnDDECommand(const QString& command);
    void ProcessDDECommands(bool run);
    bool IsReady() const { return m_ready; }

    CMainFrame* MainFrame() const { return m_frame.get(); }
    HXFilterRegistry* Registry() const { return m_registry.get(); }
    HXAppServices& Services() const { return *m_services; }
    HXWakeUpEvent& WakeUp() const { return *m_wakeUp; }
    HXShellServer* ShellServer() const { return m_server.get(); }
    HXRecentFileList& RecentFiles() const { return *m_recent; }
    // Null when autosave is off.
    HXAutosave* Autosave() const { return m_autosave.get(); }
    CMirastelDoc* ActiveDocument() const;
    CMirastelView* ActiveView() const;
    CChildFrame* ActiveChild() const;
    int ConversationCount() const { return m_conversations; }
    qsizetype QueuedCommands() const { return m_queue.Size(); }

    void OnCommand(uint32_t command) override;
    bool IsCommandEnabled(uint32_t command) const override;
    std::optional<std::string> CommandText(uint32_t command) const override;
    bool IsCommandChecked(uint32_t command) const override;

    // The commands of the application itself.
    void OnFileOpen();
    void OnBuild();
    bool BuildMovie(const QStringList& stills, int framesPerSecond);
    void OnPasteAsNew();
    void OnOpenProject();
    bool OnSaveProject(CMirastelDoc& document);

signals:
    void quitRequested();

private:
    bool RunDocumentCommand(CMirastelDoc& document, uint32_t command);
    bool AddWindow(std::unique_ptr<CMirastelDoc> document);
    std::unique_ptr<CMirastelDoc> NewDocument();
    void BuildFilterMenusOnce();
    void RegisterShell();
    void UpdatePanes();
    void RefreshRecentFiles();
    void OnConversationStarted();
    void OnConversationCommand(const QString& command);
    void OnConversationEnded(const QStringList& commands);
    void ExitInstance();
    // Offers the autosaved movies of an earlier run; true when one was recovered.
    bool OfferRecovery();
    // The status bar says while changes are not autosaved, and what of a movie cannot be.
    void ShowAutosaveState();

    HXAppOptions m_options;
    std::unique_ptr<HXAppServices> m_services;
    std::unique_ptr<HXRecentFileList> m_recent;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<HXFilterRegistry> m_registry;
    std::unique_ptr<HXQtDocumentDialogs> m_dialogs;
    std::unique_ptr<HXFilterMenuBuilder> m_menuBuilder;
    std::unique_ptr<HXWakeUpEvent> m_wakeUp;
    std::unique_ptr<HXShellServer> m_server;
    std::unique_ptr<HXQuitSignals> m_quitSignals;
    std::unique_ptr<HXAutosave> m_autosave;
    HXShellCommandQueue m_queue;
    QPointer<HXWorkingDialog> m_working;
    QStringList m_tempFiles;
    int m_conversations = 0;
    bool m_cancelledConversations = false;
    bool m_ready = false;
    bool m_menusBuilt = false;
    bool m_exited = false;
};
