// The editing commands: what each does with the selection and the stream flags, and when it
// is enabled.
#include <filesystem>
#include <memory>
#include <system_error>

#include "CMirastelDoc.h"
#include "HXApplyFilter.h"
#include "HXClipboard.h"
#include "HXDocumentStrings.h"
#include "HXFilterOptions.h"
#include "HXFilterProcess.h"
#include "HXFilterRegistry.h"
#include "HXFrameRateTable.h"
#include "HXPluginEditFilter.h"
#include "HXProjectFilters.h"
#include "HXResizeEditFilter.h"
#include "HXSettings.h"
#include "HXStreamInfo.h"
#include "HXUserInterface.h"

namespace {

// Filters are sorted two ways here: whatever is not video is handled as sound, both when the input
// stream is looked up and when a command is enabled.
bool IsVideoFilter(const HXEditFilter& filter) {
    return filter.GetEditFilterInfo().streamKind == MRP_FILTER_VIDEO;
}

// Tells the filter the format of the first stream of its kind, as it will be handed the frames;
// underlay, for one, offers its palette mode only for frames that have a palette.
void GiveInputFormat(HXEditFilter& filter, const HXVideoSourceManager& manager) {
    const uint32_t kind = IsVideoFilter(filter) ? MRP_STREAM_VIDEO : MRP_STREAM_SOUND;
    const int stream = manager.FindStream(manager.GetCurrentIndex(), kind);
    // A movie without a stream of the filter's kind leaves the filter with no input format, and
    // setup goes on without one.
    if (stream < 0) {
        return;
    }
    // The format block belongs to this local, so the pointer handed to the filter is borrowed from
    // an object that ends with this function.
    const HXFilterFormat format(manager.GetCurrentStreamInfo(stream), filter.GetFilterIndex());
    if (format.Data() != nullptr) {
        filter.SetInputFormat(format.Data());
    }
}

// A filter without an options block has no dialog to show and nothing to confirm.
bool ConfirmOptions(HXEditFilter& filter, HXWindow parent) {
    return filter.GetEditFilterInfo().optionsSize == 0 || filter.ModifyOptions(parent);
}

} // namespace

bool CMirastelDoc::IsCommandEnabled(uint32_t command) const {
    int32_t first = 0;
    int32_t last = -1;
    // Fetched once for the whole switch. The selection commands are enabled by this result alone,
    // whereas paste looks at the clipboard and reverse and ping-pong need no selection.
    const bool selection = GetSelection(first, last);
    switch (command) {
    case HXCommand::kUndo:
        return m_manager.CanUndo();
    case HXCommand::kRedo:
        return m_manager.CanRedo();
    case HXCommand::kDelete:
    case HXCommand::kCrop:
    case HXCommand::kCut:
    case HXCommand::kCopy:
    case HXCommand::kClearSelection:
        return selection;
    case HXCommand::kPasteAfter:
    case HXCommand::kPasteBefore:
    case HXCommand::kPasteReplace:
        return ClipboardHasMovie();
    case HXCommand::kSelectAll:
    case HXCommand::kSelectCurrentFrame:
    case HXCommand::kReverse:
    case HXCommand::kPingPong:
        return true;
    case HXCommand::kConvertFrameRate:
        return HasVideo();
    case HXCommand::kResize:
        // Resize takes part only while the video flag is on; converting the frame rate, just
        // above, asks only that there is video.
        return HasVideo() && m_videoFlag;
    case HXCommand::kImageRobot:
        return CanRunImageRobot();
    default:
        break;
    }
    if (command >= HXCommand::kFirstFilter && command <= HXCommand::kLastFilter) {
        HXEditFilter* filter = m_services.registry.FindEditFilter(command);
        if (filter == nullptr) {
            return false;
        }
        const bool video = IsVideoFilter(*filter);
        // The flag and the stream must both be there for the filter's own kind: with the video
        // flag off, a video filter is disabled even though the movie has video, while sound
        // filters are unaffected.
        if (video ? !(m_videoFlag && HasVideo()) : !(m_soundFlag && m_manager.HasSound())) {
            return false;
        }
        // Other filters are enabled at this point without a trial. Only those with the
        // depth-checked capability pay for the check below, each time the command's state is asked
        // for.
        if (!filter->HasCapability(MRP_CAP_WHOLE_MOVIE_DEPTH_CHECKED)) {
            return true;
        }
        // Such a filter is applied to the whole movie whatever the selection (the command asks
        // to widen it), so the check is made for the whole movie.
        return CanApplyFilterSilently(m_manager, *filter, false);
    }
    return false;
}

