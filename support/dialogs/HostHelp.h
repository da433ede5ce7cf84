// F1 in mrpsupport's dialogs opens the host editor's help. The dialogs have no topics of
// their own in the editor's help book, so F1 asks for its contents, through the editor's
// "Help Topics" command: the action that carries the command id as its object name on one of
// the host's windows. A host without that command shows nothing.
#pragma once

class QWidget;

namespace mrpdialogs {

// The editor's "Help Topics" command id.
inline constexpr int kHelpTopicsCommand = 57667;

// Triggers the host's help command, looking first in the window that owns `dialog`; false
// when no host window offers it.
bool ShowHostHelp(QWidget& dialog);

// Makes F1 anywhere in `dialog` call ShowHostHelp. The key's press and release go no further,
// so no control also acts on it.
void HandleHelpKey(QWidget& dialog);

} // namespace mrpdialogs
