// One open movie: its source manager, the selection and stream flags, and the file-level and
// editing commands. It talks to people only through the services' user interface and
// HXDocumentDialogs,
// to playback only through HXDocumentView, so the editor window and the command-line tool
// drive the same code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HXDocumentDialogs.h"
#include "HXDocumentView.h"
#include "HXExportFailure.h"
#include "HXManagerDocument.h"
#include "HXProject.h"
#include "HXProjectJournal.h"
#include "HXProjectQuestions.h"
#include "HXReconcile.h"
#include "HXServices.h"
#include "HXVideoSourceManager.h"

class HXExportFilter;
class HXProgress;

// Command ids of the document's menus.
namespace HXCommand {
inline constexpr uint32_t kOpen = 57601;
inline constexpr uint32_t kSave = 57603;
inline constexpr uint32_t kSaveAs = 57604;
inline constexpr uint32_t kRender = 32788;
inline constexpr uint32_t kRevert = 32806;
inline constexpr uint32_t kUndo = 57643;
inline constexpr uint32_t kRedo = 32789;
inline constexpr uint32_t kDelete = 32790;
inline constexpr uint32_t kCrop = 32791;
inline constexpr uint32_t kCut = 57635;
inline constexpr uint32_t kCopy = 57634;
inline constexpr uint32_t kPasteAfter = 57637;
inline constexpr uint32_t kPasteBefore = 32812;
inline constexpr uint32_t kPasteReplace = 32807;
inline constexpr uint32_t kSelectAll = 32792;
inline constexpr uint32_t kSelectCurrentFrame = 32794;
inline constexpr uint32_t kClearSelection = 32795;
inline constexpr uint32_t kReverse = 32779;
inline constexpr uint32_t kPingPong = 32780;
inline constexpr uint32_t kConvertFrameRate = 32814;
inline constexpr uint32_t kResize = 32778;
inline constexpr uint32_t kInsertFile = 32793;
inline constexpr uint32_t kImageRobot = 32810;
inline constexpr uint32_t kFirstFilter = 33000;
inline constexpr uint32_t kLastFilter = 34999;
} // namespace HXCommand

enum class HXPasteMode { After, Before, Replace };

class CMirastelDoc : public HXManagerDocument {
public:
    // Neither the services nor the dialogs are owned; they outlive the document.
    CMirastelDoc(const HXServices& services, HXDocumentDialogs& dialogs);
    ~CMirastelDoc() override;
    CMirastelDoc(const CMirastelDoc&) = delete;
    CMirastelDoc& operator=(const CMirastelDoc&) = delete;

    HXVideoSourceManager& GetManager() { return m_manager; }
    const HXVideoSourceManager& GetManager() const { return m_manager; }
    const HXServices& GetServices() const { return m_services; }
    HXFilterRegistry& GetFilterRegistry() const { return m_services.registry; }
    HXDocumentDialogs& GetDialogs() const { return m_dialogs; }
    // What inserting and reconciling ask and convert with; their answers are kept for the
    // project.
    HXReconcileContext GetReconcileContext() const { return {m_askingServices, m_questions}; }

    // Views (not owned; a view removes itself before it goes). The first one answers for
    // playback and the current frame.
    void AddView(HXDocumentView* view);
    void RemoveView(HXDocumentView* view);
    HXDocumentView* GetFirstView() const;

    // The framework's document state.
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(std::string_view title) { m_title = title; }
    const std::string& GetPathName() const { return m_pathName; }
    // Sets the path and the title to the file's name.
    void SetPathName(std::string_view path);
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // Selection and stream flags.
    bool GetSelection(int32_t& first, int32_t& last) const;
    void SetSelection(int32_t first, int32_t last);
    bool GetVideoFlag() const { return m_videoFlag; }
    bool GetSoundFlag() const { return m_soundFlag; }
    void SetVideoFlag(bool on);
    void SetSoundFlag(bool on);
    uint32_t GetStreamMask() const;
    int32_t GetFrameCount() const;
    bool HasVideo() const;

    // Playback through the first view.
    void StopPlayback() override;
    void SuspendPlayback();
    void ResumePlayback();
    int32_t GetCurrentFrame() const;
    // The framework's update of all views under the wait cursor, then the render warning.
    void UpdateViews(void* sender, int64_t hint, void* data) override;

    // File commands.
    bool OnOpenDocument(std::string_view path);
    bool OpenMovieFile(std::string_view path, bool deleteWhenClosed, int preferred);
    bool OnFileSave();
    // name, when given, receives the file written.
    bool SaveAs(std::string* name = nullptr);
    bool SaveToExistingFile(std::string_view name, HXExportFilter& filter, int32_t first,
                            int32_t last, uint32_t mask);
    // name, when given, receives the rendered file's path.
    bool Render(std::string* name, bool deleteWhenClosed);
    // The export engine; mask 0xFFFFFFFF means video and sound.
    bool Export(HXExportFilter& filter, HXProgress& progress, int32_t first, int32_t last,
                uint32_t mask, bool rendering);
    bool OnRevert();
    void ReportSaveError(std::string_view path);
    // Explains why the last export into `path` (the file the user chose) failed.
    void ReportExportFailure(std::string_view path);
    // True when the document may close.
    bool SaveModified();
    // The status pane: false (pane disabled) when the movie has no video.
    bool GetStatusText(std::string& text) const;

