/*
 * Sets up everything one command-line run works with, opens its input movie and turns a failed
 * step into an exit status. The constructor fills the filter registry first, then bundles the
 * services around it, then creates the document that uses both; the destructor takes them down in
 * reverse. Failure compares the message count with the one taken at the start of the step, so an
 * error the document already explained is not reported twice.
 */
#include "HXCliSession.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "HXBuiltInFilters.h"
#include "HXCliMessage.h"
#include "HXCliProgress.h"
#include "HXDocumentStrings.h"
#include "HXPluginLoader.h"
#include "HXProjectFilters.h"
#include "HXThreadPool.h"
#include "HXThreadSetting.h"

namespace {

// The editor numbers its filter commands when it builds the menus; without menus every edit
// filter gets the next number in registry order.
void NumberFilterCommands(HXFilterRegistry& registry) {
    uint32_t id = HXCommand::kFirstFilter;
    for (const std::unique_ptr<HXEditFilter>& filter : registry.EditFilters()) {
        // Ids run from 33000 to 34999, so the numbering stops after 2000 filters.
        if (id > HXCommand::kLastFilter) {
            break;
        }
        filter->SetCommandId(id++);
    }
}

} // namespace

bool ProgressVisible(const HXCliArguments& arguments) {
    switch (arguments.progress) {
    case HXProgressMode::Always:
        return true;
    case HXProgressMode::Never:
        return false;
    case HXProgressMode::Auto:
        break;
    }
    return ::isatty(STDERR_FILENO) == 1;
}

HXCliSession::HXCliSession(HXCliArguments& arguments)
    : m_arguments(arguments),
      m_settings(HXIniSettings::DefaultPath(),
                 [](const std::string& text) { PrintCliMessage(text, HXCliMessageKind::Warning); }),
      m_ui(arguments.answers), m_dialogs(arguments.answers, ProgressVisible(arguments)) {
    // A thread count on the command line takes the place of the stored setting for this run; the
    // settings file is not written.
    if (arguments.threads) {
        HXThreadPool::Shared().SetThreads(*arguments.threads);
    } else {
        HXApplyThreadSetting(m_settings);
    }
    m_registry = CreateFilterRegistry(m_filterDialogs);
    const std::string folder = GetPluginFolder();
    if (!folder.empty()) {
        m_registry->LoadPlugins(folder, m_ui, nullptr);
    }
    // Runs after the plug-ins are loaded, so that edit filters they registered get numbers too.
    NumberFilterCommands(*m_registry);
    if (arguments.cacheMb) {
        m_registry->SetImportOptionText("cache-mb", std::to_string(*arguments.cacheMb));
    }
    m_services = std::make_unique<HXServices>(
        HXServices{m_ui, m_filterDialogs, m_clipboard, m_settings, *m_registry});
    m_document = std::make_unique<CMirastelDoc>(*m_services, m_dialogs);
    m_document->AddView(&m_view);
    m_document->SetVideoFlag(arguments.video);
    m_document->SetSoundFlag(arguments.sound);
    // Messages shown during setup, such as those of plug-in loading, must not pass for the
    // explanation of a later failure.
    m_messagesBefore = m_ui.MessageCount();
}

HXCliSession::~HXCliSession() {
    // The view is detached while both it and the document still exist.
    if (m_document) {
        m_document->RemoveView(&m_view);
    }
    m_document.reset();
    m_services.reset();
    m_registry.reset();
}

int HXCliSession::ImportChoice() const {
    return ImportFilterChoice(*m_registry, m_arguments.importExtension);
}

bool HXCliSession::OpenInput(const std::string& path) {
    const int choice = ImportChoice();
    if (choice < 0) {
        PrintCliMessage("No import filter reads files of type '" + m_arguments.importExtension +
                        "'");
        return false;
    }
    // The false keeps the user's input file from being deleted when the document closes it.
    if (!m_document->OpenMovieFile(path, false, choice)) {
        return false;
    }
    m_document->SetPathName(path);
    m_document->SetModifiedFlag(false);
    return true;
}

// An interruption comes first, as it has its own exit status; unanswered questions come next. The
// text in what is printed only if the step showed no message: with 2 messages at its start and 3
// now, it is left out.
int HXCliSession::Failure(const std::string& what) {
    if (WasInterrupted()) {
        PrintCliMessage("Cancelled.");
        return kExitCancelled;
    }
    if (m_arguments.answers.HasMissing()) {
        PrintCliMessage(m_arguments.answers.MissingMessage());
        return kExitFailed;
    }
    if (m_ui.MessageCount() == m_messagesBefore && !what.empty()) {
        PrintCliMessage(what);
    }
    return kExitFailed;
}
