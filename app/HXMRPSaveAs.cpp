/*
 * Asks where, in which format and how much of a movie to save. The types offered come from the
 * registry for the stream kinds the document would save, and a type's number is its position in
 * that list. CloneFor keeps one export filter per type, on which the Options button, presets and
 * accept work, and Run hands the chosen one to the caller. Type, file name and preset influence
 * each other, and the flags m_followingName and m_applyingPreset stop one change from undoing the
 * other. The widgets exist only once Run has called Build.
 */
#include "HXMRPSaveAs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <unistd.h>

#include "CMirastelDoc.h"
#include "HXAppStrings.h"
#include "HXDialogBase.h"
#include "HXDocumentDialogs.h"
#include "HXExportFilter.h"
#include "HXFilterExtension.h"
#include "HXFilterRegistry.h"
#include "HXMovieProperties.h"
#include "HXResourceIds.h"
#include "HXSettings.h"
#include "HXStreamInfo.h"
#include "HXUserInterface.h"

namespace {

constexpr std::string_view kSection = "Directories";

// Returns the value's label so that a row can be changed later, as UpdateFrames does with the
// frame count.
QLabel* InfoRow(QGridLayout* grid, QWidget* parent, int row, const char* caption, int id,
                const QString& value) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, 0);
    auto* label = HXWithId(new QLabel(value, parent), id);
    grid->addWidget(label, row, 1);
    return label;
}

} // namespace

// Joins the kinds of the movie's streams into one bit mask, then takes out sound or video where
// the document has it switched off. Without a movie the mask is 0.
uint32_t HXMRPSaveAs::SaveMask(const CMirastelDoc& document) {
    const HXVideoSourceManager& manager = document.GetManager();
    const MRPMOVIEINFO* movie = manager.GetCurrentMovieInfo();
    uint32_t mask = 0;
    for (int s = 0; movie != nullptr && s < movie->streams; ++s) {
        if (const MRPSTREAMINFO* info = manager.GetCurrentStreamInfo(s)) {
            mask |= info->kind;
        }
    }
    if (!document.GetSoundFlag()) {
        mask &= ~uint32_t{MRP_STREAM_SOUND};
    }
    if (!document.GetVideoFlag()) {
        mask &= ~uint32_t{MRP_STREAM_VIDEO};
    }
    return mask;
}

QString HXMRPSaveAs::WithExtension(const QString& name, const QString& extension) {
    // A filter's three letters stand for the longer extensions that begin with them (.webm for
    // web, .flac for fla): such a name stays as typed, as does the type's own extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // With no dot in the name this stays empty, and the size test below then fails for a real
    // extension. A slash in it means that the dot belonged to a folder, as in "a.b/clip".
    const QString typed = dot < 0 ? QString() : name.mid(dot + 1);
    if (!extension.isEmpty() && typed.size() >= extension.size() &&
        !typed.contains(QLatin1Char('/')) && typed.startsWith(extension, Qt::CaseInsensitive)) {
        return name;
    }
    // Only a three-letter extension is replaced: for "avi", "clip.mov" becomes "clip.avi", but
    // "clip.mpeg" becomes "clip.mpeg.avi".
    if (name.size() >= 4 && name[name.size() - 4] == QLatin1Char('.')) {
        return name.left(name.size() - 4) + QLatin1Char('.') + extension;
    }
    return name + QLatin1Char('.') + extension;
}

HXMRPSaveAs::HXMRPSaveAs(QWidget* parent, CMirastelDoc& document, HXFilterRegistry& registry,
                         HXSettings& settings, HXUserInterface& ui)
    : QFileDialog(parent), m_document(document), m_registry(registry), m_settings(settings),
      m_ui(ui), m_mask(SaveMask(document)) {
    setObjectName(QStringLiteral("saveAsDialog"));
    PrepareFileDialog(*this);
    setAcceptMode(QFileDialog::AcceptSave);
    setWindowTitle(QString::fromUtf8(HXAppText::kSaveAsTitle.data(),
                                     static_cast<qsizetype>(HXAppText::kSaveAsTitle.size())));
    setFileMode(QFileDialog::AnyFile);
    // The dialog asks its own questions in accept(); Qt's overwrite question stays.
    m_types = ParseFileTypes(m_registry.BuildExportFilterString(m_mask));
    // Both lists run in step, and type numbers that the registry finds with the same mask are used
    // as positions in them. Keep the order and the mask the same in all these places.
    m_filters = QtNameFilters(m_types);
}

