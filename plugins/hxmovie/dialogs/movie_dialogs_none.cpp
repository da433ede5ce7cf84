// Builds without Qt show no dialogs: the options keep their values and the about box is
// not offered as shown.
#include "movie_dialogs.h"

namespace hxmovie {

bool RunAviOptionsDialog(AviExportOptions&, void*) {
    return false;
}
bool RunMovieOptionsDialog(MovieExportOptions&, ExportContainer, void*) {
    return false;
}
bool ShowAboutBox(void*) {
    return false;
}

} // namespace hxmovie
