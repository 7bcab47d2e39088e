/*
 * Tests Print end to end, mostly through the fixture's PDF printer, checking the output with
 * pdfinfo and pdftoppm. Print(diagram, showDialog, prompt) returns whether sheets were printed,
 * reports unusable printers through the prompt, and lets conversion and drawing errors through
 * after restoring the diagram. The cases cover copies, page selections and titles, empty jobs, a
 * failing page, view state kept after printing, landscape margins, sameness with the preview and
 * with paged PDF export, the print dialog, and a printer whose initialisation succeeds late.
 */
#include "PagesTestSupport.h"
#include "pages/ExportFiles.h"
#include "pages/PreviewBitmap.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QImage>
#include <QPainter>

namespace {

using PrintJob = PrintingFixture;

TEST_F(PrintJob, WithoutAPrinterThatPrintsNothingIsPrinted) {
  ThreePages();
  // With the generic printer current, Print reports the message, returns false and writes no PDF.
  EXPECT_FALSE(Print(*diagram, false, prompt));
  EXPECT_EQ(prompt.Messages, QStringList{"There is no default printer currently selected"});
  EXPECT_FALSE(QFile::exists(PdfPath()));
}

TEST_F(PrintJob, TwoCopiesOfThreePagesGiveSixSheets) {
  ThreePages();
  UsePdf();
  ASSERT_EQ(diagram->PageCount(), 3);
  // Two copies of three pages make six PDF pages.
  diagram->PrintSettings()->Copies = 2;
  EXPECT_TRUE(Print(*diagram, false, prompt));
  EXPECT_TRUE(prompt.Messages.isEmpty());
  EXPECT_EQ(PdfPages(PdfPath()), 6);
  const QString info = PdfInfo(PdfPath());
  // Without a title set, the document is titled "Diagram".
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Diagram\\n"))) << info.toStdString();
  // A4 in points is 595.3 x 841.9, so the height may be given as 841 or 842.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]")))
      << info.toStdString();
  // Nothing is left beside the output.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PrintJob, ASelectionPrintsItsPagesInPageOrderWithTheTitle) {
  ThreePages();
  UsePdf();
  // "3,1" chooses two of the three pages, so two sheets are printed.
  diagram->PrintSettings()->PageNumbers = QStringLiteral("3,1");
  diagram->PrintSettings()->Title = QStringLiteral("Plan");
  EXPECT_TRUE(Print(*diagram, false, prompt));
  EXPECT_EQ(PdfPages(PdfPath()), 2);
  EXPECT_TRUE(PdfInfo(PdfPath()).contains(QRegularExpression("Title:\\s+Plan\\n")));
}

TEST_F(PrintJob, NoSheetToPrintOpensNoJob) {
  ThreePages();
  UsePdf();
  // Each pair chooses no sheet: a reversed range, zero copies, negative copies, and pages beyond
  // the three that exist. Print returns false and creates no file.
  for (const auto& [copies, pages] : {std::pair{1, "7-5"}, std::pair{0, ""}, std::pair{-3, "1"}, std::pair{2, "4-9"}}) {
    diagram->PrintSettings()->Copies = copies;
    diagram->PrintSettings()->PageNumbers = QString::fromUtf8(pages);
    EXPECT_FALSE(Print(*diagram, false, prompt)) << copies << pages;
    EXPECT_FALSE(QFile::exists(PdfPath())) << copies << pages;
  }
  diagram->PrintSettings()->Copies = 1;
  diagram->PrintSettings()->PageNumbers = QStringLiteral("1-x");
  // An unreadable range throws before any file is created.
  EXPECT_THROW(Print(*diagram, false, prompt), EConvertError);
  EXPECT_FALSE(QFile::exists(PdfPath()));
}

TEST_F(PrintJob, AFailingPageEndsTheJobAndTheNextPrintWorks) {
  ThreePages();
  UsePdf();
  {
    // An earlier file at the output path must survive a failed job.
    QFile old(PdfPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
  }
  int passes = 0;
  diagram->OnAfterPaint = [&](TvxDiagram*, TCanvas*) {
    // The second paint pass throws, so the job ends partway through its pages.
    if (++passes == 2) throw EInvalidOperation(QStringLiteral("drawing failed"));
  };
  EXPECT_THROW(Print(*diagram, false, prompt), EInvalidOperation);
  EXPECT_EQ(passes, 2);
  // After the failure the diagram is back in screen paint style and the printer is no longer
  // printing.
  EXPECT_EQ(diagram->PaintStyle(), psScreen);
  EXPECT_FALSE(printers->Printer()->Printing());
  // The earlier file is untouched and no partial file is left.
  QFile old(PdfPath());
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "earlier");
  old.close();
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

  diagram->OnAfterPaint = nullptr;
  // With painting working again the next job succeeds and replaces the earlier file with three
  // pages.
  EXPECT_TRUE(Print(*diagram, false, prompt));
  EXPECT_EQ(PdfPages(PdfPath()), 3);
}

TEST_F(PrintJob, ZoomAndScrollPositionStayAsTheUserLeftThem) {
  ThreePages();
  UsePdf();
  diagram->SetAutoScroll(false);
  // A range of 3000 keeps the positions 123 and 45 valid, and with auto-scroll off they are not
  // moved.
  diagram->HorzScrollBar()->SetRange(3000);
  diagram->VertScrollBar()->SetRange(3000);
  diagram->SetZoom(29);
  diagram->HorzScrollBar()->SetPosition(123);
  diagram->VertScrollBar()->SetPosition(45);
  diagram->SetPreviewZoom(2.5);
  const int zoom = diagram->Zoom();
  const double ratio = diagram->ZoomRatio();
  EXPECT_TRUE(Print(*diagram, false, prompt));
  // Building a preview after printing must leave the view state as well.
  EXPECT_FALSE(BuildPreviewBitmap(*diagram, 2, 200, 300).isNull());
  EXPECT_EQ(diagram->Zoom(), zoom);
  EXPECT_EQ(diagram->ZoomRatio(), ratio);
  EXPECT_EQ(diagram->HorzScrollBar()->Position(), 123);
  EXPECT_EQ(diagram->VertScrollBar()->Position(), 45);
  EXPECT_EQ(diagram->PreviewZoom(), 2.5);
  EXPECT_EQ(diagram->AdjustRatio(), (TDot{1, 1}));
}

TEST_F(PrintJob, LandscapeSheetsCarryLandscapeMargins) {
  AddBlock({0, 0, 40, 40}, clRed);
  UsePdf();
  TDiagramPageSettings* page = diagram->PageSettings();
  page->SetOrientation(dpoLandscape);
  page->SetBottomMargin(10);  // the left edge of a landscape sheet
  page->SetLeftMargin(50);    // its top edge
  EXPECT_TRUE(Print(*diagram, false, prompt));
  EXPECT_TRUE(PdfInfo(PdfPath()).contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595")));
  QProcess process;
  const QString prefix = folder.filePath(QStringLiteral("sheet"));
  // At 72 dpi one pixel is one point of the sheet.
  process.start(QStringLiteral("pdftoppm"), {"-png", "-r", "72", "-singlefile", PdfPath(), prefix});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QImage sheet(prefix + ".png");
  ASSERT_FALSE(sheet.isNull());
  EXPECT_GT(sheet.width(), sheet.height());
  // The block's fill starts 10 mm from the left and 50 mm from the top (72 dpi: 28 and 142 pixels).
  const int left = qRound(10 / 25.4 * 72), top = qRound(50 / 25.4 * 72);
  // Samples 10 pixels inside the block's corner for red fill (green below 40 allows for
  // smoothing), and 5 pixels outside it on each side for white.
  EXPECT_EQ(qRed(sheet.pixel(left + 10, top + 10)), 255);
  EXPECT_LT(qGreen(sheet.pixel(left + 10, top + 10)), 40);
  EXPECT_EQ(sheet.pixel(left - 5, top + 10), qRgb(255, 255, 255));
  EXPECT_EQ(sheet.pixel(left + 10, top - 5), qRgb(255, 255, 255));
}

TEST_F(PrintJob, PrintedSheetMatchesThePreview) {
  ThreePages();
  UsePdf();
  diagram->PrintSettings()->PageNumbers = QStringLiteral("2");
  ASSERT_TRUE(Print(*diagram, false, prompt));
  QProcess process;
  const QString prefix = folder.filePath(QStringLiteral("page"));
  // Rendered at 75 dpi, and the preview is built at the same pixel size so the two compare pixel
  // by pixel.
  process.start(QStringLiteral("pdftoppm"), {"-png", "-r", "75", "-singlefile", PdfPath(), prefix});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QImage sheet = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(sheet.isNull());
  const QImage preview =
      BuildPreviewBitmap(*diagram, 2, sheet.width(), sheet.height()).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(preview.size(), sheet.size());
  int different = 0;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) {
      const QRgb a = sheet.pixel(x, y), b = preview.pixel(x, y);
      // A pixel counts as different when any channel differs by more than 64; under 0.5% of the
      // sheet may differ.
      if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 || std::abs(qBlue(a) - qBlue(b)) > 64)
        ++different;
    }
  // Edges may fall on neighbouring pixels; the page's content is the same.
  EXPECT_LT(different, sheet.width() * sheet.height() / 200) << different;
  // Page 2 holds the lime block only.
  int lime = 0, red = 0;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) {
      const QRgb p = sheet.pixel(x, y);
      // Counts clearly lime and clearly red pixels to tell which page's block was printed.
      lime += qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
      red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
    }
  EXPECT_GT(lime, 500);
  EXPECT_EQ(red, 0);
}

