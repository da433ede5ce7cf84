// Projects on the command line: convert --save-project writes the session's movie as one;
// render and info rebuild a project's movie by running the operations its entries record.
#pragma once

#include <string>
#include <string_view>

#include "HXCliSession.h"

// kExitOk, or the exit status after saying why the project was not written.
int SaveSessionProject(HXCliSession& session, const std::string& projectPath);
// Checks the project and everything it names, then opens its base file and runs its entries;
// kExitOk, or the exit status after one message (nothing opened when the check fails).
int OpenProject(HXCliSession& session, const std::string& projectPath);
