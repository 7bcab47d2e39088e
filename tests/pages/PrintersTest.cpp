/*
 * Tests the printer layer: the generic paper table, a generic printer's defaults before and after
 * Initialize, how a printer list picks its default device by name or falls back to the generic
 * one, and how the PDF printer maps paper ids and orientation onto its Qt device. Printers are
 * built directly or through EnumerateSystemPrinters and then queried. The PDF printer throws
 * EDiagramPrintException from BeginDoc and SetPaper until Initialize has run.
 */
#include "PagesTestSupport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <set>

namespace {

TEST(Printers, GenericPapersAreTheSixtyEightOfTheTable) {
  const std::vector<TDiagramPaper>& papers = GenericPapers();
  // The table must hold 68 entries with distinct ids. Ids 48 and 49 are absent and the highest id
  // is 70, so an id is not a position in the vector.
  ASSERT_EQ(papers.size(), 68u);
  std::set<int> ids;
  for (const TDiagramPaper& paper : papers) ids.insert(paper.Id);
  EXPECT_EQ(ids.size(), 68u);
  EXPECT_EQ(ids.count(48), 0u);
  EXPECT_EQ(ids.count(49), 0u);
  EXPECT_EQ(*ids.rbegin(), 70);
  EXPECT_EQ(papers[0].Name, "Letter");
  EXPECT_EQ(papers.back().Name, "A6");
}

TEST(Printers, ANewPrinterStartsAsAGeneric300DpiA4Printer) {
  TDiagramGenericPrinter printer(QStringLiteral("Generic printer"), QString());
  EXPECT_FALSE(printer.Initialized());
  EXPECT_EQ(printer.Dpi(), QPoint(300, 300));
  EXPECT_EQ(printer.DefaultPaper().Id, 9);
  EXPECT_EQ(printer.DefaultPaper().Name, "A4");
  EXPECT_EQ(printer.DefaultOrientation(), dpoPortrait);
  // A new printer offers every entry of the generic paper table.
  EXPECT_EQ(printer.PaperCount(), 68);
  ASSERT_EQ(printer.BinCount(), 1);
  EXPECT_EQ(printer.Bin(0).Name, "Default tray");
  EXPECT_EQ(printer.Bin(0).Code, 7);
  // Even with exactly one bin present, -1 reports that no bin has been selected yet.
  EXPECT_EQ(printer.SelectedBin(), -1);
  // 25.4 mm is one inch, so at 300 dpi it must come out as exactly 300 pixels.
  EXPECT_EQ(printer.MMToPixelsX(25.4), 300);
  EXPECT_EQ(printer.FindPaper(11)->Name, "A5");
  // An id that is not in the table gives nullptr rather than throwing.
  EXPECT_EQ(printer.FindPaper(48), nullptr);
  EXPECT_FALSE(printer.CanPrint());
  printer.Initialize();
  EXPECT_TRUE(printer.Initialized());
}

TEST(Printers, WithoutSystemPrintersTheGenericPrinterIsTheDefault) {
  std::vector<std::unique_ptr<TDiagramPrinter>> list;
  list.push_back(std::make_unique<TDiagramGenericPrinter>(QStringLiteral("Generic printer"), QString()));
  list.push_back(std::make_unique<TDiagramPdfPrinter>());
  // Passing false says no system printer is installed, so the list falls back to index 0, the
  // generic printer, and initializes it.
  TDiagramPrinters printers(std::move(list), false, QString());
  EXPECT_FALSE(printers.HasPrinterInstalled());
  EXPECT_EQ(printers.PrinterIndex(), 0);
  EXPECT_TRUE(printers.Printer()->Initialized());
  EXPECT_EQ(printers.Printer()->DeviceName(), "Generic printer");
  EXPECT_NE(printers.PdfPrinter(), nullptr);
}

TEST(Printers, TheDefaultPrinterIsFoundByNameWithoutRegardToCase) {
  std::vector<std::unique_ptr<TDiagramPrinter>> list;
  list.push_back(std::make_unique<TDiagramGenericPrinter>(QStringLiteral("First"), QString()));
  list.push_back(std::make_unique<TDiagramGenericPrinter>(QStringLiteral("Office Laser"), QString()));
  // The default string names "office laser" before its first comma, while the list holds "Office
  // Laser". Matching it without regard to case selects index 1.
  TDiagramPrinters printers(std::move(list), true, QStringLiteral("office laser,winspool,Ne01:"));
  EXPECT_EQ(printers.PrinterIndex(), 1);
  printers.SetPrinterIndex(0);
  EXPECT_EQ(printers.PrinterIndex(), 0);
  // -1 is not rejected; it goes back to the default printer found by name.
  printers.SetPrinterIndex(-1);
  EXPECT_EQ(printers.PrinterIndex(), 1);
  // An index past the list is refused and the printer stays.
  EXPECT_THROW(printers.SetPrinterIndex(2), EListError);
  EXPECT_EQ(printers.PrinterIndex(), 1);
}

TEST(Printers, SystemEnumerationAlwaysOffersAPdfPrinter) {
  std::unique_ptr<TDiagramPrinters> printers = EnumerateSystemPrinters();
  ASSERT_NE(printers->PdfPrinter(), nullptr);
  ASSERT_NE(printers->Printer(), nullptr);
  // The result depends on the machine, so the device name is checked only when no system printer
  // exists.
  if (!printers->HasPrinterInstalled()) {
    EXPECT_EQ(printers->Printer()->DeviceName(), "Generic printer");
  }
}

TEST(Printers, PdfPrinterTakesPaperAndOrientation) {
  TDiagramPdfPrinter printer;
  EXPECT_THROW(printer.BeginDoc(), EDiagramPrintException);
  EXPECT_THROW(printer.SetPaper(9, dpoPortrait, 297, 210), EDiagramPrintException);
  printer.Initialize();
  ASSERT_TRUE(printer.Initialized());
  EXPECT_EQ(printer.Dpi(), QPoint(300, 300));
  EXPECT_EQ(printer.DefaultPaper().Name, "A4");
  // The sizes are given height first, as in the A4 call (297, 210). Id 8 at 420 x 297 mm in
  // landscape must give Qt's A3 page in landscape orientation.
  printer.SetPaper(8, dpoLandscape, 420, 297);
  EXPECT_EQ(printer.Orientation(), dpoLandscape);
  EXPECT_EQ(printer.Device()->pageLayout().pageSize().id(), QPageSize::A3);
  EXPECT_EQ(printer.Device()->pageLayout().orientation(), QPageLayout::Landscape);
  // A user-defined size goes to the device as it is.
  printer.SetPaper(256, dpoPortrait, 100, 50);
  const QSizeF size = printer.Device()->pageLayout().pageSize().size(QPageSize::Millimeter);
  // Height first, so 100 and 50 become a page 50 mm wide and 100 mm tall in portrait. The 0.5 mm
  // allows for unit rounding.
  EXPECT_NEAR(size.width(), 50, 0.5);
  EXPECT_NEAR(size.height(), 100, 0.5);
}

}  // namespace
