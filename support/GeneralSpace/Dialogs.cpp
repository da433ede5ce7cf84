/*
 * Keeps one current dialogs pointer per thread. Scopes must end in reverse order of creation,
 * since each restores the pointer it saved.
 */
#include "GeneralSpace/Dialogs.h"

namespace GeneralSpace {
namespace {

thread_local Dialogs* currentDialogs = nullptr;

} // namespace

Dialogs* CurrentDialogs() {
    return currentDialogs;
}

DialogsScope::DialogsScope(Dialogs& dialogs) : m_previous(currentDialogs) {
    currentDialogs = &dialogs;
}

DialogsScope::~DialogsScope() {
    currentDialogs = m_previous;
}

} // namespace GeneralSpace
