/*
 * Turns image bytes and graphics into premultiplied ARGB images for the path engines, with helpers
 * that key out, fade and draw them, and an angle conversion for elliptic arcs. DecodeImageBytes
 * reads the header size before any pixels, so an oversize picture is turned away without being
 * decoded.
 */
#include "drawing/ImageDecoding.h"

#include "platform/Canvas.h"
#include "platform/ColorMaps.h"
#include "platform/Pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cmath>
#include <numbers>

QImage PremultipliedImage(const QImage& image) {
  // Null images and images already premultiplied come back as given; anything else is converted.
  if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied) return image;
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QSize ReadImageBytesSize(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return reader.size();
}

QImage DecodeImageBytes(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  // An invalid size means the header could not be read; the size check is then skipped and the
  // read below decides.
  if (size.isValid()) {
    // CheckPictureSize reports an oversize picture by throwing EInvalidGraphic; that becomes a
    // null image, the same result as an unreadable one.
    try {
      CheckPictureSize(size.width(), size.height());
    } catch (const EInvalidGraphic&) {
      return QImage();
    }
  }
  QImage image;
  if (!reader.read(&image)) return QImage();
  return PremultipliedImage(image);
}

QImage ColorKeyedImage(const QImage& image) {
  QImage keyed = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (keyed.isNull()) return keyed;
  // The key is taken after conversion, so it compares equal to converted pixels; 0 is fully
  // transparent in premultiplied ARGB.
  const QRgb key = keyed.pixel(0, keyed.height() - 1);
  for (int y = 0; y < keyed.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if (line[x] == key) line[x] = 0;
  }
  return keyed;
}

QImage FadedImage(const QImage& image, int transparency) {
  QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
  faded.fill(Qt::transparent);
  QPainter painter(&faded);
  // For example, transparency 30 gives opacity 0.7, so every alpha is scaled by 0.7.
  painter.setOpacity((100 - transparency) / 100.0);
  painter.drawImage(0, 0, image);
  painter.end();
  return faded;
}

QImage TextureImage(const TGraphic* graphic, int transparency) {
  QImage image = graphic ? DecodeGraphicImage(*graphic) : QImage();
  if (!image.isNull() && transparency > 0) image = FadedImage(image, transparency);
  return image;
}

void DrawDecodedImage(TCanvas& canvas, const TRect& rect, const QImage& image, bool colourKey) {
  if (image.isNull()) return;
  std::optional<TColor> key;
  // The bottom-left pixel's colour is handed to the canvas as the colour to leave out.
  if (colourKey) key = QColorToColor(QColor::fromRgba(image.pixel(0, image.height() - 1)));
  canvas.DrawImage(rect, image, TRect{0, 0, image.width(), image.height()}, key);
}

double EllipseParameter(double angle, double rx, double ry) {
  const double a = angle * std::numbers::pi / 180.0;
  // atan2 gives t within -180..180 degrees.
  const double t = std::atan2(rx * std::sin(a), ry * std::cos(a)) * 180.0 / std::numbers::pi;
  // Whole turns are added to put t in the angle's turn: angle 370 with rx = ry gives t = 10,
  // round(360 / 360) = 1, so the result is 370.
  return t + 360.0 * std::round((angle - t) / 360.0);
}