    // Editing commands; each returns whether it changed or did what it was asked.
    bool IsCommandEnabled(uint32_t command) const;
    // The menu text of commands whose text changes (undo, redo); false for others.
    bool GetCommandText(uint32_t command, std::string& text) const;
    bool RunCommand(uint32_t command);
    bool OnUndo();
    bool OnRedo();
    bool OnDelete();
    bool OnCrop();
    bool OnCut();
    bool OnCopy();
    bool OnPaste(HXPasteMode mode);
    void OnSelectAll();
    void OnSelectCurrentFrame();
    void OnClearSelection();
    bool OnReverse();
    bool OnPingPong();
    bool OnConvertFrameRate();
    bool OnResize();
    bool OnApplyFilter(uint32_t command);
    // The question of commands that only work on the whole movie; true for yes.
    bool AskWholeMovie() const;

    // Clipboard.
    bool ClipboardHasMovie() const;
    bool CopyToClipboard(uint32_t mask);
    bool SaveClipboardToFile(std::string& name, bool& cancelled);

    // Insert and replace.
    bool InsertFile(std::string_view path, std::string_view description, bool deleteWhenClosed,
                    bool after, int preferred = 0);
    bool ReplaceSelectionWithFile(std::string_view path, std::string_view description,
                                  bool deleteWhenClosed, int preferred = 0);
    bool OnInsertFile();

    // Applies a clone of the registry's filter with these named options in place of its
    // dialog.
    bool ApplyFilterWithOptions(HXEditFilter& prototype, std::string_view options);

    // Projects: the movie's file and what re-creates every entry of its history.
    // Makes the project of the present history; forLater refuses what a crash recovery can
    // use but a project kept for later cannot (the clipboard's temporary files).
    bool MakeProject(bool forLater, HXProject& project, std::string& error) const;
    // Save Project; a failure is said.
    bool SaveProject(std::string_view path);
    // Open Project into this empty document: checks everything the project names, asks
    // whether to go on when the movie's file changed, opens it and runs the entries again;
    // false after saying why (nothing is opened when the check fails).
    bool OpenProject(std::string_view path);
    // Opens the project's file and runs its entries; false with the entry that failed.
    bool RebuildProject(const HXProject& project, std::string& error);
    // Counts the changes of the movie (every update of the views), for autosaving.
    uint64_t GetChangeCount() const { return m_changes; }

    // Build and the batch tools.
    bool Build(std::span<const std::string> files, uint32_t framesPerSecond);
    bool CanRunImageRobot() const;
    bool OnImageRobotConversion();
    bool BuildTemporaryMovie(std::string& name, std::span<const std::string> files);

private:
    enum class HXSaveOutcome { Saved, Cancelled, NoTemporary, ExportFailed, NotReplaced };

    bool SaveToNewFile(std::string_view name, HXExportFilter& filter, int32_t first, int32_t last,
                       uint32_t mask);
    // Exports into a new file beside `name` and renames it over `name` once complete;
    // `temporaryName` receives that file's name.
    HXSaveOutcome SaveReplacing(std::string_view name, HXExportFilter& filter, int32_t first,
                                int32_t last, uint32_t mask, std::string_view progressText,
                                std::string& temporaryName);
    // The message for a save into `name` that did not happen.
    void ReportSaveOutcome(HXSaveOutcome outcome, std::string_view name,
                           std::string_view temporaryName);
    bool ReopenSaved(std::string_view path);
    // Gives the movie's video the format an export asked for; `source` may become a
    // conversion source put over it.
    HXOutcome ReconcileExportVideo(int& source, int stream, MRPSTREAMINFO* wanted);
    bool RenderWarningWanted(const void* data) const;
    void RunRenderWarning();
    bool ApplyReverse(bool pingPong);
    bool ConvertedCountFits(const MRPMOVIEINFO& movie, uint32_t duration, bool drop) const;
    void ReportOpenFailure(std::string_view path) const;
    // The step an operation is about to add, in the state it runs in; the questions it asks
    // are noted from here on.
    HXProjectStep BeginStep(HXProjectStep::Kind kind);
    // After the operation added its entry.
    void EndStep(HXProjectStep step, HXEditFilter* filter = nullptr,
                 std::vector<uint8_t> settings = {});
    // The filter's settings: the preset options when there are some, else its dialog;
    // `options` the named options that make them again (a plug-in's dialog's when it says).
    bool SetUpFilter(HXEditFilter& filter, std::vector<uint8_t>& settings, std::string& options);
    bool ApplyFilterFrom(HXEditFilter& prototype);
    bool RunProjectStep(const HXProjectStep& step, std::string& error);
    bool ReopenProjectFile(const HXProjectStep& step);
    void Warn(std::string_view text) const;

    HXServices m_services;
    HXVideoSourceManager m_manager;
    HXDocumentDialogs& m_dialogs;
    // The questions of operations pass through here to be kept with their steps.
    mutable HXProjectQuestions m_questions;
    HXServices m_askingServices;
    HXProjectJournal m_journal;
    // A step being run again, and the named options a filter takes instead of its dialog.
    const HXProjectStep* m_replaying = nullptr;
    std::optional<std::string> m_presetOptions;
    uint64_t m_changes = 0;
    std::vector<HXDocumentView*> m_views;
    std::string m_title;
    std::string m_pathName;
    bool m_modified = false;
    int32_t m_first = 0;
    int32_t m_last = -1;
    bool m_soundFlag = true;
    bool m_videoFlag = true;
    bool m_inRenderWarning = false;
    HXExportFailure m_exportFailure;
};
