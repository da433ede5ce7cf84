#include "CMirastelView.h"

#include "CMirastelDoc.h"

CMirastelView::CMirastelView(CMirastelDoc& document, QWidget* parent)
    : QWidget(parent), m_document(document) {
    m_document.AddView(this);
}

CMirastelView::~CMirastelView() {
    m_document.RemoveView(this);
}

bool CMirastelView::GetEstimateText(std::string& text) const {
    text.clear();
    return false;
}

void CMirastelView::paintEvent(QPaintEvent* event) {
    if (!m_painted) {
        m_painted = true;
        emit firstPaint();
    }
    Paint(event);
}
