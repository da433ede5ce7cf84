// A document with the built-in filters, scripted answers, in-memory settings and clipboard, a
// stand-in view and a private temporary folder for each test.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CMirastelDoc.h"
#include "HXClipboard.h"
#include "HXFilterDialogs.h"
#include "HXFilterRegistry.h"
#include "HXMemorySettings.h"
#include "HXScriptedDocumentDialogs.h"
#include "HXServices.h"
#include "HXUserInterface.h"

class FakeView : public HXDocumentView {
public:
    void StopPlayback() override { ++stops; }
    void SuspendPlayback() override { ++suspends; }
    void ResumePlayback() override { ++resumes; }
    int32_t GetCurrentFrame() const override { return currentFrame; }
    int GetMeasuredPlaybackRate() override { return rate; }
    void OnUpdate(void*, int64_t, void* data) override {
        ++updates;
        lastHint =
            data != nullptr ? *static_cast<HXUpdateHint*>(data) : HXUpdateHint{-1, 0, -1, 0, 0};
    }

    int32_t currentFrame = 0;
    int rate = 100;
    int stops = 0;
    int suspends = 0;
    int resumes = 0;
    int updates = 0;
    HXUpdateHint lastHint{-1, 0, -1, 0, 0};
};

// Option dialogs of the built-in filters answered OK (or Cancel), changing the settings only
// through `change` when a test sets it.
class ScriptedFilterDialogs : public HXFilterDialogs {
public:
    bool RunFilterOptions(std::string_view dialog, HXWindow, void* settings) override {
        shown.emplace_back(dialog);
        if (accept && change) {
            change(dialog, settings);
        }
        return accept;
    }
    bool accept = true;
    std::function<void(std::string_view dialog, void* settings)> change;
    std::vector<std::string> shown;
};

class DocumentFixture : public ::testing::Test {
protected:
    DocumentFixture();
    ~DocumentFixture() override;

    static std::string Corpus(const std::string& relative);
    // A copy of a corpus file in the test's folder.
    std::string CopyToFolder(const std::string& relative, const std::string& name = {});
    std::string InFolder(const std::string& name) const { return (folder / name).string(); }
    // A new document over the fixture's registry, dialogs and view.
    std::unique_ptr<CMirastelDoc> MakeDocument();
    std::unique_ptr<CMirastelDoc> Open(const std::string& path);
    // Texts of the messages shown so far.
    std::vector<std::string> Messages() const;
    bool Shown(const std::string& text) const;
    // The temporary files named MRP* in a folder.
    static std::vector<std::string> TemporaryFiles(const std::filesystem::path& where);
    static std::vector<uint8_t> ReadAll(const std::string& path);
    // The bytes of a wave file's data chunk.
    static std::vector<uint8_t> WaveData(const std::vector<uint8_t>& file);
    // The command id of the edit filter whose menu text (without "&") is `name`; 0 if none.
    uint32_t FilterCommand(const std::string& name) const;
    // A document built from `count` copies of one still.
    std::unique_ptr<CMirastelDoc> BuildFrom(const std::string& still, int count);
    // Loads the plug-ins built beside the tests; false when there are none.
    bool LoadPlugins();

    std::filesystem::path folder;
    HXScriptedUserInterface ui;
    HXMemorySettings settings;
    HXMemoryClipboard clipboard;
    HXScriptedDocumentDialogs dialogs;
    FakeView view;
    ScriptedFilterDialogs filterDialogs;
    std::unique_ptr<HXFilterRegistry> registry;
    // Refers to the members above; documents made by MakeDocument use it.
    std::unique_ptr<HXServices> services;

private:
    std::string m_previousTmpDir;
    bool m_hadTmpDir = false;
};
