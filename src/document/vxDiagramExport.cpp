// Pictures of the diagram: the export frame of each size mode, bitmap-style passes into
// images and bitmaps, BMP files and the bitmap clipboard entry.
#include "document/vxDiagram.h"
#include "platform/Canvas.h"
#include "platform/ColorMaps.h"
#include "platform/Exceptions.h"
#include "platform/SaveFile.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QIODevice>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Far beyond any picture size limit, and exact in a double.
constexpr double kHugeSide = 1e15;

int64_t ScaledSide(int64_t side, double zoom) {
  return std::llround(std::clamp(static_cast<double>(side) * zoom, -kHugeSide, kHugeSide));
}

// What the pass would paint first, in one fill of the fresh image's memory rather than a
// clearing and then a painted background.
void FillBackground(QImage& image, const TvxDiagram& diagram, bool transparent) {
  image.fill(transparent ? QColor(Qt::transparent) : ColorToQColor(diagram.ExportBackgroundColor()));
}

}  // namespace

TExportFrame TvxDiagram::ExportFrame(TExportSize size, double scale) const {
  int64_t width = 0, height = 0;
  TExportFrame frame = UncheckedExportFrame(size, scale, width, height);
  CheckPictureSize(width, height);
  frame.Width = static_cast<int>(width);
  frame.Height = static_cast<int>(height);
  return frame;
}

TExportFrame TvxDiagram::UncheckedExportFrame(TExportSize size, double scale, int64_t& width, int64_t& height) const {
  if (!(scale > 0 && std::isfinite(scale)))
    throw EInvalidOperation(QStringLiteral("The export scale must be a positive number"));
  TExportFrame frame;
  frame.Scale = scale;
  width = 0;
  height = 0;
  if (size == esStandard) {
    // The scroll ranges are zoomed already.
    width = ScaledSide(std::max(ClientWidth(), FHorzScrollBar->Range()), scale);
    height = ScaledSide(std::max(ClientHeight(), FVertScrollBar->Range()), scale);
  } else {
    const TContentEdges edges = ContentEdges();
    if (edges.Empty) throw EInvalidOperation(QStringLiteral("The diagram is empty: there is nothing to export"));
    if (size == esCentered) {
      width = edges.Right + edges.Left;
      height = edges.Bottom + edges.Top;
    } else {
      const int64_t margin = FNettoExportOffset;
      frame.Offset = {static_cast<int32_t>(margin - edges.Left), static_cast<int32_t>(margin - edges.Top)};
      width = edges.Right - edges.Left + 2 * margin;
      height = edges.Bottom - edges.Top + 2 * margin;
    }
    // Content sizes are in diagram pixels: the zoom applies at every zoom, so the content
    // fills the picture alike at 50 % and at 200 %.
    width = ScaledSide(width, FZoomRatio * scale);
    height = ScaledSide(height, FZoomRatio * scale);
  }
  if (width <= 0 || height <= 0)
    throw EInvalidOperation(QStringLiteral("The diagram is empty: there is nothing to export"));
  return frame;
}

// Elements that are not painted (hidden, on inactive layers, collapsed) would only widen the
// margins with empty space.
TvxDiagram::TContentEdges TvxDiagram::ContentEdges() const {
  TContentEdges edges;
  for (TDiagramControl* control : FDControls) {
    if (!control->IsVisible() || control->IsGroup()) continue;
    const TSquare r = control->Angle() != 0 ? control->SurroundRect() : control->ControlRect();
    if (!IsFinite(r)) continue;
    edges.Left = std::min<int64_t>(edges.Left, Round(std::min(r.Left, r.Right)));
    edges.Top = std::min<int64_t>(edges.Top, Round(std::min(r.Top, r.Bottom)));
    edges.Right = std::max<int64_t>(edges.Right, Round(std::max(r.Left, r.Right)));
    edges.Bottom = std::max<int64_t>(edges.Bottom, Round(std::max(r.Top, r.Bottom)));
    edges.Empty = false;
  }
  return edges;
}

