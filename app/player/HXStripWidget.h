// The strip under the transport bar: a row of small pictures of the movie spaced to the
// window's width over the sound's waveform (peak and RMS of each pixel column), for the whole
// movie or zoomed around the current frame (Ctrl and the mouse wheel, or the zoom slider
// beside it). The current frame is a line, the selection is shaded and its two ends can be
// dragged; a click seeks and a drag scrubs. What it shows is made by an HXStripModel on its
// own thread; the strip only paints what is there so far.
#pragma once

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <vector>

#include "HXStripModel.h"

class QSlider;

class HXStripWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureHeight = 40;
    static constexpr int kWaveHeight = 36;

    HXStripWidget(HXStripModel& model, QWidget* parent);

    // The movie: its frame count and picture size (0 x 0 without video).
    void SetMovie(int32_t frames, int pictureWidth, int pictureHeight);
    void SetCurrentFrame(int32_t frame);
    // last < first: no selection.
    void SetSelection(int32_t first, int32_t last);
    // 0 shows the whole movie; each step up halves the frames shown, around the current frame.
    void SetZoom(int zoom);
    int GetZoom() const { return m_zoom; }
    int MaxZoom() const;
    int32_t FirstShown() const;
    int32_t LastShown() const;
    int32_t GetFrames() const { return m_frames; }
    // The frame under x, and the x where a frame starts, in the strip's coordinates.
    int32_t FrameAt(int x) const;
    int XOf(int32_t frame) const;
    // The picture slots shown now.
    const std::vector<HXStripModel::Slot>& Slots() const { return m_slots; }
    QRect PictureRow() const;
    QRect WaveRow() const;
    // From any thread: new pictures or levels are ready.
    void NoteNewResults();

    QSize sizeHint() const override;

signals:
    void seekRequested(int32_t frame);
    // An end of the selection dragged to `frame`.
    void selectionEndMoved(bool start, int32_t frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Drag { None, Scrub, Start, End };
    QRect Canvas() const;
    int PictureWidth() const;
    void UpdateSlots();
    void PaintPictures(QPainter& painter);
    void PaintWave(QPainter& painter);
    void MoveTo(int x);

    HXStripModel& m_model;
    QSlider* m_zoomSlider = nullptr;
    int32_t m_frames = 0;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int32_t m_current = 0;
    int32_t m_first = 0;
    int32_t m_last = -1;
    int m_zoom = 0;
    int32_t m_origin = 0; // first frame shown
    std::vector<HXStripModel::Slot> m_slots;
    Drag m_drag = Drag::None;
    std::atomic<bool> m_repaintPosted{false};
};
