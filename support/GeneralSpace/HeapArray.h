// An owning array of T: a pointer and an element count. Moving leaves the source empty and
// frees the target's old storage first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace GeneralSpace {

template <typename T> class HeapArray {
public:
    HeapArray() = default;
    // Zero-filled storage for count elements.
    explicit HeapArray(unsigned count) { Allocate(count); }
    HeapArray(const T* data, unsigned count) {
        Allocate(count);
        std::copy_n(data, count, m_data.get());
    }
    HeapArray(const HeapArray& other) : HeapArray(other.Data(), other.Count()) {}
    HeapArray(HeapArray&& other) noexcept { *this = std::move(other); }
    HeapArray& operator=(const HeapArray& other) {
        if (this != &other) {
            HeapArray copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    HeapArray& operator=(HeapArray&& other) noexcept {
        if (this != &other) {
            m_data = std::move(other.m_data);
            m_count = other.m_count;
            other.m_count = 0;
        }
        return *this;
    }
    ~HeapArray() = default;

    // Replaces the contents with count zero-filled elements.
    void Allocate(unsigned count) {
        m_data.reset();
        m_count = 0;
        if (count != 0) {
            m_data = std::make_unique<T[]>(count);
            m_count = count;
        }
    }
    void Free() {
        m_data.reset();
        m_count = 0;
    }

    T* Data() { return m_data.get(); }
    const T* Data() const { return m_data.get(); }
    unsigned Count() const { return m_count; }
    T& operator[](std::size_t index) { return m_data[index]; }
    const T& operator[](std::size_t index) const { return m_data[index]; }

private:
    std::unique_ptr<T[]> m_data;
    unsigned m_count = 0;
};

} // namespace GeneralSpace
