/*
 * Turns a run and a serial into an autosave file name and back, and decides from the parts whether
 * that run still exists. Process id, start time and token together identify a run.
 */
#include "HXAutosaveName.h"

#include <QRegularExpression>

#include "HXProcessStart.h"

#include <random>
#include <unistd.h>

namespace {

const QRegularExpression& NamePattern() {
    // The start and token group is optional, for the short older form. Nine digits of serial fit
    // an int.
    static const QRegularExpression pattern(QStringLiteral(
        "^mirastel-(\\d{1,10})(?:-(\\d{1,20})-([0-9a-f]{8}))?-(\\d{1,9})\\.mrproj$"));
    return pattern;
}

} // namespace

HXAutosaveRun HXAutosaveRun::ThisRun() {
    HXAutosaveRun run;
    run.pid = ::getpid();
    // Zero marks an unknown start, which makes HXAutosaveRunEnded rely on the id alone.
    run.started = HXProcessStartTicks(run.pid).value_or(0);
    std::random_device random;
    // Padding matters: 0x2f becomes "0000002f", as the pattern demands eight digits.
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

bool HXAutosaveRunEnded(const HXAutosaveRun& run, const HXAutosaveRun& self) {
    if (run.pid == self.pid) {
        // This process: only its own run is running.
        return !(run == self);
    }
    if (run.token.isEmpty() || run.started == 0) {
        return !HXProcessExists(run.pid);
    }
    // Comparing the start time exposes a reused id.
    return HXProcessEnded(run.pid, run.started);
}
