/*
 * Hands out the dialogs last installed, or one shared set that shows nothing while the installed
 * pointer is null; installing returns the previous pointer and takes no ownership.
 */
#include "HXFilterDialogs.h"

#include <atomic>

namespace {

HXFilterDialogs& DefaultDialogs() {
    static HXFilterDialogs dialogs;
    return dialogs;
}

std::atomic<HXFilterDialogs*> g_dialogs{nullptr};

} // namespace

HXFilterDialogs& GetFilterDialogs() {
    HXFilterDialogs* dialogs = g_dialogs.load();
    return dialogs != nullptr ? *dialogs : DefaultDialogs();
}

HXFilterDialogs* SetFilterDialogs(HXFilterDialogs* dialogs) {
    return g_dialogs.exchange(dialogs);
}
