/*
 * Renders one printed page into an image for the preview. The size comes from the request or from
 * the sheet, and both sides shrink by one factor when the bitmap would pass the pixel cap. The
 * diagram is told the sheet-to-bitmap ratio, then paints the page shifted by its page offset and
 * the printable rectangle's top-left corner. Finally the margins outside the printable rectangle
 * are painted white.
 */
#include "pages/PreviewBitmap.h"
#include "document/PageLayout.h"
#include "document/vxDiagram.h"
#include "pages/PrintPass.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"

#include <QPainter>
#include <cmath>

QImage BuildPreviewBitmap(TvxDiagram& diagram, int pageIndex, int width, int height, qint64 maxPixels) {
  // The guard lives until the function returns, so the whole paint runs inside one print pass.
  TPrintPassGuard pass(diagram);
  const TSquare r = diagram.PrintableRect();
  const QSize sheet = diagram.PaperPixelSize();
  if (sheet.width() <= 0 || sheet.height() <= 0) return {};
  if (width <= 0) width = sheet.width();
  if (height <= 0) height = sheet.height();
  const qint64 pixels = qint64(width) * qint64(height);
  if (pixels > maxPixels) {
    // Both sides shrink by the same square-root factor, which keeps the proportions. For example,
    // 8000 x 8000 is 64M pixels against a cap of 32M, so shrink is sqrt(0.5) ≈ 0.707 and the
    // bitmap becomes 5656 x 5656. A cap below 1 is treated as 1.
    const double shrink = std::sqrt(double(std::max<qint64>(maxPixels, 1)) / double(pixels));
    width = std::max(1, int(width * shrink));
    height = std::max(1, int(height * shrink));
  }
  // The two scales can differ when the requested size does not have the sheet's proportions.
  const double sx = double(width) / sheet.width(), sy = double(height) / sheet.height();
  diagram.SetAdjustRatio(sx, sy);
  QImage image = NewScreenImage(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    throw EInvalidOperation(QStringLiteral("Not enough memory for a preview of %1 x %2 pixels").arg(width).arg(height));
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    const TDot offset = diagram.PageOffset(pageIndex);
    diagram.PaintTo(&canvas, psPreview, {offset.X + r.Left, offset.Y + r.Top}, TRect{0, 0, width, height});
  }
  QPainter painter(&image);
  // The printable rectangle is converted to bitmap pixels with the same per-axis scales used for
  // painting.
  const int left = Round(r.Left * sx), top = Round(r.Top * sy), right = Round(r.Right * sx),
            bottom = Round(r.Bottom * sy);
  // Rectangles exclude their right and bottom edge.
  painter.fillRect(QRect(QPoint(0, 0), QPoint(left, height)), Qt::white);
  painter.fillRect(QRect(QPoint(0, 0), QPoint(width, top - 1)), Qt::white);
  painter.fillRect(QRect(QPoint(right, 0), QPoint(width - 1, height - 1)), Qt::white);
  painter.fillRect(QRect(QPoint(0, bottom), QPoint(width - 1, height - 1)), Qt::white);
  return image;
}
