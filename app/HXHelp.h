// The help book: HTML pages in the "help" folder beside the program (doc/help in the source
// tree), one anchor per help context, shown in the help window.
#pragma once

#include <QString>

class QWidget;

// The help context of a dialog; 0 when the dialog has none.
int HelpContextOf(int dialogId);
// The page and anchor of a help context, as a file URL; the contents page for 0.
QString HelpUrl(int context);
// The folder the help pages are read from.
QString HelpFolder();

// Shows the dialog's topic, or the contents when the dialog has none.
void ShowDialogHelp(int dialogId);
// Shows the contents page.
void ShowHelpContents();
// The help window, made on first use; null before that.
QWidget* HelpWindow();
