/*
 * Shows the exception's hint through the calling thread's dialogs, or writes it to stderr when
 * none are installed.
 */
#include <cstdio>

#include "ExceptionSpace/Exceptions.h"
#include "GeneralSpace/Dialogs.h"

namespace ExceptionSpace {

void Exception::HintBox() const {
    if (GeneralSpace::Dialogs* dialogs = GeneralSpace::CurrentDialogs()) {
        dialogs->ShowMessage(HintText());
        return;
    }
    std::fprintf(stderr, "%s\n", HintText());
}

} // namespace ExceptionSpace
