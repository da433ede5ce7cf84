/*
 * Hands out no dialogs, whatever the parent, and needs no Qt.
 */
#include "PluginDialogs.h"

namespace mrpdialogs {

std::unique_ptr<GeneralSpace::Dialogs> MakeDialogs(void*) {
    return nullptr;
}

} // namespace mrpdialogs
