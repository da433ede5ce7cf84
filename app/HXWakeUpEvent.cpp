/*
 * Merges wake-ups: the first Set posts an event to this object, and further calls post nothing
 * until that event is delivered.
 */
#include "HXWakeUpEvent.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace {
const QEvent::Type kWakeUp = static_cast<QEvent::Type>(QEvent::registerEventType());
}

HXWakeUpEvent::HXWakeUpEvent(std::function<void()> handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

void HXWakeUpEvent::Set() {
    if (!m_pending.exchange(true)) {
        QCoreApplication::postEvent(this, new QEvent(kWakeUp));
    }
}

bool HXWakeUpEvent::event(QEvent* event) {
    if (event->type() != kWakeUp) {
        return QObject::event(event);
    }
    // Cleared before the handler runs, so a Set during the handler posts a new event and is not
    // lost.
    m_pending = false;
    if (m_handler) {
        m_handler();
    }
    return true;
}
