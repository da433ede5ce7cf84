// A movie window's view: what the main frame and the application ask of it, whatever draws
// the movie. CreateMovieView makes the view the editor uses.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

#include "HXDocumentView.h"

class CMirastelDoc;

class CMirastelView : public QWidget, public HXDocumentView {
    Q_OBJECT
public:
    CMirastelView(CMirastelDoc& document, QWidget* parent);
    ~CMirastelView() override;

    CMirastelDoc& GetDocument() const { return m_document; }
    // The idle refresh: the transport's state and the status panes. True to ask for more.
    virtual bool IdleUpdate() { return false; }
    // The playback estimate pane's text; false when the pane is to be disabled.
    virtual bool GetEstimateText(std::string& text) const;
    // The first update after the window opens: the movie's first frame.
    virtual void OnInitialUpdate() = 0;
    // The size the view takes in a window whose room for it is `room`, choosing a zoom of
    // the picture that lets the view fit if it can.
    virtual QSize FitInto(const QSize& /*room*/) { return sizeHint(); }
    // Commands the view carries out itself (the zoom of the picture): whether it knows the
    // command, and then whether it is enabled and checked.
    virtual bool HasViewCommand(uint32_t /*command*/) const { return false; }
    virtual bool IsViewCommandEnabled(uint32_t /*command*/) const { return false; }
    virtual bool IsViewCommandChecked(uint32_t /*command*/) const { return false; }
    virtual void OnViewCommand(uint32_t /*command*/) {}
    // Whether a frame of the movie is on the screen.
    virtual bool HasFrameShown() const { return false; }

signals:
    // Emitted on the first paint of a view, when the filter menus are due.
    void firstPaint();
    // The selection, the current frame or the movie changed: menus need a fresh look.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the view's content; the base emits firstPaint once before the first call.
    virtual void Paint(QPaintEvent* event) = 0;
    // A frame of the movie has just been painted, by the view or by a child window of it.
    void NoteFramePainted();

private:
    CMirastelDoc& m_document;
    bool m_painted = false;
};

// The view of a new movie window.
CMirastelView* CreateMovieView(CMirastelDoc& document, QWidget* parent);
