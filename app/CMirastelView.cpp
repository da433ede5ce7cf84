#include "CMirastelView.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CMirastelDoc.h"

namespace {

// The start-up benchmark sets MIRASTEL_EXIT_AFTER_FIRST_FRAME: the program then ends once
// the first frame is on the screen, reporting its peak resident memory on stderr.
bool ExitAfterFirstFrame() {
    static const bool wanted = std::getenv("MIRASTEL_EXIT_AFTER_FIRST_FRAME") != nullptr;
    return wanted;
}

void ReportPeakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::fprintf(stderr, "mirastel: first frame shown, peak %s\n", line.substr(6).c_str());
        }
    }
}

} // namespace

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
    if (HasFrameShown()) {
        NoteFramePainted();
    }
}

void CMirastelView::NoteFramePainted() {
    static bool reported = false;
    if (ExitAfterFirstFrame() && !reported) {
        reported = true;
        ReportPeakMemory();
        // Once the painted frame has gone to the screen; the clean-up is not measured.
        QTimer::singleShot(0, [] {
            std::fflush(stderr);
            std::_Exit(0);
        });
    }
}
