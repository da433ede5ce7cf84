/*
 * Hands the main window to the filter's ModifyOptions, whose answer is returned.
 */
#include "HXDocumentDialogs.h"

#include "HXEditFilter.h"

bool HXDocumentDialogs::SetUpColourReduction(HXEditFilter& filter) {
    return filter.ModifyOptions(MainWindow());
}
