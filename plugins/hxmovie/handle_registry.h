// Hands out plug-in handles for owned objects and checks every handle the host passes back,
// so a stale or foreign value is refused instead of followed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "mrpplugin.h"

namespace hxmovie {

template <typename T> class HandleRegistry {
public:
    MRPHANDLE Add(std::unique_ptr<T> object) {
        if (!object) {
            return MRP_INVALID_HANDLE;
        }
        std::lock_guard lock(m_mutex);
        const MRPHANDLE handle = m_next++;
        m_objects.emplace(handle, std::move(object));
        return handle;
    }

    // The object stays valid while the host keeps the handle open: the host never closes a
    // handle while it reads through it.
    T* Find(MRPHANDLE handle) {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second.get();
    }

    std::unique_ptr<T> Remove(MRPHANDLE handle) {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end()) {
            return nullptr;
        }
        std::unique_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

private:
    std::mutex m_mutex;
    std::map<MRPHANDLE, std::unique_ptr<T>> m_objects;
    MRPHANDLE m_next = 1;
};

} // namespace hxmovie
