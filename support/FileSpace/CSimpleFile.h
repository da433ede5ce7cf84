// A file opened in one of three fixed ways; every failure throws.
#pragma once

#include "FileSpace/File.h"

namespace FileSpace {

class CSimpleFile : public File {
public:
    CSimpleFile() = default;
    ~CSimpleFile() override;

    // Throws Parameter "<path> doesn't exist" for a missing file, Environment when the
    // system refuses to open it.
    void OpenRead(const std::string& path);
    void OpenReadWrite(const std::string& path);
    // Creates a missing file; keeps an existing file's contents.
    void OpenReadWriteCreate(const std::string& path);

private:
    void OpenExisting(const std::string& path, Mode mode);
    void OpenOrAbort(const std::string& path, Mode mode);
};

} // namespace FileSpace
