// The plain view of a movie window: the current frame, scaled to fit, with the selection and
// position in a line below. Left/Right/Home/End move the current frame; with Shift they extend
// the selection. Frames are read with the streams opened only for the read, so the chain is
// idle whenever an edit waits for it.
#pragma once

#include <QImage>

#include <cstdint>

#include "CMirastelView.h"

class HXFrameView : public CMirastelView {
    Q_OBJECT
public:
    HXFrameView(CMirastelDoc& document, QWidget* parent);

    void StopPlayback() override {}
    void SuspendPlayback() override {}
    void ResumePlayback() override {}
    int32_t GetCurrentFrame() const override { return m_current; }
    // Nothing plays, so the rate is never low.
    int GetMeasuredPlaybackRate() override { return 100; }
    void OnUpdate(void* sender, int64_t hint, void* data) override;
    void OnSelectionChanged(int32_t first, int32_t last) override;
    void OnInitialUpdate() override;
    bool HasFrameShown() const override { return !m_image.isNull(); }

    void SetCurrentFrame(int32_t frame);
    // The frame last drawn, as shown; null before one was read.
    const QImage& CurrentImage() const { return m_image; }

    QSize sizeHint() const override;

protected:
    void Paint(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ReadCurrentFrame();
    int32_t FrameCount() const;

    int32_t m_current = 0;
    int32_t m_anchor = -1;
    QImage m_image;
};
