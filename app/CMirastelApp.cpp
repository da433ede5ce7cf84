/*
 * Starts the program, owns its long-lived parts and routes commands. InitInstance hands its
 * arguments to a running instance or builds services, main window, filter registry, socket server
 * and autosave in that order, and ExitInstance takes them down so that documents go before the
 * filters they use. Commands from menus, toolbar and shortcuts arrive in OnCommand, which tries
 * the application, then the active view, then the active document. Requests from other processes
 * are queued and run only when the window is ready and no foreign dialog is open.
 */
#include "CMirastelApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>
#include <string>
#include <utility>

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CMirastelDoc.h"
#include "CMirastelView.h"
#include "HXActiveFilterDialog.h"
#include "HXAppServices.h"
#include "HXAppStrings.h"
#include "HXAutosave.h"
#include "HXAvLog.h"
#include "HXBuildDialog.h"
#include "HXBuiltInFilters.h"
#include "HXDocumentStrings.h"
#include "HXFilterMenuBuilder.h"
#include "HXFilterRegistry.h"
#include "HXHelp.h"
#include "HXMRPOpenFileDialog.h"
#include "HXMoviePropertiesDialog.h"
#include "HXPluginLoader.h"
#include "HXProgramFolders.h"
#include "HXProgressDialog.h"
#include "HXProject.h"
#include "HXQtDocumentDialogs.h"
#include "HXQtFrameRenderer.h"
#include "HXQuitSignals.h"
#include "HXRecentFileList.h"
#include "HXRecoveryDialog.h"
#include "HXResourceIds.h"
#include "HXShellRegistration.h"
#include "HXShellServer.h"
#include "HXSplashDialog.h"
#include "HXThreadSetting.h"
#include "HXWakeUpEvent.h"
#include "HXWindowPlacement.h"

namespace {

using namespace HXAppCommand;

// Lives as long as the program; the constructor hands out its address and ExitInstance takes it
// back.
HXQtFrameRenderer g_renderer;
// How long the status bar shows what autosave cannot keep.
constexpr int kNoticeMs = 15000;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives the form the command queue takes, such as [open("/tmp/a.avi")]. Both values go into a
// single arg call, so a file name that contains %1 or %2 is not mistaken for a place to fill.
QString Command(const char* verb, const QString& file) {
    return QStringLiteral("[%1(\"%2\")]").arg(QLatin1String(verb), file);
}

// Tells which commands can work without an open movie. The recent files form a range: with
// kRecentFirst as the first number, the last one accepted is kRecentFirst + kSize - 1.
bool IsApplicationCommand(uint32_t command) {
    switch (command) {
    case kOpen:
    case kOpenProject:
    case kBuild:
    case kPasteAsNew:
    case kAbout:
    case kHelpTopics:
    case kDefaultHelp:
    case kHelp:
    case kContextHelp:
    case kExit:
    case kNew:
    case kPrintSetup:
    case kWindowCascade:
    case kWindowTile:
    case kViewToolbar:
    case kViewStatusBar:
        return true;
    default:
        return command >= kRecentFirst && command < kRecentFirst + HXRecentFileList::kSize;
    }
}

} // namespace

// A verb stays in force for the arguments after it until another verb or --dde follows: "a --open
// b --build c d" gives the plain file a, then the commands open b, build c and build d. Options it
// does not know are collected and not treated as files.
HXCommandLine HXCommandLine::Parse(const QStringList& arguments) {
    HXCommandLine line;
    const char* verb = nullptr;
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--dde") || argument == QStringLiteral("/dde")) {
            line.dde = true;
            verb = nullptr;
        } else if (argument == QStringLiteral("--open")) {
            verb = "open";
        } else if (argument == QStringLiteral("--edit")) {
            verb = "edit";
        } else if (argument == QStringLiteral("--build")) {
            verb = "build";
        } else if (argument.startsWith(QStringLiteral("--")) && argument.size() > 2) {
            line.unknown << argument;
        } else {
            // Paths are made absolute here because the process that finally opens them may have
            // another working directory.
            const QString file = QFileInfo(argument).absoluteFilePath();
            if (verb != nullptr) {
                line.commands << Command(verb, file);
            } else {
                line.files << file;
            }
        }
    }
    return line;
}

// Plain files become open commands and come before the explicit ones, so the receiving instance
// needs to understand commands only.
QStringList HXCommandLine::AsCommands() const {
    QStringList all;
    for (const QString& file : files) {
        all << Command("open", file);
    }
    return all + commands;
}

CMirastelApp::CMirastelApp(HXAppOptions options) : m_options(std::move(options)) {
    HXPackedBitmap::SetRenderer(&g_renderer);
}

