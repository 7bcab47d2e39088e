// Drawing of the snap grid (dots and lines) and of the diagram's background (gradient and a
// fixed or tiled image).
#include "document/DiagramSettings.h"
#include "document/vxDiagram.h"
#include "elements/BlockPaintGuards.h"
#include "platform/Canvas.h"
#include "platform/ColorMaps.h"

#include <QBrush>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Spacing on screen below which a grid axis is not drawn: the dots or lines would merge.
constexpr double MinGridSpacing = 2.0;
// Dotted and dashed pens repeat within this many pixels (per unit of pen width), so a line
// may start that many pixels further on without moving its dots.
constexpr int PenPatternPeriod = 72;

bool UsableSpacing(double spacing) { return std::isfinite(spacing) && spacing >= MinGridSpacing; }

// Indices i >= 0 of the positions origin + i * spacing whose rounding falls in [from, to).
struct TSteps {
  double First = 0;
  double Last = -1;
};
TSteps StepsWithin(double origin, double spacing, double from, double to) {
  TSteps steps;
  steps.First = std::max(0.0, std::ceil((from - 0.5 - origin) / spacing));
  steps.Last = std::ceil((to - origin) / spacing) - 1;
  return steps;
}

// Where a line that would start at start (far before from) may begin, in step with its pattern.
int PatternStart(double start, double from, int period) {
  const double skipped = std::floor((from - start) / period) * period;
  return Round(start + std::max(0.0, skipped));
}

}  // namespace

// --- Snap grid ----------------------------------------------------------------------------------

void TSnapGrid::Draw(TCanvas& canvas, const TSquare& area, const TDot& origin, double zoom) const {
  if (FStyle == gsRuler) return;
  const double dx = zoom * FSizeX;
  const double dy = zoom * FSizeY;
  const bool columns = UsableSpacing(dx);
  const bool rows = UsableSpacing(dy);
  if (!columns && !rows) return;
  const TSteps xs = StepsWithin(origin.X, dx, area.Left, area.Right);
  const TSteps ys = StepsWithin(origin.Y, dy, area.Top, area.Bottom);
  TPenBrushSaver saver(canvas);
  std::vector<TPoint> ends;
  if (FStyle == gsDots) {
    if (!columns || !rows) return;
    // A dot is a line one pixel long: the canvas sets such pixels straight in the image.
    canvas.Pen()->SetSettings({FPen->Color(), pmCopy, psSolid, 1});
    ends.reserve(static_cast<size_t>(std::max(0.0, xs.Last - xs.First + 1)) * 2);
    for (double j = ys.First; j <= ys.Last; ++j) {
      const int y = Round(origin.Y + j * dy);
      ends.clear();
      for (double i = xs.First; i <= xs.Last; ++i) {
        const int x = Round(origin.X + i * dx);
        ends.push_back({x, y});
        ends.push_back({x + 1, y});
      }
      canvas.LineSegments(ends);
    }
    return;
  }
  canvas.SetPen(FPen.get());
  const int period = PenPatternPeriod * std::max(1, FPen->Width());
  if (columns) {
    const int top = PatternStart(origin.Y, area.Top, period);
    for (double i = xs.First; i <= xs.Last; ++i) {
      const int x = Round(origin.X + i * dx);
      ends.push_back({x, top});
      ends.push_back({x, Round(area.Bottom)});
    }
  }
  if (rows) {
    const int left = PatternStart(origin.X, area.Left, period);
    for (double j = ys.First; j <= ys.Last; ++j) {
      const int y = Round(origin.Y + j * dy);
      ends.push_back({left, y});
      ends.push_back({Round(area.Right), y});
    }
  }
  canvas.LineSegments(ends);
}

// --- Background ---------------------------------------------------------------------------------

void TDiagramBackground::Draw(TCanvas& canvas) const {
  if (!FDiagram) return;
  const TvxDiagram& diagram = *FDiagram;
  const TPaintStyle style = diagram.PaintStyle();
  if (FGradient->Visible() && (style == psScreen || style == psBitmap || FPrintGradient)) {
    TPenBrushSaver saver(canvas);
    const TRect r = diagram.PaintRect();
    const TSquare area = style == psScreen || style == psBitmap
                             ? TSquare{double(r.Left), double(r.Top), double(r.Right), double(r.Bottom)}
                             : diagram.VisibleArea();
    FGradient->DrawGradient(&canvas, area, 0);
  }
  if (const TGraphic* image = Image()) DrawImage(canvas, *image);
}

void TDiagramBackground::DrawImage(TCanvas& canvas, const TGraphic& image) const {
  const TvxDiagram& diagram = *FDiagram;
  TSquare rect = diagram.ClientToCanvas(TSquare{0, 0, double(image.Width()), double(image.Height())});
  if (!FScroll && diagram.PaintStyle() == psScreen) {
    const double x = diagram.HorzScrollBar()->Position();
    const double y = diagram.VertScrollBar()->Position();
    rect = {rect.Left + x, rect.Top + y, rect.Right + x, rect.Bottom + y};
  }
  if (!IsFinite(rect)) return;
  if (FStyle == biFixed) {
    canvas.StretchDraw(TRect{Round(rect.Left), Round(rect.Top), Round(rect.Right), Round(rect.Bottom)}, &image);
    return;
  }
  DrawTiles(canvas, image, rect, diagram.VisibleArea());
}

