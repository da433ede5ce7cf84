// Builds without the Qt targets have no dialogs to show.
#include "plugin_dialogs.h"

namespace hxbmp24 {

bool ShowOptionsDialog(Hxbmp24Options& /*options*/, void* /*parent*/) {
    return false;
}
bool ShowAboutBox(void* /*parent*/) {
    return false;
}

} // namespace hxbmp24
