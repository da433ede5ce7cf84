// The files a project names that the movie deletes when it closes (the base of a movie pasted
// as new, pasted clips, renders), and keeping copies of them where the project can find them
// after the movie has gone: beside a saved project, or in the autosave folder.
#pragma once

#include <string>
#include <vector>

#include "HXProject.h"

// Each such file once, in the order the project names them.
std::vector<std::string> TemporaryProjectFiles(const HXProject& project);
// Every reference to `from` names `to` instead, with `from`'s size and time (which its kept
// copy has, see KeepFileCopy); `temporary` says
// whether the movie made from the project deletes it when it closes.
void MoveProjectFile(HXProject& project, const std::string& from, const std::string& to,
                     bool temporary);
// The same bytes at `to` with `from`'s modification time: a hard link where both are on one
// disk, else a copy written beside `to` and renamed over it. A file already at `to` with the
// same size and time is taken as made. False when it cannot be made (nothing is left at `to`
// then that was not there).
bool KeepFileCopy(const std::string& from, const std::string& to);