// Only undo and redo have a text that changes with the document. For other commands the result is
// false and text is left as the caller passed it.
bool CMirastelDoc::GetCommandText(uint32_t command, std::string& text) const {
    std::string description;
    if (command == HXCommand::kUndo) {
        // The plain wording stands in when the manager has no description to put into the
        // formatted text.
        text = m_manager.GetUndoDescription(description)
                   ? FormatText(HXDocumentText::kUndoText, description)
                   : std::string(HXDocumentText::kUndoPlain);
        return true;
    }
    if (command == HXCommand::kRedo) {
        text = m_manager.GetRedoDescription(description)
                   ? FormatText(HXDocumentText::kRedoText, description)
                   : std::string(HXDocumentText::kRedoPlain);
        return true;
    }
    return false;
}

// Tests the enabled state again before running, so a caller need not have asked first. False
// covers a disabled command as well as one that was cancelled or failed; the selection commands
// report true once they have run.
bool CMirastelDoc::RunCommand(uint32_t command) {
    if (!IsCommandEnabled(command)) {
        return false;
    }
    switch (command) {
    case HXCommand::kSave:
        return OnFileSave();
    case HXCommand::kSaveAs:
        return SaveAs();
    case HXCommand::kRender:
        return Render(nullptr, true);
    case HXCommand::kRevert:
        return OnRevert();
    case HXCommand::kUndo:
        return OnUndo();
    case HXCommand::kRedo:
        return OnRedo();
    case HXCommand::kDelete:
        return OnDelete();
    case HXCommand::kCrop:
        return OnCrop();
    case HXCommand::kCut:
        return OnCut();
    case HXCommand::kCopy:
        return OnCopy();
    case HXCommand::kPasteAfter:
        return OnPaste(HXPasteMode::After);
    case HXCommand::kPasteBefore:
        return OnPaste(HXPasteMode::Before);
    case HXCommand::kPasteReplace:
        return OnPaste(HXPasteMode::Replace);
    case HXCommand::kSelectAll:
        OnSelectAll();
        return true;
    case HXCommand::kSelectCurrentFrame:
        OnSelectCurrentFrame();
        return true;
    case HXCommand::kClearSelection:
        OnClearSelection();
        return true;
    case HXCommand::kReverse:
        return OnReverse();
    case HXCommand::kPingPong:
        return OnPingPong();
    case HXCommand::kConvertFrameRate:
        return OnConvertFrameRate();
    case HXCommand::kResize:
        return OnResize();
    case HXCommand::kInsertFile:
        return OnInsertFile();
    case HXCommand::kImageRobot:
        return OnImageRobotConversion();
    default:
        // Only filter commands arrive here, because each other command that IsCommandEnabled can
        // enable has a case above. The id is passed on for the registry lookup.
        return OnApplyFilter(command);
    }
}

// Views are refreshed only when something was undone, but playback is resumed either way, so the
// suspend is matched on failure too.
bool CMirastelDoc::OnUndo() {
    SuspendPlayback();
    const bool undone = m_manager.Undo();
    if (undone) {
        UpdateViews(nullptr, 0, nullptr);
    }
    ResumePlayback();
    return undone;
}

bool CMirastelDoc::OnRedo() {
    SuspendPlayback();
    const bool redone = m_manager.Redo();
    if (redone) {
        UpdateViews(nullptr, 0, nullptr);
    }
    ResumePlayback();
    return redone;
}