HXMRPSaveAs::~HXMRPSaveAs() = default;

// The first pattern decides: "*.jpg;*.jpeg" gives "jpg", without the dot. A type out of range,
// such as the -1 of SelectedType, gives an empty string.
QString HXMRPSaveAs::TypeExtension(int type) const {
    const QStringList extensions =
        type >= 0 && type < m_types.size() ? PatternExtensions(m_types[type]) : QStringList();
    return extensions.isEmpty() ? QString() : extensions.front().mid(1);
}

int HXMRPSaveAs::SelectedType() const {
    return FilterIndex(m_filters, selectedNameFilter());
}

// The filter is made on first use and kept, so options set on it last while the user looks at
// other types. The map owns it: the pointer is good until the entry is erased or Run moves the
// filter out.
HXExportFilter* HXMRPSaveAs::CloneFor(int type) {
    if (type < 0) {
        return nullptr;
    }
    auto found = m_clones.find(type);
    if (found == m_clones.end()) {
        std::unique_ptr<HXExportFilter> clone = m_registry.CreateExportFilter(type, m_mask);
        // Filters that write numbered files want a name to be cloned with.
        const QString extension = TypeExtension(type);
        if (!clone && !extension.isEmpty()) {
            clone = m_registry.CreateExportFilterForFile("movie." + extension.toStdString(), 0);
        }
        // A failed attempt is stored as null too, so it is not repeated until the entry is erased.
        found = m_clones.emplace(type, std::move(clone)).first;
    }
    return found->second.get();
}

