/*
 * Tests of diagram page setup: default paper and margins with and without a printer, paper
 * changes, margin text in any locale, the printable rectangle and paper size in printer pixels,
 * page grid counts and offsets, auto-page scroll ranges and page lines drawn on screen. A fake
 * printer whose answers are plain public fields is installed through PrinterScope for one test at
 * a time. Tests change those fields and then call Clear, which makes the diagram take the current
 * printer's defaults again.
 */
#include "document/DiagramPrinter.h"
#include "document/PageLayout.h"
#include "document/vxDiagram.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "support/TestElements.h"

#include <QImage>
#include <QLocale>
#include <QWidget>
#include <gtest/gtest.h>
#include <limits>

namespace {

class TFakePrinter : public IDiagramPrinter {
public:
  QPoint Dpi() const override { return DpiValue; }
  TDiagramPaper DefaultPaper() const override { return Default; }
  TDiagramPageOrientation DefaultOrientation() const override { return Orientation; }
  double PhysicalLeftMargin() const override { return Left; }
  double PhysicalTopMargin() const override { return Top; }
  // Linear search by Id. It returns a pointer into Papers, or nullptr for an id the list lacks,
  // such as 4711 further down.
  const TDiagramPaper* FindPaper(int id) const override {
    for (const TDiagramPaper& paper : Papers)
      if (paper.Id == id) return &paper;
    return nullptr;
  }
  QPoint DpiValue{300, 300};
  TDiagramPaper Default{1, "Letter", 215.9, 279.4};
  TDiagramPageOrientation Orientation = dpoPortrait;
  double Left = 0, Top = 0;
  std::vector<TDiagramPaper> Papers{{1, "Letter", 215.9, 279.4}, {8, "A3", 297, 420}, {70, "A6", 105, 148}};
};

// Installs a printer as the current one for the time of a test.
struct PrinterScope {
  // The lambda holds a raw pointer, so the printer must outlive the scope; the fixture's printer
  // member does.
  explicit PrinterScope(IDiagramPrinter* printer) {
    SetDiagramPrinterSource([printer] { return printer; });
  }
  // Replacing the source with an empty function keeps later tests from reaching this test's
  // printer.
  ~PrinterScope() { SetDiagramPrinterSource({}); }
};

struct Pages : ::testing::Test {
  QWidget form;
  // Initialised after form because the diagram is created on the form's address.
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  TFakePrinter printer;
  // Rect is set before the block joins the diagram; page counts follow the blocks' extents.
  TTestBlock* AddBlock(TSquare rect) {
    auto* block = Create<TTestBlock>(&form);
    block->Rect = rect;
    block->SetDiagram(diagram);
    return block;
  }
  // The name is left as it is; only size and id matter to the rectangle maths. At 300 dpi, 215.9
  // mm is 8.5 in, or 2550 px, and 279.4 mm is 3300 px, so every expected edge is a whole number.
  void SetLetter(TDiagramPageSettings* page) {
    page->SetPaperWidth(215.9);
    page->SetPaperHeight(279.4);
    page->SetPaperId(1);
  }
};

// The edges come from mm / 25.4 * dpi in floating point, so they are compared within a tolerance.
void ExpectRect(const TSquare& actual, const TSquare& expected) {
  EXPECT_NEAR(actual.Left, expected.Left, 1e-6);
  EXPECT_NEAR(actual.Top, expected.Top, 1e-6);
  EXPECT_NEAR(actual.Right, expected.Right, 1e-6);
  EXPECT_NEAR(actual.Bottom, expected.Bottom, 1e-6);
}

TEST_F(Pages, WithoutPrinterANewDiagramIsA4PortraitWithInchMargins) {
  const TDiagramPageSettings* page = diagram->PageSettings();
  EXPECT_EQ(page->PaperId(), 9);
  EXPECT_EQ(page->PaperName(), "A4");
  EXPECT_EQ(page->PaperWidth(), 210);
  EXPECT_EQ(page->PaperHeight(), 297);
  EXPECT_EQ(page->Orientation(), dpoPortrait);
  EXPECT_EQ(page->LeftMarginStr(), "25.4");
  EXPECT_EQ(page->BottomMargin(), 25.4);
}

TEST_F(Pages, DefaultsComeFromThePrinter) {
  PrinterScope scope(&printer);
  printer.Default = {8, "A3", 297, 420};
  printer.Orientation = dpoLandscape;
  diagram->Clear();
  const TDiagramPageSettings* page = diagram->PageSettings();
  EXPECT_EQ(page->PaperName(), "A3");
  EXPECT_EQ(page->PaperId(), 8);
  EXPECT_EQ(page->Orientation(), dpoLandscape);
  EXPECT_EQ(page->LeftMargin(), 25.4);

  // Narrow papers take margins from the physical offsets or a quarter inch per 100 mm.
  printer.Default = {0x7001, "Label", 50, 80};
  printer.Left = 3;
  printer.Top = 40;
  diagram->Clear();
  // For the 50 mm wide label, 0.254 * 50 = 12.7 mm per side, while top and bottom equal the
  // printer's 40 mm physical top offset.
  EXPECT_DOUBLE_EQ(page->LeftMargin(), 0.254 * 50);
  EXPECT_DOUBLE_EQ(page->RightMargin(), 0.254 * 50);
  EXPECT_DOUBLE_EQ(page->TopMargin(), 40);
  EXPECT_DOUBLE_EQ(page->BottomMargin(), 40);

  // A printer without a usable default paper leaves Letter portrait.
  printer.Default = {0, "", 0, 0};
  // Id 0 with a zero size is not taken. The printer's landscape setting is dropped along with it.
  diagram->Clear();
  EXPECT_EQ(page->PaperName(), "Letter");
  EXPECT_EQ(page->Orientation(), dpoPortrait);
  EXPECT_EQ(page->LeftMargin(), 25.4);
}

TEST_F(Pages, ChangePaperIdTakesThePrintersPaperAndKeepsTheRest) {
  TDiagramPageSettings* page = diagram->PageSettings();
  page->SetOrientation(dpoLandscape);
  page->SetLeftMargin(7);
  // Id 70 is found in the printer's list as A6, 105 x 148 mm. Orientation and margins set
  // beforehand stay.
  page->ChangePaperID(70, &printer);
  EXPECT_EQ(page->PaperName(), "A6");
  EXPECT_EQ(page->PaperWidth(), 105);
  EXPECT_EQ(page->Orientation(), dpoLandscape);
  EXPECT_EQ(page->LeftMargin(), 7);
  // FindPaper returns nullptr here: only the id is stored, and the name and size stay A6.
  page->ChangePaperID(4711, &printer);
  EXPECT_EQ(page->PaperId(), 4711);
  EXPECT_EQ(page->PaperName(), "A6");
}

TEST_F(Pages, MarginTextsUseAPointInEveryLocale) {
  // The default locale is restored at the end. EXPECT macros don't return early, so that line is
  // still reached after a failed check.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TDiagramPageSettings* page = diagram->PageSettings();
  page->SetTopMarginStr("12.5");
  EXPECT_EQ(page->TopMargin(), 12.5);
  EXPECT_EQ(page->LeftMarginStr(), "25.4");
  page->SetRightMargin(20);
  EXPECT_EQ(page->RightMarginStr(), "20");
  page->SetBottomMargin(1.0 / 3);
  // 1/3 is written with 15 significant digits, not in the shortest or the locale form.
  EXPECT_EQ(page->BottomMarginStr(), "0.333333333333333");
  // The German decimal comma is rejected, and the previous 12.5 survives.
  EXPECT_THROW(page->SetTopMarginStr("12,5"), EConvertError);
  EXPECT_EQ(page->TopMargin(), 12.5);
  QLocale::setDefault(saved);
}

TEST_F(Pages, PrintableRectangle) {
  TDiagramPageSettings* page = diagram->PageSettings();
  SetLetter(page);
  const QPoint dpi{300, 300};
  // Letter portrait at 300 dpi: 25.4 mm margins are 300 px, so right = 2550 - 300 = 2250 and
  // bottom = 3300 - 300 = 3000. Landscape swaps the sheet, giving 3000 and 2250.
  ExpectRect(PrintableRect(*page, dpi), {300, 300, 2250, 3000});
  page->SetOrientation(dpoLandscape);
  ExpectRect(PrintableRect(*page, dpi), {300, 300, 3000, 2250});
  // Landscape: left from the bottom margin, top from the left one.
  page->SetBottomMargin(10);
  page->SetLeftMargin(20);
  const TSquare turned = PrintableRect(*page, dpi);
  // 10 mm is 10 / 25.4 * 300, about 118.1 px.
  EXPECT_NEAR(turned.Left, 10 / 25.4 * 300, 1e-9);
  EXPECT_NEAR(turned.Top, 20 / 25.4 * 300, 1e-9);
  page->SetOrientation(dpoPortrait);
  // Margins wider than the paper leave 10 mm.
  page->SetLeftMargin(150);
  page->SetRightMargin(150);
  const TSquare narrow = PrintableRect(*page, dpi);
  EXPECT_NEAR(narrow.Right - narrow.Left, 10 / 25.4 * 300, 1e-9);
  // Negative margins stop at the sheet's edges.
  page->SetLeftMargin(-50);
  page->SetRightMargin(-50);
  page->SetTopMargin(-5);
  page->SetBottomMargin(-5);
  // The margins clamp to 0, and the rectangle is the whole 2550 x 3300 px sheet.
  ExpectRect(PrintableRect(*page, dpi), {0, 0, 215.9 / 25.4 * 300, 279.4 / 25.4 * 300});
  page->SetOrientation(dpoLandscape);
  ExpectRect(PrintableRect(*page, dpi), {0, 0, 279.4 / 25.4 * 300, 215.9 / 25.4 * 300});
}

TEST_F(Pages, PaperInPrinterPixels) {
  TDiagramPageSettings* page = diagram->PageSettings();
  // A4 is 210 x 297 mm: 2480.3 and 3507.9 px. The expected 3507 shows the size is cut, not
  // rounded.
  EXPECT_EQ(PaperPixelSize(*page, {300, 300}), QSize(2480, 3507));
  page->SetOrientation(dpoLandscape);
  EXPECT_EQ(PaperPixelSize(*page, {300, 300}), QSize(3507, 2480));
}

TEST_F(Pages, AZeroResolutionCountsAs300Dpi) {
  printer.DpiValue = {0, 0};
  EXPECT_EQ(EffectivePrinterDpi(&printer), QPoint(300, 300));
  // A null printer gets the same 300 dpi fallback as a zero resolution.
  EXPECT_EQ(EffectivePrinterDpi(nullptr), QPoint(300, 300));
  PrinterScope scope(&printer);
  // Even with a zero-resolution printer installed, the page count of an empty diagram stays 1.
  EXPECT_EQ(diagram->PageCount(), 1);
}

TEST_F(Pages, GridCountsColumnsAndRows) {
  PrinterScope scope(&printer);
  SetLetter(diagram->PageSettings());
  diagram->SetIgnoreScreenDPI(true);
  // With screen DPI ignored, one diagram unit is 300 / 96 = 3.125 printer pixels.
  const TDot conv = diagram->PrintConversion();
  EXPECT_FLOAT_EQ(conv.X, 300.0f / 96);
  EXPECT_EQ(diagram->PageCount(), 1);  // an empty diagram has one page
  // A control ending exactly at one page width makes a second column.
  const double pageW = 1950 / conv.X;
  AddBlock({0, 0, pageW, 100});
  EXPECT_EQ(diagram->PageColCount(), 2);
  EXPECT_EQ(diagram->PageRowCount(), 1);
  // 2 * 864 + 5 = 1733 units needs three rows, so 2 columns * 3 rows = 6 pages.
  AddBlock({0, 0, 10, 2700 / conv.Y * 2 + 5});
  EXPECT_EQ(diagram->PageRowCount(), 3);
  EXPECT_EQ(diagram->PageCount(), 6);
  // Row by row from the top left.
  EXPECT_EQ(diagram->PageOffset(1), (TDot{0, 0}));
  EXPECT_EQ(diagram->PageOffset(2), (TDot{-1950, 0}));
  EXPECT_EQ(diagram->PageOffset(3), (TDot{0, -2700}));
  EXPECT_EQ(diagram->PageOffset(6), (TDot{-1950, -5400}));
}

TEST_F(Pages, PageCountsSaturate) {
  const TSquare tiny{0, 0, 1, 1};
  // Both extents are 2000000000, so 2000000001 columns and as many rows would be about 4e18 pages.
  // That is far beyond int, so Count is pinned at INT_MAX.
  const TPageGrid grid = ComputePageGrid(TPoint{2000000000, 2000000000}, 1, 1, tiny);
  EXPECT_EQ(grid.Columns, 2000000001);
  EXPECT_EQ(grid.Count, std::numeric_limits<int>::max());
  // The last index, INT_MAX - 1 = 2147483646, is column 147483645 of row 1.
  EXPECT_EQ(grid.Offset(grid.Count), (TDot{-double((std::numeric_limits<int>::max() - 1) % 2000000001), -1}));
}

TEST_F(Pages, AutoPageScrollsWholePages) {
  PrinterScope scope(&printer);
  form.resize(500, 400);
  diagram->resize(400, 300);
  diagram->SetIgnoreScreenDPI(true);
  SetLetter(diagram->PageSettings());
  AddBlock({0, 0, 700, 100});
  diagram->SetAutoPage(true);
  const double pageW = 1950 / (300.0 / 96), pageH = 2700 / (300.0 / 96);
  // 701 / 624 truncates to 1, plus 1 gives two pages: 1248 units, plus 5 % of one page (31.2),
  // which is 1279.2 and rounds to 1279. The vertical range is 864 + 43.2, which rounds to 907.
  EXPECT_EQ(diagram->HorzScrollBar()->Range(), Round((Trunc(701 / pageW) + 1) * pageW + pageW * 0.05));
  EXPECT_EQ(diagram->VertScrollBar()->Range(), Round(pageH + pageH * 0.05));
  // The range is computed from the pages, not a value kept on the scroll bar.
  EXPECT_FALSE(diagram->HorzScrollBar()->IsRangeStored());
  // A change of paper recomputes the ranges.
  diagram->PageSettings()->SetOrientation(dpoLandscape);
  // In landscape one page spans 2700 px, about 864 units, which holds the whole block. The range
  // is 864 + 43.2, rounded to 907.
  const double wideW = 2700 / (300.0 / 96);
  EXPECT_EQ(diagram->HorzScrollBar()->Range(), Round(wideW + wideW * 0.05));
}

TEST_F(Pages, PageLinesShowPageBoundsOnScreen) {
  PrinterScope scope(&printer);
  diagram->SetIgnoreScreenDPI(true);
  diagram->resize(800, 1000);
  SetLetter(diagram->PageSettings());
  diagram->PageLines()->Pen()->SetStyle(psSolid);
  diagram->PageLines()->Pen()->SetColor(clRed);
  // Each call renders into a new image, so the hidden, shown and half-zoom results are
  // independent.
  auto paint = [&] {
    QImage image = NewScreenImage(800, 1000, QImage::Format_ARGB32_Premultiplied);
    TCanvas canvas(&image);
    diagram->PaintTo(&canvas, psScreen, {0, 0});
    return image;
  };
  const int x = Round(1950 / (300.0 / 96));  // 624
  const int y = Round(2700 / (300.0 / 96));  // 864
  QImage hidden = paint();
  // Page lines start hidden, so no red appears at the boundary.
  EXPECT_NE(hidden.pixel(x, 10), qRgb(255, 0, 0));
  diagram->PageLines()->SetVisible(true);
  QImage shown = paint();
  EXPECT_EQ(shown.pixel(x, 10), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(x, 900), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(10, y), qRgb(255, 0, 0));
  // The pixel next to each boundary stays unpainted, so the line is one pixel wide at zoom 100.
  EXPECT_NE(shown.pixel(x - 1, 10), qRgb(255, 0, 0));
  EXPECT_NE(shown.pixel(10, y + 1), qRgb(255, 0, 0));
  // The canvas pen is the canvas's own again afterwards: at half zoom two more lines show.
  diagram->SetZoom(50);
  QImage half = paint();
  EXPECT_EQ(half.pixel(Round(x / 2.0), 10), qRgb(255, 0, 0));
  EXPECT_EQ(half.pixel(Round(x / 2.0) * 2, 10), qRgb(255, 0, 0));
}

}  // namespace