CMirastelApp::~CMirastelApp() {
    ExitInstance();
}

// Takes everything down in dependency order. It may be called before the destructor, which calls
// it again; the flag makes the second call do nothing.
void CMirastelApp::ExitInstance() {
    if (m_exited) {
        return;
    }
    m_exited = true;
    if (m_frame) {
        // The windows and their documents go before the registry whose filters they use.
        for (CChildFrame* child : m_frame->Children()) {
            // Deleting a window makes its handler call Forget on m_autosave, so autosave has to
            // outlive this loop.
            delete child;
        }
    }
    delete m_working.data();
    m_quitSignals.reset();
    m_autosave.reset();
    m_server.reset();
    if (m_services) {
        m_services->clipboard().Empty();
    }
    // The temporary files can go now, since the documents that may have had them open were deleted
    // above.
    for (const QString& file : m_tempFiles) {
        QFile::remove(file);
    }
    m_tempFiles.clear();
    m_frame.reset();
    m_dialogs.reset();
    if (m_services) {
        // The services must let go of the registry before it is destroyed, or they would be left
        // with a dangling pointer.
        m_services->SetRegistry(nullptr);
    }
    m_registry.reset();
    m_services.reset();
    HXPackedBitmap::SetRenderer(nullptr);
}

// The order matters throughout. The hand-over comes before anything is built, the services before
// the frame that queries them, and the registry before the dialogs and menus that use it. Until
// m_ready is set near the end, commands that arrive are only queued. Failed covers plug-in loading
// that reports failure, a cancelled start dialog and a first file that does not open.
CMirastelApp::StartResult CMirastelApp::InitInstance(const QStringList& arguments) {
    const HXCommandLine line = HXCommandLine::Parse(arguments);
    // FFmpeg's and the encoders' reports on every save are for developers, not for whoever
    // started the editor from a terminal.
    HXQuietFfmpegLog();
    QApplication::setApplicationName(QStringLiteral("Mirastel"));
    QApplication::setOrganizationName(QStringLiteral("Halvex"));

    // A running instance takes the files; this one ends at once.
    QString socketProblem;
    const QString socketName = m_options.socketName.isEmpty()
                                   ? HXShellServer::DefaultName(&socketProblem)
                                   : m_options.socketName;
    // A socket name of "-" turns the server off, as does a default name that could not be found.
    const bool socket = m_options.socketName != QStringLiteral("-") && !socketName.isEmpty();
    if (socket) {
        // A start without files or commands has nothing to hand over and becomes an instance of
        // its own. If sending fails, the start goes on here as usual.
        const bool handOver = line.dde || !line.files.isEmpty() || !line.commands.isEmpty();
        if (handOver && HXShellServer::Send(socketName, line.AsCommands(), 500)) {
            return StartResult::HandedOver;
        }
    }

    // The parent window is looked up at the time of each call, because the frame does not exist
    // yet and may be gone later.
    m_services = std::make_unique<HXAppServices>([this]() -> QWidget* { return m_frame.get(); },
                                                 m_options.settings);
    // The frames' work (effects, conversions) uses as many threads as the user allows.
    HXApplyThreadSetting(m_services->settings());
    m_recent = std::make_unique<HXRecentFileList>(m_services->settings());
    // The constructor asks this object about commands while m_frame is still null; ActiveChild
    // checks for that.
    m_frame = std::make_unique<CMainFrame>(*this);
    // Stays disabled while parts are missing. ProcessDDECommands tests this too, so events handled
    // during loading cannot open a movie early.
    m_frame->setEnabled(false);
    connect(m_frame.get(), &CMainFrame::filesDropped, this, [this](const QStringList& files) {
        for (const QString& file : files) {
            OpenMovieFile(file, false, 0);
        }
    });
    HXWindowPlacement::RestoreMainWindow(*m_frame, m_services->settings());
    // Arrives after the movie windows have agreed to close, so the placement is stored only when
    // the program really ends.
    connect(m_frame.get(), &CMainFrame::closeRequested, this, [this] {
        HXWindowPlacement::RememberMainWindow(*m_frame, m_services->settings());
        emit quitRequested();
    });
    m_quitSignals = std::make_unique<HXQuitSignals>(m_options.endBySignal);
    HXDialogBase::SetHelpHandler([](int dialogId) { ShowDialogHelp(dialogId); });

    HXSplashDialog splash(m_recent->DisplayName());
    splash.CreateSplash();

    m_registry = CreateFilterRegistry(m_services->filterDialogs());
    m_services->SetRegistry(m_registry.get());
    const QString folder = m_options.pluginFolder.isEmpty()
                               ? QString::fromStdString(GetPluginFolder())
                               : m_options.pluginFolder;
    // The splash window is passed along for the time of loading. A false result ends the start; an
    // empty folder name skips loading.
    if (!folder.isEmpty() &&
        !m_registry->LoadPlugins(folder.toStdString(), m_services->ui(), &splash)) {
        return StartResult::Failed;
    }
    m_registry->SetImportOptionText("decoder-threads",
                                    std::to_string(HXViewerDecoderThreads(m_services->settings())));
    m_dialogs = std::make_unique<HXQtDocumentDialogs>(*m_registry, m_services->settings(),
                                                      m_services->ui());
    // Filter items get their actions from the frame, so choosing one arrives in OnCommand like any
    // other command.
    m_menuBuilder = std::make_unique<HXFilterMenuBuilder>(
        m_services->ui(),
        [this](uint32_t command, const QString& text) {
            return m_frame->MakeCommandAction(command, text);
        },
        m_frame.get());

    m_wakeUp = std::make_unique<HXWakeUpEvent>([this] { IdleUpdateViews(); });
    if (socket) {
        m_server = std::make_unique<HXShellServer>();
        if (m_server->Listen(socketName)) {
            connect(m_server.get(), &HXShellServer::conversationStarted, this,
                    &CMirastelApp::OnConversationStarted);
            connect(m_server.get(), &HXShellServer::commandReceived, this,
                    &CMirastelApp::OnConversationCommand);
            connect(m_server.get(), &HXShellServer::conversationEnded, this,
                    &CMirastelApp::OnConversationEnded);
        } else {
            // Failing to listen is not fatal: the program runs on without the server, and the
            // reason is shown in the message below.
            socketProblem = m_server->Refusal();
            m_server.reset();
        }
    }
    if (!socketProblem.isEmpty()) {
        m_services->ui().MessageBox(
            Text(HXAppText::kSocketRefused).arg(socketProblem).toStdString(), HXButtons::Ok,
            HXMessageIcon::Exclamation);
    }
    const QString autosaveFolder =
        m_options.autosaveFolder.isEmpty() ? HXAutosave::DefaultFolder() : m_options.autosaveFolder;
    if (autosaveFolder != QStringLiteral("-")) {
        m_autosave = std::make_unique<HXAutosave>(autosaveFolder);
        // The signals are connected right after creation, before recovery, so problems reported
        // from then on reach the status bar.
        ShowAutosaveState();
    }
    m_frame->setEnabled(true);
    RefreshRecentFiles();
    m_frame->show();
    HXWindowPlacement::KeepOnScreen(*m_frame);
    bool recovered = false;
    // Recovery comes before the files of the command line, and a recovered movie takes the place
    // of the start dialog.
    if (m_autosave && !m_autosave->LeftBehind().isEmpty()) {
        splash.hide();
        recovered = OfferRecovery();
    }

    // These are only queued here and run further down, once m_ready is set.
    for (const QString& command : line.commands) {
        OnDDECommand(command);
    }
    // The start dialog appears only if nothing else decides what to show. A start with --dde skips
    // it because its commands are still to come.
    if (line.files.isEmpty() && line.commands.isEmpty() && !line.dde && !recovered) {
        const int button = splash.RunStartDialog();
        switch (button) {
        case HXAppId::kCancel:
            return StartResult::Failed;
        case HXAppId::kHelp:
            // The chosen command waits for the event loop, so its dialog opens after this method
            // has finished the start.
            QTimer::singleShot(0, this, [this] { OnCommand(kHelpTopics); });
            break;
        case HXAppId::kStartBuild:
            QTimer::singleShot(0, this, [this] { OnCommand(kBuild); });
            break;
        case HXAppId::kStartOpen:
            QTimer::singleShot(0, this, [this] { OnCommand(kOpen); });
            break;
        case HXAppId::kStartRecent: {
            const QStringList recent = m_recent->Files();
            if (!recent.isEmpty()) {
                OpenMovieFile(recent.front(), false, 0);
            }
            break;
        }
        default:
            break;
        }
    } else if (!line.files.isEmpty()) {
        splash.hide();
        // The first file decides whether the start succeeds; the others are queued. With a, b and
        // c, a opens at once, b and c follow as open commands, and a failure of b does not end the
        // program.
        if (OpenMovieFile(line.files.front(), false, 0) == nullptr) {
            return StartResult::Failed;
        }
        for (qsizetype i = 1; i < line.files.size(); ++i) {
            OnDDECommand(Command("open", line.files[i]));
        }
    }
    m_ready = true;
    // The desktop learns of the file types once the window is up: reading the system's MIME
    // database takes longer than showing the first frame.
    QTimer::singleShot(0, this, &CMirastelApp::RegisterShell);
    // With a conversation still open nothing runs yet; its end triggers the queue instead.
    if (m_conversations == 0) {
        ProcessDDECommands(true);
    }
    m_frame->UpdateCommandUI();
    return StartResult::Running;
}