// Called by Run once it is known that there are types to offer. The order matters inside:
// UpdateFrames, which the radio buttons call, needs the frames label and all three buttons.
void HXMRPSaveAs::Build() {
    setNameFilters(m_filters);
    auto* extra = HXWithId(new QWidget(this), HXAppId::kSaveAsTemplate);
    auto* row = new QHBoxLayout(extra);
    row->setContentsMargins(0, 0, 0, 0);

    const HXMovieProperties movie =
        DescribeMovie(m_document.GetManager(), m_document.GetPathName());
    auto* information = new QGroupBox(QStringLiteral("Information"), extra);
    auto* grid = new QGridLayout(information);
    m_frames = InfoRow(grid, information, 0, "Frames", HXAppId::kInfoFrames, QString());
    InfoRow(grid, information, 1, "Width", HXAppId::kInfoWidth,
            movie.hasVideo ? QString::number(movie.width) : QString());
    InfoRow(grid, information, 2, "Height", HXAppId::kInfoHeight,
            movie.hasVideo ? QString::number(std::abs(movie.height)) : QString());
    InfoRow(grid, information, 3, "Colours", HXAppId::kInfoColours,
            QString::fromStdString(movie.colours));
    const MRPMOVIEINFO* info = m_document.GetManager().GetCurrentMovieInfo();
    // Both a duration of 0 and MRP_NO_FRAME_RATE mean that there is no rate to work out, and the
    // row then shows 0.0.
    const bool timed =
        info != nullptr && info->frameDuration != 0 && info->frameDuration != MRP_NO_FRAME_RATE;
    InfoRow(grid, information, 4, "Frames Per Second", HXAppId::kInfoRate,
            timed ? QString::fromStdString(FramesPerSecondText(info->frameDuration))
                  : QStringLiteral("0.0"));
    row->addWidget(information);

    auto* save = new QGroupBox(QStringLiteral("Save"), extra);
    auto* saveLayout = new QVBoxLayout(save);
    m_all = HXWithId(new QRadioButton(QStringLiteral("&All"), save), HXAppId::kSaveAll);
    m_selected =
        HXWithId(new QRadioButton(QStringLiteral("Se&lected"), save), HXAppId::kSaveSelected);
    m_current =
        HXWithId(new QRadioButton(QStringLiteral("Current &Frame"), save), HXAppId::kSaveCurrent);
    for (QRadioButton* radio : {m_all, m_selected, m_current}) {
        saveLayout->addWidget(radio);
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateFrames(); });
    }
    int32_t first = 0;
    int32_t last = -1;
    // An existing selection is taken as what the user wants to save; without one the choice is
    // disabled, so UpdateFrames and Run do not meet it by a click.
    if (m_document.GetSelection(first, last)) {
        m_selected->setChecked(true);
    } else {
        m_all->setChecked(true);
        m_selected->setEnabled(false);
    }
    row->addWidget(save);

    auto* filter = new QGroupBox(QStringLiteral("Export Filter"), extra);
    auto* filterLayout = new QVBoxLayout(filter);
    m_options =
        HXWithId(new QPushButton(QStringLiteral("&Options"), filter), HXAppId::kSaveOptions);
    m_about = HXWithId(new QPushButton(QStringLiteral("A&bout"), filter), HXAppId::kSaveAbout);
    // Without this, Qt could make one of these buttons the default, and Enter would press it
    // instead of saving.
    m_options->setAutoDefault(false);
    m_about->setAutoDefault(false);
    filterLayout->addWidget(m_options);
    filterLayout->addWidget(m_about);
    m_preset = new QComboBox(filter);
    m_preset->setObjectName(QStringLiteral("exportPreset"));
    m_preset->addItem(QStringLiteral("(No preset)"));
    for (const HXExportPreset& preset : AvailableExportPresets(m_registry, m_settings)) {
        // Presets whose format cannot take this movie's streams are left out. The entry at
        // position n of the box belongs to m_presets[n - 1], because "(No preset)" comes first.
        if (m_registry.FindExportFilterIndex(preset.extension, m_mask) >= 0) {
            m_preset->addItem(QString::fromStdString(preset.name));
            m_presets.push_back(preset);
        }
    }
    auto* presetLabel = new QLabel(QStringLiteral("&Preset:"), filter);
    presetLabel->setBuddy(m_preset);
    filterLayout->addWidget(presetLabel);
    filterLayout->addWidget(m_preset);
    m_preset->setEnabled(!m_presets.empty());
    // The activated signal comes from the user's choice only, so the setCurrentIndex calls in this
    // class do not apply a preset again.
    connect(m_preset, &QComboBox::activated, this, [this](int index) { OnPresetChosen(index); });
    m_savePreset = new QPushButton(QStringLiteral("Sa&ve Preset..."), filter);
    m_savePreset->setObjectName(QStringLiteral("savePreset"));
    m_savePreset->setAutoDefault(false);
    filterLayout->addWidget(m_savePreset);
    connect(m_savePreset, &QPushButton::clicked, this, [this] { SavePreset(); });
    row->addWidget(filter);
    AddBelow(*this, extra);

    connect(m_options, &QPushButton::clicked, this, [this] {
        const int type = SelectedType();
        HXExportFilter* clone = CloneFor(type);
        if (clone == nullptr || !clone->HasOptions()) {
            m_ui.Beep();
            return;
        }
        // Remembering the type tells accept that its options were already confirmed. A cancelled
        // options dialog leaves the mark as it was.
        if (clone->ModifyOptions(this)) {
            m_optionsSetFor = type;
        }
    });
    connect(m_about, &QPushButton::clicked, this, [this] {
        if (HXExportFilter* clone = CloneFor(SelectedType())) {
            clone->DisplayAboutBox(this);
        }
    });
    connect(this, &QFileDialog::filterSelected, this,
            [this](const QString& filter) { OnTypeSelected(FilterIndex(m_filters, filter)); });
    if (QLineEdit* edit = FileNameEdit(*this)) {
        // The textEdited signal is not sent for setText, so an extension put on by the program
        // does not start another change of type.
        connect(edit, &QLineEdit::textEdited, this,
                [this](const QString& name) { OnNameEdited(name); });
    }
    UpdateFrames();
}