namespace {

// The smallest number of copies of a size that spans whole pixels (the zoom is a whole
// percentage, so copies of a whole-pixel image repeat after at most 100), or 0 when that
// block would be large.
int CopiesSpanningWholePixels(double size) {
  for (int copies = 1; copies <= 100; ++copies) {
    const double span = copies * size;
    if (span > 1024) return 0;
    if (std::abs(span - std::round(span)) < 1e-6 * copies) return copies;
  }
  return 0;
}

bool IsOpaque(const QImage& pixels) {
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}

// A block of copies of the pattern, whole pixels wide and high, sampled as the scaled
// pattern anchored at offset (under a pixel) samples it: filled untransformed from a
// whole-pixel anchor it gives the same pixels as the scaled fill, at the cost of a copy.
QImage RepeatingBlock(const QImage& pixels, int width, int height, const QTransform& scaledAtOffset) {
  QImage block(width, height, pixels.format());
  block.fill(Qt::transparent);
  QBrush pattern(pixels);
  pattern.setTransform(scaledAtOffset);
  QPainter painter(&block);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(block.rect(), pattern);
  return block;
}

}  // namespace

// Copies of the image side by side from the first rectangle rightwards and downwards, over
// the part of the area they reach: one fill with the image as a pattern anchored at a copy,
// however many copies the area holds. The pattern is the image drawn at the copies' size
// rounded up, scaled the rest of the way; copies under a pixel show as one sample of the
// image. A scaled pattern costs the painter a transformed sample per pixel, so when a few
// copies span whole pixels those are sampled once and filled untransformed.
void TDiagramBackground::DrawTiles(TCanvas& canvas, const TGraphic& image, const TSquare& first,
                                   const TSquare& area) const {
  const double width = first.Right - first.Left;
  const double height = first.Bottom - first.Top;
  if (!(width > 0) || !(height > 0)) return;
  const int left = std::max(Round(first.Left), static_cast<int>(std::floor(area.Left)));
  const int top = std::max(Round(first.Top), static_cast<int>(std::floor(area.Top)));
  const int right = static_cast<int>(std::ceil(area.Right));
  const int bottom = static_cast<int>(std::ceil(area.Bottom));
  if (left >= right || top >= bottom) return;
  const bool tiny = width < 1 || height < 1;
  const int tileWidth = tiny ? 1 : static_cast<int>(std::ceil(width));
  const int tileHeight = tiny ? 1 : static_cast<int>(std::ceil(height));
  const QImage& pixels = TileImage(image, tileWidth, tileHeight);
  if (pixels.isNull()) return;
  QBrush brush(tiny ? QBrush(pixels.pixelColor(0, 0)) : QBrush(pixels));
  if (!tiny) {
    // Anchored at the last copy that starts before the filled part: the painter works out
    // scaled patterns in fixed point, which a far-away anchor would overflow.
    const double anchorX = first.Left + std::floor((left - first.Left) / width) * width;
    const double anchorY = first.Top + std::floor((top - first.Top) / height) * height;
    QTransform place = QTransform::fromTranslate(Round(anchorX), Round(anchorY));
    // Whole-pixel copies keep the painter's plain pattern fill.
    if (width != tileWidth || height != tileHeight) {
      const int copiesX = CopiesSpanningWholePixels(width), copiesY = CopiesSpanningWholePixels(height);
      const double wholeX = std::floor(anchorX), wholeY = std::floor(anchorY);
      QTransform scaled = QTransform::fromScale(width / tileWidth, height / tileHeight);
      if (copiesX > 0 && copiesY > 0) {
        const QImage block =
            RepeatingBlock(pixels, int(std::lround(copiesX * width)), int(std::lround(copiesY * height)),
                           scaled * QTransform::fromTranslate(anchorX - wholeX, anchorY - wholeY));
        brush = QBrush(block);
        place = QTransform::fromTranslate(wholeX, wholeY);
      } else {
        place = scaled * QTransform::fromTranslate(anchorX, anchorY);
      }
    }
    brush.setTransform(place);
  }
  QPainter* painter = canvas.Handle();
  TPainterSaver save(painter);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter->fillRect(QRect(left, top, right - left, bottom - top), brush);
}

const QImage& TDiagramBackground::TileImage(const TGraphic& image, int width, int height) const {
  const auto* bitmap = qobject_cast<const TBitmap*>(&image);
  const quint64 revision = FImageRevision + (bitmap ? bitmap->ContentRevision() : 0);
  const QSize size(width, height);
  if (FTileCache.Graphic == &image && FTileCache.Revision == revision && FTileCache.Pixels.size() == size)
    return FTileCache.Pixels;
  FTileCache = {&image, revision, QImage()};
  if (image.Width() <= 0 || image.Height() <= 0 || width <= 0 || height <= 0) return FTileCache.Pixels;
  QImage pixels = NewScreenImage(width, height, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  {
    TCanvas tile(&pixels);
    tile.StretchDraw(TRect{0, 0, width, height}, &image);
  }
  // An opaque pattern is copied where a translucent one is blended pixel by pixel.
  if (IsOpaque(pixels)) pixels = pixels.convertToFormat(QImage::Format_RGB32);
  FTileCache.Pixels = std::move(pixels);
  return FTileCache.Pixels;
}