// Tells the desktop which file types the loaded import filters can read. It runs from a timer, so
// the registry may already be gone by then.
void CMirastelApp::RegisterShell() {
    // An installed tree brings its desktop entry and MIME types with it, in the system's folders.
    if (!m_options.registerShell || !m_registry ||
        IsInstalledProgramFolder(RunningProgramFolder())) {
        return;
    }
    QList<HXFileTypeRecord> types;
    for (const std::unique_ptr<HXImportFilter>& filter : m_registry->ImportFilters()) {
        if (const MRPIMPORTINFO* info = filter->GetImportInfo()) {
            // The two texts are read up to a null character or 4 and 256 bytes, whichever comes
            // first, so a field filled to its end without a terminator is not overrun.
            types.push_back({QString::fromUtf8(info->extension, static_cast<qsizetype>(
                                                                    ::strnlen(info->extension, 4))),
                             QString::fromUtf8(
                                 info->name, static_cast<qsizetype>(::strnlen(info->name, 256)))});
        }
    }
    HXShellRegistration registration(QApplication::applicationFilePath(),
                                     HXShellRegistration::DefaultDataHome(),
                                     HXShellRegistration::DefaultConfigHome());
    registration.Register(types);
}

std::unique_ptr<CMirastelDoc> CMirastelApp::NewDocument() {
    return std::make_unique<CMirastelDoc>(m_services->bundle(), *m_dialogs);
}

