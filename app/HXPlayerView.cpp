#include "HXPlayerView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "CMirastelDoc.h"
#include "HXHelp.h"
#include "HXPlayerIds.h"
#include "HXPlayerStripReader.h"
#include "HXStripModel.h"
#include "HXStripWidget.h"
#include "HXTransportKeys.h"
#include "HXVCRBar.h"
#include "HXVideoPlayerWnd.h"
#include "HXWakeUpEvent.h"

using namespace HXPlayerId;

CMirastelView* CreateMovieView(CMirastelDoc& document, QWidget* parent) {
    return new HXPlayerView(document, parent);
}

HXPlayerView::HXPlayerView(CMirastelDoc& document, QWidget* parent)
    : CMirastelView(document, parent) {
    setObjectName(QStringLiteral("movieView"));
    setFocusPolicy(Qt::StrongFocus);
    // The player's threads report through this; the bar and the panes follow on the GUI
    // thread, once however often they reported.
    m_wakeUp = std::make_unique<HXWakeUpEvent>([this] {
        IdleUpdate();
        emit stateChanged();
    });
    m_playerWnd = new HXVideoPlayerWnd(this, this);
    connect(m_playerWnd, &HXVideoPlayerWnd::picturePainted, this, [this] { NoteFramePainted(); });
    m_playerWnd->setFocusPolicy(Qt::NoFocus);
    m_bar = new HXVCRBar(m_playerWnd->GetPlayer(), *this, this);
    m_bar->CreateBar();
    m_bar->SetHelpHandler([] { ShowHelpContents(); });
    m_stripReader = std::make_unique<HXPlayerStripReader>(m_playerWnd->GetPlayer());
    m_stripModel =
        std::make_unique<HXStripModel>(*m_stripReader, [this] { m_strip->NoteNewResults(); });
    m_strip = new HXStripWidget(*m_stripModel, this);
    connect(m_strip, &HXStripWidget::seekRequested, this, [this](int32_t frame) {
        m_playerWnd->GetPlayer().Seek(frame);
        m_bar->Refresh(frame);
        m_strip->SetCurrentFrame(frame);
    });
    connect(m_strip, &HXStripWidget::selectionEndMoved, this,
            [this](bool start, int32_t frame) { m_bar->MarkAt(start, frame); });
    setMinimumSize(GetMinTrackSize());
}

HXPlayerView::~HXPlayerView() {
    // The strip's reads end first: they go through the player.
    m_stripModel.reset();
    // No worker may report to a view that is going.
    m_playerWnd->GetPlayer().Close();
}

void HXPlayerView::StopPlayback() {
    // The chain may be about to change: the strip's reads end and close the streams too.
    SuspendStrip();
    m_playerWnd->GetPlayer().Stop(true, true);
}

// Every change of the chain stops playback first, and the update after it starts the strip
// over; a stop that changed nothing (a copy, a save) lets it go on once the command is done.
void HXPlayerView::SuspendStrip() {
    m_stripModel->Suspend();
    QTimer::singleShot(0, this, [this] { m_stripModel->Resume(); });
}

void HXPlayerView::SuspendPlayback() {
    SuspendStrip();
    HXPlayer& player = m_playerWnd->GetPlayer();
    if (player.IsPlaying()) {
        player.Stop(false, true);
        m_pausedForEdit = true;
    }
}

void HXPlayerView::ResumePlayback() {
    if (m_pausedForEdit) {
        m_playerWnd->GetPlayer().Play(-1, -1);
        m_pausedForEdit = false;
    }
}

QImage HXPlayerView::CurrentImage() const {
    return m_playerWnd->CurrentImage();
}

int32_t HXPlayerView::GetCurrentFrame() const {
    return m_playerWnd->GetPlayer().GetCurrentFrame();
}

// Without an estimate this returns 100, whereas GetEstimateText returns false and empties the
// text.
int HXPlayerView::GetMeasuredPlaybackRate() {
    int percent = 100;
    return m_playerWnd->GetPlayer().EstimatePlaybackPercent(percent) ? percent : 100;
}

bool HXPlayerView::GetEstimateText(std::string& text) const {
    int percent = 0;
    if (!m_playerWnd->GetPlayer().EstimatePlaybackPercent(percent)) {
        text.clear();
        return false;
    }
    // The longest int takes 11 characters; with the percent sign and the terminator that is 13,
    // within the 16.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d%%", percent);
    text = buffer;
    return true;
}

