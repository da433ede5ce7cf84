/*
 * Builds the transport controls and keeps them in step with a player and a document. Button clicks
 * and transport keys meet in RunCommand, sliders seek through OnSlider, and typed or spun numbers
 * go through CommitEdits. Refresh works the other way: it reads the play state, length, selection
 * and frame, and writes to the controls with the sliders' and spins' signals blocked, so its own
 * changes do not come back as user input. CreateBar has to run before the other methods, because
 * it makes the controls they use.
 */
#include "HXVCRBar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTransform>

#include <algorithm>
#include <mutex>

#include "HXBitmapButton.h"
#include "HXLevelMeter.h"
#include "HXPlayer.h"
#include "HXPlayerIds.h"
#include "HXSelectionSlider.h"
#include "HXSpinArrows.h"
#include "HXTimeCode.h"
#include "HXTransportKeys.h"
#include "HXVCRBarDocument.h"

using namespace HXPlayerId;

namespace {

// The fine slider covers this many steps, so up to 31 frames can be reached with it.
constexpr int32_t kFineSpan = 30;

enum TransportSlot { kSlotPlay, kSlotPlayBackwards, kSlotRewind, kSlotFastForward, kSlotStop };
// Indexed by TransportSlot, as m_transport is, so the two lists must keep the same order. The
// order on screen is set apart from this, in CreateBar.
constexpr std::array<int, 5> kTransportIds{kPlay, kPlayBackwards, kRewind, kFastForward, kStop};

struct Tip {
    int id;
    const char* text; // the string-table entry: description, newline, tooltip
};
// Matched to controls by object name. The entries for the four toggles are soon replaced by the
// texts of kToggleTips.
constexpr Tip kTips[] = {
    {kLoop, "Enable/Disable Loop\nLoop"},
    {kSegment, "Play selected segment only\nSegment"},
    {kStart, "Go to start of video\nStart"},
    {kFineSlider, "Fine Position Control\nFine Position Control"},
    {kPlayBackwards, "Play backwards\nPlay Backwards"},
    {kPlay, "Play video\nPlay"},
    {kRewind, "Rewind\nRewind"},
    {kStop, "Stop\nStop"},
    {kFastForward, "Fast Forward\nFast Forward"},
    {kEnd, "Go to the End of the Video\nEnd"},
    {kCoarseSlider, "Coarse Position Control\nCoarse Position Control"},
    {kFrameEdit, "Current Frame\nCurrent Frame"},
    {kSelectionStartEdit, "Selection Start\nSelection Start"},
    {kSelectionEndEdit, "Selection End\nSelection End"},
    {kMarkStart, "Set Current position as start of selection\nMark Start Position"},
    {kMarkEnd, "Mark current position as end of selection\nMark End Position"},
    {kVideo, "Enable / Disable editing of Video stream\nVideo"},
    {kAudio, "Enable / Disable editing of Audio stream\nAudio"},
};

// What a toggle does, for its tooltip with its state in front.
struct ToggleTip {
    int id;
    const char* name;
    const char* on;
    const char* off;
};
// The handlers made in CreateBar keep references to these entries, so the table must live as long
// as the bar does.
constexpr ToggleTip kToggleTips[] = {
    {kLoop, "Loop", "playing starts over at the end", "playing stops at the end"},
    {kSegment, "Segment", "only the selected segment plays", "the whole movie plays"},
    {kVideo, "Video", "edits change the pictures", "edits leave the pictures alone"},
    {kAudio, "Audio", "edits change the sound; the sound is heard",
     "edits leave the sound alone; the sound is muted"},
};

// Gives, for example, "Loop: on (playing starts over at the end)".
void ShowToggleState(QAbstractButton& toggle, const ToggleTip& tip, bool on) {
    toggle.setToolTip(QStringLiteral("%1: %2 (%3)")
                          .arg(QString::fromLatin1(tip.name),
                               on ? QStringLiteral("on") : QStringLiteral("off"),
                               QString::fromLatin1(on ? tip.on : tip.off)));
}

QIcon StandardIcon(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

// The backwards arrow is the style's play arrow flipped left to right, so the two match in
// whatever style is in use.
QIcon Mirrored(QStyle::StandardPixmap pixmap) {
    const QPixmap source = StandardIcon(pixmap).pixmap(16, 16);
    return QIcon(source.transformed(QTransform().scale(-1, 1)));
}

// Returns false and leaves value alone for empty or non-numeric text. A box holds up to 10
// characters, so 9999999999 can be typed; it is clamped to INT32_MAX rather than wrapped into some
// other frame.
bool ReadNumber(const QLineEdit* edit, int32_t& value) {
    bool ok = false;
    const long long number = edit->text().trimmed().toLongLong(&ok);
    if (!ok) {
        return false;
    }
    value = static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
    return true;
}

} // namespace

HXVCRBar::HXVCRBar(HXPlayer& player, HXVCRBarDocument& document, QWidget* parent)
    : QWidget(parent), m_player(player), m_document(document) {
    setObjectName(QString::number(kBar));
}

// The widget base hides the bar after this class is gone, and the focus leaving an edit box
// would then commit it into members that no longer exist.
HXVCRBar::~HXVCRBar() {
    // The handlers were connected with this bar as their context object, so disconnecting by
    // receiver removes them too, though they are lambdas.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
}

HXBitmapButton* HXVCRBar::MakeButton(int id, const char* name, const QIcon& icon, bool toggle) {
    HXBitmapButton* button = toggle ? new HXBitmapToggleButton(id, name, icon, this)
                                    : new HXBitmapButton(id, name, icon, this);
    // clicked comes from a click and not from setChecked, so showing a state with SetPressed never
    // runs a command.
    connect(button, &QAbstractButton::clicked, this, [this, id] { RunCommand(id); });
    return button;
}

QLineEdit* HXVCRBar::MakeEdit(int id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(10);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);
    // Sent on Return and when the focus leaves the box. Either way the three boxes are committed
    // together, as a selection needs both of its ends.
    connect(edit, &QLineEdit::editingFinished, this, [this] { CommitEdits(); });
    return edit;
}

