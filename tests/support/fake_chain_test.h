// A manager whose chain starts with a fake movie, for tests of what the manager builds on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"
#include "fake_video_source.h"

class FakeChainTest : public ::testing::Test {
protected:
    // Adds the source with an active entry over all its streams; returns its index.
    int Open(std::unique_ptr<FakeVideoSource> source) {
        fake = source.get();
        const int index = manager.AddSource(std::move(source));
        manager.AddActiveEntry(index, "Load: fake", true, 0, -1, kMaskBoth);
        return index;
    }
    int Open(const FakeMovie& movie) {
        return Open(std::make_unique<FakeVideoSource>(&manager, manager.NextId(), movie));
    }

    HXScriptedUserInterface ui;
    HXVideoSourceManager manager{ui};
    FakeVideoSource* fake = nullptr;
};
