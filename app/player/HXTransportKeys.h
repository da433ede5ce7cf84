// The transport keys that the bar and the movie view share.
#pragma once

class QKeyEvent;

// The command id a key stands for, or 0.
int TransportKeyCommand(const QKeyEvent& event);