QSpinBox* HXVCRBar::MakeSpin(int id, QLineEdit* edit) {
    // Only the arrows show; the number lives in the edit box the spin is attached to.
    auto* spin = new HXSpinArrows(this);
    spin->setObjectName(QString::number(id));
    spin->setRange(0, 0);
    spin->setFixedWidth(spin->sizeHint().height());
    spin->setFocusPolicy(Qt::NoFocus);
    // The new number is put in the box and committed as if typed. For the frame box the text then
    // differs from m_frameWritten, which is what lets CommitEdits seek to it.
    connect(spin, &QSpinBox::valueChanged, this, [this, spin, edit](int value) {
        if (spin->signalsBlocked() || m_committing) {
            return;
        }
        edit->setText(QString::number(value));
        CommitEdits();
    });
    return spin;
}

bool HXVCRBar::CreateBar() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    buttons->addWidget(
        MakeButton(kStart, "VCRBEGIN", StandardIcon(QStyle::SP_MediaSkipBackward), false));
    m_transport[kSlotRewind] =
        MakeButton(kRewind, "VCRREWIND", StandardIcon(QStyle::SP_MediaSeekBackward), false);
    m_transport[kSlotPlayBackwards] =
        MakeButton(kPlayBackwards, "VCRPLAYBACK", Mirrored(QStyle::SP_MediaPlay), false);
    m_transport[kSlotStop] =
        MakeButton(kStop, "VCRSTOP", StandardIcon(QStyle::SP_MediaStop), false);
    m_transport[kSlotPlay] =
        MakeButton(kPlay, "VCRPLAY", StandardIcon(QStyle::SP_MediaPlay), false);
    m_transport[kSlotFastForward] =
        MakeButton(kFastForward, "VCRFFWD", StandardIcon(QStyle::SP_MediaSeekForward), false);
    // This is the order on screen, from rewind to fast forward, and it differs from the order of
    // the slots.
    for (int slot : {kSlotRewind, kSlotPlayBackwards, kSlotStop, kSlotPlay, kSlotFastForward}) {
        buttons->addWidget(m_transport[static_cast<std::size_t>(slot)]);
    }
    buttons->addWidget(
        MakeButton(kEnd, "VCREND", StandardIcon(QStyle::SP_MediaSkipForward), false));
    buttons->addSpacing(6);
    m_loop = MakeButton(kLoop, "VCRLOOP", StandardIcon(QStyle::SP_BrowserReload), true);
    m_segment =
        MakeButton(kSegment, "VCRSEGMENT", StandardIcon(QStyle::SP_FileDialogDetailedView), true);
    m_video = MakeButton(kVideo, "VCRVIDEO", StandardIcon(QStyle::SP_DesktopIcon), true);
    m_audio = MakeButton(kAudio, "VCRAUDIO", StandardIcon(QStyle::SP_MediaVolumeMuted), true);
    for (HXBitmapButton* toggle : {m_loop, m_segment, m_video, m_audio}) {
        buttons->addWidget(toggle);
    }
    row->addLayout(buttons);
    m_meter = new HXLevelMeter(this);
    row->addWidget(m_meter);

    // The stretched group: the coarse slider over the fine one.
    auto* sliders = new QVBoxLayout;
    sliders->setSpacing(0);
    m_coarse = new HXSelectionSlider(this);
    m_coarse->setObjectName(QString::number(kCoarseSlider));
    m_coarse->setRange(0, 0);
    m_coarse->setTickInterval(10);
    m_coarse->setTickPosition(QSlider::TicksBelow);
    m_fine = new QSlider(Qt::Horizontal, this);
    m_fine->setObjectName(QString::number(kFineSlider));
    // The value starts at 0, which is 15 steps from the left end. ComputeFineWindow keeps that
    // distance, so the thumb begins in the middle of its window where the movie leaves room.
    m_fine->setRange(-kFineSpan / 2, kFineSpan / 2);
    m_fine->setTickInterval(1);
    m_fine->setTickPosition(QSlider::TicksBelow);
    for (QSlider* slider : {static_cast<QSlider*>(m_coarse), m_fine}) {
        slider->setMinimumWidth(60);
        // Refresh blocks the sliders' signals, so a change of value is always the user's.
        connect(slider, &QSlider::valueChanged, this, [this, slider](int) { OnSlider(slider); });
        sliders->addWidget(slider);
    }
    // For a last frame of 999 the interval is 1000 / 10 = 100; the lower bound of 1 serves movies
    // of fewer than 10 frames.
    connect(m_coarse, &QSlider::sliderReleased, this,
            [this] { m_coarse->setTickInterval(std::max(1, (m_lastFrame + 1) / 10)); });
    row->addLayout(sliders, 1);

    // The right-hand group keeps its distance from the bar's right edge.
    auto* right = new QGridLayout;
    right->setHorizontalSpacing(2);
    right->setVerticalSpacing(1);
    auto* frameLabel = new QLabel(QStringLiteral("Frame"), this);
    frameLabel->setObjectName(QString::number(kFrameLabel));
    m_frameEdit = MakeEdit(kFrameEdit);
    // textEdited is sent for typing but not for setText. Clearing the remembered text makes a
    // typed number count even if it equals the one the bar wrote: with 50 retyped while the player
    // has reached 80, CommitEdits seeks back to 50.
    connect(m_frameEdit, &QLineEdit::textEdited, this, [this] { m_frameWritten.clear(); });
    m_startEdit = MakeEdit(kSelectionStartEdit);
    m_endEdit = MakeEdit(kSelectionEndEdit);
    m_spins = {MakeSpin(kFrameSpin, m_frameEdit), MakeSpin(kSelectionStartSpin, m_startEdit),
               MakeSpin(kSelectionEndSpin, m_endEdit)};
    auto* segmentLabel = new QLabel(QStringLiteral("Selected Segment"), this);
    auto* markStart = new QPushButton(QStringLiteral("&Start"), this);
    markStart->setObjectName(QString::number(kMarkStart));
    auto* markEnd = new QPushButton(QStringLiteral("E&nd"), this);
    markEnd->setObjectName(QString::number(kMarkEnd));
    // Without auto-default, Return in a dialog does not press these buttons. With focus by Tab
    // only, clicking one leaves the focus where it was.
    for (QPushButton* mark : {markStart, markEnd}) {
        mark->setAutoDefault(false);
        mark->setFocusPolicy(Qt::TabFocus);
    }
    connect(markStart, &QPushButton::clicked, this, [this] { RunCommand(kMarkStart); });
    connect(markEnd, &QPushButton::clicked, this, [this] { RunCommand(kMarkEnd); });
    right->addWidget(frameLabel, 0, 0);
    right->addWidget(m_frameEdit, 0, 1);
    right->addWidget(m_spins[0], 0, 2);
    m_timeCode = new QLabel(this);
    m_timeCode->setObjectName(QString::fromLatin1(kTimeCodeLabel));
    m_timeCode->setToolTip(QStringLiteral("Time code: hours, minutes, seconds and frame"));
    // Room for a full code is reserved, so the controls beside it do not shift as digits change.
    m_timeCode->setMinimumWidth(
        m_timeCode->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:00")) + 4);
    right->addWidget(m_timeCode, 0, 3);
    right->addWidget(segmentLabel, 0, 4, 1, 3);
    right->addWidget(markStart, 1, 0);
    right->addWidget(m_startEdit, 1, 1);
    right->addWidget(m_spins[1], 1, 2);
    right->addWidget(markEnd, 1, 3);
    right->addWidget(m_endEdit, 1, 4);
    right->addWidget(m_spins[2], 1, 5);
    row->addLayout(right);

    for (const Tip& tip : kTips) {
        const QString text = QString::fromLatin1(tip.text);
        const auto newline = text.indexOf(QLatin1Char('\n'));
        if (QWidget* control = findChild<QWidget*>(QString::number(tip.id));
            control && newline >= 0) {
            control->setToolTip(text.mid(newline + 1));
        }
    }
    // Runs after the plain tips so that these texts win. The ids must belong to buttons already
    // made, since the result of the search is used without a test.
    for (const ToggleTip& tip : kToggleTips) {
        auto* toggle = findChild<QAbstractButton*>(QString::number(tip.id));
        // The toggles start released, and toggled is sent only on a change, so the first text has
        // to be set by hand.
        ShowToggleState(*toggle, tip, false);
        connect(toggle, &QAbstractButton::toggled, this,
                [toggle, &tip](bool on) { ShowToggleState(*toggle, tip, on); });
    }
    // Muted sound is seen on the Audio toggle itself.
    connect(m_audio, &QAbstractButton::toggled, this, [this](bool on) {
        m_audio->setIcon(StandardIcon(on ? QStyle::SP_MediaVolume : QStyle::SP_MediaVolumeMuted));
    });
    // The children are listed once, so this has to follow the making of the controls; one added
    // later would not have its keys watched.
    WatchKeys();

    // Measured once the layout is filled. A hint of 600 x 50 with a border of 1 gives a natural
    // size of 612 x 52, while the minimum width stays 600.
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QSize hint = sizeHint();
    m_natural = QSize(hint.width() + 10 + 2 * border, hint.height() + 2 * border);
    setMinimumWidth(hint.width());

    PressTransportButton(kStop);
    // Setting a flag that is on sends toggled, which updates the tooltip and the Audio icon, but
    // not clicked, so nothing is written back to the document. The handlers must therefore be
    // connected by now.
    m_audio->SetPressed(m_document.GetSoundFlag());
    m_video->SetPressed(m_document.GetVideoFlag());
    return true;
}

