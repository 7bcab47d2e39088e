#pragma once
// The geometry of printed pages: the printable rectangle of a sheet, the sheet in printer
// pixels and the grid of pages the diagram's extent is cut into.

#include "document/DiagramSettings.h"
#include "geometry/DiagramTypes.h"

#include <QPoint>
#include <QSize>

// The area inside the margins in printer pixels, on the sheet as oriented. Each side keeps
// at least 10 mm (or the whole sheet when it is smaller) and stays on the sheet, whatever
// the margins.
TSquare PrintableRect(const TDiagramPageSettings& page, QPoint dpi);
// The sheet as oriented, Trunc(mm / 25.4 * dpi) per side.
QSize PaperPixelSize(const TDiagramPageSettings& page, QPoint dpi);

struct TPageGrid {
  // Printable width and height of a page, printer pixels.
  double Width = 0;
  double Height = 0;
  int Columns = 1;
  int Rows = 1;
  // Columns x Rows, saturating at the largest int.
  int Count = 1;
  // The translation (printer pixels) that brings page n (from 1) to the sheet's origin.
  TDot Offset(int page) const;
};

// extent: the diagram's right-most and bottom-most edges in client units; conv: printer
// pixels per client unit.
TPageGrid ComputePageGrid(const TPoint& extent, double convX, double convY, const TSquare& printable);
