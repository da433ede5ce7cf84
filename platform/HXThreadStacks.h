// The stack every thread of the program gets. Reading a frame goes down the movie's chain
// recursively, on the main thread and on the threads that read ahead, finish frames or play,
// so each of them must carry the deepest chain the manager allows, whatever the limit the
// program was started with.
#pragma once

#include <cstddef>

// Makes the main thread's stack limit and the size of threads started from now on at least
// `bytes` (as far as the hard limit lets the main thread's grow); true when both are.
bool HXEnsureThreadStacks(std::size_t bytes);
// The stack size threads started now get.
std::size_t HXDefaultThreadStackBytes();
