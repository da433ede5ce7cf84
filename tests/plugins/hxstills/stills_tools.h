// What the still-image tests ask of outside programs: ffmpeg's decode of a file as RGB, ffprobe's
// description of it, and ImageMagick's convert to make fixtures.
#pragma once

#include <string>
#include <vector>

// Output of a command run through the shell, with its exit status.
struct CommandResult {
    int status = -1;
    std::string out;
};
CommandResult RunCommand(const std::string& command);
// The path quoted for the shell.
std::string Quoted(const std::string& path);

bool HasTool(const std::string& name);

// ffmpeg's decode of every frame of a file as packed 24-bit RGB, frame after frame.
std::string DecodedRgb(const std::string& path);
// ffprobe's "width,height,pix_fmt,codec_name" of the first video stream; the frame count
// when counting.
std::string ProbedPicture(const std::string& path);
int ProbedFrameCount(const std::string& path);

// The largest difference of one byte between two pictures of equal size; -1 when the sizes
// differ.
int LargestDifference(const std::string& a, const std::string& b);
