// The view of a movie window: the player above, the transport bar along the bottom. It reopens
// the player whenever the document changes, offers the zoom and keyboard transport commands,
// shows the playback estimate, and gives the document its playback services.
#pragma once

#include <QImage>

#include <memory>

#include "CMirastelView.h"
#include "HXPlayerLayout.h"
#include "HXPlayerSink.h"
#include "HXVCRBarDocument.h"

class HXPlayerStripReader;
class HXStripModel;
class HXStripWidget;
class HXVCRBar;
class HXVideoPlayerWnd;
class HXWakeUpEvent;

class HXPlayerView : public CMirastelView, private HXPlayerHost, private HXVCRBarDocument {
    Q_OBJECT
public:
    HXPlayerView(CMirastelDoc& document, QWidget* parent);
    ~HXPlayerView() override;

    // The document's playback services.
    void StopPlayback() override;
    void SuspendPlayback() override;
    void ResumePlayback() override;
    int32_t GetCurrentFrame() const override;
    int GetMeasuredPlaybackRate() override;
    void OnUpdate(void* sender, int64_t hint, void* data) override;
    void OnSelectionChanged(int32_t first, int32_t last) override;
    void OnStreamFlagsChanged(bool video, bool sound) override;

    bool IdleUpdate() override;
    bool GetEstimateText(std::string& text) const override;
    void OnInitialUpdate() override;
    QSize FitInto(const QSize& room) override;

    // The view's commands (zoom, keyboard transport); false for an id it does not know.
    bool RunCommand(int id);
    bool IsZoomChecked(int id) const;
    bool HasViewCommand(uint32_t command) const override;
    bool IsViewCommandEnabled(uint32_t command) const override;
    bool IsViewCommandChecked(uint32_t command) const override;
    void OnViewCommand(uint32_t command) override;
    HXVideoPlayerWnd& GetPlayerWindow() const { return *m_playerWnd; }
    // The picture shown now; null under a message or before the first frame.
    QImage CurrentImage() const;
    HXVCRBar& GetBar() const { return *m_bar; }
    HXStripModel& GetStripModel() const { return *m_stripModel; }
    // The smallest size the movie window may take.
    QSize GetMinTrackSize() const;

    QSize sizeHint() const override;

protected:
    void Paint(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // HXPlayerHost
    bool GetSelection(int32_t& first, int32_t& last) const override;
    bool GetVideoFlag() const override;
    bool GetSoundFlag() const override;
    void WakeUp() override;
    // HXVCRBarDocument
    void SetSelection(int32_t first, int32_t last) override;
    void SetVideoFlag(bool on) override;
    void SetSoundFlag(bool on) override;

    void LayOutChildren();
    // The height the strip takes under the picture, 0 while hidden.
    int StripHeight() const;
    void ShowMovieInStrip();
    void SuspendStrip();
    // The view's size with the picture at `zoom`; a stretched picture keeps its own size.
    QSize SizeAtZoom(HXZoom zoom) const;

    std::unique_ptr<HXWakeUpEvent> m_wakeUp;
    HXVideoPlayerWnd* m_playerWnd = nullptr;
    HXVCRBar* m_bar = nullptr;
    std::unique_ptr<HXPlayerStripReader> m_stripReader;
    std::unique_ptr<HXStripModel> m_stripModel;
    HXStripWidget* m_strip = nullptr;
    bool m_stripShown = true;
    bool m_pausedForEdit = false;
};
