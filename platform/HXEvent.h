// Events in the manner the chain and the player use them: manual or automatic reset, an
// initial state, timed waits, and waiting for any one of several events.
#pragma once

#include <cstdint>
#include <span>

class HXEvent {
public:
    enum class Reset { Manual, Automatic };
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;
    static constexpr int kTimeout = -1;

    explicit HXEvent(Reset reset = Reset::Manual, bool signalled = false);
    HXEvent(const HXEvent&) = delete;
    HXEvent& operator=(const HXEvent&) = delete;

    void Set();
    void ResetEvent();
    bool IsSet() const;
    // True when the event was (or became) signalled within the time-out.
    bool Wait(uint32_t milliseconds = kInfinite);

    // Index of the first signalled event, or kTimeout. An automatic event that is reported is
    // reset, as it is for a single waiter.
    static int WaitForAny(std::span<HXEvent* const> events, uint32_t milliseconds = kInfinite);

private:
    const Reset m_reset;
    bool m_signalled;
};
