// The lockable base of sources, filters and the player: one recursive lock per object.
#pragma once

#include <mutex>

class HXExclusiveObject {
public:
    HXExclusiveObject() = default;
    virtual ~HXExclusiveObject() = default;
    HXExclusiveObject(const HXExclusiveObject&) = delete;
    HXExclusiveObject& operator=(const HXExclusiveObject&) = delete;

    std::recursive_mutex& GetCriticalSection() const { return m_lock; }

private:
    mutable std::recursive_mutex m_lock;
};

// Scope guard over a recursive lock that may be entered several times and is left as many
// times on destruction. Built without a target or unlocked, it is locked later with Lock().
class HXExclusiveLock {
public:
    HXExclusiveLock() = default;
    explicit HXExclusiveLock(std::recursive_mutex& target, bool lockNow = true);
    explicit HXExclusiveLock(const HXExclusiveObject& object, bool lockNow = true)
        : HXExclusiveLock(object.GetCriticalSection(), lockNow) {}
    ~HXExclusiveLock();
    HXExclusiveLock(const HXExclusiveLock&) = delete;
    HXExclusiveLock& operator=(const HXExclusiveLock&) = delete;

    void SetTarget(std::recursive_mutex& target);
    void Lock();
    void Unlock();
    int Count() const;

private:
    mutable std::mutex m_state;
    std::recursive_mutex* m_target = nullptr;
    int m_count = 0;
};
