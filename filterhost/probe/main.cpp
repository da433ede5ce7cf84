// mirastel-plugin-probe LIBRARY: describes one plug-in library as the program does at start
// (loads it, asks for its description and its filters', lets it go) and then says so on
// descriptor 3, which the program that started it reads. A library that crashes or hangs
// meanwhile takes only this process down.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "HXFilterRegistry.h"
#include "HXPluginLoader.h"
#include "HXPluginProbe.h"
#include "HXUserInterface.h"

namespace {

// What the library reports goes to the program that started the probe, which loads the
// library itself afterwards and shows it there.
class QuietUserInterface : public HXUserInterface {
public:
    HXAnswer MessageBox(std::string_view, HXButtons, HXMessageIcon) override {
        return HXAnswer::Ok;
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    {
        QuietUserInterface ui;
        HXFilterRegistry registry;
        LoadPluginLibrary(registry, argv[1], ui);
    }
    const auto written = ::write(kPluginProbeReportDescriptor, kPluginProbeDescribed.data(),
                                 kPluginProbeDescribed.size());
    return written == static_cast<ssize_t>(kPluginProbeDescribed.size()) ? 0 : 1;
}
