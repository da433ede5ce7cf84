// The document's state, its views, the status text, the render warning and closing.
#include "CMirastelDoc.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "HXDocumentStrings.h"
#include "HXFilterRegistry.h"
#include "HXSettings.h"
#include "HXStreamInfo.h"
#include "HXUserInterface.h"

namespace {

// Bounds the wait for a playback rate: 15 pauses of 100 ms, about 1.5 seconds in all.
constexpr int kRateRetries = 15;
constexpr auto kRateRetryDelay = std::chrono::milliseconds(100);
constexpr int kDefaultRenderWarnLimit = 25;

} // namespace

// m_askingServices takes over the given services but puts m_questions in place of the user
// interface, so questions asked through it can be noted. The manager receives `this` while later
// members are not yet built, so its constructor must not call back into the document.
CMirastelDoc::CMirastelDoc(const HXServices& services, HXDocumentDialogs& dialogs)
    : m_services(services), m_manager(services.ui, this), m_dialogs(dialogs),
      m_questions(services.ui, dialogs), m_askingServices{m_questions, services.filterDialogs,
                                                          services.clipboard, services.settings,
                                                          services.registry},
      m_title(HXDocumentText::kUntitled) {}

CMirastelDoc::~CMirastelDoc() {
    StopPlayback();
}

void CMirastelDoc::Warn(std::string_view text) const {
    m_services.ui.MessageBox(text, HXButtons::Ok, HXMessageIcon::Exclamation);
}

bool CMirastelDoc::AskWholeMovie() const {
    // Asked through m_questions and not the plain user interface, so the answer can be kept with
    // the operation's step.
    return m_questions.MessageBox(HXDocumentText::kWholeMovieOnly, HXButtons::YesNo,
                                  HXMessageIcon::Question) == HXAnswer::Yes;
}

// Null and repeated views are ignored. The order of adding matters, since the front view answers
// for playback and the current frame.
void CMirastelDoc::AddView(HXDocumentView* view) {
    if (view != nullptr && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) {
        m_views.push_back(view);
    }
}

void CMirastelDoc::RemoveView(HXDocumentView* view) {
    std::erase(m_views, view);
}

HXDocumentView* CMirastelDoc::GetFirstView() const {
    return m_views.empty() ? nullptr : m_views.front();
}

void CMirastelDoc::SetPathName(std::string_view path) {
    m_pathName = path;
    m_title = std::filesystem::path(path).filename().string();
}

// Both ends are inclusive, and first > last means no selection, as in the initial 0 to -1. The
// outputs are set even when the result is false.
bool CMirastelDoc::GetSelection(int32_t& first, int32_t& last) const {
    first = m_first;
    last = m_last;
    return m_first <= m_last;
}

// Stores the range unchecked; keeping it within the movie is up to the caller.
void CMirastelDoc::SetSelection(int32_t first, int32_t last) {
    m_first = first;
    m_last = last;
    for (HXDocumentView* view : m_views) {
        view->OnSelectionChanged(first, last);
    }
}

void CMirastelDoc::SetVideoFlag(bool on) {
    m_videoFlag = on;
    for (HXDocumentView* view : m_views) {
        view->OnStreamFlagsChanged(m_videoFlag, m_soundFlag);
    }
}

void CMirastelDoc::SetSoundFlag(bool on) {
    m_soundFlag = on;
    for (HXDocumentView* view : m_views) {
        view->OnStreamFlagsChanged(m_videoFlag, m_soundFlag);
    }
}

uint32_t CMirastelDoc::GetStreamMask() const {
    return (m_soundFlag ? kMaskSound : 0u) | (m_videoFlag ? kMaskVideo : 0u);
}

int32_t CMirastelDoc::GetFrameCount() const {
    const MRPMOVIEINFO* movie = m_manager.GetCurrentMovieInfo();
    return movie != nullptr ? movie->frames : 0;
}

bool CMirastelDoc::HasVideo() const {
    return m_manager.FindVideoInfo() != nullptr;
}

void CMirastelDoc::StopPlayback() {
    if (HXDocumentView* view = GetFirstView()) {
        view->StopPlayback();
    }
}

void CMirastelDoc::SuspendPlayback() {
    if (HXDocumentView* view = GetFirstView()) {
        view->SuspendPlayback();
    }
}

void CMirastelDoc::ResumePlayback() {
    if (HXDocumentView* view = GetFirstView()) {
        view->ResumePlayback();
    }
}

