/*
 * Shows a 256-entry colour table as a clickable grid and keeps the index of the chosen entry. The
 * grid holds no state: it paints from the dialog's colours and index, and passes a left click to
 * Select, which updates the index, the label and the grid together. The index moves at once on a
 * click, so a caller must check the dialog's result before using it.
 */
#include "HXPaletteDialog.h"

#include "HXDialogIds.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

// The 16 x 16 cells, 2 pixels in from the left and top edges.
class HXPaletteDialog::Grid : public QWidget {
public:
    explicit Grid(HXPaletteDialog& owner) : QWidget(&owner), m_owner(owner) {
        setMinimumSize(16 * 20 + 4, 16 * 14 + 4);
    }

    // The division drops any remainder, so up to 15 spare pixels stay unused at the right and
    // bottom. At the minimum size a cell is 20 x 14, and index 35 (column 3, row 2) starts at 62,
    // 30.
    QRect Cell(int index) const {
        const int cellWidth = (width() - 4) / kColumns;
        const int cellHeight = (height() - 4) / kColumns;
        return {2 + (index % kColumns) * cellWidth, 2 + (index / kColumns) * cellHeight, cellWidth,
                cellHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int index = 0; index < kEntries; ++index) {
            const QRect cell = Cell(index);
            // All cells have the same size, so one that is too small ends the whole paint.
            if (cell.width() < 1 || cell.height() < 1) {
                return;
            }
            const bool selected = index == m_owner.m_index;
            painter.setPen(selected ? QColor(Qt::black) : QColor(192, 192, 192));
            // drawRect with a thin pen covers one pixel more than the rectangle's size, hence the
            // extra -1 on the right and bottom of both frames.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.setPen(QColor(128, 128, 128));
            painter.drawRect(cell.adjusted(2, 2, -3, -3));
            const MRPRGBQUAD& entry = m_owner.m_colours[std::size_t(index)];
            painter.fillRect(cell.adjusted(3, 3, -3, -3),
                             QColor(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        const QPoint point = event->position().toPoint();
        for (int index = 0; index < kEntries; ++index) {
            if (Cell(index).contains(point)) {
                m_owner.Select(index);
                return;
            }
        }
    }

private:
    HXPaletteDialog& m_owner;
};

HXPaletteDialog::HXPaletteDialog(std::span<const MRPRGBQUAD> colours, int index, QWidget* parent)
    : HXDialogBase(HXDialogId::kPalette, parent),
      m_grid(HXWithId(new Grid(*this), HXDialogId::kPaletteGrid)),
      m_label(HXWithId(new QLabel(this), HXDialogId::kPaletteLabel)) {
    setWindowTitle(QStringLiteral("Palette"));
    // The copy frees the caller's table after construction, and a table longer than 256 entries is
    // cut.
    std::copy_n(colours.begin(), std::min<std::size_t>(colours.size(), kEntries),
                m_colours.begin());
    m_index = std::clamp(index, 0, kEntries - 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_label);
    layout->addWidget(MakeButtons());
    m_label->setText(LabelText());
}

void HXPaletteDialog::Select(int index) {
    if (index < 0 || index >= kEntries) {
        return;
    }
    m_index = index;
    m_label->setText(LabelText());
    m_grid->update();
}

QString HXPaletteDialog::LabelText() const {
    const MRPRGBQUAD& entry = m_colours[std::size_t(m_index)];
    return QStringLiteral("Palette Index: %1\t\tR: %2, G: %3, B: %4")
        .arg(m_index)
        .arg(entry.rgbRed)
        .arg(entry.rgbGreen)
        .arg(entry.rgbBlue);
}
