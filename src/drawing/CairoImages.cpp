// Images of the Cairo engine.
#include "drawing/Direct2dClasses.h"
#include "drawing/ImageDecoding.h"

// The key is worked out once and kept beside the decoded image, so drawing with and without
// it in turn gives each its own result.
const QImage& TD2DGraphic::D2DBitmap() const {
  const QImage& decoded = DecodedImage();
  if (!FBitmapTransparent || decoded.isNull()) return decoded;
  if (FKeyedBitmap.isNull()) FKeyedBitmap = ColorKeyedImage(decoded);
  return FKeyedBitmap;
}

void TD2DGraphic::Changed() {
  FKeyedBitmap = QImage();
  TDgrGraphic::Changed();
}
