// Sockets for the shell's tests.
#pragma once

#include <QString>

// Binds a local socket at `path` and closes it without removing the file, as a program that
// was killed leaves it.
bool LeaveSocketBehind(const QString& path);
