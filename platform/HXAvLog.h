// FFmpeg's own console messages: quiet unless the developer asks for them.
#pragma once

// Silences FFmpeg's logging for the whole process unless MIRASTEL_DEBUG is set in the
// environment, in which case FFmpeg keeps its default level.
void HXQuietFfmpegLog();