void HXPlayerView::OnUpdate(void* /*sender*/, int64_t /*hint*/, void* data) {
    HXPlayer& player = m_playerWnd->GetPlayer();
    // The frame the user saw, taken before the player opens the changed movie: opening limits
    // it to the new last frame, and moving that back by the removed frames would count them
    // twice.
    int32_t frame = player.GetCurrentFrame();
    m_stripModel->Suspend();
    m_playerWnd->Open(&GetDocument().GetManager());
    ShowMovieInStrip();
    const auto* hint = static_cast<const HXUpdateHint*>(data);
    if (hint != nullptr && hint->kind == 0 && hint->last != -1) {
        if (frame >= hint->first && frame <= hint->last) {
            frame = hint->first;
        } else if (frame > hint->last) {
            frame -= hint->last - hint->first + 1;
        }
    }
    frame = std::clamp(frame, 0, std::max(0, player.GetLastFrame()));
    if (hint == nullptr || hint->kind != 1) {
        m_bar->Refresh(frame);
    }
    player.Seek(frame);
    m_strip->SetCurrentFrame(frame);
    emit stateChanged();
}

// Every change of the document shows the strip's movie anew: its pictures and sound came
// from the chain as it was.
void HXPlayerView::ShowMovieInStrip() {
    const HXPlayer& player = m_playerWnd->GetPlayer();
    const int32_t frames = player.GetLastFrame() + 1;
    m_stripModel->Reset(frames, player.IsOpen() && player.GetLastFrame() >= 0);
    m_strip->SetMovie(frames, player.GetWidth(), player.GetHeight());
    int32_t first = 0;
    int32_t last = -1;
    if (!GetDocument().GetSelection(first, last)) {
        last = first - 1;
    }
    m_strip->SetSelection(first, last);
}

void HXPlayerView::OnSelectionChanged(int32_t first, int32_t last) {
    m_playerWnd->GetPlayer().RefreshSegment();
    m_strip->SetSelection(first, last);
    m_bar->Refresh(-1);
    emit stateChanged();
}

void HXPlayerView::OnStreamFlagsChanged(bool video, bool sound) {
    HXPlayer& player = m_playerWnd->GetPlayer();
    player.SetVideoEnabled(video);
    player.SetSoundEnabled(sound);
    m_bar->Refresh(-1);
}

bool HXPlayerView::IdleUpdate() {
    m_bar->Refresh(-1);
    m_strip->SetCurrentFrame(m_playerWnd->GetPlayer().GetCurrentFrame());
    return false;
}

// The movie must be opened first, because sizeHint reads the picture's size from the player.
void HXPlayerView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
    resize(sizeHint());
}

QSize HXPlayerView::sizeHint() const {
    return SizeAtZoom(m_playerWnd->GetZoom());
}

QSize HXPlayerView::SizeAtZoom(HXZoom zoom) const {
    const HXPlayer& player = m_playerWnd->GetPlayer();
    QSize picture(player.GetWidth(), player.GetHeight());
    if (zoom == HXZoom::HalfSize) {
        picture /= 2;
    } else if (zoom == HXZoom::DoubleSize) {
        picture *= 2;
    }
    const QSize bar = m_bar->NaturalSize();
    const QSize bars = HXVideoPlayerWnd::GetScrollBarSizes();
    // The picture with the player's scroll bars beside it, the bar below.
    return {std::max(picture.width() + bars.width(), bar.width()),
            picture.height() + bars.height() + bar.height() + StripHeight()};
}

QSize HXPlayerView::FitInto(const QSize& room) {
    for (const HXZoom zoom : {HXZoom::OriginalSize, HXZoom::HalfSize}) {
        const QSize size = SizeAtZoom(zoom);
        if (size.width() <= room.width() && size.height() <= room.height()) {
            m_playerWnd->SetZoom(zoom);
            return size;
        }
    }
    // Even half the picture is too large: it is stretched into the room, keeping its shape.
    m_playerWnd->SetZoom(HXZoom::StretchToFit);
    const QSize bars = HXVideoPlayerWnd::GetScrollBarSizes();
    const QSize barSize = m_bar->NaturalSize();
    const QSize frame(GetPlayerWindow().GetPlayer().GetWidth(),
                      GetPlayerWindow().GetPlayer().GetHeight());
    const QSize pictureRoom(room.width() - bars.width(),
                            room.height() - bars.height() - barSize.height() - StripHeight());
    const QSize picture = frame.isEmpty() || pictureRoom.isEmpty()
                              ? QSize(0, 0)
                              : frame.scaled(pictureRoom, Qt::KeepAspectRatio);
    return QSize(std::max(picture.width() + bars.width(), barSize.width()),
                 picture.height() + bars.height() + barSize.height() + StripHeight())
        .expandedTo(GetMinTrackSize());
}

QSize HXPlayerView::GetMinTrackSize() const {
    const QSize bars = HXVideoPlayerWnd::GetScrollBarSizes();
    const QSize bar = m_bar->NaturalSize();
    return {std::max(bars.width(), bar.width()), bars.height() + bar.height()};
}