// Takes over the document and gives it a window, which owns it from then on. Callers that still
// need the document must take its pointer before the call.
bool CMirastelApp::AddWindow(std::unique_ptr<CMirastelDoc> document) {
    CMirastelDoc* watched = document.get();
    auto* child = new CChildFrame(std::move(document));
    if (m_autosave) {
        m_autosave->Watch(*watched);
        // By the time destroyed is emitted the window's destructor has already deleted the
        // document. The captured pointer only identifies it and must not be followed.
        connect(child, &QObject::destroyed, this, [this, watched] {
            if (m_autosave) {
                m_autosave->Forget(watched);
            }
        });
    }
    connect(child, &CChildFrame::viewStateChanged, this, [this] {
        UpdatePanes();
        m_frame->UpdateCommandUI();
    });
    connect(child, &CChildFrame::firstPaint, this, &CMirastelApp::BuildFilterMenusOnce);
    connect(child, &QObject::destroyed, this, [this] {
        // The area may still list the window while it is being destroyed, so the refresh waits a
        // turn of the event loop. By then the frame itself may be gone, hence the test.
        QTimer::singleShot(0, this, [this] {
            if (m_frame) {
                UpdatePanes();
                m_frame->UpdateCommandUI();
            }
        });
    });
    // The window must be in the area before its first update, because fitting it reads the area's
    // free space and does nothing without one.
    m_frame->AddChild(child);
    child->InitialUpdateFrame();
    UpdatePanes();
    return true;
}

// Returns a pointer the new window owns, or null if nothing was opened. With asNew, as used for
// pasted movies, the path is not checked for being a project and does not enter the recent files.
CMirastelDoc* CMirastelApp::OpenMovieFile(const QString& path, bool asNew, int filterIndex) {
    if (!asNew && IsProjectFileName(path.toStdString())) {
        return OpenProjectFile(path);
    }
    std::unique_ptr<CMirastelDoc> document = NewDocument();
    if (!document->OpenMovieFile(path.toStdString(), asNew, filterIndex)) {
        return nullptr;
    }
    // Set after loading, so a freshly opened movie starts with its path known and without unsaved
    // changes.
    document->SetPathName(path.toStdString());
    document->SetModifiedFlag(false);
    if (!asNew) {
        m_recent->Add(path);
        RefreshRecentFiles();
    }
    CMirastelDoc* opened = document.get();
    AddWindow(std::move(document));
    return opened;
}

