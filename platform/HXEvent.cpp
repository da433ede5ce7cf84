#include "HXEvent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The lock and the condition outlive the program's static destructors: a program may end by
// exit() (the display went away, a fatal message) while the player's threads still wait on an
// event, and destroying a condition that has waiters blocks the exit for ever.
template <class T> union NeverDestroyed {
    NeverDestroyed() : value() {}
    ~NeverDestroyed() {}
    T value;
};

// Events are few and signalled rarely (stream idle, player commands), so one lock and one
// condition for all of them keeps wait-for-any simple and free of lost wake-ups.
std::mutex& EventMutex() {
    static NeverDestroyed<std::mutex> mutex;
    return mutex.value;
}

std::condition_variable& EventChanged() {
    static NeverDestroyed<std::condition_variable> changed;
    return changed.value;
}

} // namespace

HXEvent::HXEvent(Reset reset, bool signalled) : m_reset(reset), m_signalled(signalled) {}

void HXEvent::Set() {
    {
        std::lock_guard guard(EventMutex());
        m_signalled = true;
    }
    EventChanged().notify_all();
}

void HXEvent::ResetEvent() {
    std::lock_guard guard(EventMutex());
    m_signalled = false;
}

bool HXEvent::IsSet() const {
    std::lock_guard guard(EventMutex());
    return m_signalled;
}

bool HXEvent::Wait(uint32_t milliseconds) {
    HXEvent* self = this;
    return WaitForAny(std::span<HXEvent* const>(&self, 1), milliseconds) == 0;
}

int HXEvent::WaitForAny(std::span<HXEvent* const> events, uint32_t milliseconds) {
    std::unique_lock lock(EventMutex());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]->m_signalled) {
                if (events[i]->m_reset == Reset::Automatic) {
                    events[i]->m_signalled = false;
                }
                return static_cast<int>(i);
            }
        }
        if (milliseconds == kInfinite) {
            EventChanged().wait(lock);
        } else if (EventChanged().wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: a Set may have raced the time-out.
            for (std::size_t i = 0; i < events.size(); ++i) {
                if (events[i]->m_signalled) {
                    if (events[i]->m_reset == Reset::Automatic) {
                        events[i]->m_signalled = false;
                    }
                    return static_cast<int>(i);
                }
            }
            return kTimeout;
        }
    }
}