void TvxDiagram::PaintExport(TCanvas* canvas, const TExportFrame& frame, bool transparent, const TRect& band) {
  FPreviewZoom = FZoomRatio;
  FExportTransparent = transparent;
  // The extra scale draws as a larger zoom for this pass only; nothing else sees it.
  const double zoom = FZoomRatio;
  FZoomRatio = zoom * frame.Scale;
  struct TReset {
    TvxDiagram& Diagram;
    double Zoom;
    ~TReset() {
      Diagram.FExportTransparent = false;
      Diagram.FExportBand = {};
      Diagram.FZoomRatio = Zoom;
    }
  } reset{*this, zoom};
  FExportBand = band;
  PaintTo(canvas, psBitmap, TDot{double(frame.Offset.X), double(frame.Offset.Y)},
          TRect{0, 0, frame.Width, frame.Height});
}

QImage TvxDiagram::RenderExportImage(const TExportFrame& frame, bool transparent) {
  CheckPictureSize(frame.Width, frame.Height);
  QImage image = NewScreenImage(frame.Width, frame.Height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    throw EInvalidGraphic(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(frame.Width).arg(frame.Height));
  FillBackground(image, *this, transparent);
  TCanvas canvas(&image);
  // The background is in the image already: the pass leaves it as it is.
  PaintExport(&canvas, frame, true);
  canvas.Unbind();
  return image;
}

QImage TvxDiagram::RenderExportBand(const TExportFrame& frame, int top, int rows, bool transparent) {
  if (top < 0 || rows <= 0 || int64_t(top) + rows > frame.Height)
    throw EInvalidOperation(QStringLiteral("The rows are not part of the picture"));
  CheckPictureSize(frame.Width, rows);
  QImage image = NewScreenImage(frame.Width, rows, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    throw EInvalidGraphic(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(frame.Width).arg(rows));
  FillBackground(image, *this, transparent);
  QPainter painter(&image);
  painter.translate(0, -top);
  {
    TCanvas canvas(&painter);
    PaintExport(&canvas, frame, true, TRect{0, top, frame.Width, top + rows});
    canvas.Unbind();
  }
  painter.end();
  return image;
}

void TvxDiagram::PaintToBitmap(TBitmap* bitmap, TExportSize size) {
  const TExportFrame frame = ExportFrame(size);
  // Drawn in 32 bits; a low pixel format only applies to the stored result.
  const QImage image = RenderExportImage(frame);
  bitmap->SetPixelFormat(GetPixelFormat());
  bitmap->SetImage(image);
}

void TvxDiagram::ExportAsBMPStream(QIODevice& stream, TExportSize size) {
  TBitmap bitmap;
  PaintToBitmap(&bitmap, size);
  const QByteArray bytes = bitmap.SaveToStream();
  if (stream.write(bytes) != bytes.size()) throw EWriteError(QStringLiteral("Stream write error"));
}

void TvxDiagram::ExportAsBMP(const QString& fileName, TExportSize size) {
  // Rendered before the file is touched: a failed export leaves an existing file as it was.
  TBitmap bitmap;
  PaintToBitmap(&bitmap, size);
  SaveFileAtomically(fileName, bitmap.SaveToStream());
}

void TvxDiagram::CopyBitmapToClipboard(TExportSize size) {
  TBitmap bitmap;
  PaintToBitmap(&bitmap, size);
  QApplication::clipboard()->setImage(bitmap.Image().convertToFormat(QImage::Format_RGB32));
}

TPixelFormat TvxDiagram::PixelFormatOfDepth(int depth) {
  switch (depth) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 15: return pf15bit;
    case 16: return pf16bit;
    case 32: return pf32bit;
    default: return pf24bit;
  }
}

TPixelFormat TvxDiagram::GetPixelFormat() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return PixelFormatOfDepth(screen ? screen->depth() : 24);
}