TEST_F(PrintJob, TheDialogChoosesPrinterPagesAndCopies) {
  ThreePages();
  // The dialog starts with both printers listed and the first current; choosing the PDF printer
  // shows its path, and pages 1-2 in two copies give four sheets.
  prompt.OnDialog = [&](TPrintDialogModel& model) {
    EXPECT_EQ(model.PrinterNames(), (QStringList{"Generic printer", "PDF file"}));
    EXPECT_EQ(model.PrinterIndex(), 0);
    model.SetPrinterIndex(1);
    EXPECT_EQ(model.WhereText(), PdfPath());
    model.SetPagesText(QStringLiteral("1-2"));
    model.SetCopiesText(QStringLiteral("2"));
    model.Accept();
    return true;
  };
  EXPECT_TRUE(Print(*diagram, true, prompt));
  EXPECT_EQ(prompt.DialogRuns, 1);
  EXPECT_EQ(PdfPages(PdfPath()), 4);

  // Cancelling prints nothing and brings the printer that was current back.
  printers->SetPrinterIndex(0);
  QFile::remove(PdfPath());
  prompt.OnDialog = [&](TPrintDialogModel& model) {
    model.SetPrinterIndex(1);
    // Cancelling after switching printers makes Print return false, restores the first printer and
    // writes nothing.
    model.Cancel();
    return false;
  };
  EXPECT_FALSE(Print(*diagram, true, prompt));
  EXPECT_EQ(printers->PrinterIndex(), 0);
  EXPECT_FALSE(QFile::exists(PdfPath()));
}

