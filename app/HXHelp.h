// The help book: HTML pages in the "help" folder beside the program, or in share/doc/mirastel/help
// of the installed tree the program runs from (doc/help in the source tree), one anchor per help
// context, shown in the help window.
#pragma once

#include <QString>

class QWidget;

// The help context of a dialog; 0 when the dialog has none.
int HelpContextOf(int dialogId);
// The page and anchor of a help context, as a file URL; the contents page for 0.
QString HelpUrl(int context);
// The folder the help pages are read from.
QString HelpFolder();
// The same for a program in programFolder.
QString HelpFolderOf(const QString& programFolder);

// Shows the dialog's topic, or the contents when the dialog has none.
void ShowDialogHelp(int dialogId);
// Shows the contents page.
void ShowHelpContents();
// The help window, made on first use; null before that.
QWidget* HelpWindow();
