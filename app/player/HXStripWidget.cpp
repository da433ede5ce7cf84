/*
 * Shows a movie as a row of pictures above a waveform and turns mouse input into requests. The
 * window of frames shown, given by m_origin and m_zoom, is mapped to pixels and back by XOf and
 * FrameAt, on which both painting and dragging rely. A new movie, zoom or size, and when zoomed in
 * a new current frame, goes through UpdateSlots, which moves the window and hands changed slots to
 * the model. A drag only emits signals: the lines and the shading move when SetCurrentFrame or
 * SetSelection is called in answer.
 */
#include "HXStripWidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kZoomWidth = 18;
constexpr int kGrab = 5; // pixels either side of a selection end that take hold of it

} // namespace

HXStripWidget::HXStripWidget(HXStripModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("strip"));
    setMouseTracking(false);
    setToolTip(QStringLiteral("Click to go to a frame, drag the selection's ends to trim it; "
                              "Ctrl and the mouse wheel zoom"));
    m_zoomSlider = new QSlider(Qt::Vertical, this);
    m_zoomSlider->setObjectName(QStringLiteral("stripZoom"));
    m_zoomSlider->setToolTip(QStringLiteral("Zoom of the strip"));
    m_zoomSlider->setFocusPolicy(Qt::NoFocus);
    m_zoomSlider->setRange(0, 0);
    // Meant for the user's moves: code here that sets the slider blocks its signals, so SetZoom is
    // not entered again halfway.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this](int zoom) { SetZoom(zoom); });
}

QSize HXStripWidget::sizeHint() const {
    return {200, kPictureHeight + kWaveHeight + 6};
}

QRect HXStripWidget::Canvas() const {
    return rect().adjusted(0, 0, -kZoomWidth, 0);
}

QRect HXStripWidget::PictureRow() const {
    const QRect canvas = Canvas();
    return {canvas.left(), canvas.top() + 2, canvas.width(), kPictureHeight};
}

QRect HXStripWidget::WaveRow() const {
    const QRect canvas = Canvas();
    return {canvas.left(), PictureRow().bottom() + 3, canvas.width(),
            std::max(1, canvas.bottom() - PictureRow().bottom() - 3)};
}

int HXStripWidget::PictureWidth() const {
    if (m_pictureWidth <= 0 || m_pictureHeight <= 0) {
        return kPictureHeight;
    }
    // A 640 x 480 movie gives 40 * 640 / 480 = 53 pixels. The lower bound also keeps the result
    // from being 0, by which MaxZoom and UpdateSlots would divide.
    return std::clamp(kPictureHeight * m_pictureWidth / m_pictureHeight, 8, 4 * kPictureHeight);
}

void HXStripWidget::SetMovie(int32_t frames, int pictureWidth, int pictureHeight) {
    m_frames = std::max(frames, 0);
    m_pictureWidth = pictureWidth;
    m_pictureHeight = pictureHeight;
    m_current = std::clamp(m_current, 0, std::max(0, m_frames - 1));
    {
        // MaxZoom reads the frame count and picture size, so they are stored first. With signals
        // blocked, the slider's own clamping cannot call SetZoom before m_zoom and the slots fit
        // the new movie.
        const QSignalBlocker block(m_zoomSlider);
        m_zoomSlider->setRange(0, MaxZoom());
        m_zoom = std::min(m_zoom, MaxZoom());
        m_zoomSlider->setValue(m_zoom);
    }
    UpdateSlots();
    update();
}

int HXStripWidget::MaxZoom() const {
    // The finest zoom shows one frame a picture slot.
    const int places = std::max(1, Canvas().width() / PictureWidth());
    int zoom = 0;
    // With room for 3 pictures and 1000 frames, 1000 >> 7 is 7 and 1000 >> 8 is 3, so the answer
    // is 8. The loop ends because places is at least 1.
    while ((int64_t{m_frames} >> zoom) > places) {
        ++zoom;
    }
    return zoom;
}

int32_t HXStripWidget::FirstShown() const {
    return m_origin;
}

int32_t HXStripWidget::LastShown() const {
    // 1000 frames at zoom 2 give a span of 250, so an origin of 100 ends at 349. Without frames
    // the result is -1, which makes the span in FrameAt and XOf 0.
    const int32_t span = std::max<int32_t>(1, static_cast<int32_t>(int64_t{m_frames} >> m_zoom));
    return std::min(m_frames - 1, m_origin + span - 1);
}

int32_t HXStripWidget::FrameAt(int x) const {
    const QRect canvas = Canvas();
    const int64_t span = int64_t{LastShown()} - m_origin + 1;
    if (canvas.width() <= 0 || span <= 0) {
        return 0;
    }
    // A drag past either edge stays on the first or last frame shown.
    const int64_t offset = std::clamp<int64_t>(x - canvas.left(), 0, canvas.width() - 1);
    return static_cast<int32_t>(m_origin + offset * span / canvas.width());
}

