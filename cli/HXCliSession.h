// Everything one run of mirastel-cli works with: the settings file, the user-interface and
// dialog seams answered from the command line, the filter registry with the plug-ins of the
// `filters` folder beside the program, and one movie document.
#pragma once

#include <memory>
#include <string>

#include "CMirastelDoc.h"
#include "HXCliArguments.h"
#include "HXCliDocumentDialogs.h"
#include "HXCliFilterDialogs.h"
#include "HXCliUserInterface.h"
#include "HXClipboard.h"
#include "HXDocumentView.h"
#include "HXFilterRegistry.h"
#include "HXIniSettings.h"
#include "HXServices.h"

// The document's one view: no player, only the current frame that --at sets.
class HXCliView : public HXDocumentView {
public:
    void StopPlayback() override {}
    void SuspendPlayback() override {}
    void ResumePlayback() override {}
    int32_t GetCurrentFrame() const override { return currentFrame; }
    // Nothing plays, so nothing is too slow to play: no render warning.
    int GetMeasuredPlaybackRate() override { return 100; }
    void OnUpdate(void*, int64_t, void*) override {}

    int32_t currentFrame = 0;
};

class HXCliSession {
public:
    explicit HXCliSession(HXCliArguments& arguments);
    ~HXCliSession();
    HXCliSession(const HXCliSession&) = delete;
    HXCliSession& operator=(const HXCliSession&) = delete;

    HXCliArguments& Arguments() { return m_arguments; }
    HXFilterRegistry& Registry() { return *m_registry; }
    HXSettings& Settings() { return m_settings; }
    const HXServices& Services() const { return *m_services; }
    CMirastelDoc& Document() { return *m_document; }
    HXCliDocumentDialogs& Dialogs() { return m_dialogs; }
    HXCliFilterDialogs& FilterDialogs() { return m_filterDialogs; }
    HXCliUserInterface& UserInterface() { return m_ui; }
    HXCliView& View() { return m_view; }

    // The choice of CreateImportFilter for --import (0 without it); -1 when no import filter
    // has that extension.
    int ImportChoice() const;
    // Opens IN as the editor's open dialog would; false after the document said why.
    bool OpenInput(const std::string& path);
    // Marks the start of a step, so that Failure knows whether the step explained itself.
    void BeginStep() { m_messagesBefore = m_ui.MessageCount(); }
    // Ends a failed step: explains what the document did not, and gives the exit status.
    int Failure(const std::string& what);

private:
    HXCliArguments& m_arguments;
    HXIniSettings m_settings;
    HXCliUserInterface m_ui;
    HXCliFilterDialogs m_filterDialogs;
    HXMemoryClipboard m_clipboard;
    HXCliDocumentDialogs m_dialogs;
    HXCliView m_view;
    // The document goes before the registry whose filters it uses.
    std::unique_ptr<HXFilterRegistry> m_registry;
    std::unique_ptr<HXServices> m_services;
    std::unique_ptr<CMirastelDoc> m_document;
    int m_messagesBefore = 0;
};

// Whether the progress line is shown for these arguments.
bool ProgressVisible(const HXCliArguments& arguments);
