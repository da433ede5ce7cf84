// Resampling of a frame to another frame's size with a bicubic filter.
#pragma once

class HXPackedBitmap;

// Scales `source` onto the width and height of `destination`, each colour channel filtered
// separately, keeping the picture upright whichever way each frame stores its rows. Both
// frames must be uncompressed 8 or 24-bit. An 8-bit source is resampled in colour; an 8-bit
// destination receives the source's colour table when the source is 8-bit too and keeps its
// own otherwise, and each resulting colour becomes the nearest entry of that table.
// Sources narrower or lower than 4 pixels are scaled in that direction much like nearest
// pixel, as the scaler's filter has too few pixels to work on.
// False, with the destination untouched, for any other frame.
bool HXResample(const HXPackedBitmap& source, HXPackedBitmap& destination);
