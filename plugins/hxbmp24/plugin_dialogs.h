// The plug-in's two dialogs, behind a seam so that the filter code needs no toolkit.
#ifndef HXBMP24_PLUGIN_DIALOGS_H
#define HXBMP24_PLUGIN_DIALOGS_H

#include "hxbmp24_options.h"

namespace hxbmp24 {

// Both return false without showing anything when there is no application object or no
// parent window.
bool ShowOptionsDialog(Hxbmp24Options& options, void* parent);
bool ShowAboutBox(void* parent);

} // namespace hxbmp24

#endif
