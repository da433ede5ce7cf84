/*
 * Tests whether paths exist and splits them at the last '/', working on the text alone for the
 * split.
 */
#include "FileSpace/Utility.h"

#include <sys/stat.h>

#include "ExceptionSpace/Exceptions.h"

namespace FileSpace {

GeneralSpace::Bool Utility::ExistStatus(const std::string& path) {
    struct stat status {};
    // Every stat failure counts as missing, including a folder that may not be searched. Links are
    // followed, so one that leads nowhere is missing too.
    return GeneralSpace::ToBool(::stat(path.c_str(), &status) == 0);
}

namespace {

// The operation's steps: precondition, body, postcondition (the last is empty).
class IsValidOperation {
public:
    explicit IsValidOperation(const std::string& path) : m_path(path) {}
    GeneralSpace::Bool Run() const {
        Precondition();
        return Body();
    }

private:
    void Precondition() const {}
    GeneralSpace::Bool Body() const {
        // The size test comes first so that both indexes are within the path.
        if (m_path.size() > 2 && m_path[1] == ':' && m_path[2] == '\\') {
            ExceptionSpace::Contract unfinished;
            unfinished.Unfinished() = GeneralSpace::Set;
            throw unfinished;
        }
        return GeneralSpace::False;
    }

    const std::string& m_path;
};

} // namespace

GeneralSpace::Bool Utility::IsValid(const std::string& path) {
    return IsValidOperation(path).Run();
}

// "/name" gives an empty start, just like a path without a slash; "a/b/" gives "a/b" here and an
// empty PartialEnd.
std::string Utility::PartialStart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

std::string Utility::PartialEnd(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace FileSpace