void HXMRPSaveAs::UpdateFrames() {
    if (m_frames == nullptr) {
        return;
    }
    int32_t frames = m_document.GetFrameCount();
    int32_t first = 0;
    int32_t last = -1;
    if (m_selected->isChecked() && m_document.GetSelection(first, last)) {
        // Both ends belong to the selection: frames 10 to 19 are 10 frames.
        frames = last - first + 1;
    } else if (m_current->isChecked()) {
        frames = 1;
    }
    m_frames->setText(QString::number(frames));
}

void HXMRPSaveAs::OnTypeSelected(int type) {
    // Options count as confirmed for one type at a time. Going to another type and back makes
    // accept ask again, although the kept filter still holds what was set.
    if (type != m_optionsSetFor) {
        m_optionsSetFor = -1;
    }
    // Choosing a different type by hand or by typing a name takes the box back to "(No preset)".
    // While a preset is being applied, the change of type is its own doing and must not clear it.
    if (!m_applyingPreset && type != m_presetType && m_preset != nullptr) {
        m_preset->setCurrentIndex(0);
        m_presetType = -1;
    }
    HXExportFilter* clone = CloneFor(type);
    m_options->setEnabled(clone != nullptr && clone->HasOptions());
    // The type was changed to suit the name being typed, so the name must not be rewritten under
    // the user's cursor.
    if (m_followingName) {
        return;
    }
    QLineEdit* edit = FileNameEdit(*this);
    const QString extension = TypeExtension(type);
    if (edit != nullptr && !extension.isEmpty() && !edit->text().isEmpty()) {
        edit->setText(WithExtension(edit->text(), extension));
    }
}

void HXMRPSaveAs::OnPresetChosen(int index) {
    // Going back to "(No preset)" only forgets which type the preset belonged to; the filter keeps
    // the options it has.
    if (index <= 0 || static_cast<std::size_t>(index) > m_presets.size()) {
        m_presetType = -1;
        return;
    }
    const HXExportPreset& preset = m_presets[static_cast<std::size_t>(index - 1)];
    const int type = m_registry.FindExportFilterIndex(preset.extension, m_mask);
    if (type < 0 || type >= m_filters.size()) {
        m_ui.Beep();
        return;
    }
    // The preset's options go on the filter's defaults, not on what was chosen before.
    m_clones.erase(type);
    m_applyingPreset = true;
    m_presetType = type;
    selectNameFilter(m_filters[type]);
    // The old filter is already erased, so the one made in this call is fresh and holds its
    // defaults when the preset is applied to it below.
    OnTypeSelected(type);
    m_applyingPreset = false;
    HXExportFilter* clone = CloneFor(type);
    std::string error;
    if (clone == nullptr || !ApplyExportPreset(preset, *clone, error)) {
        // A preset may have failed after setting some options. Erasing the filter drops them, and
        // the next use starts from the defaults.
        m_clones.erase(type);
        m_preset->setCurrentIndex(0);
        m_presetType = -1;
        m_ui.CaptionedMessageBox(HXAppText::kSaveAsTitle,
                                 error.empty() ? "The preset's export filter is not usable" : error,
                                 HXButtons::Ok, HXMessageIcon::Exclamation);
        return;
    }
    // The options count as set: OK does not ask for them again.
    m_optionsSetFor = type;
}

