/*
 * Forwards to JsonQuoted, so both names give the same literal.
 */
#include "HXJsonText.h"

#include "HXJson.h"

std::string JsonString(std::string_view text) {
    return JsonQuoted(text);
}
