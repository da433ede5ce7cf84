// A point filter whose channel functions are three lookup tables, rebuilt from its levels
// whenever they change.
#pragma once

#include "ImageFilterSpace/PointProcessFilter.h"

namespace ImageFilterSpace {

// Maps each colour channel through its own table in m_tables, for single pixels and palette
// entries alike. The Modify methods pass one object as both source and target to the Copy methods,
// which works because no channel's result depends on another channel. Palette copies leave the
// target's fourth byte as it was. Tables() exposes the same tables to the base class.
class TableFilter : public PointProcessFilter {
public:
    void ModifyPixel24(Pixel24& pixel) override { CopyPixel24(pixel, pixel); }
    void ModifyPaletteColour(MRPRGBQUAD& colour) override { CopyPaletteColour(colour, colour); }
    void CopyPixel24(Pixel24& source, Pixel24& target) override {
        target = {m_tables.blue[source.blue], m_tables.green[source.green],
                  m_tables.red[source.red]};
    }
    void CopyPaletteColour(MRPRGBQUAD& source, MRPRGBQUAD& target) override {
        target.rgbBlue = m_tables.blue[source.rgbBlue];
        target.rgbGreen = m_tables.green[source.rgbGreen];
        target.rgbRed = m_tables.red[source.rgbRed];
    }

protected:
    TableFilter() = default;
    TableFilter(const TableFilter&) = default;
    TableFilter& operator=(const TableFilter&) = default;
    ~TableFilter() = default;

    const ChannelTables* Tables() const override { return &m_tables; }

    ChannelTables m_tables;
};

} // namespace ImageFilterSpace
