#include "CChildFrame.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>
#include <QStyle>

#include "CMirastelDoc.h"
#include "CMirastelView.h"
#include "HXWindowPlacement.h"

// The view is created from *m_document, so m_document must stay declared before m_view.
CChildFrame::CChildFrame(std::unique_ptr<CMirastelDoc> document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(std::move(document)),
      m_view(CreateMovieView(*m_document, this)) {
    setObjectName(QStringLiteral("movieWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_view);
    setWindowIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    connect(m_view, &CMirastelView::stateChanged, this, [this] {
        UpdateTitle();
        emit viewStateChanged();
    });
    connect(m_view, &CMirastelView::firstPaint, this, &CChildFrame::firstPaint);
}

CChildFrame::~CChildFrame() {
    // The view leaves the document before the document goes.
    setWidget(nullptr);
    // Left to Qt, the view would be deleted by the base class destructor, when the m_document
    // member is already gone.
    delete m_view;
    m_view = nullptr;
    m_document.reset();
}

void CChildFrame::InitialUpdateFrame() {
    m_view->OnInitialUpdate();
    UpdateTitle();
    adjustSize();
    FitIntoArea();
    show();
    m_view->setFocus(Qt::OtherFocusReason);
}

// A new window shows whole, its transport bar included: the picture gets a zoom that fits the
// main window's free area, and the window is moved into that area.
void CChildFrame::FitIntoArea() {
    QMdiArea* area = mdiArea();
    if (area == nullptr) {
        return;
    }
    // The main window may not have laid itself out since it was shown or resized.
    if (QLayout* layout = area->window()->layout()) {
        layout->activate();
    }
    const QRect room = area->viewport()->rect();
    const QSize border = size() - m_view->size();
    resize(m_view->FitInto(room.size() - border) + border);
    setGeometry(HXWindowPlacement::FitInside(geometry(), room));
}

void CChildFrame::UpdateTitle() {
    QString title = QString::fromStdString(m_document->GetTitle());
    if (m_document->IsModified()) {
        title += QStringLiteral(" *");
    }
    setWindowTitle(title);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (!m_document->SaveModified()) {
        event->ignore();
        return;
    }
    m_document->StopPlayback();
    event->accept();
    QMdiSubWindow::closeEvent(event);
}