bool CMirastelDoc::OnDelete() {
    int32_t first = 0;
    int32_t last = -1;
    // Leaving before playback is suspended means this early return has nothing to resume.
    if (!GetSelection(first, last)) {
        return false;
    }
    SuspendPlayback();
    // The step is begun before the edit and handed to EndStep only once the edit has succeeded.
    // After a failure the local step is simply dropped and the document is not marked modified.
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Delete);
    const bool deleted = m_manager.Delete(first, last, GetStreamMask(), "Delete");
    if (deleted) {
        EndStep(std::move(step));
        SetSelection(0, -1);
        SetModifiedFlag(true);
        // Built from the local range, since the selection itself has just been reset to 0..-1.
        // Deleting frames 3..5 with only the video flag on gives {0, 3, 5, 1, 0}.
        HXUpdateHint hint{0, first, last, m_videoFlag ? 1 : 0, m_soundFlag ? 1 : 0};
        UpdateViews(nullptr, 0, &hint);
    }
    ResumePlayback();
    return deleted;
}

bool CMirastelDoc::OnCrop() {
    int32_t first = 0;
    int32_t last = -1;
    if (!GetSelection(first, last)) {
        return false;
    }
    // As in the other edits, an unfinished step is discarded on failure, and the selection is
    // cleared only after the manager has cropped.
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Crop);
    if (!m_manager.Crop(first, last, GetStreamMask(), "Crop")) {
        return false;
    }
    EndStep(std::move(step));
    SetSelection(0, -1);
    SetModifiedFlag(true);
    UpdateViews(nullptr, 0, nullptr);
    return true;
}

bool CMirastelDoc::OnCut() {
    int32_t first = 0;
    int32_t last = -1;
    if (!GetSelection(first, last)) {
        return false;
    }
    StopPlayback();
    // Read once so that the copy and the deletion cover the same streams.
    const uint32_t mask = GetStreamMask();
    // A cut is recorded as a Delete step, although the manager is given "Cut" as its text: the
    // clipboard half leaves no trace in the step.
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Delete);
    // The copy must come first and succeed. If it fails, the short circuit keeps the frames from
    // being deleted without having reached the clipboard.
    if (!CopyToClipboard(mask) || !m_manager.Delete(first, last, mask, "Cut")) {
        return false;
    }
    EndStep(std::move(step));
    SetSelection(0, -1);
    SetModifiedFlag(true);
    HXUpdateHint hint{0, first, last, m_videoFlag ? 1 : 0, m_soundFlag ? 1 : 0};
    UpdateViews(nullptr, 0, &hint);
    return true;
}

bool CMirastelDoc::OnCopy() {
    int32_t first = 0;
    int32_t last = -1;
    if (!GetSelection(first, last)) {
        return false;
    }
    StopPlayback();
    return CopyToClipboard(GetStreamMask());
}

// Pasting goes through a file: the clipboard movie is saved under a name, which is then inserted
// or put in place of the selection by the same routines that take files.
bool CMirastelDoc::OnPaste(HXPasteMode mode) {
    StopPlayback();
    std::string name;
    bool cancelled = false;
    if (!SaveClipboardToFile(name, cancelled)) {
        // Only a real failure to save is reported; when the user cancelled, the paste ends without
        // a message.
        if (!cancelled) {
            Warn(HXDocumentText::kClipboardSaveError);
        }
        return false;
    }
    bool pasted = false;
    switch (mode) {
    case HXPasteMode::After:
    case HXPasteMode::Before:
        // Both insert modes share one call, and the last argument picks the side: true for After,
        // false for Before.
        pasted = InsertFile(name, HXDocumentText::kPasteInsert, true, mode == HXPasteMode::After);
        break;
    case HXPasteMode::Replace:
        pasted = ReplaceSelectionWithFile(name, HXDocumentText::kPasteReplace, true);
        break;
    }
    if (!pasted) {
        // No import filter took the file over; it is ours to remove.
        std::error_code ignored;
        // The overload with an error code reports failure through its argument, so a file that
        // cannot be removed does not turn the failed paste into an exception.
        std::filesystem::remove(name, ignored);
    }
    return pasted;
}

