// mirastel: the editor window.
#include <QApplication>

#include <cstdio>

#include "CMirastelApp.h"
#include "HXEditorUsage.h"
#include "HXThreadStacks.h"
#include "HXVersion.h"
#include "HXVideoSourceManager.h"

int main(int argc, char** argv) {
    // Before any thread starts: each one may read the deepest chain a movie may have.
    HXEnsureThreadStacks(HXVideoSourceManager::kChainStackBytes);
    // Help and version are answered before QApplication exists, so they work without a display;
    // argv + 1 skips the program's name.
    switch (FindEarlyOption(std::span<char* const>(argv + 1, argv + argc))) {
    case HXEarlyOption::Help: {
        const std::string_view text = EditorUsageText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    case HXEarlyOption::Version:
        std::printf("mirastel %.*s\n", static_cast<int>(HXVersionText().size()),
                    HXVersionText().data());
        return 0;
    case HXEarlyOption::None:
        break;
    }
    QApplication application(argc, argv);
    // Taken from QApplication rather than argv, because its constructor has already removed the
    // options Qt itself understands, such as -platform, which could otherwise be reported as
    // unknown.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    int status = 0;
    {
        // The inner block destroys app before application, on the early returns too, so its
        // destructor still runs while QApplication exists.
        CMirastelApp app;
        // Parsed here only to report unknown options; InitInstance gets the unparsed list.
        const HXCommandLine line = HXCommandLine::Parse(arguments);
        for (const QString& unknown : line.unknown) {
            std::fprintf(stderr, "mirastel: unknown option %s (ignored)\n", qPrintable(unknown));
        }
        switch (app.InitInstance(arguments)) {
        case CMirastelApp::StartResult::Failed:
            return 1;
        case CMirastelApp::StartResult::HandedOver:
            return 0;
        case CMirastelApp::StartResult::Running:
            break;
        }
        QObject::connect(&app, &CMirastelApp::quitRequested, &application, &QApplication::quit);
        status = QApplication::exec();
    }
    return status;
}
