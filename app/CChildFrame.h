// A movie window: one document and its view. Closing it asks to save a changed movie; the
// document goes with the window.
#pragma once

#include <QMdiSubWindow>

#include <memory>

class CMirastelDoc;
class CMirastelView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(std::unique_ptr<CMirastelDoc> document, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CMirastelDoc& GetDocument() const { return *m_document; }
    CMirastelView* GetView() const { return m_view; }
    // Shows the first frame and fits the window to it.
    void InitialUpdateFrame();
    void UpdateTitle();

signals:
    void viewStateChanged();
    void firstPaint();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FitIntoArea();

    std::unique_ptr<CMirastelDoc> m_document;
    CMirastelView* m_view;
};
