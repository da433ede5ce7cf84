// The plug-in loader's debug trace: one line to stderr per event, only when MIRASTEL_DEBUG is
// set, so that a person finding out why a plug-in shows no filters can see what it reported.
#pragma once

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void HXPluginTrace(const char* format, ...);
