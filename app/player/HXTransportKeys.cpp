#include "HXTransportKeys.h"

#include <QKeyEvent>

#include "HXPlayerIds.h"

using namespace HXPlayerId;

int TransportKeyCommand(const QKeyEvent& event) {
    const bool alt = event.modifiers().testFlag(Qt::AltModifier);
    // The letter keys of the common editors, only when typed alone: with Ctrl or Alt they
    // belong to the menus.
    const bool plain =
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
        Qt::NoModifier;
    switch (event.key()) {
    case Qt::Key_Left:
        return kPreviousFrame;
    case Qt::Key_Right:
        return kNextFrame;
    case Qt::Key_Home:
        return kStart;
    case Qt::Key_End:
        return kEnd;
    case Qt::Key_PageDown:
        return kPageDown;
    case Qt::Key_PageUp:
        return kPageUp;
    case Qt::Key_Space:
        return alt ? kPlayBackwardsOrStop : kPlayOrStop;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return kFastForward;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return kRewind;
    case Qt::Key_S:
        return alt ? kMarkStart : 0;
    case Qt::Key_N:
        return alt ? kMarkEnd : 0;
    case Qt::Key_J:
        return plain ? kShuttleBackwards : 0;
    case Qt::Key_K:
        return plain ? kShuttleStop : 0;
    case Qt::Key_L:
        return plain ? kShuttleForwards : 0;
    // I and O mark the selection's ends as the Start and End buttons do.
    case Qt::Key_I:
        return plain ? kMarkStart : 0;
    case Qt::Key_O:
        return plain ? kMarkEnd : 0;
    default:
        return 0;
    }
}
