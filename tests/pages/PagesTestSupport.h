/*
 * SetUp must run before any helper: it initialises the library and printing, installs the
 * two-printer list and creates a 400 x 300 diagram on the fixture's form. TearDown deletes the
 * diagram before it uninstalls the list and clears the printer source. The helpers add coloured
 * blocks, lay three blocks out one per page, and read PDF output through the pdfinfo tool.
 */
#pragma once
// A printer list of the generic printer and a PDF printer writing into a temporary folder,
// installed as the process's list, and a prompt that records what it is asked.

#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "pages/PrintDialog.h"
#include "pages/PrintJob.h"
#include "pages/Printers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

class TRecordingPrompt : public IPrintPrompt {
public:
  void ShowMessage(const QString& text) override { Messages << text; }
  // Counts each dialog run; with no OnDialog set it answers false as a cancelled dialog would.
  bool RunPrintDialog(TPrintDialogModel& model) override {
    ++DialogRuns;
    return OnDialog ? OnDialog(model) : false;
  }
  QStringList Messages;
  int DialogRuns = 0;
  std::function<bool(TPrintDialogModel&)> OnDialog;
};

struct PrintingFixture : ::testing::Test {
  // Removed with the fixture, so each test's PDF output starts from an empty folder.
  QTemporaryDir folder;
  QWidget form;
  TvxDiagram* diagram = nullptr;
  // Non-owning; ownership of the list passes to ReplaceDiagramPrinters in SetUp.
  TDiagramPrinters* printers = nullptr;
  TRecordingPrompt prompt;

  void SetUp() override {
    InitializeDiagramLibrary();
    InitializeDiagramPrinting();
    std::vector<std::unique_ptr<TDiagramPrinter>> list;
    list.push_back(std::make_unique<TDiagramGenericPrinter>(QStringLiteral("Generic printer"), QString()));
    list.push_back(std::make_unique<TDiagramPdfPrinter>(PdfPath()));
    auto owned = std::make_unique<TDiagramPrinters>(std::move(list), false, QString());
    printers = owned.get();
    ReplaceDiagramPrinters(std::move(owned));
    diagram = Create<TvxDiagram>(&form);
    diagram->resize(400, 300);
    diagram->SetIgnoreScreenDPI(true);
  }
  void TearDown() override {
    // The diagram is deleted before the printer list is uninstalled.
    delete diagram;
    ReplaceDiagramPrinters(nullptr);
    SetDiagramPrinterSource({});
  }
  QString PdfPath() const { return folder.filePath(QStringLiteral("out.pdf")); }
  // Makes the PDF printer current by looking it up under its default name.
  void UsePdf() { printers->SetPrinterIndex(printers->IndexOf(TDiagramPdfPrinter::DefaultName())); }
  TDiagramBlock* AddBlock(const TSquare& rect, TColor color) {
    auto* block = Create<TDiagramBlock>(&form);
    block->SetBoundsRect(rect);
    block->SetColor(color);
    block->SetDiagram(diagram);
    return block;
  }
  // Three pages in a row on A4 portrait at 300 dpi: 1, 2 and 3 each hold one block.
  void ThreePages() {
    // 210 mm at 300 dpi is 2480.3 pixels; less two 25.4 mm margins of 300 pixels leaves 1880.3,
    // which at 96 dpi is 1880.3 / 3.125 = 601.7 diagram units per page.
    const double pageW = (2480.3 - 600) / (300.0 / 96);
    AddBlock({20, 20, 120, 120}, clRed);
    // Each block is one page width further right, so each lands 20 units inside its own page.
    AddBlock({pageW + 20, 20, pageW + 120, 120}, clLime);
    AddBlock({2 * pageW + 20, 20, 2 * pageW + 120, 120}, clBlue);
  }
  static QString PdfInfo(const QString& path) {
    QProcess process;
    // Waits up to 30 seconds; a missing tool or file gives empty output.
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
  }
  static int PdfPages(const QString& path) {
    for (const QString& line : PdfInfo(path).split(QLatin1Char('\n')))
      if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
  }
};
