// What the editor's tests share: a temporary home for the settings, the desktop files and the
// socket, the plug-ins of the build, and ways to wait for windows.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "CMirastelApp.h"
#include "HXMemorySettings.h"
#include "dialog_test_support.h"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An application on the in-memory settings and a socket of this test's own.
    std::unique_ptr<CMirastelApp> MakeApp(bool withSocket = false);
    // What MakeApp starts the application with.
    HXAppOptions AppOptions(bool withSocket = false);
    QString SocketName() const;
    QString TempPath(const QString& name) const;
    // The run ends as a crash ends it: what it had in the autosave folder stays there.
    void Crash(std::unique_ptr<CMirastelApp>& app) const;

    HXMemorySettings settings;
    QTemporaryDir home;
};

// Processes events until `done` holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
// Closes every message box as it appears, recording its text.
QStringList& AnswerMessagesWithOk();
// The captions of the message boxes answered so far, in order.
const QStringList& AnsweredCaptions();
void StopAnsweringMessages();

std::string CorpusMovie(const char* name);
QString PluginFolder();
