// Sets the size of the shared frame thread pool for one test and restores it afterwards.
#pragma once

#include "HXThreadPool.h"

class HXPoolThreads {
public:
    HXPoolThreads() : m_saved(HXThreadPool::Shared().Threads()) {}
    ~HXPoolThreads() { HXThreadPool::Shared().SetThreads(m_saved); }
    HXPoolThreads(const HXPoolThreads&) = delete;
    HXPoolThreads& operator=(const HXPoolThreads&) = delete;

    void Set(unsigned threads) { HXThreadPool::Shared().SetThreads(threads); }

private:
    unsigned m_saved;
};