int32_t CMirastelDoc::GetCurrentFrame() const {
    // A step being run again must see the frame it was first run at, not the one the view shows
    // now.
    if (m_replaying != nullptr) {
        return m_replaying->currentFrame;
    }
    const HXDocumentView* view = GetFirstView();
    return view != nullptr ? view->GetCurrentFrame() : 0;
}

void CMirastelDoc::UpdateViews(void* sender, int64_t hint, void* data) {
    // Counted even when no view is attached, because autosaving watches this number.
    ++m_changes;
    {
        // The inner block ends the wait cursor before the render warning, which may open a dialog.
        HXWaitCursor wait(m_services.ui);
        // A view may remove itself while updating.
        const std::vector<HXDocumentView*> views = m_views;
        for (HXDocumentView* view : views) {
            if (view != sender) {
                view->OnUpdate(sender, hint, data);
            }
        }
    }
    if (RenderWarningWanted(data)) {
        RunRenderWarning();
    }
}

bool CMirastelDoc::RenderWarningWanted(const void* data) const {
    // A non-null `data` must point to an HXUpdateHint, whatever the sender.
    if (data != nullptr && static_cast<const HXUpdateHint*>(data)->kind == 1) {
        return false;
    }
    // m_inRenderWarning stops an update that arrives during a warning from starting another, and a
    // replayed step never raises one. RunRenderWarning relies on the view test here and does not
    // repeat it.
    return !m_inRenderWarning && m_replaying == nullptr && GetFirstView() != nullptr &&
           m_manager.GetCurrentSource() != nullptr && !m_manager.IsRenderedSource();
}

void CMirastelDoc::RunRenderWarning() {
    HXDocumentView* view = GetFirstView();
    int rate = view->GetMeasuredPlaybackRate();
    // A rate of -1 is polled again, blocking this thread between tries; if it persists, no warning
    // is given.
    for (int i = 0; rate == -1 && i < kRateRetries; ++i) {
        std::this_thread::sleep_for(kRateRetryDelay);
        rate = view->GetMeasuredPlaybackRate();
    }
    if (rate == -1) {
        return;
    }
    HXSettings& settings = m_services.settings;
    // With the default limit of 25 a rate of 24 warns and 25 does not.
    if (settings.ReadInt("Preferences", "DisableRenderWarn", 0) != 0 ||
        rate >= settings.ReadInt("Preferences", "RenderWarnLimit", kDefaultRenderWarnLimit)) {
        return;
    }
    // Has to cover both the dialog and the rendering, since either may lead to further view
    // updates.
    m_inRenderWarning = true;
    if (m_dialogs.ShowFrameRateLow(rate)) {
        Render(nullptr, true);
    }
    m_inRenderWarning = false;
}

// "Yes" lets the document close only if SaveAs succeeds, so a failed save keeps it open. "No"
// leaves the modified flag set. The question bypasses m_questions, as it belongs to no editing
// step.
bool CMirastelDoc::SaveModified() {
    if (!m_modified) {
        return true;
    }
    const std::string question = m_title == HXDocumentText::kUntitled
                                     ? std::string(HXDocumentText::kSaveChangesUntitled)
                                     : FormatText(HXDocumentText::kSaveChanges, m_title);
    switch (
        m_services.ui.MessageBox(question, HXButtons::YesNoCancel, HXMessageIcon::Exclamation)) {
    case HXAnswer::Yes:
        return SaveAs();
    case HXAnswer::No:
        return true;
    // Cancel, or any unexpected answer, keeps the document open.
    default:
        return false;
    }
}

bool CMirastelDoc::GetStatusText(std::string& text) const {
    const MRPSTREAMINFO* video = m_manager.FindVideoInfo();
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(video);
    const MRPMOVIEINFO* movie = m_manager.GetCurrentMovieInfo();
    if (header == nullptr || movie == nullptr) {
        text.clear();
        return false;
    }
    // biHeight is negative for bitmaps stored top-down, hence the abs. An 8-bit movie of 320 by
    // 240 starts "320 x 240 x 256"; every other depth reads "16.8M".
    text = std::to_string(header->biWidth) + " x " + std::to_string(std::abs(header->biHeight)) +
           " x " + (header->biBitCount == 8 ? "256" : "16.8M") + " x " +
           FramesPerSecondText(movie->frameDuration) + " FPS";
    return true;
}
