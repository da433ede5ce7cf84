// Progress of the command-line tool: a line on stderr when wanted, and Ctrl-C as the
// progress dialog's Cancel button.
#pragma once

#include "HXProgress.h"

// Makes the first SIGINT, SIGTERM or SIGHUP a request to cancel; a second one ends the program
// the usual way. A write past the file-size limit fails instead of ending the program.
void InstallInterruptHandler();
bool WasInterrupted();

class HXCliProgress : public HXConsoleProgress {
public:
    explicit HXCliProgress(bool visible) : HXConsoleProgress(visible) {}
    bool IsCancelled() const override;
};