void CMirastelDoc::OnSelectAll() {
    // Bounds are inclusive: ten frames give 0..9. With no frames the result is 0..-1, the same
    // range that clears a selection.
    SetSelection(0, GetFrameCount() - 1);
}

void CMirastelDoc::OnSelectCurrentFrame() {
    const int32_t frame = GetCurrentFrame();
    // The same frame at both ends is a selection of one frame, not an empty one.
    SetSelection(frame, frame);
}

void CMirastelDoc::OnClearSelection() {
    SetSelection(0, -1);
    UpdateViews(nullptr, 0, nullptr);
}

// Shared body of reverse and ping-pong; the flag chooses the step kind, the manager call and its
// text. Unlike delete or crop, the selection is kept afterwards.
bool CMirastelDoc::ApplyReverse(bool pingPong) {
    int32_t first = 0;
    int32_t last = -1;
    // The result is not tested, because a missing selection does not stop these commands:
    // IsCommandEnabled allows both without one.
    GetSelection(first, last);
    SuspendPlayback();
    const uint32_t mask = GetStreamMask();
    HXProjectStep step =
        BeginStep(pingPong ? HXProjectStep::Kind::PingPong : HXProjectStep::Kind::Reverse);
    const bool done = pingPong ? m_manager.PingPong(first, last, mask, "PingPong")
                               : m_manager.Reverse(first, last, mask, "Reverse");
    if (done) {
        EndStep(std::move(step));
        SetModifiedFlag(true);
        UpdateViews(nullptr, 0, nullptr);
    }
    ResumePlayback();
    return done;
}

bool CMirastelDoc::OnReverse() {
    return ApplyReverse(false);
}

bool CMirastelDoc::OnPingPong() {
    return ApplyReverse(true);
}

// Counting frames out anew at a faster rate can pass the 32-bit frame numbers: that is said,
// and refused before anything is built.
bool CMirastelDoc::ConvertedCountFits(const MRPMOVIEINFO& movie, uint32_t duration,
                                      bool drop) const {
    // The count is tested only when drop is set; otherwise the conversion goes ahead whatever the
    // duration.
    if (!drop) {
        return true;
    }
    const int64_t frames =
        UnboundedConvertedFrameCount(movie.frames, movie.frameDuration, duration);
    // A negative result is let through here without asking the manager; any other count is
    // accepted or refused by it.
    return frames < 0 || m_manager.AcceptFrameCount(frames);
}

bool CMirastelDoc::OnConvertFrameRate() {
    SuspendPlayback();
    bool converted = false;
    const MRPMOVIEINFO* movie = m_manager.GetCurrentMovieInfo();
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Fps);
    // The conversion covers the whole movie, so a selection of two or more frames needs the user's
    // consent. Selecting 5..5 raises no question, 5..6 does, and so does a selection that already
    // spans the movie.
    if (movie != nullptr && (m_first >= m_last || AskWholeMovie())) {
        uint32_t duration = 0;
        bool drop = false;
        // The order matters: duration and drop are filled in by the dialog, and a zero duration is
        // turned away before the count is worked out from it.
        if (m_questions.AskConvertFrameRate(movie->frameDuration, duration, drop) && duration > 0 &&
            ConvertedCountFits(*movie, duration, drop)) {
            // Cleared before the conversion, so the selection is gone even if the conversion then
            // fails. Declining either question leaves it as it was.
            SetSelection(0, -1);
            converted = m_manager.ConvertFrameRate(duration, drop, {});
            if (!converted) {
                Warn(HXDocumentText::kOperationFailed);
            } else {
                // The chosen values complete the step begun above; they are known only after the
                // dialog.
                step.duration = duration;
                step.flag = drop;
                EndStep(std::move(step));
                SetModifiedFlag(true);
                UpdateViews(nullptr, 0, nullptr);
            }
        }
    }
    ResumePlayback();
    return converted;
}

