// Pages of the diagram: the current printer, print conversion, the page grid, automatic
// page ranges and the page lines drawn on screen.
#include "document/DiagramPrinter.h"
#include "document/PageLayout.h"
#include "document/vxDiagram.h"
#include "platform/Canvas.h"

#include <cmath>

IDiagramPrinter* TvxDiagram::DPrinter() const { return CurrentDiagramPrinter(); }

TDot TvxDiagram::PrintConversion() const {
  const QPoint dpi = EffectivePrinterDpi(DPrinter());
  const double screen = ScreenPixelsPerInch() > 0 ? ScreenPixelsPerInch() : 96;
  // Kept in single precision like the fields that hold it.
  return {static_cast<float>(dpi.x() / screen), static_cast<float>(dpi.y() / screen)};
}

void TvxDiagram::UpdatePrintConv() {
  const TDot conv = PrintConversion();
  SetPrintConv(conv.X, conv.Y);
}

TSquare TvxDiagram::PrintableRect() const { return ::PrintableRect(*FPageSettings, EffectivePrinterDpi(DPrinter())); }

QSize TvxDiagram::PaperPixelSize() const { return ::PaperPixelSize(*FPageSettings, EffectivePrinterDpi(DPrinter())); }

TPageGrid TvxDiagram::PageGrid() const {
  const TDot conv = PrintConversion();
  int right = 0, bottom = 0;
  for (TDiagramControl* control : FDControls) {
    const TSquare r = control->SurroundRect();
    if (!IsFinite(r)) continue;
    right = std::max(right, Round(r.Right));
    bottom = std::max(bottom, Round(r.Bottom));
  }
  return ComputePageGrid(TPoint{right, bottom}, conv.X, conv.Y, PrintableRect());
}

int TvxDiagram::PageColCount() const { return PageGrid().Columns; }
int TvxDiagram::PageRowCount() const { return PageGrid().Rows; }
int TvxDiagram::PageCount() const { return PageGrid().Count; }
TDot TvxDiagram::PageOffset(int page) const { return PageGrid().Offset(page); }

void TvxDiagram::ApplyPageDefaults() { FPageSettings->ApplyDefaults(DPrinter()); }

TDot TvxDiagram::ScreenPageSize() const {
  const TDot conv = PrintConversion();
  const TSquare printable = PrintableRect();
  const double w = printable.Right - printable.Left, h = printable.Bottom - printable.Top;
  return {(conv.X > 0 ? w / conv.X : w) * FZoomRatio, (conv.Y > 0 ? h / conv.Y : h) * FZoomRatio};
}

namespace {

// The index (from 1) of the last page edge at or before start, a client coordinate; edges
// lie at multiples of step.
qint64 FirstPageEdge(double start, double step) {
  const double index = std::floor(start / step);
  if (!(index > 1)) return 1;
  return index < 4e18 ? qint64(index) : qint64(4e18);
}

}  // namespace

void TvxDiagram::DrawPageLines(TCanvas* canvas) {
  UpdatePrintConv();
  const TSquare printable = PrintableRect();
  const double w = printable.Right - printable.Left, h = printable.Bottom - printable.Top;
  if (!(FPrintConvX > 0 && FPrintConvY > 0 && w > 0 && h > 0)) return;
  const TSquare area = VisibleArea();
  TPen saved;
  saved.Assign(canvas->Pen());
  canvas->SetPen(FPageLines->Pen());
  try {
    // From the first page edge in the area to the area's edge; the step is at least a third
    // of a pixel (10 mm at 1 % zoom).
    const TDot areaStart = CanvasToClient(TDot{area.Left, area.Top});
    for (qint64 i = FirstPageEdge(areaStart.X, w / FPrintConvX);; ++i) {
      const double x = ClientToCanvas(TDot{w / FPrintConvX * double(i), 0}).X;
      if (!std::isfinite(x) || x >= area.Right) break;
      if (x > area.Left) {
        canvas->MoveTo(Round(x), TopRulerHeight());
        canvas->LineTo(Round(x), Round(area.Bottom));
      }
    }
    for (qint64 i = FirstPageEdge(areaStart.Y, h / FPrintConvY);; ++i) {
      const double y = ClientToCanvas(TDot{0, h / FPrintConvY * double(i)}).Y;
      if (!std::isfinite(y) || y >= area.Bottom) break;
      if (y > area.Top) {
        canvas->MoveTo(LeftRulerWidth(), Round(y));
        canvas->LineTo(Round(area.Right), Round(y));
      }
    }
  } catch (...) {
    canvas->SetPen(&saved);
    throw;
  }
  canvas->SetPen(&saved);
}
