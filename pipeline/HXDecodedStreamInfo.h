// The form in which sources above the import source describe their streams: every frame
// independent, video uncompressed, sound as PCM.
#pragma once

#include "HXStreamInfo.h"

// A decoded copy of `info`; null when info is null or too short for its kind. A compressed
// sound format becomes PCM of the same rate and channels with a consistent block size, at
// 16 bits unless it already names a PCM sample size (8, 16, 24 or 32); float samples become
// 16-bit PCM.
HXStreamInfoPtr CopyDecodedStreamInfo(const MRPSTREAMINFO* info);