bool CMirastelDoc::OnResize() {
    const int32_t frames = GetFrameCount();
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Resize);
    // Asks only when the selection is a real part of the movie. Of ten frames, 2..5 asks, while
    // 0..9 and a single frame do not.
    if (m_first < m_last && !(m_first == 0 && m_last == frames - 1) && !AskWholeMovie()) {
        return false;
    }
    MRPBITMAPINFOHEADER header{};
    if (!m_manager.GetVideoHeader(header)) {
        return false;
    }
    // Made for this movie, not cloned from the registry's prototype: only a 24-bit movie is
    // offered resampling.
    std::unique_ptr<HXEditFilter> filter = std::make_unique<HXResizeEditFilter>(header);
    filter->SetDialogs(m_services.filterDialogs);
    std::vector<uint8_t> settings;
    std::string options;
    if (!SetUpFilter(*filter, settings, options)) {
        return false;
    }
    // The cast relies on the filter having been created as this type above. The pointer is kept
    // because ownership is given to ApplyFilter below, while EndStep still needs the filter.
    auto* resize = static_cast<HXResizeEditFilter*>(filter.get());
    step.width = resize->GetSettings().width;
    step.height = resize->GetSettings().height;
    step.flag = resize->GetSettings().resample != 1;
    HXWaitCursor wait(m_services.ui);
    // Suspended only after the questions and the dialog, so none of the earlier returns has to
    // resume playback.
    SuspendPlayback();
    const bool applied =
        ApplyFilter(m_manager, m_askingServices, std::move(filter), 0, -1) == HXOutcome::Done;
    if (applied) {
        EndStep(std::move(step), resize);
        SetModifiedFlag(true);
        UpdateViews(nullptr, 0, nullptr);
    }
    ResumePlayback();
    return applied;
}

// Configures the filter in one of two ways: by its dialog, or from m_presetOptions when
// ApplyFilterWithOptions has set them. On success, options holds the named options and settings
// the plug-in's option bytes; for filters that are not plug-ins settings stays untouched. False
// means the user declined or the options were refused.
bool CMirastelDoc::SetUpFilter(HXEditFilter& filter, std::vector<uint8_t>& settings,
                               std::string& options) {
    auto* plugin = dynamic_cast<HXPluginEditFilter*>(&filter);
    options = m_presetOptions.value_or("");
    // What counts is whether a preset exists, not whether it has text: an empty preset still skips
    // the dialog.
    if (!m_presetOptions) {
        if (!ConfirmOptions(filter, m_dialogs.MainWindow())) {
            return false;
        }
        if (plugin != nullptr && plugin->GetOptionText(options)) {
            // The dialog's settings as the plug-in's named options.
            settings = plugin->CopyOptionsBytes();
        } else if (plugin != nullptr) {
            // What the step's (empty) named options give: the plug-in's defaults.
            std::unique_ptr<HXEditFilter> fresh = filter.Clone();
            auto* defaults = dynamic_cast<HXPluginEditFilter*>(fresh.get());
            settings = defaults != nullptr ? defaults->CopyOptionsBytes() : std::vector<uint8_t>{};
        }
        return true;
    }
    std::string error;
    bool badOption = false;
    auto* named = dynamic_cast<HXOptionsFilter*>(&filter);
    // Three cases: a plug-in goes through ConfigurePluginFilter, a filter with named options
    // parses the text itself, and one with neither accepts only an empty text.
    const bool set = plugin != nullptr
                         ? ConfigurePluginFilter(filter, *m_presetOptions, error, badOption)
                     : named != nullptr ? named->SetOptionText(*m_presetOptions, error)
                                        : m_presetOptions->empty();
    if (!set) {
        const std::string name = ProjectFilterName(filter);
        // Each half has a fallback, so a nameless filter without an error text gives "The filter:
        // takes no options".
        Warn((name.empty() ? std::string("The filter") : name) + ": " +
             (error.empty() ? std::string("takes no options") : error));
        return false;
    }
    if (plugin != nullptr) {
        settings = plugin->CopyOptionsBytes();
    }
    return true;
}

