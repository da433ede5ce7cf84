/*
 * Runs one job at a time on its own thread through a single future, which Busy polls and Wait
 * empties.
 */
#include "HXBackgroundWriter.h"

#include <chrono>
#include <cstdint>
#include <span>

#include "HXReplacingFile.h"

HXBackgroundWriter::~HXBackgroundWriter() {
    Wait();
}

bool HXBackgroundWriter::Start(std::string path, std::string bytes) {
    // The job owns both strings, so the caller's may go before the write ends.
    return Run([path = std::move(path), bytes = std::move(bytes)] {
        return HXWriteFileReplacing(
            path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    });
}

bool HXBackgroundWriter::Run(std::function<bool()> job) {
    if (Busy()) {
        return false;
    }
    Wait();
    m_writing = std::async(std::launch::async, std::move(job));
    return true;
}

bool HXBackgroundWriter::Busy() const {
    return m_writing.valid() &&
           m_writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool HXBackgroundWriter::Wait() {
    if (m_writing.valid()) {
        // get() leaves the future invalid, so a repeated Wait returns the kept result at once.
        m_written = m_writing.get();
    }
    return m_written;
}