// A PDF export with a page for each page of the page settings gives the sheets printing gives.
QImage FirstPdfPage(const QString& path, const QString& prefix) {
  QProcess process;
  // Renders the first page only, at 50 dpi.
  process.start(QStringLiteral("pdftoppm"), {"-png", "-r", "50", "-f", "1", "-singlefile", path, prefix});
  if (!process.waitForFinished(60000)) return {};
  return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

TEST_F(PrintJob, PagedPdfExportWritesTheSheetsPrintingWrites) {
  ThreePages();
  UsePdf();
  TExportOptions options;
  options.Paged = true;
  const QString exported = folder.filePath(QStringLiteral("export.pdf"));
  // Paged export writes one A4 sheet per diagram page, three here.
  ExportPicture(*diagram, exported, TPictureFormat::Pdf, options);
  EXPECT_EQ(PdfPages(exported), 3);
  EXPECT_TRUE(PdfInfo(exported).contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]")));
  options.Pages = QStringLiteral("3,1");
  ExportPicture(*diagram, exported, TPictureFormat::Pdf, options);
  EXPECT_EQ(PdfPages(exported), 2);
  options.Pages = QStringLiteral("7-5");
  // "7-5" chooses no page, so the export throws and the earlier two-page file is kept.
  EXPECT_THROW(ExportPicture(*diagram, exported, TPictureFormat::Pdf, options), EInvalidOperation);
  EXPECT_EQ(PdfPages(exported), 2);

  options.Pages = QStringLiteral("2");
  ExportPicture(*diagram, exported, TPictureFormat::Pdf, options);
  diagram->PrintSettings()->PageNumbers = QStringLiteral("2");
  ASSERT_TRUE(Print(*diagram, false, prompt));
  const QImage printed = FirstPdfPage(PdfPath(), folder.filePath(QStringLiteral("printed")));
  const QImage page = FirstPdfPage(exported, folder.filePath(QStringLiteral("exported")));
  ASSERT_FALSE(printed.isNull());
  ASSERT_EQ(page.size(), printed.size());
  int different = 0, lime = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb a = page.pixel(x, y), b = printed.pixel(x, y);
      // A pixel counts as different when its channel differences sum to more than 24; none may, so
      // export and print give the same sheet at 50 dpi.
      different += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
      lime += qGreen(a) > 200 && qRed(a) < 60 && qBlue(a) < 60;
    }
  EXPECT_EQ(different, 0);
  EXPECT_GT(lime, 100);
}

