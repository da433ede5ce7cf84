#include "HXAutosaveName.h"

#include <QRegularExpression>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const QRegularExpression& NamePattern() {
    static const QRegularExpression pattern(QStringLiteral(
        "^mirastel-(\\d{1,10})(?:-(\\d{1,20})-([0-9a-f]{8}))?-(\\d{1,9})\\.mrproj$"));
    return pattern;
}

bool ProcessExists(int64_t pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

HXAutosaveRun HXAutosaveRun::ThisRun() {
    HXAutosaveRun run;
    run.pid = ::getpid();
    run.started = HXProcessStartTicks(run.pid).value_or(0);
    std::random_device random;
    run.token = QStringLiteral("%1").arg(static_cast<uint32_t>(random()), 8, 16, QLatin1Char('0'));
    return run;
}

std::optional<HXAutosaveName> HXAutosaveName::Parse(const QString& fileName) {
    const QRegularExpressionMatch match = NamePattern().match(fileName);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    HXAutosaveName name;
    name.run.pid = match.captured(1).toLongLong();
    name.run.started = match.captured(2).toULongLong();
    name.run.token = match.captured(3);
    name.serial = match.captured(4).toInt();
    return name;
}

QString HXAutosaveName::FileName() const {
    return QStringLiteral("mirastel-%1-%2-%3-%4.mrproj")
        .arg(run.pid)
        .arg(run.started)
        .arg(run.token)
        .arg(serial);
}

std::optional<uint64_t> HXProcessStartTicks(int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(in, line)) {
        return std::nullopt;
    }
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // State is field 3; the start time is field 22.
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field)) {
            return std::nullopt;
        }
    }
    uint64_t ticks = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
    if (error != std::errc{} || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return ticks;
}

bool HXAutosaveRunEnded(const HXAutosaveRun& run, const HXAutosaveRun& self) {
    if (run.pid == self.pid) {
        // This process: only its own run is running.
        return !(run == self);
    }
    if (!ProcessExists(run.pid)) {
        return true;
    }
    if (run.token.isEmpty() || run.started == 0) {
        return false;
    }
    const std::optional<uint64_t> started = HXProcessStartTicks(run.pid);
    return started.has_value() && *started != run.started;
}
