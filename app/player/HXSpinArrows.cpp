#include "HXSpinArrows.h"

// A box as narrow as its arrows would show a sliver of the number.
QString HXSpinArrows::textFromValue(int /*value*/) const {
    return {};
}
