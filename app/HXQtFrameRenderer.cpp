/*
 * Paints one packed frame by converting it to a QImage and letting QPainter scale it into the
 * destination rectangle.
 */
#include "HXQtFrameRenderer.h"

#include "HXFrameImage.h"

#include <QPainter>

bool HXQtFrameRenderer::DrawFrame(const HXPackedBitmap& frame, void* target,
                                  const HXRect& destination, const HXRect* source,
                                  bool /*foreground*/) {
    // The cast cannot be checked at run time: any target that is not a QPainter is undefined
    // behaviour.
    auto* painter = static_cast<QPainter*>(target);
    if (painter == nullptr) {
        return false;
    }
    const QImage image = FrameToImage(frame);
    if (image.isNull()) {
        return false;
    }
    const QRect to(destination.x, destination.y, destination.width, destination.height);
    // Without a source rectangle the whole image is stretched to the destination.
    if (source != nullptr) {
        painter->drawImage(to, image, QRect(source->x, source->y, source->width, source->height));
    } else {
        painter->drawImage(to, image);
    }
    return true;
}
