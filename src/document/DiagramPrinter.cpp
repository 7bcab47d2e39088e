/*
 * Keeps the installed printer source in a function-local static and resolves the resolution page
 * code uses, with 300 as the fallback for each axis.
 */
#include "document/DiagramPrinter.h"

namespace {

TDiagramPrinterSource& Source() {
  static TDiagramPrinterSource source;
  return source;
}

}  // namespace

void SetDiagramPrinterSource(TDiagramPrinterSource source) { Source() = std::move(source); }

IDiagramPrinter* CurrentDiagramPrinter() { return Source() ? Source()() : nullptr; }

QPoint EffectivePrinterDpi(const IDiagramPrinter* printer) {
  constexpr int fallback = 300;
  if (!printer) return {fallback, fallback};
  const QPoint dpi = printer->Dpi();
  // Each axis falls back separately: (0, 600) becomes (300, 600).
  return {dpi.x() > 0 ? dpi.x() : fallback, dpi.y() > 0 ? dpi.y() : fallback};
}
