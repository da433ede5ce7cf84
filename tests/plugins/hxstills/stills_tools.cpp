/*
 * Runs outside programs through the shell and turns what they print into values that tests can
 * compare. The helpers build a command line, pass file paths through Quoted and hand the result to
 * RunCommand, with the program's error output discarded so that it can't mix with the data.
 * DecodedRgb reports a failed command as an empty string and ProbedFrameCount as -1, so callers
 * must tell these from real results. LargestDifference runs nothing and compares two byte strings,
 * such as two decodes.
 */
#include "stills_tools.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char chunk[65536];
    std::size_t got = 0;
    // The output is read to its end before pclose waits for the command. Appending by length keeps
    // zero bytes, which raw pixels contain.
    while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
        result.out.append(chunk, got);
    }
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and gets -1, the same as one that could not be
    // started.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

bool HasTool(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1").status == 0;
}

std::string DecodedRgb(const std::string& path) {
    const CommandResult result = RunCommand("ffmpeg -v error -i " + Quoted(path) +
                                            " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    return result.status == 0 ? result.out : std::string();
}

std::string ProbedPicture(const std::string& path) {
    CommandResult result = RunCommand(
        "ffprobe -v error -select_streams v:0 -show_entries stream=width,height,pix_fmt,codec_name "
        "-of csv=p=0:nk=1 " +
        Quoted(path) + " 2>/dev/null");
    // The line end is cut off so that callers can compare the text exactly.
    while (!result.out.empty() && (result.out.back() == '\n' || result.out.back() == '\r')) {
        result.out.pop_back();
    }
    return result.out;
}

int ProbedFrameCount(const std::string& path) {
    const CommandResult result = RunCommand(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
        "-of csv=p=0 " +
        Quoted(path) + " 2>/dev/null");
    // The count comes from decoding the stream, not from a header field. atoi stops at the line
    // end and gives 0 when no number was printed.
    return result.status == 0 ? std::atoi(result.out.c_str()) : -1;
}

int LargestDifference(const std::string& a, const std::string& b) {
    // Two empty strings also give -1, so two failed decodes don't pass as identical pictures.
    if (a.size() != b.size() || a.empty()) {
        return -1;
    }
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Without the unsigned casts, bytes 0 and 255 could be taken as 0 and -1 and seem to
        // differ by 1 instead of 255.
        const int difference =
            std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
        largest = difference > largest ? difference : largest;
    }
    return largest;
}