void HXMRPSaveAs::SavePreset() {
    const int type = SelectedType();
    HXExportFilter* clone = CloneFor(type);
    const MRPEXPORTINFO* info = clone != nullptr ? clone->GetExportInfo() : nullptr;
    std::string text;
    if (info == nullptr || !clone->GetOptionText(text)) {
        m_ui.CaptionedMessageBox(HXAppText::kSaveAsTitle,
                                 "The options of this export filter cannot be kept as a preset.",
                                 HXButtons::Ok, HXMessageIcon::Exclamation);
        return;
    }
    bool ok = false;
    const QString name =
        QInputDialog::getText(
            this, QStringLiteral("Save Preset"), QStringLiteral("&Name:"), QLineEdit::Normal,
            m_preset->currentIndex() > 0 ? m_preset->currentText() : QString(), &ok)
            .trimmed();
    if (!ok || name.isEmpty()) {
        return;
    }
    HXExportPreset preset{name.toStdString(), std::string(RecordText(info->extension)), {}, true};
    // Splits text such as "quality=80,fast=1" into the pairs quality/80 and fast/1. Each piece is
    // cut at its first equals sign, so a value may hold further ones but no comma. Pieces without
    // an equals sign or with nothing before it are skipped. After the last piece start lies past
    // the end, which ends the loop.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string pair = text.substr(start, comma - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && equals > 0) {
            preset.options.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
        start = comma + 1;
    }
    if (!SaveUserExportPreset(m_settings, preset)) {
        m_ui.CaptionedMessageBox(HXAppText::kSaveAsTitle,
                                 "The preset could not be kept: a preset's name may hold no tab or "
                                 "line break and may not be a built-in preset's.",
                                 HXButtons::Ok, HXMessageIcon::Exclamation);
        return;
    }
    const HXExportPreset* same = FindExportPreset(m_presets, preset.name);
    int index = 0;
    if (same != nullptr) {
        // The distance from the start of m_presets gives the position, and the box's entry lies
        // one further on. A preset saved again under its name replaces the old one instead of
        // appearing twice.
        index = static_cast<int>(same - m_presets.data());
        m_presets[static_cast<std::size_t>(index)] = preset;
        m_preset->setItemText(index + 1, name);
    } else {
        index = static_cast<int>(m_presets.size());
        m_presets.push_back(preset);
        m_preset->addItem(name);
    }
    m_preset->setEnabled(true);
    m_preset->setCurrentIndex(index + 1);
    // The filter already has these options, so the preset is only marked as belonging to this
    // type, and a later change of type will clear the box.
    m_presetType = type;
}

void HXMRPSaveAs::OnNameEdited(const QString& name) {
    // Waits until the name has a dot and three characters at its end: "clip.av" does nothing,
    // "clip.avi" looks for a type. An unknown extension leaves the type alone.
    if (name.size() < 4 || name[name.size() - 4] != QLatin1Char('.')) {
        return;
    }
    const int type = m_registry.FindExportFilterIndex(name.right(3).toStdString(), m_mask);
    if (type >= 0 && type != SelectedType() && type < m_filters.size()) {
        m_followingName = true;
        selectNameFilter(m_filters[type]);
        OnTypeSelected(type);
        m_followingName = false;
    }
}

