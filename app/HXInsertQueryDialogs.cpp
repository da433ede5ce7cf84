/*
 * Supplies the wording and control ids of the questions asked when an inserted file differs from
 * the movie, and of the one asked when a filter cannot work on part of a 256-colour movie. The
 * classes hand their texts and choices to HXRadioQueryDialog, and some add a check box or a getter
 * that turns the controls into a plain answer. Callers read those getters while the dialog still
 * exists, since the answers are kept in its controls.
 */
#include "HXInsertQueryDialogs.h"

#include <QCheckBox>

#include "HXResourceIds.h"
#include "HXStreamInfo.h"

namespace {
const QString kInsertFile = QStringLiteral("Insert File");
}

// A choice consists of the button's id, its label, a detail text and the id of that text. Here the
// details are the two colour depths, so the user can see what either conversion leads to. The
// letters marked with "&" have to differ within a dialog, because Qt does not press a button whose
// shortcut is ambiguous.
HXColourDepthQueryDialog::HXColourDepthQueryDialog(const QString& existing, const QString& added,
                                                   const QString& caption, QWidget* parent)
    : HXRadioQueryDialog(
          HXAppId::kColourDepthQuery, kInsertFile, caption,
          QStringLiteral("The file you are inserting has a different colour depth from the "
                         "original"),
          {{HXAppId::kChoice1085,
            QStringLiteral("Convert file to the colour depth of the &existing movie"), existing,
            HXAppId::kStatic1087},
           {HXAppId::kChoice1086,
            QStringLiteral("Convert the existing movie to the &new colour depth"), added,
            HXAppId::kStatic1088}},
          parent) {}

// The choices carry no detail text, hence the empty strings and the id 0. The third choice
// converts both sides, so neither palette has to be kept.
HXPaletteConversionQueryDialog::HXPaletteConversionQueryDialog(const QString& caption,
                                                               QWidget* parent)
    : HXRadioQueryDialog(
          HXAppId::kPaletteQuery, kInsertFile, caption,
          QStringLiteral("The file you are inserting has a different palette from the original"),
          {{HXAppId::kChoice1085,
            QStringLiteral("Convert the new file to the palette of the &existing movie"), QString(),
            0},
           {HXAppId::kChoice1086, QStringLiteral("Convert the existing movie to the &new palette"),
            QString(), 0},
           {HXAppId::kChoice1087, QStringLiteral("Convert &both movies to 16.8 million colours"),
            QString(), 0}},
          parent) {}

HXResizeQueryDialog::HXResizeQueryDialog(const QString& existing, const QString& added,
                                         const QString& caption, int resample, QWidget* parent)
    : HXRadioQueryDialog(
          HXAppId::kResizeQuery, kInsertFile, caption,
          QStringLiteral("The file you are inserting is a different size from the original."),
          {{HXAppId::kResizeExisting,
            QStringLiteral("Resize file to the size of the &existing movie"), existing,
            HXAppId::kResizeExistingText},
           {HXAppId::kResizeNew, QStringLiteral("Resize the existing movie to the &new size"),
            added, HXAppId::kResizeNewText}},
          parent),
      m_resample(AddBox(HXAppId::kResample, QStringLiteral("&Resample"), resample == 1)) {
    m_resample->setEnabled(resample != -1);
}

// A disabled box counts as 0, so the caller never gets back the -1 it passed in.
int HXResizeQueryDialog::Resample() const {
    return m_resample->isEnabled() && m_resample->isChecked() ? 1 : 0;
}

HXAudioFormatChangeQueryDialog::HXAudioFormatChangeQueryDialog(const QString& existing,
                                                               const QString& added,
                                                               const QString& caption,
                                                               QWidget* parent)
    : HXRadioQueryDialog(
          HXAppId::kAudioFormatQuery, kInsertFile, caption,
          QStringLiteral("The file you are inserting has a different audio format than the "
                         "original."),
          {{HXAppId::kAudioExisting, QStringLiteral("Convert audio to &existing format"), existing,
            HXAppId::kAudioExistingText},
           {HXAppId::kAudioNew, QStringLiteral("Converting existing audio to &new format"), added,
            HXAppId::kAudioNewText}},
          parent) {}

// The duration is in microseconds, split into whole milliseconds and a remainder: 66667 gives 66
// and 667, shown as 66.667. The remainder is padded to three digits, as 40005 would otherwise read
// 40.5 instead of 40.005. A duration of 0 has no rate and shows "0.0". The method is static, so
// the constructor can call it while the base class is still being built.
QString HXFrameRateQueryDialog::DurationText(uint32_t duration) {
    const std::string fps = duration > 0 ? FramesPerSecondText(duration) : std::string("0.0");
    return QStringLiteral("(%1 FPS %2.%3 ms per frame)")
        .arg(QString::fromStdString(fps))
        .arg(duration / 1000)
        .arg(duration % 1000, 3, 10, QLatin1Char('0'));
}

HXFrameRateQueryDialog::HXFrameRateQueryDialog(uint32_t existing, uint32_t added,
                                               const QString& caption, QWidget* parent)
    : HXRadioQueryDialog(
          HXAppId::kFrameRateQuery, kInsertFile, caption,
          QStringLiteral("The file you are inserting has a different frame rate than the "
                         "original"),
          {{HXAppId::kChoice1085,
            QStringLiteral("Convert file to the frame rate of the &existing movie"),
            DurationText(existing), HXAppId::kStatic1087},
           {HXAppId::kChoice1086,
            QStringLiteral("Convert the existing movie to the &new frame rate"),
            DurationText(added), HXAppId::kStatic1088}},
          parent),
      m_dropDuplicate(AddBox(HXAppId::kDropDuplicate,
                             QStringLiteral("&Drop/Duplicate frames as necessary"), true)) {}

// False stands for the other choice, converting the existing movie to the new rate.
bool HXFrameRateQueryDialog::KeepExisting() const {
    return IsChecked(HXAppId::kChoice1085);
}

// Read independently of the chosen rate: the box applies to whichever side is converted.
bool HXFrameRateQueryDialog::DropDuplicate() const {
    return m_dropDuplicate->isChecked();
}

HXApplyFilterSegment256Dialog::HXApplyFilterSegment256Dialog(QWidget* parent)
    : HXRadioQueryDialog(
          HXAppId::kApplyFilterDialog, QStringLiteral("Apply Filter"), QString(),
          QStringLiteral("This filter cannot be applied to part of a 256 colour movie."),
          {{HXAppId::kWholeMovie, QStringLiteral("&Apply filter to the whole movie"), QString(), 0},
           {HXAppId::kConvertTo24, QStringLiteral("&Convert the whole movie to 16.8M colours"),
            QString(), 0}},
          parent) {}

// False stands for converting the whole movie to 16.8M colours.
bool HXApplyFilterSegment256Dialog::WholeMovie() const {
    return IsChecked(HXAppId::kWholeMovie);
}
