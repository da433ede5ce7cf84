// The plug-in's about box.
#ifndef HXBMP24_ABOUT_BOX_H
#define HXBMP24_ABOUT_BOX_H

#include <QDialog>

namespace hxbmp24 {

class AboutBox : public QDialog {
public:
    explicit AboutBox(QWidget* parent);
};

} // namespace hxbmp24

#endif
