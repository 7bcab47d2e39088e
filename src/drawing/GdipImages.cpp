/*
 * Turns a graphic into a premultiplied QImage for drawing. An empty graphic gives a null image.
 * Engine graphics supply their own decoded image, bitmaps are made opaque, and encoded images are
 * premultiplied. Any other kind is copied into a TGdipGraphic through Assign and decoded there.
 */
#include "drawing/GdipClasses.h"
#include "drawing/ImageDecoding.h"

#include "platform/ColorMaps.h"


namespace {

// A bitmap's pixels as drawn: the fourth byte of 32-bit pixels is not an opacity.
QImage OpaqueBitmapImage(const TBitmap& bitmap) {
  QImage image = bitmap.Image();
  if (image.hasAlphaChannel()) {
    // The image is converted to non-premultiplied ARGB32 first, so setting the top byte to 0xFF
    // below changes only the opacity and leaves the colour channels as stored.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
    }
  }
  return PremultipliedImage(image);
}

}  // namespace

QImage DecodeGraphicImage(const TGraphic& graphic) {
  if (graphic.Empty()) return QImage();
  if (const auto* engine = qobject_cast<const TDgrGraphic*>(&graphic)) return engine->DecodedImage();
  if (const auto* bitmap = qobject_cast<const TBitmap*>(&graphic)) return OpaqueBitmapImage(*bitmap);
  if (const auto* encoded = qobject_cast<const TEncodedImage*>(&graphic)) return PremultipliedImage(encoded->Image());
  TGdipGraphic copy;
  copy.Assign(&graphic);
  return copy.DecodedImage();
}
