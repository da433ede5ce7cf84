/*
 * Opens a file in one of three modes and reduces what goes wrong to two exception types. Opening
 * for reading or for reading and writing tests for the file first; the creating mode skips that
 * test. All three end in OpenOrAbort, which leaves no descriptor open when it throws.
 */
#include "FileSpace/CSimpleFile.h"

#include "ExceptionSpace/Exceptions.h"
#include "FileSpace/Utility.h"

namespace FileSpace {

CSimpleFile::~CSimpleFile() = default;

void CSimpleFile::OpenRead(const std::string& path) {
    OpenExisting(path, Mode::Read);
}

void CSimpleFile::OpenReadWrite(const std::string& path) {
    OpenExisting(path, Mode::ReadWrite);
}

void CSimpleFile::OpenReadWriteCreate(const std::string& path) {
    OpenOrAbort(path, Mode::ReadWriteCreate);
}

// A file that vanishes between the test and the open is still reported, but as Environment.
void CSimpleFile::OpenExisting(const std::string& path, Mode mode) {
    if (!Utility::ExistStatus(path)) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>((path + " doesn't exist").c_str());
    }
    OpenOrAbort(path, mode);
}

void CSimpleFile::OpenOrAbort(const std::string& path, Mode mode) {
    try {
        Open(path, mode);
    } catch (const ExceptionSpace::Exception&) {
        Abort();
        ExceptionSpace::Throw<ExceptionSpace::Environment>();
    }
}

} // namespace FileSpace
