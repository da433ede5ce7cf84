// The form in which the player asks for a sound stream: its own when the wave-out device takes
// it, otherwise PCM of the same rate and channels that the source's sound conversion makes
// (mu-law, A-law, ADPCM and other compressed tags, 24-bit or 64-bit samples).
#pragma once

#include "HXStreamInfo.h"

// A description of `info` in a format the wave-out device plays; null when there is none.
HXStreamInfoPtr PlayableSoundInfo(const MRPSTREAMINFO* info);
