/*
 * Works out the printed-page geometry in printer pixels: the area inside the margins, the whole
 * sheet, and the grid of pages a diagram is cut into. PrintableRect and PaperPixelSize both swap
 * paper sides and dpi axes for landscape, then convert millimetres with mm / 25.4 * dpi.
 * ComputePageGrid takes the printable rectangle to count pages along each axis. TPageGrid::Offset
 * then turns a page number into the translation that brings that page to the sheet's origin.
 */
#include "document/PageLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kMinPrintableMM = 10;

// Keeps at least kMinPrintableMM between low and high without leaving 0..sheet.
void KeepMinimumSpan(double& low, double& high, double sheet) {
  if (high <= low) high = low;
  // A pair that is too close is widened toward the far edge first. For example, with sheet 210,
  // low 205 and high 208, high becomes min(210, 215) = 210 and low becomes min(205, 200) = 200.
  if (high - low < kMinPrintableMM) {
    high = std::min(sheet, high + (kMinPrintableMM - (high - low)));
    low = std::max(0.0, std::min(low, high - kMinPrintableMM));
  }
}

double Finite(double value) { return std::isfinite(value) ? value : 0; }

int PagesAlong(double extentPixels, double pageSize) {
  // The negated test also catches NaN and zero, so a degenerate page size gives one page.
  if (!(pageSize > 0)) return 1;
  // For example, an extent of 2500 with a page of 1000 gives trunc(2.5) + 1 = 3 pages.
  const double pages = std::trunc(extentPixels / pageSize) + 1;
  if (!(pages >= 1)) return 1;
  return pages >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(pages);
}

}  // namespace

TSquare PrintableRect(const TDiagramPageSettings& page, QPoint dpi) {
  const double paperW = std::max(0.0, Finite(page.PaperWidth()));
  const double paperH = std::max(0.0, Finite(page.PaperHeight()));
  const double leftM = Finite(page.LeftMargin()), topM = Finite(page.TopMargin());
  const double rightM = Finite(page.RightMargin()), bottomM = Finite(page.BottomMargin());
  const bool landscape = page.Orientation() == dpoLandscape;
  // The sheet as oriented, millimetres.
  const double sheetW = landscape ? paperH : paperW;
  const double sheetH = landscape ? paperW : paperH;
  double left, top, right, bottom;
  // Landscape turns the sheet: the bottom margin becomes the left side and the left margin the
  // top, and the dpi axes swap to follow.
  if (landscape) {
    left = bottomM;
    top = leftM;
    right = paperH - topM;
    bottom = paperW - rightM;
    dpi = QPoint(dpi.y(), dpi.x());
  } else {
    left = leftM;
    top = topM;
    right = paperW - rightM;
    bottom = paperH - bottomM;
  }
  // Clamping before KeepMinimumSpan keeps every side on the sheet, even for negative or oversized
  // margins.
  left = std::clamp(left, 0.0, sheetW);
  top = std::clamp(top, 0.0, sheetH);
  right = std::clamp(right, 0.0, sheetW);
  bottom = std::clamp(bottom, 0.0, sheetH);
  KeepMinimumSpan(left, right, sheetW);
  KeepMinimumSpan(top, bottom, sheetH);
  const double dpiX = dpi.x(), dpiY = dpi.y();
  return {left / 25.4 * dpiX, top / 25.4 * dpiY, right / 25.4 * dpiX, bottom / 25.4 * dpiY};
}

QSize PaperPixelSize(const TDiagramPageSettings& page, QPoint dpi) {
  const bool landscape = page.Orientation() == dpoLandscape;
  const double widthMM = landscape ? page.PaperHeight() : page.PaperWidth();
  const double heightMM = landscape ? page.PaperWidth() : page.PaperHeight();
  if (landscape) dpi = QPoint(dpi.y(), dpi.x());
  return {std::max(0, Trunc(widthMM / 25.4 * dpi.x())), std::max(0, Trunc(heightMM / 25.4 * dpi.y()))};
}

TDot TPageGrid::Offset(int page) const {
  // Pages count from 1, and any page of 1 or less maps to the first. For example, with Columns 3,
  // page 5 gives index 4, column 1, row 1.
  const qint64 index = std::max<qint64>(0, qint64(page) - 1);
  const qint64 column = index % std::max(1, Columns);
  const qint64 row = index / std::max(1, Columns);
  return {-double(column) * Width, -double(row) * Height};
}

TPageGrid ComputePageGrid(const TPoint& extent, double convX, double convY, const TSquare& printable) {
  TPageGrid grid;
  grid.Width = printable.Right - printable.Left;
  grid.Height = printable.Bottom - printable.Top;
  grid.Columns = PagesAlong(Round(extent.X * convX), grid.Width);
  grid.Rows = PagesAlong(Round(extent.Y * convY), grid.Height);
  // The product is taken in 64 bits so it can saturate instead of overflowing int.
  const qint64 count = qint64(grid.Columns) * qint64(grid.Rows);
  grid.Count = int(std::min<qint64>(count, std::numeric_limits<int>::max()));
  return grid;
}
