// Building a movie from still-image files as an operation of its own.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "HXBuildVideoSource.h"

class HXVideoSourceManager;

// Makes a build source of the files (one frame each, in order) and makes it the current
// source, starting a new base: the movie so far is left behind in the history.
//
//   new current = build source: frame i = files[i], fitted to the first file's size and depth
//
// source receives the build source's index. `reader` reads each still (the built-in formats
// when it is empty).
bool BuildFromStills(HXVideoSourceManager& manager, std::span<const std::string> files,
                     HXStillsPace pace, int& source, std::string_view description,
                     HXStillReader reader = {});
