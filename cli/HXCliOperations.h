// The operations of convert, frame and build, each carried out by the document command the
// editor runs for it.
#pragma once

#include "HXCliSession.h"

// kExitOk, or the exit status after the failing operation said why.
int RunOperations(HXCliSession& session);
// Applies the edit filter of --filter NAME[:KEY=VALUE,...].
int RunFilterOperation(HXCliSession& session, const HXCliOperation& op);
// The processing script, one row per entry as the Processing Script dialog lists it.
void PrintScript(const HXVideoSourceManager& manager);
