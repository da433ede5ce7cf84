// The outside batch tool and the image files handed to it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

class HXProgress;
class HXSettings;

// The program of the tool command in the section "Tools" of settings ("ImageRobot", else
// "BatchMaster"): the value up to its first double quote, trailing spaces removed. Empty
// when neither names an existing file.
std::string LookUpToolProgram(const HXSettings& settings);
// The program path of one command value; empty when it names no existing file.
std::string ToolProgramOf(std::string_view command);

// Every file matching the pattern's last part ("mrp*.bmp") in the pattern's folder, as folder
// + "/" + name, sorted by name so that numbered frames keep their order.
bool FindFiles(std::string_view pattern, std::vector<std::string>& files);
void DeleteFiles(std::span<const std::string> files);

// Runs the program and waits, stepping `working` every 500 ms with "Working", switching to
// "Still Working" and back every 4 steps; ends the process when the user cancels. False only
// when the program could not be started.
bool RunToolWaiting(std::span<const std::string> arguments, std::string_view workingDirectory,
                    HXProgress& working);