bool HXMRPSaveAs::Run(HXSaveAsAnswer& answer) {
    if (m_types.isEmpty()) {
        m_ui.CaptionedMessageBox(HXAppText::kSaveAsTitle, HXAppText::kNoExportFilter, HXButtons::Ok,
                                 HXMessageIcon::Exclamation);
        return false;
    }
    Build();
    QString name = QString::fromStdString(m_document.GetPathName());
    int initial = 0;
    if (name.size() >= 4 && name[name.size() - 4] == QLatin1Char('.')) {
        // The first type shown is the one that fits the document's own extension, or type 0 when
        // none does.
        const int found = m_registry.FindExportFilterIndex(name.right(3).toStdString(), m_mask);
        initial = found >= 0 && found < m_types.size() ? found : 0;
    }
    selectNameFilter(m_filters[initial]);
    // A name whose extension no offered type has takes the selected type's.
    if (name.size() > 4) {
        const QString tail = name.right(4).toLower();
        bool offered = false;
        for (const HXFileType& type : m_types) {
            offered = offered || PatternExtensions(type).contains(tail);
        }
        if (!offered) {
            name = WithExtension(name, TypeExtension(initial));
        }
    }
    const std::string folder = m_settings.ReadString(kSection, "SaveAs", "");
    // The folder of the last save comes first; if it is gone or was never stored, the document's
    // own folder is used, provided that its path is absolute.
    if (!folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir()) {
        setDirectory(QString::fromStdString(folder));
    } else if (!name.isEmpty() && QFileInfo(name).isAbsolute()) {
        setDirectory(QFileInfo(name).absolutePath());
    }
    if (!name.isEmpty()) {
        selectFile(QFileInfo(name).fileName());
    }
    OnTypeSelected(initial);
    if (QLineEdit* edit = FileNameEdit(*this); edit != nullptr && !name.isEmpty()) {
        // OnTypeSelected may have changed the extension in the box, so the name worked out above
        // is put back.
        edit->setText(QFileInfo(name).fileName());
    }
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) {
        return false;
    }
    const int type = SelectedType();
    auto found = m_clones.find(type);
    // The filter was made by accept, or earlier by a look at its type. Without one there is
    // nothing to save with, and the answer stays untouched.
    if (found == m_clones.end() || !found->second) {
        return false;
    }
    answer.path = selectedFiles().constFirst().toStdString();
    // The caller now owns the filter with its options. The map keeps an empty entry for this type,
    // which CloneFor would return as null.
    answer.filter = std::move(found->second);
    // The values are 0 for the whole movie, 1 for the selection and 2 for the current frame.
    answer.range = m_selected->isChecked() ? 1 : (m_current->isChecked() ? 2 : 0);
    m_settings.WriteString(kSection, "SaveAs", directory().absolutePath().toStdString());
    return true;
}

// Runs the checks in turn, and a refusal or a "no" returns without calling the base class, which
// keeps the dialog open with its entries. Only the last line really closes it.
void HXMRPSaveAs::accept() {
    QLineEdit* edit = FileNameEdit(*this);
    if (edit == nullptr || edit->text().isEmpty()) {
        QFileDialog::accept();
        return;
    }
    const int type = SelectedType();
    HXExportFilter* clone = CloneFor(type);
    if (clone == nullptr) {
        return;
    }
    const QString path = directory().absoluteFilePath(edit->text());
    const QFileInfo file(path);
    // Read-only by its mode, whoever asks: the superuser may write anything, but the file
    // still says it is not to be written.
    constexpr QFile::Permissions kWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // Two tests are needed: a file of mode 0444 is refused by its mode even for the superuser,
    // while one of mode 0644 that belongs to another user has a write bit and is refused by
    // access.
    if (file.exists() && !file.isDir() &&
        ((file.permissions() & kWrite) == 0 ||
         ::access(QFile::encodeName(path).constData(), W_OK) != 0)) {
        m_ui.CaptionedMessageBox(HXAppText::kSaveAsTitle, HXAppText::kReadOnly, HXButtons::Ok,
                                 HXMessageIcon::Exclamation);
        return;
    }
    // The options are shown once before saving unless the Options button or a preset has set them
    // for this very type. Cancelling them returns to this dialog.
    if (clone->HasOptions() && m_optionsSetFor != type) {
        if (!clone->ModifyOptions(this)) {
            return;
        }
        m_optionsSetFor = type;
    }
    const QString extension = TypeExtension(type);
    if (!extension.isEmpty()) {
        // Must come before the base class's accept, which takes the file from this box and asks
        // about overwriting that name.
        edit->setText(WithExtension(edit->text(), extension));
    }
    const MRPEXPORTINFO* info = clone->GetExportInfo();
    // What remains of the mask are the streams that this format cannot hold. A movie with video
    // and sound going to a video-only filter leaves the sound bit, and the user must agree to lose
    // it.
    if (info != nullptr && (m_mask & ~info->streamTypes) != 0 &&
        m_ui.CaptionedMessageBox(HXAppText::kSaveAsTitle, HXAppText::kMissingStreams,
                                 HXButtons::YesNo, HXMessageIcon::Question) != HXAnswer::Yes) {
        return;
    }
    QFileDialog::accept();
}
