/*
 * Keeps the newest picture or message handed over by PresentFrame and PresentMessage, and paints
 * it in the window's own paint event. The two hand-over methods store their copy under m_shownLock
 * and queue a repaint; paintEvent takes the copy out again and draws it where m_layout says.
 * LayOut works out m_layout from the zoom, the movie's size and the scroll positions, and runs
 * after an open, a zoom change and a resize. Where the player's paint lock and m_shownLock are
 * both held, the paint lock is taken first.
 */
#include "HXVideoPlayerWnd.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "HXFrameImage.h"

namespace {
const QColor kGrey(128, 128, 128);
}

HXVideoPlayerWnd::HXVideoPlayerWnd(HXPlayerHost* host, QWidget* parent)
    : QAbstractScrollArea(parent), m_player(std::make_unique<HXPlayer>(this, host)) {
    setObjectName(QStringLiteral("videoPlayer"));
    // Both bars stay, disabled when the picture fits.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // Qt no longer erases the viewport before a paint, so paintEvent has to cover the whole area
    // itself, either all grey or picture plus margins.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

HXVideoPlayerWnd::~HXVideoPlayerWnd() {
    // The threads end before the sink they draw into goes.
    m_player->Close();
}

bool HXVideoPlayerWnd::Open(HXVideoSourceManager* manager) {
    const bool opened = m_player->Open(manager);
    {
        // The last movie's picture and message go even when the open failed. The guard ends before
        // LayOut, which takes the paint lock.
        std::lock_guard guard(m_shownLock);
        m_image = QImage();
        m_message.clear();
    }
    LayOut();
    return opened;
}

void HXVideoPlayerWnd::SetZoom(HXZoom zoom) {
    HXExclusiveLock lock(*m_player);
    m_zoom = zoom;
    m_player->ResetAverages();
    LayOut();
}

QSize HXVideoPlayerWnd::GetScrollBarSizes() {
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {extent, extent};
}

QImage HXVideoPlayerWnd::CurrentImage() const {
    std::lock_guard guard(m_shownLock);
    return m_image;
}

QString HXVideoPlayerWnd::CurrentMessage() const {
    std::lock_guard guard(m_shownLock);
    return m_message;
}

void HXVideoPlayerWnd::PresentFrame(const HXPackedBitmap& frame, int32_t /*number*/) {
    // Converted before the lock is taken, so a paint waits for no more than the move of the image.
    QImage image = FrameToImage(frame);
    {
        std::lock_guard guard(m_shownLock);
        m_image = std::move(image);
        m_message.clear();
    }
    // Widgets may be touched only on the GUI thread, so the update is queued to the viewport's
    // thread. Several queued updates can merge into one paint, which then shows the newest
    // picture.
    QMetaObject::invokeMethod(viewport(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void HXVideoPlayerWnd::PresentMessage(std::string_view text) {
    {
        std::lock_guard guard(m_shownLock);
        m_image = QImage();
        m_message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    QMetaObject::invokeMethod(viewport(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void HXVideoPlayerWnd::LayOut() {
    std::lock_guard paint(m_player->GetPaintLock());
    const QSize client = viewport()->size();
    m_layout =
        LayOutPlayer(m_zoom, m_player->GetWidth(), m_player->GetHeight(), client.width(),
                     client.height(), horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (auto [bar, maximum, page, value] :
         {std::tuple{horizontalScrollBar(), m_layout.maxScrollX, client.width(), m_layout.scrollX},
          std::tuple{verticalScrollBar(), m_layout.maxScrollY, client.height(),
                     m_layout.scrollY}}) {
        // Without the blocker, setRange and setValue would report a scroll and lead back into
        // scrollContentsBy in the middle of the layout.
        const QSignalBlocker block(bar);
        bar->setRange(0, maximum);
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(1);
        bar->setValue(value);
        bar->setEnabled(maximum > 0);
    }
    viewport()->update();
}

void HXVideoPlayerWnd::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    HXExclusiveLock lock(*m_player);
    LayOut();
}

void HXVideoPlayerWnd::scrollContentsBy(int /*dx*/, int /*dy*/) {
    // Scrolling moves the offsets and leaves the video rectangle as it is, so no new layout is
    // needed.
    m_layout.scrollX = horizontalScrollBar()->value();
    m_layout.scrollY = verticalScrollBar()->value();
    viewport()->update();
}

void HXVideoPlayerWnd::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    std::lock_guard paint(m_player->GetPaintLock());
    // Copying a QImage shares its pixels, so the lock is held briefly and the video thread may
    // replace m_image while this copy is drawn.
    QImage image;
    QString message;
    {
        std::lock_guard guard(m_shownLock);
        image = m_image;
        message = m_message;
    }
    if (!m_player->IsOpen()) {
        painter.fillRect(client, kGrey);
        return;
    }
    // With neither picture nor message yet, the text is empty and the window is plain grey.
    if (!message.isEmpty() || image.isNull()) {
        painter.fillRect(client, kGrey);
        painter.setPen(Qt::black);
        painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, message);
        return;
    }
    // From layout to viewport coordinates: with video.x 0 and scrollX 40 the picture starts at
    // -40, and its first 40 columns are cut off.
    const QRect video(m_layout.video.x - m_layout.scrollX, m_layout.video.y - m_layout.scrollY,
                      m_layout.video.width, m_layout.video.height);
    // The margins around the picture, then the picture.
    const QRegion margins = QRegion(client).subtracted(QRegion(video));
    for (const QRect& strip : margins) {
        painter.fillRect(strip, kGrey);
    }
    painter.drawImage(video, image);
    emit picturePainted();
}