// The preset is a member that SetUpFilter reads further down the call, so it is set only for the
// length of this one application. Left in place, it would suppress the dialog of the next filter
// or resize.
bool CMirastelDoc::ApplyFilterWithOptions(HXEditFilter& prototype, std::string_view options) {
    m_presetOptions = std::string(options);
    const bool applied = ApplyFilterFrom(prototype);
    m_presetOptions.reset();
    return applied;
}

bool CMirastelDoc::OnApplyFilter(uint32_t command) {
    HXEditFilter* prototype = m_services.registry.FindEditFilter(command);
    return prototype != nullptr && ApplyFilterFrom(*prototype);
}

bool CMirastelDoc::ApplyFilterFrom(HXEditFilter& prototype) {
    // The registry's prototype is never configured itself; this clone takes the input format and
    // options and is then given away.
    std::unique_ptr<HXEditFilter> filter = prototype.Clone();
    if (!filter || !filter->IsValid()) {
        return false;
    }
    HXProjectStep step = BeginStep(HXProjectStep::Kind::Filter);
    const bool video = IsVideoFilter(*filter);
    int32_t first = 0;
    int32_t last = -1;
    const int32_t frames = GetFrameCount();
    // A selection of everything is treated like none: of ten frames, 2..5 stays a range, while
    // 0..9 becomes 0..-1, which stands for the whole movie.
    if (GetSelection(first, last) && (first != 0 || last != frames - 1)) {
        const bool whole = filter->HasCapability(MRP_CAP_WHOLE_MOVIE) ||
                           filter->HasCapability(MRP_CAP_WHOLE_MOVIE_DEPTH_CHECKED) ||
                           (filter->HasCapability(MRP_CAP_CHANGES_FORMAT) && !video);
        if (whole) {
            if (!AskWholeMovie()) {
                return false;
            }
            first = 0;
            last = -1;
        }
    } else {
        first = 0;
        last = -1;
    }
    // Has to come before SetUpFilter, whose dialog may offer choices that depend on the input
    // format.
    GiveInputFormat(*filter, m_manager);
    std::vector<uint8_t> settings;
    std::string options;
    if (!SetUpFilter(*filter, settings, options)) {
        return false;
    }
    // Identified after setup, when the options are final, and before the filter is moved away.
    step.filter = IdentifyProjectFilter(*filter, AbsoluteOptionPaths(options));
    bool is8Bit = false;
    // The question comes up only when a filter that turns frames into 24-bit meets an 8-bit movie
    // and the warning has not been switched off.
    if (filter->HasCapability(MRP_CAP_TO_24_BIT) && m_manager.GetVideoDepth(is8Bit) && is8Bit &&
        m_services.settings.ReadInt("Preferences", "DisableDiscardPaletteWarn", 0) == 0) {
        bool doNotAsk = false;
        const HXAnswer answer = m_questions.AskSavePalette(doNotAsk);
        if (doNotAsk) {
            m_services.settings.WriteInt("Preferences", "DisableDiscardPaletteWarn", 1);
        }
        if (answer == HXAnswer::Cancel) {
            return false;
        }
        // Yes goes on only if the palette was really saved; giving up in that dialog ends the
        // whole command. No carries on without saving.
        if (answer == HXAnswer::Yes && !m_dialogs.SavePalette(*this)) {
            return false;
        }
    }
    HXWaitCursor wait(m_services.ui);
    SuspendPlayback();
    // Kept because the move below empties filter. It is used only after Done, and relies on the
    // applied filter living on under its new owner.
    HXEditFilter* applying = filter.get();
    const bool applied =
        ApplyFilter(m_manager, m_askingServices, std::move(filter), first, last) == HXOutcome::Done;
    if (applied) {
        // The option bytes are those from SetUpFilter, moved into the step because nothing here
        // reads them again.
        EndStep(std::move(step), applying, std::move(settings));
        SetModifiedFlag(true);
        UpdateViews(nullptr, 0, nullptr);
    }
    ResumePlayback();
    return applied;
}
