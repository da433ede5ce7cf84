/*
 * Builds a read-only form once, in the constructor, from a single description of the movie, so
 * later changes to the document do not reach an open dialog. The Video and Audio groups are there
 * even when the movie lacks that stream; their values are then blank and the group is disabled.
 */
#include "HXMoviePropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMirastelDoc.h"
#include "HXMovieProperties.h"
#include "HXResourceIds.h"

namespace {

// The text can be selected with the mouse so that it can be copied. The parent widget owns the
// label.
QLabel* Value(QWidget* parent, int id, const std::string& text) {
    auto* label = HXWithId(new QLabel(QString::fromStdString(text), parent), id);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* Caption(QWidget* parent, int id, const char* text) {
    return HXWithId(new QLabel(QString::fromLatin1(text), parent), id);
}

} // namespace

HXMoviePropertiesDialog::HXMoviePropertiesDialog(const CMirastelDoc& document, QWidget* parent)
    : HXDialogBase(HXAppId::kPropertiesDialog, parent) {
    setWindowTitle(QStringLiteral("Properties"));
    // Taken once, so all the rows describe the same state of the movie.
    const HXMovieProperties movie = DescribeMovie(document.GetManager(), document.GetPathName());
    auto* layout = new QVBoxLayout(this);

    auto* general = new QGroupBox(QStringLiteral("General"), this);
    auto* generalForm = new QFormLayout(general);
    QLabel* file = Value(general, HXAppId::kPropFile, movie.file);
    // A path too wide to show, or none, gives way to the title.
    const int room = 360;
    // The width is measured in the label's own font: a path 360 pixels wide is still shown, one of
    // 361 is replaced by the title. The full path then moves to the tooltip, which stays empty for
    // a movie without a path.
    if (movie.file.empty() ||
        file->fontMetrics().horizontalAdvance(QString::fromStdString(movie.file)) > room) {
        file->setText(QString::fromStdString(document.GetTitle()));
        file->setToolTip(QString::fromStdString(movie.file));
    }
    generalForm->addRow(QStringLiteral("File"), file);
    generalForm->addRow(QStringLiteral("Length"),
                        Value(general, HXAppId::kPropLength, movie.length));
    layout->addWidget(general);

    auto* video = HXWithId(new QGroupBox(QStringLiteral("Video"), this), HXAppId::kPropVideoGroup);
    auto* videoForm = new QFormLayout(video);
    // Chooses blank text over the numbers, so a movie with sound alone does not show figures for a
    // picture it lacks.
    const bool v = movie.hasVideo;
    videoForm->addRow(Caption(video, 1093, "Frames"),
                      Value(video, HXAppId::kPropFrames, v ? std::to_string(movie.frames) : ""));
    videoForm->addRow(Caption(video, 1094, "Width"),
                      Value(video, HXAppId::kPropWidth, v ? std::to_string(movie.width) : ""));
    videoForm->addRow(Caption(video, 1095, "Height"),
                      Value(video, HXAppId::kPropHeight, v ? std::to_string(movie.height) : ""));
    videoForm->addRow(Caption(video, 1096, "Colours"),
                      Value(video, HXAppId::kPropColours, v ? movie.colours : ""));
    videoForm->addRow(Caption(video, 1097, "Frames Per Second"),
                      Value(video, HXAppId::kPropRate, v ? movie.framesPerSecond : ""));
    // Disabling the group also disables the captions and values inside it.
    video->setEnabled(v);
    layout->addWidget(video);

    auto* audio = HXWithId(new QGroupBox(QStringLiteral("Audio"), this), HXAppId::kPropAudioGroup);
    auto* audioForm = new QFormLayout(audio);
    audioForm->addRow(Caption(audio, 1098, "Format"),
                      Value(audio, HXAppId::kPropFormat, movie.hasSound ? movie.audioFormat : ""));
    audio->setEnabled(movie.hasSound);
    layout->addWidget(audio);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    HXWithId(buttons->button(QDialogButtonBox::Ok), HXAppId::kOk);
    // OK is the only button and nothing is written back, so closing the dialog needs no further
    // step.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