// Keys typed anywhere in the bar reach its commands first, as accelerators do, even inside
// the edit boxes.
void HXVCRBar::WatchKeys() {
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

// At most one of the five shows pressed; an id outside kTransportIds releases them all.
void HXVCRBar::PressTransportButton(int id) {
    for (std::size_t i = 0; i < kTransportIds.size(); ++i) {
        m_transport[i]->SetPressed(kTransportIds[i] == id);
    }
}

// Picks the frames the fine slider spans so that its thumb keeps its distance from the left end.
// With the thumb 15 steps in and a last frame of 999, position 100 gives 85 to 115, position 5 is
// held at 0 to 30, and position 990 at 969 to 999. A movie shorter than the span gets 0 to its
// last frame.
HXVCRBar::FineWindow HXVCRBar::ComputeFineWindow(int32_t position, int32_t finePosition,
                                                 int32_t fineMinimum, int32_t lastFrame) {
    int32_t origin = position - (finePosition - fineMinimum);
    int32_t end = 0;
    if (origin < 0) {
        origin = 0;
        end = std::min(lastFrame, kFineSpan);
    } else {
        end = origin + kFineSpan;
        if (end > lastFrame) {
            end = lastFrame;
            origin = std::max(0, lastFrame - kFineSpan);
        }
    }
    return {origin, end};
}

void HXVCRBar::UpdateFineWindow(int32_t around) {
    // Reads the thumb's value before the caller moves it. In playback from 100 to 101 the old
    // value keeps its offset and the window slides by one. When the user drags the fine slider,
    // its value is already the new position, so the window stays still under the mouse.
    const FineWindow window =
        ComputeFineWindow(around, m_fine->value(), m_fine->minimum(), std::max(0, m_lastFrame));
    if (window.origin != m_fine->minimum() || window.end != m_fine->maximum()) {
        const QSignalBlocker block(m_fine);
        m_fine->setRange(window.origin, window.end);
    }
}

// Passing -1 means the player's current frame; other values are clamped to the movie and shown
// without asking the player where it is.
void HXVCRBar::Refresh(int32_t frame) {
    bool playing = false;
    bool forward = true;
    int speed = 1;
    m_player.GetPlayState(playing, forward, speed);
    // At a speed other than 1 the fast button of that direction is shown, so a shuttle at speed 2
    // forwards presses Fast Forward.
    const int pressed = !playing  ? kStop
                        : forward ? (speed == 1 ? kPlay : kFastForward)
                                  : (speed == 1 ? kPlayBackwards : kRewind);
    // The buttons are touched only if one of them is wrong, so repeated calls in an unchanged
    // state set nothing.
    for (std::size_t i = 0; i < kTransportIds.size(); ++i) {
        if (m_transport[i]->IsPressed() != (kTransportIds[i] == pressed)) {
            PressTransportButton(pressed);
            break;
        }
    }
    ShowLevels(playing);

    const int32_t last = m_player.GetLastFrame();
    if (last != m_lastFrame) {
        m_lastFrame = last;
        const QSignalBlocker block(m_coarse);
        m_coarse->setRange(0, std::max(0, last));
        m_coarse->setTickInterval(std::max(1, (last + 1) / 10));
        // The new range may have clamped the coarse value, so the window is computed from what is
        // left of it.
        UpdateFineWindow(m_coarse->value());
        for (QSpinBox* spin : m_spins) {
            const QSignalBlocker blockSpin(spin);
            spin->setRange(0, std::max(0, last));
        }
    }

    int32_t first = 0;
    int32_t end = -1;
    if (m_document.GetSelection(first, end) && first <= end) {
        // The boxes are written only when the selection changes, so a refresh does not wipe a
        // number being typed into them.
        if (first != m_selectionStart || end != m_selectionEnd) {
            m_coarse->SetSelection(first, end);
            m_startEdit->setText(QString::number(first));
            m_endEdit->setText(QString::number(end));
            m_selectionStart = first;
            m_selectionEnd = end;
        }
    } else if (m_selectionEnd >= m_selectionStart) {
        m_coarse->SetSelection(0, -1);
        m_startEdit->clear();
        m_endEdit->clear();
        m_selectionStart = 0;
        m_selectionEnd = -1;
    }

    frame = frame == -1 ? m_player.GetCurrentFrame() : std::clamp(frame, 0, std::max(0, last));
    // Comes before the frame test, so a changed frame duration shows even if the frame number is
    // the same.
    WriteTimeCode(frame);
    if (frame != m_frameShown) {
        WriteFrameEdit(frame);
        // Drawn at once rather than when the event loop next gets to it.
        m_frameEdit->repaint();
        m_frameShown = frame;
        {
            const QSignalBlocker block(m_coarse);
            m_coarse->setValue(frame);
        }
        // The range has to move before the value: a slider clamps its value, so 116 set while the
        // window was still 85 to 115 would become 115.
        UpdateFineWindow(frame);
        const QSignalBlocker block(m_fine);
        m_fine->setValue(frame);
        // Left unblocked, this would run the spin's handler, which commits the edit boxes as if
        // the user had pressed an arrow.
        const QSignalBlocker blockSpin(m_spins[0]);
        m_spins[0]->setValue(frame);
    }
}

void HXVCRBar::CommitEdits() {
    // Refresh below and changes of focus can lead back here; the flag lets the outer call finish
    // alone and also silences the spins' handler.
    if (m_committing) {
        return;
    }
    m_committing = true;
    const int32_t last = std::max(0, m_player.GetLastFrame());
    int32_t frame = 0;
    // An untouched box still holds the text the bar wrote, so leaving it does not pull a playing
    // movie back to a number that has gone stale.
    if (m_frameEdit->text() != m_frameWritten && ReadNumber(m_frameEdit, frame) &&
        frame != m_player.GetCurrentFrame()) {
        if (frame > last) {
            WriteFrameEdit(last);
        } else {
            m_player.Seek(std::max(0, frame));
        }
    }
    int32_t start = 0;
    int32_t end = 0;
    const bool hasStart = ReadNumber(m_startEdit, start);
    const bool hasEnd = ReadNumber(m_endEdit, end);
    // The values are passed by pointer, so a clamped number reaches SetSelection as well as its
    // box. With a last frame of 999, 1500 becomes 999.
    for (auto [has, value, edit] :
         {std::tuple{hasStart, &start, m_startEdit}, std::tuple{hasEnd, &end, m_endEdit}}) {
        if (has && (*value < 0 || *value > last)) {
            *value = std::clamp(*value, 0, last);
            edit->setText(QString::number(*value));
        }
    }
    // Ends typed in the wrong order are swapped: 300 and 100 select 100 to 300. If either box is
    // empty or not a number, the selection stays as it was.
    if (hasStart && hasEnd) {
        m_document.SetSelection(std::min(start, end), std::max(start, end));
    }
    Refresh(-1);
    // With the text selected, the next number typed replaces the old one.
    for (QLineEdit* edit : {m_frameEdit, m_startEdit, m_endEdit}) {
        edit->selectAll();
    }
    m_committing = false;
}

// Keeps the text beside the box so that CommitEdits can tell the bar's own number from one the
// user entered.
void HXVCRBar::WriteFrameEdit(int32_t frame) {
    m_frameWritten = QString::number(frame);
    m_frameEdit->setText(m_frameWritten);
}

void HXVCRBar::WriteTimeCode(int32_t frame) {
    if (!m_timeCodeShown) {
        return;
    }
    const QString code = QString::fromStdString(FormatTimeCode(frame, m_player.GetFrameDuration()));
    // The label is set only when the text differs, since Refresh calls this even if the frame is
    // unchanged.
    if (code != m_timeCode->text()) {
        m_timeCode->setText(code);
    }
}

void HXVCRBar::ShowLevels(bool playing) {
    HXSoundLevel level;
    // The meter follows what is heard: with the Audio toggle off, when stopped, or when the player
    // has no level for the frame, both bars are emptied.
    if (playing && m_audio->IsPressed() &&
        m_player.GetSoundLevel(m_player.GetCurrentFrame(), level)) {
        m_meter->SetPeaks(level.peak[0], level.peak[1]);
    } else {
        m_meter->SetPeaks(0, 0);
    }
}

void HXVCRBar::SetTimeCodeShown(bool shown) {
    // The flag is set first because WriteTimeCode returns early while the code is hidden. The
    // label was not kept up during that time, so it is written now.
    m_timeCodeShown = shown;
    m_timeCode->setVisible(shown);
    WriteTimeCode(m_frameShown);
}

void HXVCRBar::OnSlider(QSlider* slider) {
    const int32_t frame = slider->value();
    m_player.Seek(frame);
    // The target is passed on instead of -1, so the other controls show the chosen frame whatever
    // the player reports just after the seek.
    Refresh(frame);
}

void HXVCRBar::Step(int32_t delta) {
    const int32_t last = std::max(0, m_player.GetLastFrame());
    const int32_t current = m_player.GetCurrentFrame();
    // At either end the target equals the current frame, so no seek is made: a step of 99 from 950
    // stops at 999, and the next one stays there.
    const int32_t target = std::clamp(current + delta, 0, last);
    if (target != current) {
        m_player.Seek(target);
    }
    Refresh(-1);
}

// Each press the same way doubles the speed up to the fastest; the other way, or from a stop,
// starts at normal speed.
void HXVCRBar::Shuttle(bool forwards) {
    bool playing = false;
    bool forward = true;
    int speed = 1;
    m_player.GetPlayState(playing, forward, speed);
    // From normal speed, repeated presses give 2, 4 and so on up to kMaxSpeed. After the Fast
    // Forward button, which plays at 3, a press forwards asks for 6 within that limit.
    const int next = playing && forward == forwards ? std::min(HXPlayer::kMaxSpeed, speed * 2) : 1;
    const int button =
        forwards ? (next == 1 ? kPlay : kFastForward) : (next == 1 ? kPlayBackwards : kRewind);
    // The button is shown pressed before playing starts and falls back to Stop if the player
    // refuses.
    PressTransportButton(button);
    if (!m_player.Play(forwards ? 1 : 0, next)) {
        PressTransportButton(kStop);
    }
}

void HXVCRBar::MarkAt(bool start, int32_t frame) {
    const int32_t last = std::max(0, m_player.GetLastFrame());
    frame = std::clamp(frame, 0, last);
    int32_t first = 0;
    int32_t end = -1;
    const bool selected = m_document.GetSelection(first, end) && first <= end;
    if (start) {
        // With 20 to 80 selected and a last frame of 999, a start at 50 gives 50 to 80. A start at
        // 90 lies past the old end, so the selection becomes 90 to 999; the same happens without a
        // selection.
        m_document.SetSelection(frame, selected && end >= frame ? end : last);
    } else {
        // The mirror case: an end at 50 gives 20 to 50, while an end at 10 lies before the old
        // start and gives 0 to 10.
        m_document.SetSelection(selected && first <= frame ? first : 0, frame);
    }
    Refresh(-1);
}

void HXVCRBar::OnToggle(int id) {
    HXBitmapButton* toggle = id == kVideo ? m_video : m_audio;
    HXBitmapButton* other = id == kVideo ? m_audio : m_video;
    // The click has already flipped the toggle, so this is the state the user asks for.
    const bool on = toggle->IsPressed();
    if (!on && !other->IsPressed()) {
        // At least one stream stays enabled.
        toggle->SetPressed(true);
        return;
    }
    if (id == kVideo) {
        m_document.SetVideoFlag(on);
    } else {
        m_document.SetSoundFlag(on);
    }
}

// Runs a command by id and returns false for an id it does not know. The toggles' cases read the
// buttons' present state and do not flip it, so they suit a click that has already done so.
bool HXVCRBar::RunCommand(int id) {
    const int32_t last = std::max(0, m_player.GetLastFrame());
    const auto playOrStop = [this](int button, int direction) {
        if (m_player.IsPlaying()) {
            PressTransportButton(kStop);
            m_player.Stop(true, false);
        } else {
            PressTransportButton(button);
            m_player.Play(direction, 1);
        }
        // The result of Play is not tested here, because this refresh reads the play state and
        // sets the buttons by it.
        Refresh(-1);
    };
    switch (id) {
    case kPlay:
    case kPlayBackwards:
        PressTransportButton(id);
        // The player takes 1 for forwards and 0 for backwards.
        if (!m_player.Play(id == kPlay ? 1 : 0, 1)) {
            PressTransportButton(kStop);
        }
        return true;
    case kShuttleForwards:
    case kShuttleBackwards:
        Shuttle(id == kShuttleForwards);
        return true;
    case kStop:
    case kShuttleStop:
        PressTransportButton(kStop);
        m_player.Stop(true, false);
        return true;
    case kFastForward:
    case kRewind:
        PressTransportButton(id);
        if (!m_player.Play(id == kFastForward ? 1 : 0, 3)) {
            PressTransportButton(kStop);
        }
        return true;
    case kStart:
        m_player.Seek(0);
        Refresh(-1);
        return true;
    case kEnd:
        m_player.Seek(last);
        Refresh(-1);
        return true;
    case kNextFrame:
        Step(1);
        return true;
    case kPreviousFrame:
        Step(-1);
        return true;
    case kPageDown:
        // A page is a tenth of the last frame number: 99 for a last frame of 999. For a last frame
        // below 10 the division gives 0, so at least one frame is stepped.
        Step(std::max(1, last / 10));
        return true;
    case kPageUp:
        Step(-std::max(1, last / 10));
        return true;
    case kPlayOrStop:
        playOrStop(kPlay, 1);
        return true;
    case kPlayBackwardsOrStop:
        playOrStop(kPlayBackwards, 0);
        return true;
    case kMarkStart:
    case kMarkEnd:
        MarkAt(id == kMarkStart, m_player.GetCurrentFrame());
        return true;
    case kLoop:
        m_player.SetLoop(m_loop->IsPressed());
        return true;
    case kSegment:
        m_player.SetSegmentOnly(m_segment->IsPressed());
        return true;
    case kVideo:
    case kAudio:
        OnToggle(id);
        return true;
    default:
        return false;
    }
}

// Gets the keys typed on the bar itself and those that a control left unused after eventFilter let
// them pass.
void HXVCRBar::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed even when no help handler is set.
    if (event->key() == Qt::Key_F1) {
        if (m_help) {
            m_help();
        }
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        CommitEdits();
        return;
    }
    if (const int id = TransportKeyCommand(*event); id != 0) {
        RunCommand(id);
        return;
    }
    QWidget::keyPressEvent(event);
}

void HXVCRBar::paintEvent(QPaintEvent* event) {
    // No picture is handed over to the player while the bar draws itself.
    std::lock_guard paint(m_player.GetPaintLock());
    QWidget::paintEvent(event);
}

bool HXVCRBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // Queued so that it runs after the mouse press that gave the focus; done at once, that
            // press would place the cursor and drop the selection. The focus event itself still
            // goes on to the box.
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int id = TransportKeyCommand(*key);
        // Qt sends this event before it looks for shortcuts. Accepting it makes the key arrive
        // again as an ordinary key press, and only then is the command run, so it runs once.
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed here, so no menu shortcut takes the key from the bar.
            if (id != 0) {
                event->accept();
                return true;
            }
        } else if (id != 0) {
            // Consumed here, so an edit box does not see the key: Left steps back a frame instead
            // of moving the cursor. Digits have no command and pass through to the box.
            RunCommand(id);
            return true;
        } else if (key->key() == Qt::Key_Escape) {
            CommitEdits();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
