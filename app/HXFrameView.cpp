/*
 * Shows one frame of the movie at a time from a private copy in m_image. Moving to a frame or
 * updating the view clamps the position first and then calls ReadCurrentFrame(), which opens the
 * video stream, copies the frame out under the source's lock and closes the stream again. Paint()
 * works from that copy and never reads the movie. The keyboard goes through SetCurrentFrame() and,
 * with Shift held, spans the selection between m_anchor and the frame actually reached.
 */
#include "HXFrameView.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "CMirastelDoc.h"
#include "HXDecodedStreamInfo.h"
#include "HXPackedBitmap.h"

namespace {
constexpr int kInfoHeight = 20;
}

HXFrameView::HXFrameView(CMirastelDoc& document, QWidget* parent)
    : CMirastelView(document, parent) {
    setObjectName(QStringLiteral("frameView"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

QSize HXFrameView::sizeHint() const {
    if (m_image.isNull()) {
        return {320, 240 + kInfoHeight};
    }
    // Large movies open at half size or less, so the window fits a screen.
    QSize size = m_image.size();
    // Halving keeps the proportions: 1920 x 1080 becomes 960 x 540, which passes both limits, and
    // the hint is 960 x 560 with the info line.
    while (size.width() > 960 || size.height() > 640) {
        size /= 2;
    }
    return {std::max(size.width(), 240), size.height() + kInfoHeight};
}

int32_t HXFrameView::FrameCount() const {
    const MRPMOVIEINFO* movie = GetDocument().GetManager().GetCurrentMovieInfo();
    return movie != nullptr ? movie->frames : 0;
}

void HXFrameView::ReadCurrentFrame() {
    // Cleared first, so that every early return below leaves a null image and HasFrameShown()
    // answers false instead of showing an outdated frame.
    m_image = QImage();
    HXVideoSourceManager& manager = GetDocument().GetManager();
    HXVideoSource* source = manager.GetCurrentSource();
    if (source == nullptr) {
        return;
    }
    const int index = manager.GetCurrentIndex();
    // Only the stream slots can be opened and read.
    const int stream = source->FindStream(MRP_STREAM_VIDEO);
    if (stream < 0 || stream >= kStreamSlots) {
        return;
    }
    // The same description is passed to OpenStream(), ReadFrame() and CloseStream(), so it has to
    // live until the stream is closed.
    HXStreamInfoPtr wanted = CopyDecodedStreamInfo(source->GetStreamInfo(stream));
    if (!wanted || !manager.OpenStream(index, stream, wanted.get())) {
        return;
    }
    HXWantedStreams streams{};
    streams[stream] = wanted.get();
    HXStreamBuffers out{};
    // An export may be reading the same source on its own thread: the frame is copied out
    // before anyone else reads into the source's buffer.
    HXExclusiveLock lock(*source);
    if (manager.ReadFrame(index, streams, out, m_current, m_current + 1, false) &&
        out[stream] != nullptr && out[stream]->Kind() == MRP_STREAM_VIDEO) {
        const auto* frame = static_cast<const HXPackedBitmap*>(out[stream]);
        // The bitmap's height may be negative, while an image needs a positive one.
        QImage image(frame->Width(), std::abs(frame->Height()), QImage::Format_RGB32);
        // A new QImage has undefined contents; the fill covers whatever Draw() leaves untouched.
        image.fill(Qt::black);
        QPainter painter(&image);
        if (frame->Draw(&painter, 0, 0, image.width(), image.height(), true)) {
            m_image = image;
        }
    }
    lock.Unlock();
    manager.CloseStream(index, stream, wanted.get());
}

void HXFrameView::OnInitialUpdate() {
    m_current = 0;
    ReadCurrentFrame();
    // sizeHint() depends on the image just read, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void HXFrameView::OnUpdate(void*, int64_t, void*) {
    const int32_t frames = FrameCount();
    // An edit may have shortened the movie: at frame 9 of 10, a cut down to 4 frames moves the
    // position to 3. The inner max keeps the upper bound at 0 for an empty movie, since std::clamp
    // needs bounds in order.
    m_current = std::clamp(m_current, 0, std::max(frames - 1, 0));
    ReadCurrentFrame();
    update();
    emit stateChanged();
}

void HXFrameView::OnSelectionChanged(int32_t, int32_t) {
    update();
    emit stateChanged();
}

void HXFrameView::SetCurrentFrame(int32_t frame) {
    const int32_t frames = FrameCount();
    frame = std::clamp(frame, 0, std::max(frames - 1, 0));
    // The same frame is read again when no image is there, so a failed read can be retried.
    if (frame == m_current && !m_image.isNull()) {
        return;
    }
    m_current = frame;
    ReadCurrentFrame();
    update();
    emit stateChanged();
}

void HXFrameView::Paint(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect area(0, 0, width(), std::max(height() - kInfoHeight, 0));
    if (!m_image.isNull()) {
        QSize size = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
        // A frame that fits is drawn at its own size; scaling only ever makes it smaller.
        if (m_image.width() <= area.width() && m_image.height() <= area.height()) {
            size = m_image.size();
        }
        const QRect target(area.x() + (area.width() - size.width()) / 2,
                           area.y() + (area.height() - size.height()) / 2, size.width(),
                           size.height());
        painter.drawImage(target, m_image);
    }
    int32_t first = 0;
    int32_t last = -1;
    QString line = QStringLiteral("Frame %1 of %2").arg(m_current).arg(FrameCount());
    if (GetDocument().GetSelection(first, last)) {
        line += QStringLiteral("   Selection %1 - %2").arg(first).arg(last);
    }
    // bottom() is the last row inside the rectangle, hence the 1: in a view 200 high the area
    // covers rows 0 to 179 and the line starts at 180.
    const QRect info(0, area.bottom() + 1, width(), kInfoHeight);
    painter.fillRect(info, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(info.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, line);
}

void HXFrameView::keyPressEvent(QKeyEvent* event) {
    int32_t target = m_current;
    switch (event->key()) {
    case Qt::Key_Left:
        target = m_current - 1;
        break;
    case Qt::Key_Right:
        target = m_current + 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        // Gives -1 for an empty movie, as Left does at frame 0; SetCurrentFrame() clamps both to
        // 0.
        target = FrameCount() - 1;
        break;
    default:
        CMirastelView::keyPressEvent(event);
        return;
    }
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    int32_t first = 0;
    int32_t last = -1;
    // The anchor is fixed before the move and kept while Shift extends. From frame 5 with no
    // selection, Shift+Right selects 5 to 6, and two Shift+Left then select 4 to 5. An existing
    // selection lends its first frame as the anchor.
    if (extend && m_anchor < 0) {
        m_anchor = GetDocument().GetSelection(first, last) ? first : m_current;
    }
    SetCurrentFrame(target);
    if (extend) {
        // Uses m_current rather than target, because the move may have been clamped.
        GetDocument().SetSelection(std::min(m_anchor, m_current), std::max(m_anchor, m_current));
    } else {
        m_anchor = -1;
    }
    event->accept();
}

void HXFrameView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    CMirastelView::mousePressEvent(event);
}
