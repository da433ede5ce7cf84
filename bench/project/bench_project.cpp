// A 1000-entry project: writing it, reading it back, rebuilding its chain of sources through
// the command-line session (the sources open lazily, so no frame is read), and the part of an
// autosave that runs on the window's thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "HXCliOperations.h"
#include "HXCliProject.h"
#include "HXCliSession.h"
#include "HXProject.h"

namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 1000;

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("bench_project_" + std::to_string(::getpid()))) {
        fs::create_directories(path);
        // A built-in import filter reads it: the plug-ins are not beside the benchmark.
        fs::copy_file(fs::path(MIRASTEL_CORPUS_DIR) / "images/im_bmp3-24_64x48_grad.bmp",
                      path / "base.bmp", fs::copy_options::overwrite_existing);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string Project() const { return (path / "p.mrproj").string(); }
    fs::path path;
};

const Folder& TheFolder() {
    static const Folder folder;
    return folder;
}

// Reverses and filters with and without options in turn.
HXProject Thousand() {
    HXProject project;
    StatProjectFile((TheFolder().path / "base.bmp").string(), project.base);
    for (int i = 0; i < kEntries; ++i) {
        HXProjectStep step;
        switch (i % 3) {
        case 0:
            step.kind = HXProjectStep::Kind::Reverse;
            break;
        case 1:
            step.kind = HXProjectStep::Kind::Filter;
            step.filter.name = "Sharpen / Blur";
            step.filter.options = "amount=-" + std::to_string(1 + i % 100);
            break;
        default:
            step.kind = HXProjectStep::Kind::Filter;
            step.filter.name = "Mirror";
            break;
        }
        project.entries.push_back(step);
    }
    return project;
}

void BM_SaveProject(benchmark::State& state) {
    const HXProject project = Thousand();
    std::string error;
    for (auto _ : state) {
        if (!SaveProject(project, TheFolder().Project(), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_ReadProject(benchmark::State& state) {
    std::string error;
    SaveProject(Thousand(), TheFolder().Project(), error);
    for (auto _ : state) {
        HXProject project;
        if (!LoadProject(TheFolder().Project(), project, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(project.entries.data());
    }
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

void BM_OpenProjectAndRebuild(benchmark::State& state) {
    std::string error;
    SaveProject(Thousand(), TheFolder().Project(), error);
    for (auto _ : state) {
        HXCliArguments arguments;
        arguments.command = "info";
        arguments.progress = HXProgressMode::Never;
        HXCliSession session(arguments);
        if (OpenProject(session, TheFolder().Project()) != kExitOk ||
            session.Document().GetManager().GetEntryCount() != kEntries + 1) {
            state.SkipWithError("the project did not rebuild");
            break;
        }
    }
}
BENCHMARK(BM_OpenProjectAndRebuild)->Unit(benchmark::kMillisecond);

// What an autosave does on the window's thread for a movie with a 1000-entry history: the
// project of the document's history and its text (the file is written on another thread).
// It must stay well inside one frame of a 60 Hz screen.
void BM_AutosaveOnTheWindowThread(benchmark::State& state) {
    std::string error;
    SaveProject(Thousand(), TheFolder().Project(), error);
    HXCliArguments arguments;
    arguments.command = "info";
    arguments.progress = HXProgressMode::Never;
    HXCliSession session(arguments);
    if (OpenProject(session, TheFolder().Project()) != kExitOk) {
        state.SkipWithError("the project did not rebuild");
        return;
    }
    const std::string autosave = (TheFolder().path / "autosave.mrproj").string();
    std::size_t bytes = 0;
    for (auto _ : state) {
        HXProject project;
        if (!session.Document().MakeProject(false, project, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const std::string text = WriteProjectText(project, autosave);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["frame_budget_ms"] = 1000.0 / 60.0;
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AutosaveOnTheWindowThread)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