// A printer whose first initialisation fails (a device that was busy): printing runs the
// dialog first, and the paper reaches the printer only once it is initialised.
class TLateReadyPrinter : public TDiagramPrinter {
public:
  TLateReadyPrinter() : TDiagramPrinter(QStringLiteral("Late printer"), QStringLiteral("lpt")) {
    // Offers the generic paper list.
    FPapers = GenericPapers();
  }
  bool CanPrint() const override { return true; }
  // The first attempt leaves the printer uninitialised; every later attempt succeeds.
  void Initialize() override { FInitialized = ++FAttempts > 1; }
  void SetPaper(int paperId, TDiagramPageOrientation orientation, double height, double width) override {
    // Records each paper applied, with whether the printer was initialised at that moment, before
    // passing it on.
    Papers.push_back({paperId, FInitialized});
    TDiagramPrinter::SetPaper(paperId, orientation, height, width);
  }
  void BeginDoc() override { FPrinting = true; }
  void NewPage() override {
    // Each page is drawn onto a new white 2480 x 3508 image; the painter is released at EndPage.
    FSheet = QImage(2480, 3508, QImage::Format_RGB32);
    FSheet.fill(Qt::white);
    FPainter = std::make_unique<QPainter>(&FSheet);
  }
  void EndPage() override {
    FPainter.reset();
    ++Sheets;
  }
  void EndDoc() override { FPrinting = false; }
  void AbortDoc() override { FPrinting = false; }
  QPainter* Painter() override { return FPainter.get(); }

  // Read by the test to see when and with which paper SetPaper was called.
  std::vector<std::pair<int, bool>> Papers;  // paper id, initialised when applied
  int Sheets = 0;

private:
  int FAttempts = 0;
  QImage FSheet;
  std::unique_ptr<QPainter> FPainter;
};

TEST_F(PrintJob, AnUninitialisedPrinterGetsTheDialogFirstAndThenThePaper) {
  std::vector<std::unique_ptr<TDiagramPrinter>> list;
  auto owned = std::make_unique<TLateReadyPrinter>();
  TLateReadyPrinter* late = owned.get();
  list.push_back(std::move(owned));
  auto lateList = std::make_unique<TDiagramPrinters>(std::move(list), true, QString());
  TDiagramPrinters* latePrinters = lateList.get();
  ReplaceDiagramPrinters(std::move(lateList));
  // Installing the list has not initialised the printer, so printing starts with it uninitialised.
  ASSERT_FALSE(late->Initialized());
  AddBlock({20, 20, 120, 120}, clRed);
  diagram->PageSettings()->ChangePaperID(11, nullptr);  // A5
  prompt.OnDialog = [&](TPrintDialogModel& model) {
    // The dialog runs before any paper has been applied.
    EXPECT_TRUE(late->Papers.empty()) << "no paper before the printer is initialised";
    model.SetPrinterIndex(0);
    model.Accept();
    return true;
  };
  // No dialog is asked for, yet it runs once, and Print uses the list given here.
  EXPECT_TRUE(Print(*diagram, false, prompt, *latePrinters));
  EXPECT_EQ(prompt.DialogRuns, 1);
  ASSERT_EQ(late->Papers.size(), 1u);
  // The paper is applied exactly once, with id 11, after initialisation has succeeded, and one
  // sheet is printed.
  EXPECT_EQ(late->Papers[0], (std::pair<int, bool>{11, true}));
  EXPECT_EQ(late->Sheets, 1);
}

}  // namespace
