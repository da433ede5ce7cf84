// The questions of inserting a file that does not agree with the movie: colour depth,
// palette, size, sound format and frame rate; and the apply-filter question for part of a
// 256-colour movie.
#pragma once

#include <cstdint>

#include "HXRadioQueryDialog.h"

class QCheckBox;

class HXColourDepthQueryDialog : public HXRadioQueryDialog {
public:
    HXColourDepthQueryDialog(const QString& existing, const QString& added, const QString& caption,
                             QWidget* parent);
};

class HXPaletteConversionQueryDialog : public HXRadioQueryDialog {
public:
    HXPaletteConversionQueryDialog(const QString& caption, QWidget* parent);
};

class HXResizeQueryDialog : public HXRadioQueryDialog {
public:
    // resample -1: the choice is not offered.
    HXResizeQueryDialog(const QString& existing, const QString& added, const QString& caption,
                        int resample, QWidget* parent);
    int Resample() const;

private:
    QCheckBox* m_resample;
};

class HXAudioFormatChangeQueryDialog : public HXRadioQueryDialog {
public:
    HXAudioFormatChangeQueryDialog(const QString& existing, const QString& added,
                                   const QString& caption, QWidget* parent);
};

class HXFrameRateQueryDialog : public HXRadioQueryDialog {
public:
    HXFrameRateQueryDialog(uint32_t existing, uint32_t added, const QString& caption,
                           QWidget* parent);
    bool KeepExisting() const;
    bool DropDuplicate() const;
    // "(15.0 FPS 66.667 ms per frame)"
    static QString DurationText(uint32_t duration);

private:
    QCheckBox* m_dropDuplicate;
};

class HXApplyFilterSegment256Dialog : public HXRadioQueryDialog {
public:
    explicit HXApplyFilterSegment256Dialog(QWidget* parent);
    bool WholeMovie() const;
};
