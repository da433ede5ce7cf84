// "Palette": picks one entry of a colour table from a grid of 16 x 16 cells.
#pragma once

#include "HXDialogBase.h"
#include "mrpmedia.h"

#include <array>
#include <span>

class QLabel;

class HXPaletteDialog : public HXDialogBase {
public:
    static constexpr int kEntries = 256;
    static constexpr int kColumns = 16;

    // Entries beyond the table's end are black.
    HXPaletteDialog(std::span<const MRPRGBQUAD> colours, int index, QWidget* parent);

    int SelectedIndex() const { return m_index; }
    void Select(int index);
    QString LabelText() const;

    class Grid;

private:
    std::array<MRPRGBQUAD, kEntries> m_colours{};
    int m_index = 0;
    Grid* m_grid;
    QLabel* m_label;
};
