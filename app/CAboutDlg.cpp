/*
 * Builds the About box. A static method gathers text lines about the build, the machine, the
 * libraries in use and the plug-ins on disk, with tabs between label and value. The constructor
 * finds a common column for the values, pads the labels to it with spaces and keeps the raw line
 * as item data. Filling the list, setting the fixed-pitch font and measuring the widest line must
 * stay in that order, as the measurement reads finished items in the final font.
 */
#include "CAboutDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtGlobal>

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}
#ifdef MIRASTEL_HAVE_SDL
#include <SDL.h>
#endif

#include "HXAppStrings.h"
#include "HXDialogBase.h"
#include "HXDiskSpace.h"
#include "HXPluginLoader.h"
#include "HXResourceIds.h"

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where the values start, and the least room between a label and its value.
constexpr qsizetype kValueColumn = 22;
constexpr qsizetype kValueGap = 2;

// FFmpeg packs a version into one integer, major above minor above micro, with eight bits for each
// of the lower two: 0x3D0364 becomes 61.3.100.
QString AvVersion(unsigned version) {
    return QStringLiteral("%1.%2.%3")
        .arg(AV_VERSION_MAJOR(version))
        .arg(AV_VERSION_MINOR(version))
        .arg(AV_VERSION_MICRO(version));
}

} // namespace

QStringList CAboutDlg::SystemInformation() {
    QStringList lines;
    lines << Text(HXAppText::kBuildDate) + QStringLiteral(__DATE__ " " __TIME__);
    const char* temp = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one both fall back to /tmp.
    const QString folder =
        temp != nullptr && *temp != '\0' ? QString::fromLocal8Bit(temp) : QStringLiteral("/tmp");
    lines << Text(HXAppText::kTempDirectory) + folder;
    if (const auto space = FreeDiskSpace(folder.toStdString())) {
        lines << QStringLiteral("Free Space in %1\t%2 K").arg(folder).arg(*space / 1024);
    } else {
        lines << QStringLiteral("Temp Space in %1\t\tUnavailable").arg(folder);
    }
    // sysconf gives -1 for a value it cannot tell, which then shows as 0 KB. Both factors are
    // widened before they are multiplied, so the product does not overflow a 32-bit long: 4194304
    // pages of 4096 bytes give 16777216 KB.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    const unsigned long long kilobytes = pages > 0 && pageSize > 0
                                             ? static_cast<unsigned long long>(pages) *
                                                   static_cast<unsigned long long>(pageSize) / 1024
                                             : 0;
    lines << Text(HXAppText::kTotalMemory) + QStringLiteral("%1 KB").arg(kilobytes);
    struct utsname name {};
    if (::uname(&name) == 0) {
        lines << Text(HXAppText::kOperatingSystem) + QStringLiteral("%1 %2 %3")
                                                         .arg(QString::fromLocal8Bit(name.sysname),
                                                              QString::fromLocal8Bit(name.release),
                                                              QString::fromLocal8Bit(name.machine));
    } else {
        lines << Text(HXAppText::kOperatingSystem) + QStringLiteral("Unknown Operating System!!!!");
    }
    // qVersion and the FFmpeg calls below report the libraries loaded at run time, which can
    // differ from the headers this was compiled with.
    lines << QStringLiteral("Qt\t\t%1").arg(QString::fromLatin1(qVersion()));
    lines << QStringLiteral("FFmpeg\t\tavcodec %1, avformat %2, avutil %3")
                 .arg(AvVersion(avcodec_version()), AvVersion(avformat_version()),
                      AvVersion(avutil_version()));
#ifdef MIRASTEL_HAVE_SDL
    SDL_version sdl{};
    SDL_GetVersion(&sdl);
    lines << QStringLiteral("SDL\t\t%1.%2.%3").arg(sdl.major).arg(sdl.minor).arg(sdl.patch);
#endif
    const std::string plugins = GetPluginFolder();
    // These are the libraries found in the folder, listed by file name without the path; the list
    // does not tell whether they were loaded.
    for (const std::string& library : FindPluginLibraries(plugins)) {
        lines << QStringLiteral("Plug-in\t\t%1")
                     .arg(QString::fromStdString(
                         std::filesystem::path(library).filename().string()));
    }
    return lines;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(HXAppId::kAboutDialog));
    setWindowTitle(QStringLiteral("About mirastel"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MediaPlay).pixmap(32, 32));
    top->addWidget(icon);
    top->addWidget(
        HXWithId(new QLabel(QStringLiteral("Mirastel Version 1.0"), this), HXAppId::kAboutVersion));
    top->addStretch();
    layout->addLayout(top);
    auto* group = new QGroupBox(QStringLiteral("System Information"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* list = HXWithId(new QListWidget(group), HXAppId::kAboutList);
    // Tabs line the values up, as the labels expect, in a column past the longest label (a
    // long folder name must not run into its number).
    const QStringList lines = SystemInformation();
    qsizetype column = kValueColumn;
    for (const QString& line : lines) {
        // A line without a tab gives -1 + 2 = 1 and so never moves the column; a label of 30
        // characters moves it to 32 for the whole list.
        column = std::max(column, line.indexOf(QLatin1Char('\t')) + kValueGap);
    }
    for (const QString& line : lines) {
        QString shown = line;
        const qsizetype tab = shown.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            const QString label = shown.left(tab);
            // One tab or several may follow a label, so all of them are taken out of the value:
            // "Plug-in", two tabs and "a.so" become "Plug-in" padded to the column, then "a.so".
            const QString value = shown.mid(tab).remove(QLatin1Char('\t'));
            shown = label.leftJustified(column, QLatin1Char(' ')) + value;
        }
        auto* item = new QListWidgetItem(shown, list);
        item->setData(Qt::UserRole, line);
    }
    QFont fixed = list->font();
    fixed.setFamily(QStringLiteral("monospace"));
    // The hint lets Qt pick another typewriter font where no family is called monospace; in a
    // proportional font the padding would not line up.
    fixed.setStyleHint(QFont::TypeWriter);
    list->setFont(fixed);
    // Wide enough for the longest line (the FFmpeg versions) without scrolling sideways.
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
    }
    // Room the text cannot use: both frame edges, a vertical scroll bar and the margins around an
    // item.
    const int chrome = 2 * list->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                       4 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    list->setMinimumWidth(std::max(520, widest + chrome));
    groupLayout->addWidget(list);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    HXWithId(buttons->button(QDialogButtonBox::Ok), HXAppId::kOk);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
