// "Properties": the file, length and stream formats of a movie, read-only.
#pragma once

#include "HXDialogBase.h"

class CMirastelDoc;

class HXMoviePropertiesDialog : public HXDialogBase {
public:
    HXMoviePropertiesDialog(const CMirastelDoc& document, QWidget* parent);
};
