// The yes/no and flag values of every mrpsupport interface.
#pragma once

namespace GeneralSpace {

enum Bool { False = 0, True = 1 };

// An exception's own flag: NotSet or Set.
enum Flag { NotSet = 0, Set = 1 };

inline Bool ToBool(bool value) {
    return value ? True : False;
}

} // namespace GeneralSpace
