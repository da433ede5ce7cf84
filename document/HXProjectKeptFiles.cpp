/*
 * Lists the temporary files a project names, makes copies of them that outlast the movie, and
 * points the project at those copies. Files are matched by path within a project, but a copy
 * already made is recognised by size and modification time, so both ways of keeping a file
 * preserve these.
 */
#include "HXProjectKeptFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "HXReplacingFile.h"

namespace {

namespace fs = std::filesystem;

// The pointers lead into the project itself, so they hold only while its entries and redo step are
// neither added to nor removed. The redo step comes last.
std::vector<HXProjectStep*> Steps(HXProject& project) {
    std::vector<HXProjectStep*> steps;
    for (HXProjectStep& step : project.entries) {
        steps.push_back(&step);
    }
    if (project.redo) {
        steps.push_back(&*project.redo);
    }
    return steps;
}

// Contents are not compared, and the paths are left out because the two files differ in them by
// design.
bool SameFile(const HXProjectFile& a, const HXProjectFile& b) {
    return a.size == b.size && a.modified == b.modified;
}

// Copies through a descriptor of `from` into a replacing file, so that a copy cut short never
// has the final name.
bool CopyBytes(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    HXReplacingFile out;
    bool ok = out.Create(to);
    if (ok) {
        out.SetMode(0600);
    }
    std::vector<uint8_t> buffer(1 << 20);
    while (ok) {
        const ssize_t read = ::read(in, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file and keeps ok true; a negative count is a real error and
        // stops the copy from being committed.
        if (read <= 0) {
            ok = read == 0;
            break;
        }
        ok = out.Write({buffer.data(), static_cast<std::size_t>(read)});
    }
    struct stat status {};
    ok = ok && ::fstat(in, &status) == 0;
    ::close(in);
    if (ok) {
        // Set after the last write, which would otherwise move the modification time on and stop a
        // later KeepFileCopy from recognising the copy.
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        ok = ::futimens(out.Descriptor(), times) == 0;
    }
    return ok && out.Commit();
}

} // namespace

std::vector<std::string> TemporaryProjectFiles(const HXProject& project) {
    std::vector<std::string> files;
    auto add = [&](const std::string& path) {
        // Keeps the first mention only: a temporary base A followed by temporary steps on B, A and
        // B gives A, B.
        if (std::find(files.begin(), files.end(), path) == files.end()) {
            files.push_back(path);
        }
    };
    if (project.baseTemporary) {
        add(project.base.path);
    }
    for (HXProjectStep* step : Steps(const_cast<HXProject&>(project))) {
        if (step->temporary) {
            add(step->file.path);
        }
    }
    return files;
}

// Only references marked temporary are changed; a step that names the same path as a lasting file
// keeps it. The size and time are read from the old path, so that file must still exist when this
// runs.
void MoveProjectFile(HXProject& project, const std::string& from, const std::string& to,
                     bool temporary) {
    // A kept copy has the size and time of the file it copies.
    HXProjectFile moved;
    StatProjectFile(from, moved);
    moved.path = to;
    if (project.baseTemporary && project.base.path == from) {
        project.base = moved;
        project.baseTemporary = temporary;
    }
    for (HXProjectStep* step : Steps(project)) {
        if (step->temporary && step->file.path == from) {
            step->file = moved;
            step->temporary = temporary;
        }
    }
}

bool KeepFileCopy(const std::string& from, const std::string& to) {
    HXProjectFile source;
    HXProjectFile there;
    if (!StatProjectFile(from, source)) {
        return false;
    }
    if (StatProjectFile(to, there) && SameFile(source, there)) {
        return true;
    }
    std::error_code ignored;
    // A hard link is a second name for the same data, so size and time agree and the data stays
    // when the first name is deleted.
    if (::link(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    // Other failures, such as two different file systems, go straight to the byte copy.
    if (errno == EEXIST) {
        // Something else has the name: it is replaced by a whole copy.
        fs::remove(to, ignored);
        if (::link(from.c_str(), to.c_str()) == 0) {
            return true;
        }
    }
    return CopyBytes(from, to);
}
