/*
 * Counts how often a guard has entered its recursive lock, so that destruction leaves it exactly
 * as often. A separate mutex protects the count and the target pointer.
 */
#include "HXExclusiveObject.h"

HXExclusiveLock::HXExclusiveLock(std::recursive_mutex& target, bool lockNow) : m_target(&target) {
    if (lockNow) {
        Lock();
    }
}

HXExclusiveLock::~HXExclusiveLock() {
    std::lock_guard guard(m_state);
    for (; m_count > 0; --m_count) {
        m_target->unlock();
    }
}

// Ignored while the lock is held, since later unlocks would otherwise go to a mutex this guard
// never entered.
void HXExclusiveLock::SetTarget(std::recursive_mutex& target) {
    std::lock_guard guard(m_state);
    if (m_count == 0) {
        m_target = &target;
    }
}

void HXExclusiveLock::Lock() {
    std::recursive_mutex* target = nullptr;
    {
        std::lock_guard guard(m_state);
        target = m_target;
    }
    if (target == nullptr) {
        return;
    }
    // Taken outside the state lock so that a guard blocked here does not stall Count().
    target->lock();
    std::lock_guard guard(m_state);
    ++m_count;
}

void HXExclusiveLock::Unlock() {
    std::lock_guard guard(m_state);
    if (m_count > 0) {
        m_target->unlock();
        --m_count;
    }
}

int HXExclusiveLock::Count() const {
    std::lock_guard guard(m_state);
    return m_count;
}
