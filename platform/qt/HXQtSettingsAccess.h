// One use of the settings file through QSettings, made safe against Qt's cache of the file.
//
// Qt keeps the parsed file per process and reads it again only when its size or its time of
// modification, in milliseconds, changed. The kernel stamps files with a coarse clock, so
// another process that rewrites the file within one tick with as many bytes goes unseen: a
// read would give the older value and a write would bring it back. Each use therefore looks
// at the file first; when it was replaced since Qt last saw it but would look unchanged to
// Qt, its modification time is moved on by a millisecond, which makes Qt read it again.
// Uses are serialised within the process.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

class HXQtSettingsAccess {
public:
    explicit HXQtSettingsAccess(const std::filesystem::path& file);
    // Notes the file as Qt has now seen it. Destroy the QSettings object before this.
    ~HXQtSettingsAccess();
    HXQtSettingsAccess(const HXQtSettingsAccess&) = delete;
    HXQtSettingsAccess& operator=(const HXQtSettingsAccess&) = delete;

private:
    std::filesystem::path m_file;
    std::string m_key; // the name Qt keeps the file under
    std::unique_lock<std::mutex> m_lock;
};
