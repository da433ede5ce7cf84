/*
 * Accepts each option dialog without showing it, first copying prepared resize or transparent
 * settings into a matching dialog and then clearing them; a null settings pointer is refused.
 */
#include "HXCliFilterDialogs.h"

bool HXCliFilterDialogs::RunFilterOptions(std::string_view dialog, HXWindow, void* settings) {
    if (settings == nullptr) {
        return false;
    }
    if (dialog == HXResizeEditFilter::kDialog && resize) {
        *static_cast<HXResizeSettings*>(settings) = *resize;
        resize.reset();
    } else if ((dialog == HXTransparentFilter::kDialog ||
                dialog == HXUnderlayEditFilter::kDialog) &&
               transparent) {
        *static_cast<HXTransparentSettings*>(settings) = *transparent;
        transparent.reset();
    }
    return true;
}