// Recovery passes false for remember, which keeps autosave files out of the recent list. The wait
// cursor is taken back before the result is checked, so a failure does not leave it on.
CMirastelDoc* CMirastelApp::OpenProjectFile(const QString& path, bool remember) {
    std::unique_ptr<CMirastelDoc> document = NewDocument();
    m_services->ui().BeginWaitCursor();
    const bool opened = document->OpenProject(path.toStdString());
    m_services->ui().EndWaitCursor();
    if (!opened) {
        return nullptr;
    }
    if (remember) {
        m_recent->Add(path);
        RefreshRecentFiles();
    }
    CMirastelDoc* project = document.get();
    AddWindow(std::move(document));
    return project;
}

void CMirastelApp::OnOpenProject() {
    QFileDialog dialog(m_frame.get(), Text(HXAppText::kOpenProjectTitle));
    dialog.setObjectName(QStringLiteral("openProjectDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(Text(HXAppText::kProjectFilter));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        OpenProjectFile(dialog.selectedFiles().front());
    }
}

// Returns false when the dialog is cancelled. The suggested name sits beside the movie and loses
// only the last extension: "trip.1.avi" becomes "trip.1.mrproj".
bool CMirastelApp::OnSaveProject(CMirastelDoc& document) {
    QFileDialog dialog(m_frame.get(), Text(HXAppText::kSaveProjectTitle));
    dialog.setObjectName(QStringLiteral("saveProjectDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Text(HXAppText::kProjectFilter));
    dialog.setDefaultSuffix(QStringLiteral("mrproj"));
    const QFileInfo movie(QString::fromStdString(document.GetPathName()));
    if (!document.GetPathName().empty()) {
        dialog.setDirectory(movie.absolutePath());
        dialog.selectFile(movie.completeBaseName() + QStringLiteral(".mrproj"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    return document.SaveProject(dialog.selectedFiles().front().toStdString());
}

// Returns true if at least one file was reopened. For any choice other than Discard or Recover the
// files are left as they are.
bool CMirastelApp::OfferRecovery() {
    if (!m_autosave) {
        return false;
    }
    const QStringList left = m_autosave->LeftBehind();
    if (left.isEmpty()) {
        return false;
    }
    HXRecoveryDialog dialog(left, m_frame.get());
    const HXRecoveryDialog::Choice choice = dialog.Run();
    bool recovered = false;
    for (const QString& file : dialog.Chosen()) {
        if (choice == HXRecoveryDialog::Choice::Discard) {
            m_autosave->Discard(file);
        } else if (choice == HXRecoveryDialog::Choice::Recover) {
            CMirastelDoc* document = OpenProjectFile(file, false);
            if (document == nullptr) {
                continue; // said why; the file stays for another try
            }
            recovered = true;
            // Opening may leave the project unmodified, yet its content exists only in the
            // autosave file. Marking it changed makes closing ask to save it.
            document->SetModifiedFlag(true);
            // The session lives on under this run's name: the file is renamed, never removed.
            m_autosave->Adopt(*document, file);
            // The window set its title before the flag changed, so the title is made again to show
            // the asterisk.
            if (CChildFrame* child = ActiveChild()) {
                child->UpdateTitle();
            }
        }
    }
    return recovered;
}

// Needs m_autosave to exist. A lasting problem gets its own pane, hidden while the text is empty,
// whereas a notice is shown as a passing message that expires.
void CMirastelApp::ShowAutosaveState() {
    auto* pane = new QLabel(m_frame->statusBar());
    pane->setObjectName(QStringLiteral("autosaveProblem"));
    pane->setVisible(false);
    m_frame->statusBar()->addWidget(pane, 1);
    connect(m_autosave.get(), &HXAutosave::problemChanged, pane, [pane](const QString& problem) {
        pane->setText(problem);
        pane->setToolTip(problem);
        pane->setVisible(!problem.isEmpty());
    });
    connect(m_autosave.get(), &HXAutosave::notice, this,
            [this](const QString& text) { m_frame->statusBar()->showMessage(text, kNoticeMs); });
}

void CMirastelApp::RegisterTempFile(const QString& path) {
    m_tempFiles << path;
}

void CMirastelApp::RefreshRecentFiles() {
    m_frame->SetRecentFiles(m_recent->Files());
}

// Gives each movie window one step of idle work and tells the caller whether any of them has more
// to do.
bool CMirastelApp::IdleUpdateViews() {
    if (!m_frame) {
        return false;
    }
    bool more = false;
    for (CChildFrame* child : m_frame->Children()) {
        // The call stands on the left so that it happens even if more is already true. The other
        // way round, the first busy view would keep the later ones from being updated.
        more = child->GetView()->IdleUpdate() || more;
    }
    UpdatePanes();
    return more;
}

// Passes null for a text the view or document does not have, which greys the pane out instead of
// just emptying it.
void CMirastelApp::UpdatePanes() {
    CChildFrame* child = ActiveChild();
    if (child == nullptr) {
        m_frame->SetPanes(nullptr, nullptr);
        return;
    }
    std::string estimate;
    std::string movie;
    const bool hasEstimate = child->GetView()->GetEstimateText(estimate);
    const bool hasMovie = child->GetDocument().GetStatusText(movie);
    const QString estimateText = QString::fromStdString(estimate);
    const QString movieText = QString::fromStdString(movie);
    m_frame->SetPanes(hasEstimate ? &estimateText : nullptr, hasMovie ? &movieText : nullptr);
}

// Called at the first paint of a movie window, so building the menus does not delay the first
// picture. Later windows find the flag set and return at once.
void CMirastelApp::BuildFilterMenusOnce() {
    if (m_menusBuilt || !m_registry) {
        return;
    }
    m_menusBuilt = true;
    m_menuBuilder->BuildFilterMenus(*m_registry, m_frame->MovieMenuBar());
    // The frame shows its menu set again, which also connects the newly added filter menus to the
    // state refresh.
    m_frame->RefreshMenuBar();
}

CChildFrame* CMirastelApp::ActiveChild() const {
    if (!m_frame) {
        return nullptr;
    }
    if (CChildFrame* active = m_frame->ActiveChild()) {
        return active;
    }
    // Without focus (offscreen, or another window active) the MDI area has no active
    // window; the top one counts.
    const QList<CChildFrame*> children = m_frame->Children();
    return children.isEmpty() ? nullptr : children.back();
}

CMirastelDoc* CMirastelApp::ActiveDocument() const {
    CChildFrame* child = ActiveChild();
    return child != nullptr ? &child->GetDocument() : nullptr;
}

// The checks go from the widest scope to the narrowest: paste depends on the clipboard,
// application commands need no movie, and the rest need a document. OnCommand asks here first, so
// a command has to be enabled here to run.
bool CMirastelApp::IsCommandEnabled(uint32_t command) const {
    CMirastelDoc* document = ActiveDocument();
    if (command == kPasteAsNew) {
        return m_services && m_services->clipboard().HasMovie();
    }
    if (IsApplicationCommand(command)) {
        return true;
    }
    if (document == nullptr) {
        return false;
    }
    // The view is asked before the document, in the same order as OnCommand routes; a command
    // claimed by the view never reaches the switch below.
    if (const CMirastelView* view = ActiveView();
        view != nullptr && view->HasViewCommand(command)) {
        return view->IsViewCommandEnabled(command);
    }
    switch (command) {
    case kClose:
    case kProperties:
    case kEditScript:
    case kSave:
    case kSaveAs:
    case kRender:
    case kInsertFile:
        return true;
    case kRevert:
        return !document->GetPathName().empty();
    case kSaveProject:
        return document->GetManager().GetEntryCount() > 0;
    case kSavePalette: {
        bool is8Bit = false;
        // A palette can be saved only if a video depth is known and it is 8 bits.
        return document->GetManager().GetVideoDepth(is8Bit) && is8Bit;
    }
    default:
        return document->IsCommandEnabled(command);
    }
}

CMirastelView* CMirastelApp::ActiveView() const {
    CChildFrame* child = ActiveChild();
    return child != nullptr ? child->GetView() : nullptr;
}

bool CMirastelApp::IsCommandChecked(uint32_t command) const {
    const CMirastelView* view = ActiveView();
    return view != nullptr && view->HasViewCommand(command) && view->IsViewCommandChecked(command);
}

// Only undo and redo change their wording. For the others no value is returned, and the frame
// leaves their text as it is; without a document or a text of its own, the plain wording is used.
std::optional<std::string> CMirastelApp::CommandText(uint32_t command) const {
    if (command != kUndo && command != kRedo) {
        return std::nullopt;
    }
    std::string text;
    if (CMirastelDoc* document = ActiveDocument();
        document != nullptr && document->GetCommandText(command, text)) {
        return text;
    }
    return std::string(command == kUndo ? HXDocumentText::kUndoPlain : HXDocumentText::kRedoPlain);
}

void CMirastelApp::OnCommand(uint32_t command) {
    // Checked again at this point because a command can also come from a timer, after the state
    // shown in the menus has changed.
    if (!IsCommandEnabled(command)) {
        return;
    }
    switch (command) {
    case kOpen:
        OnFileOpen();
        return;
    case kOpenProject:
        OnOpenProject();
        return;
    case kBuild:
        OnBuild();
        return;
    case kPasteAsNew:
        OnPasteAsNew();
        return;
    case kAbout:
        m_services->filterDialogs().ShowApplicationAbout(m_frame.get());
        return;
    case kHelpTopics:
    case kDefaultHelp:
    case kHelp:
    case kContextHelp:
        ShowHelpContents();
        return;
    case kExit:
        // Goes through the frame's closeEvent, so unsaved movies are asked about and the window
        // may stay open.
        m_frame->close();
        return;
    case kWindowCascade:
        m_frame->MdiArea()->cascadeSubWindows();
        return;
    case kWindowTile:
        m_frame->MdiArea()->tileSubWindows();
        return;
    case kNew:
    case kPrintSetup:
    // The frame switches the two bars itself, so there is nothing to do for them here.
    case kViewToolbar:
    case kViewStatusBar:
        return;
    default:
        break;
    }
    if (command >= kRecentFirst && command < kRecentFirst + HXRecentFileList::kSize) {
        const QStringList files = m_recent->Files();
        const auto index = static_cast<qsizetype>(command - kRecentFirst);
        if (index < files.size()) {
            const QString file = files[index];
            // An entry is dropped only if opening failed and the file no longer exists. A file
            // that is there but could not be read stays in the list.
            if (OpenMovieFile(file, false, 0) == nullptr && !QFileInfo::exists(file)) {
                m_recent->Remove(file);
                RefreshRecentFiles();
            }
        }
        return;
    }
    if (CMirastelView* view = ActiveView(); view != nullptr && view->HasViewCommand(command)) {
        view->OnViewCommand(command);
        UpdatePanes();
        return;
    }
    if (CMirastelDoc* document = ActiveDocument()) {
        RunDocumentCommand(*document, command);
        // The window is looked up afresh, since the command may have closed the one that was
        // active before.
        if (CChildFrame* child = ActiveChild()) {
            child->UpdateTitle();
        }
        UpdatePanes();
    }
}

// Returns whether the command was carried out, so a cancelled save or a refused close gives false.
// Commands not listed here go to the document's own handler.
bool CMirastelApp::RunDocumentCommand(CMirastelDoc& document, uint32_t command) {
    CChildFrame* child = ActiveChild();
    switch (command) {
    case kClose:
        return child != nullptr && child->close();
    case kProperties: {
        HXMoviePropertiesDialog dialog(document, m_frame.get());
        dialog.exec();
        return true;
    }
    case kEditScript: {
        HXActiveFilterDialog dialog(document.GetManager(), m_services->ui(), m_frame.get());
        dialog.exec();
        document.SetModifiedFlag(true);
        // The dialog works on the document's manager directly, so the views have to be told
        // afterwards that their picture may differ.
        document.UpdateViews(nullptr, 0, nullptr);
        return true;
    }
    case kSavePalette:
        return m_dialogs->SavePalette(document);
    case kSaveProject:
        return OnSaveProject(document);
    case kSave:
        return document.OnFileSave();
    case kSaveAs:
        return document.SaveAs();
    case kRender:
        return document.Render(nullptr, true);
    case kRevert:
        return document.OnRevert();
    case kInsertFile:
        return document.OnInsertFile();
    default:
        return document.RunCommand(command);
    }
}

void CMirastelApp::OnFileOpen() {
    HXMRPOpenFileDialog dialog(*m_registry, m_services->settings(), QString(), true, m_frame.get());
    dialog.OfferProjects(Text(HXAppText::kProjectFilter));
    if (!dialog.Run()) {
        return;
    }
    m_services->ui().BeginWaitCursor();
    for (const QString& file : dialog.Files()) {
        // The dialog counts its types one higher than the document does: type 1 becomes filter
        // index 0, the value used elsewhere when nobody chose a type. Projects get 0 whatever type
        // was selected.
        OpenMovieFile(file, false,
                      IsProjectFileName(file.toStdString()) ? 0 : dialog.TypeIndex() - 1);
    }
    m_services->ui().EndWaitCursor();
}

// Makes a movie from still pictures, and shows one message for a bad rate or a failed build.
bool CMirastelApp::BuildMovie(const QStringList& stills, int framesPerSecond) {
    std::vector<std::string> files;
    for (const QString& still : stills) {
        files.push_back(still.toStdString());
    }
    std::unique_ptr<CMirastelDoc> document = NewDocument();
    // The rate is tested before the cast, as -1 would turn into 4294967295 frames per second.
    if (framesPerSecond <= 0 || !document->Build(files, static_cast<uint32_t>(framesPerSecond))) {
        m_services->ui().MessageBox(HXAppText::kErrorBuilding, HXButtons::Ok,
                                    HXMessageIcon::Exclamation);
        return false;
    }
    AddWindow(std::move(document));
    return true;
}

void CMirastelApp::OnBuild() {
    HXBuildDialog dialog(m_services->settings(), m_frame.get(),
                         HXBuildDialog::StillTypes(*m_registry));
    if (dialog.Run()) {
        BuildMovie(dialog.Files(), dialog.FrameRate());
    }
}

// Writes the clipboard's movie to a file through a scratch document, then opens that file as a new
// movie. A cancelled save ends quietly, while a failed one shows a message.
void CMirastelApp::OnPasteAsNew() {
    std::unique_ptr<CMirastelDoc> scratch = NewDocument();
    std::string name;
    bool cancelled = false;
    if (!scratch->SaveClipboardToFile(name, cancelled)) {
        if (!cancelled) {
            m_services->ui().MessageBox(HXAppText::kErrorClipboard, HXButtons::Ok,
                                        HXMessageIcon::Exclamation);
        }
        return;
    }
    // The scratch document is dropped before the file is opened by its real document.
    scratch.reset();
    if (CMirastelDoc* document = OpenMovieFile(QString::fromStdString(name), true, 0)) {
        // Opening has just set the file's path and cleared the modified flag, so both the flag and
        // the title have to be set after it. The movie then counts as unsaved and hides the name
        // of its file.
        document->SetModifiedFlag(true);
        document->SetTitle(HXAppText::kUntitled);
        if (CChildFrame* child = ActiveChild()) {
            child->UpdateTitle();
        }
    }
}

void CMirastelApp::OnDDECommand(const QString& command) {
    m_queue.Add(command);
}

// Runs the queued commands, or throws them away if run is false. When the program is busy it
// returns with the queue untouched, and the commands wait for a later call.
void CMirastelApp::ProcessDDECommands(bool run) {
    if (!run) {
        m_queue.Clear();
        return;
    }
    // The shell's own working dialog does not hold back the commands of a finished
    // conversation.
    QWidget* modal = QApplication::activeModalWidget();
    // Three things hold the queue back: a start that is not finished, a modal dialog other than
    // the working dialog, and a disabled main window.
    if (!m_ready || (modal != nullptr && modal != m_working.data()) ||
        (m_frame && !m_frame->isEnabled())) {
        return;
    }
    HXShellCommandQueue::Actions actions;
    actions.open = [this](const QString& path) { OpenMovieFile(path, false, 0); };
    // Stills sent by another process carry no frame rate here, so they are built at 15 frames per
    // second.
    actions.build = [this](const QStringList& stills) { BuildMovie(stills, 15); };
    m_queue.Run(actions);
}

void CMirastelApp::OnConversationStarted() {
    // Counted first: showing the dialog pumps events, in which the conversation may end.
    if (m_conversations++ == 0 && m_frame) {
        auto* working = new HXWorkingDialog(m_frame.get(), QString());
        m_working = working;
        // Cancel drops the conversations there and then, with what they sent so far.
        working->SetCancelHandler([this] {
            if (m_server) {
                m_server->EndConversations();
            }
        });
        working->Create();
        working->ShowText(Text(HXAppText::kReceivingShell));
    }
}

void CMirastelApp::OnConversationCommand(const QString& command) {
    if (m_working) {
        m_working->ShowText(command);
    }
}

// Each conversation's commands run when it ends, whether or not others are still open.
void CMirastelApp::OnConversationEnded(const QStringList& commands) {
    // The mark stays until the last open conversation has ended. If two are open and the user
    // cancels, neither the commands of the first to end nor those of the second are queued.
    if (m_working && m_working->IsCancelled()) {
        m_cancelledConversations = true;
    }
    if (!m_cancelledConversations) {
        for (const QString& command : commands) {
            OnDDECommand(command);
        }
    }
    // With two conversations open, the first end lowers the count to 1 and runs its commands while
    // the dialog stays. The second lowers it to 0 and goes on to remove the dialog.
    if (m_conversations > 0 && --m_conversations > 0) {
        QTimer::singleShot(0, this, [this] { ProcessDDECommands(true); });
        return;
    }
    // Reads the mark and clears it in one step, so the next conversation does not inherit the
    // cancel.
    const bool cancelled = std::exchange(m_cancelledConversations, false);
    if (m_working) {
        m_working->hide();
        // Deleted later because this may run from the dialog's own Cancel handler, which must
        // still find the dialog alive when it returns.
        m_working->deleteLater();
        m_working = nullptr;
    }
    // The working dialog is modal while it shows; it is gone once its deletion ran.
    QTimer::singleShot(0, this, [this, cancelled] { ProcessDDECommands(!cancelled); });
}