// With 50 frames from 0 over 182 pixels, frame 10 starts at x 37 and FrameAt(37) is 10; rounded
// down to 36 it would read as 9. The round trip holds while no more frames than pixels are shown.
int HXStripWidget::XOf(int32_t frame) const {
    const QRect canvas = Canvas();
    const int64_t span = int64_t{LastShown()} - m_origin + 1;
    if (span <= 0) {
        return canvas.left();
    }
    // Rounded up, so that FrameAt of the x gives the frame back.
    return canvas.left() +
           static_cast<int>(((int64_t{frame} - m_origin) * canvas.width() + span - 1) / span);
}

void HXStripWidget::SetCurrentFrame(int32_t frame) {
    if (frame == m_current) {
        return;
    }
    m_current = frame;
    // At zoom 0 the window starts at 0 whatever the current frame, so the slots stay as they are.
    if (m_zoom > 0) {
        UpdateSlots();
    }
    update();
}

void HXStripWidget::SetSelection(int32_t first, int32_t last) {
    if (first != m_first || last != m_last) {
        m_first = first;
        m_last = last;
        update();
    }
}

void HXStripWidget::SetZoom(int zoom) {
    zoom = std::clamp(zoom, 0, MaxZoom());
    if (zoom == m_zoom) {
        return;
    }
    m_zoom = zoom;
    {
        const QSignalBlocker block(m_zoomSlider);
        m_zoomSlider->setValue(zoom);
    }
    UpdateSlots();
    update();
}

void HXStripWidget::UpdateSlots() {
    const int32_t span = std::max<int32_t>(1, static_cast<int32_t>(int64_t{m_frames} >> m_zoom));
    // Zoomed in, the view moves on only when the current frame leaves its middle half, so
    // that playing does not make every picture new.
    int32_t origin = m_zoom == 0 ? 0 : m_origin;
    // With a span of 250 and an origin of 100, frames 162 to 287 leave the view alone, while frame
    // 288 moves the origin to 163. The clamp below keeps the window inside the movie.
    if (m_zoom > 0 && (m_current < origin + span / 4 || m_current > origin + span * 3 / 4)) {
        origin = m_current - span / 2;
    }
    m_origin = std::clamp(origin, 0, std::max(0, m_frames - span));
    const QRect row = PictureRow();
    const int width = PictureWidth();
    const int count = std::max(1, (row.width() + width - 1) / width);
    const int64_t first = m_origin;
    const int64_t shown = int64_t{LastShown()} - first + 1;
    std::vector<HXStripModel::Slot> places;
    for (int i = 0; i < count && m_frames > 0; ++i) {
        // Slot i starts under x = i * width.
        const int64_t a = first + int64_t{i} * width * shown / std::max(1, row.width());
        // With 250 frames from 0, a row of 182 pixels and pictures 53 wide, slot 0 covers frames 0
        // to 71 and slot 1 starts at 72. Where slots outnumber frames, b can fall below a, and the
        // clamp makes the slot one frame long.
        const int64_t b = first + int64_t{i + 1} * width * shown / std::max(1, row.width()) - 1;
        if (a > LastShown()) {
            break;
        }
        places.push_back({static_cast<int32_t>(a),
                         static_cast<int32_t>(std::clamp<int64_t>(b, a, LastShown()))});
    }
    if (places != m_slots) {
        m_slots = places;
        m_model.SetSlots(m_slots, width, kPictureHeight);
    }
}

void HXStripWidget::NoteNewResults() {
    // Only the caller that turns the flag from false to true posts, so a burst of results costs
    // one repaint. The flag is cleared on the widget's thread before painting happens, so a result
    // that comes later posts again.
    if (!m_repaintPosted.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_repaintPosted = false;
                update();
            },
            Qt::QueuedConnection);
    }
}

void HXStripWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_zoomSlider->setGeometry(width() - kZoomWidth, 0, kZoomWidth, height());
    {
        const QSignalBlocker block(m_zoomSlider);
        m_zoomSlider->setRange(0, MaxZoom());
        m_zoom = std::min(m_zoom, MaxZoom());
        m_zoomSlider->setValue(m_zoom);
    }
    UpdateSlots();
}

