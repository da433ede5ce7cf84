// Every fuzzer's allocation caps: one allocation of malloc_limit_mb or more, or a process
// above rss_limit_mb, is a finding rather than something the reader may do. None of the
// readers needs more than a few megabytes for an input of the fuzzer's lengths. The caps
// come before the command line's own flags, so a flag given there wins.
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char rss[] = "-rss_limit_mb=2048";
    static char largest[] = "-malloc_limit_mb=512";
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, {rss, largest});
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}