int HXPlayerView::StripHeight() const {
    return m_stripShown && m_strip != nullptr ? m_strip->sizeHint().height() : 0;
}

void HXPlayerView::LayOutChildren() {
    std::lock_guard paint(m_playerWnd->GetPlayer().GetPaintLock());
    const int barHeight = m_bar->NaturalSize().height();
    // The strip lies between the picture and the bar, and gives up its room to the picture
    // when the window is too low for both.
    const int strip = std::min(StripHeight(), std::max(0, height() - barHeight));
    m_bar->setGeometry(-1, height() - barHeight, width() + 1, barHeight);
    m_strip->setGeometry(0, height() - barHeight - strip, width(), strip);
    m_strip->setVisible(m_stripShown && strip > 0);
    m_playerWnd->setGeometry(0, 0, width(), std::max(0, height() - barHeight - strip));
}

void HXPlayerView::resizeEvent(QResizeEvent* event) {
    CMirastelView::resizeEvent(event);
    LayOutChildren();
}

void HXPlayerView::Paint(QPaintEvent* /*event*/) {
    // The children cover the view; only the strip a resize leaves is painted.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
}

void HXPlayerView::focusInEvent(QFocusEvent* event) {
    CMirastelView::focusInEvent(event);
    m_playerWnd->viewport()->update();
}

// The id's distance from kZoomStretch is taken as the HXZoom value, so the ids and that
// enumeration must keep the same order.
bool HXPlayerView::IsZoomChecked(int id) const {
    return id - kZoomStretch == static_cast<int>(m_playerWnd->GetZoom());
}

bool HXPlayerView::HasViewCommand(uint32_t command) const {
    const auto id = static_cast<int64_t>(command);
    return (id >= kZoomStretch && id <= kZoomDouble) || id == kViewTimeCode || id == kViewStrip;
}

bool HXPlayerView::IsViewCommandEnabled(uint32_t command) const {
    return HasViewCommand(command) && m_playerWnd != nullptr;
}

bool HXPlayerView::IsViewCommandChecked(uint32_t command) const {
    if (command == kViewTimeCode) {
        return m_bar->IsTimeCodeShown();
    }
    if (command == kViewStrip) {
        return m_stripShown;
    }
    return HasViewCommand(command) && IsZoomChecked(static_cast<int>(command));
}

// Transport ids are ignored here, although RunCommand accepts them.
void HXPlayerView::OnViewCommand(uint32_t command) {
    if (HasViewCommand(command)) {
        RunCommand(static_cast<int>(command));
    }
}

bool HXPlayerView::RunCommand(int id) {
    switch (id) {
    case kZoomStretch:
    case kZoomHalf:
    case kZoomOriginal:
    case kZoomDouble:
        m_playerWnd->SetZoom(static_cast<HXZoom>(id - kZoomStretch));
        return true;
    case kViewTimeCode:
        m_bar->SetTimeCodeShown(!m_bar->IsTimeCodeShown());
        return true;
    case kViewStrip:
        m_stripShown = !m_stripShown;
        LayOutChildren();
        return true;
    case kPreviousFrame:
    case kNextFrame:
    case kStart:
    case kEnd:
    case kPageDown:
    case kPageUp:
    case kPlayOrStop:
    case kPlayBackwardsOrStop:
    case kFastForward:
    case kRewind:
    case kMarkStart:
    case kMarkEnd:
    case kShuttleBackwards:
    case kShuttleStop:
    case kShuttleForwards:
        m_bar->RunCommand(id);
        m_bar->Refresh(-1);
        return true;
    default:
        return false;
    }
}

void HXPlayerView::keyPressEvent(QKeyEvent* event) {
    const int id = TransportKeyCommand(*event);
    // Id 0 means the key is no transport key; it goes to the base class, which can pass it on.
    if (id == 0 || !RunCommand(id)) {
        CMirastelView::keyPressEvent(event);
    }
}

bool HXPlayerView::GetSelection(int32_t& first, int32_t& last) const {
    return GetDocument().GetSelection(first, last);
}

bool HXPlayerView::GetVideoFlag() const {
    return GetDocument().GetVideoFlag();
}

bool HXPlayerView::GetSoundFlag() const {
    return GetDocument().GetSoundFlag();
}

// May be called from the player's threads, so it only sets the event; the handler given in the
// constructor does the refreshing.
void HXPlayerView::WakeUp() {
    m_wakeUp->Set();
}

// Changes the document alone; the player and the bar are brought up to date in OnSelectionChanged.
void HXPlayerView::SetSelection(int32_t first, int32_t last) {
    GetDocument().SetSelection(first, last);
}

void HXPlayerView::SetVideoFlag(bool on) {
    GetDocument().SetVideoFlag(on);
}

void HXPlayerView::SetSoundFlag(bool on) {
    GetDocument().SetSoundFlag(on);
}
