// The dialogs a plug-in hands to mrpsupport for one options call.
#pragma once

#include <memory>

#include "GeneralSpace/Dialogs.h"

namespace mrpdialogs {

// Dialogs for the host's window handle; null without a window or a Qt application, or in a
// build without Qt.
std::unique_ptr<GeneralSpace::Dialogs> MakeDialogs(void* parent);

} // namespace mrpdialogs
