// The player's window: shows the newest picture the video thread handed over, placed by the
// zoom mode and scrolled, or the message that stands in for it. Worker threads never paint:
// they hand over a copy and ask for a repaint.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>

#include <memory>
#include <mutex>

#include "HXPlayer.h"
#include "HXPlayerLayout.h"

class HXVideoPlayerWnd : public QAbstractScrollArea, public HXPlayerSink {
    Q_OBJECT
public:
    // host: the document and application as the engine sees them (not owned, may be null).
    HXVideoPlayerWnd(HXPlayerHost* host, QWidget* parent);
    ~HXVideoPlayerWnd() override;

    HXPlayer& GetPlayer() { return *m_player; }
    const HXPlayer& GetPlayer() const { return *m_player; }

    // Opens the manager's current source and lays the window out for it.
    bool Open(HXVideoSourceManager* manager);
    void SetZoom(HXZoom zoom);
    HXZoom GetZoom() const { return m_zoom; }
    // Width of a vertical and height of a horizontal scroll bar.
    static QSize GetScrollBarSizes();

    // What the window shows now, for tests: the picture (null under a message) and where.
    QImage CurrentImage() const;
    QString CurrentMessage() const;
    const HXPlayerLayout& GetLayout() const { return m_layout; }

    void PresentFrame(const HXPackedBitmap& frame, int32_t number) override;
    void PresentMessage(std::string_view text) override;

signals:
    // A picture of the movie (not a message) has just been painted.
    void picturePainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void LayOut();

    std::unique_ptr<HXPlayer> m_player;
    HXZoom m_zoom = HXZoom::OriginalSize;
    HXPlayerLayout m_layout;
    mutable std::mutex m_shownLock; // the picture and message handed over by the video thread
    QImage m_image;
    QString m_message;
};