void HXStripWidget::PaintPictures(QPainter& painter) {
    const QRect row = PictureRow();
    const int width = PictureWidth();
    HXStripPicture picture;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const QRect place(row.left() + static_cast<int>(i) * width, row.top(), width, row.height());
        if (m_model.GetPicture(m_slots[i], picture) && picture.width > 0) {
            // The image borrows the bytes, so picture must outlive the drawing. The row length is
            // passed because the rows are packed at 3 bytes a pixel, without the padding to 4
            // bytes that QImage would otherwise assume.
            const QImage image(picture.bgr.data(), picture.width, picture.height, picture.width * 3,
                               QImage::Format_BGR888);
            painter.drawImage(place, image);
        } else {
            painter.fillRect(place.adjusted(1, 1, -1, -1), QColor(60, 60, 60));
        }
    }
}

void HXStripWidget::PaintWave(QPainter& painter) {
    const QRect row = WaveRow();
    painter.fillRect(row, QColor(24, 24, 32));
    const int middle = row.center().y();
    const int half = row.height() / 2;
    const int64_t bins = HXStripModel::kBinsPerFrame;
    const int64_t first = int64_t{m_origin} * bins;
    const int64_t shown = (int64_t{LastShown()} - m_origin + 1) * bins;
    for (int x = 0; x < row.width(); ++x) {
        HXSoundLevel level;
        // A column ends where the next one begins, so no bins fall between them. Multiplying
        // before dividing keeps rounding from adding up along the row.
        const int64_t from = first + int64_t{x} * shown / row.width();
        const int64_t to = first + int64_t{x + 1} * shown / row.width();
        if (!m_model.GetLevel(from, to, level)) {
            continue;
        }
        const int peak = static_cast<int>(std::lround(level.Peak() * half));
        const int rms = static_cast<int>(std::lround(level.Rms() * half));
        painter.setPen(QColor(80, 140, 220));
        painter.drawLine(row.left() + x, middle - peak, row.left() + x, middle + peak);
        painter.setPen(QColor(170, 210, 255));
        painter.drawLine(row.left() + x, middle - rms, row.left() + x, middle + rms);
    }
}

void HXStripWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect canvas = Canvas();
    painter.fillRect(rect(), QColor(40, 40, 40));
    if (m_frames <= 0) {
        return;
    }
    PaintPictures(painter);
    PaintWave(painter);
    if (m_last >= m_first && m_last >= m_origin && m_first <= LastShown()) {
        const int left = std::max(canvas.left(), XOf(m_first));
        // The selection includes its last frame, so its right edge is the start of the frame after
        // it.
        const int right = std::min(canvas.right() + 1, XOf(m_last + 1));
        QColor shade = palette().color(QPalette::Highlight);
        shade.setAlpha(80);
        painter.fillRect(QRect(left, canvas.top(), std::max(1, right - left), canvas.height()),
                         shade);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawLine(left, canvas.top(), left, canvas.bottom());
        painter.drawLine(right, canvas.top(), right, canvas.bottom());
    }
    if (m_current >= m_origin && m_current <= LastShown()) {
        const int x = XOf(m_current);
        painter.setPen(QPen(QColor(255, 60, 40), 1));
        painter.drawLine(x, canvas.top(), x, canvas.bottom());
    }
}

void HXStripWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_frames <= 0 || !Canvas().contains(event->pos())) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int x = event->pos().x();
    m_drag = Drag::Scrub;
    if (m_last >= m_first) {
        const int start = XOf(m_first);
        const int end = XOf(m_last + 1);
        // The end is tested first, so it is the one taken when a short selection puts both lines
        // within reach.
        if (std::abs(x - end) <= kGrab) {
            m_drag = Drag::End;
        } else if (std::abs(x - start) <= kGrab) {
            m_drag = Drag::Start;
        }
    }
    MoveTo(x);
}

void HXStripWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag != Drag::None) {
        MoveTo(event->pos().x());
    }
}

void HXStripWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (m_drag != Drag::None && event->button() == Qt::LeftButton) {
        // The last move comes before m_drag is cleared, since MoveTo does nothing without a drag.
        MoveTo(event->pos().x());
        m_drag = Drag::None;
    }
}

void HXStripWidget::MoveTo(int x) {
    switch (m_drag) {
    case Drag::Scrub:
        emit seekRequested(FrameAt(x));
        break;
    case Drag::Start:
        emit selectionEndMoved(true, FrameAt(x));
        break;
    case Drag::End:
        // The end's line stands after its frame.
        emit selectionEndMoved(false, std::max(0, FrameAt(x - 1)));
        break;
    case Drag::None:
        break;
    }
}

void HXStripWidget::wheelEvent(QWheelEvent* event) {
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QWidget::wheelEvent(event);
        return;
    }
    // A wheel notch is 120. A smaller turn gives 0 steps but is still accepted, so the parent does
    // not act on it.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        SetZoom(m_zoom + steps);
    }
    event->accept();
}
