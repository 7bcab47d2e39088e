// Print preview and printing of a generated diagram of 10,000 elements (5,000 blocks, 5,000
// lines, seed 1) on A4 portrait at 300 dpi.
//
// BM_PreviewPage: BuildPreviewBitmap of page 1; arg 0 is the preview window's bitmap at
// 100 % on a 96 dpi screen (789 x 1118), arg 1 the sheet in printer pixels (2480 x 3507).
// BM_PrintPdf: Print of pages 1-20 into a PDF file; "sheets" counts them.
// BM_ExportPdfPages: the same pages exported as a paged PDF file, for comparison.
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "pages/ExportFiles.h"
#include "pages/PreviewBitmap.h"
#include "pages/PrintDialog.h"
#include "pages/PrintJob.h"
#include "pages/Printers.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

class TSilentPrompt : public IPrintPrompt {
public:
  void ShowMessage(const QString&) override {}
  bool RunPrintDialog(TPrintDialogModel&) override { return false; }
};

struct TPrintFixture {
  QWidget owner;
  TvxDiagram* diagram = nullptr;
  QTemporaryDir folder;

  TPrintFixture() {
    InitializeDiagramLibrary();
    InitializeDiagramPrinting();
    TDiagramPrinters& printers = TDiagramPrinters::Instance();
    printers.PdfPrinter()->SetOutputFileName(folder.filePath(QStringLiteral("bench.pdf")));
    printers.SetPrinterIndex(printers.IndexOf(TDiagramPdfPrinter::DefaultName()));
    diagram = Create<TvxDiagram>(&owner);
    diagram->resize(1920, 1080);
    TGenerateOptions options;
    options.Blocks = 5000;
    options.Lines = 5000;
    options.Seed = 1;
    GenerateDiagram(diagram, nullptr, options);
  }
};

TPrintFixture& Fixture() {
  static TPrintFixture fixture;
  return fixture;
}

void BM_PreviewPage(benchmark::State& state) {
  TvxDiagram& diagram = *Fixture().diagram;
  const bool full = state.range(0) != 0;
  for (auto _ : state) {
    QImage image = full ? BuildPreviewBitmap(diagram, 1, 0, 0) : BuildPreviewBitmap(diagram, 1, 789, 1118);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["pages"] = diagram.PageCount();
}
BENCHMARK(BM_PreviewPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PrintPdf(benchmark::State& state) {
  TvxDiagram& diagram = *Fixture().diagram;
  diagram.PrintSettings()->PageNumbers = QStringLiteral("1-20");
  TSilentPrompt prompt;
  int sheets = 0;
  for (auto _ : state) {
    if (!Print(diagram, false, prompt)) state.SkipWithError("nothing printed");
    sheets = int(ExpandPageSelection(diagram.PrintSettings()->PageNumbers, diagram.PageCount()).Pages.size());
  }
  state.counters["sheets"] = sheets;
}
BENCHMARK(BM_PrintPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportPdfPages(benchmark::State& state) {
  TvxDiagram& diagram = *Fixture().diagram;
  TExportOptions options;
  options.Paged = true;
  options.Pages = QStringLiteral("1-20");
  const QString fileName = Fixture().folder.filePath(QStringLiteral("export.pdf"));
  for (auto _ : state) ExportPicture(diagram, fileName, TPictureFormat::Pdf, options);
  state.counters["bytes"] = double(QFileInfo(fileName).size());
}
BENCHMARK(BM_ExportPdfPages)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReplaceDiagramPrinters(nullptr);
  return 0;
}
