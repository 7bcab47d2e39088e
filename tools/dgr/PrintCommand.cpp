// dgr print: loads a diagram file and prints its pages into a PDF file through the same
// printing path as the editor, headless.
#include "Commands.h"

#include "document/DiagramLibrary.h"
#include "families/DiagramFamilies.h"
#include "document/vxDiagram.h"
#include "pages/PrintJob.h"
#include "pages/Printers.h"
#include "platform/Exceptions.h"
#include "streaming/ObjectText.h"

#include <QFile>
#include <QWidget>
#include <optional>
#include <utility>

namespace {

// The --pdf option is required; the remaining options override the diagram's own settings only
// when given.
const char kUsage[] =
    "Usage: dgr print IN.dgr --pdf OUT.pdf [--pages TEXT] [--copies N] [--paper NAME] [--landscape]\n";

// Options left unset keep the values stored in the diagram file.
struct TPrintArguments {
  QString Input;
  QString Output;
  std::optional<QString> Pages;
  std::optional<int> Copies;
  std::optional<QString> Paper;
  bool Landscape = false;
};

// Needs exactly one positional input and a --pdf value; anything else prints the usage and yields
// no result.
std::optional<TPrintArguments> ParseArguments(const QStringList& args, QTextStream& err) {
  TPrintArguments parsed;
  QStringList positional;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--landscape")) {
      parsed.Landscape = true;
    } else if (arg == QLatin1String("--pdf") || arg == QLatin1String("--pages") || arg == QLatin1String("--copies") ||
               arg == QLatin1String("--paper")) {
      if (i + 1 >= args.size()) {
        err << "dgr print: " << arg << " needs a value\n" << kUsage;
        return std::nullopt;
      }
      const QString value = args[++i];
      if (arg == QLatin1String("--pdf")) {
        parsed.Output = value;
      } else if (arg == QLatin1String("--pages")) {
        parsed.Pages = value;
      } else if (arg == QLatin1String("--paper")) {
        parsed.Paper = value;
      } else {
        bool ok = false;
        parsed.Copies = value.toInt(&ok);
        // Rejects non-numbers, 0 and values above 999. For example, "--copies 0" and "--copies
        // two" both end here.
        if (!ok || *parsed.Copies < 1 || *parsed.Copies > 999) {
          err << "dgr print: the copies must be a whole number from 1 to 999\n";
          return std::nullopt;
        }
      }
    } else if (!TakePositional("dgr print", arg, positional, err, kUsage)) {
      return std::nullopt;
    }
  }
  // Catches both a missing input file and a missing --pdf option in one check.
  if (positional.size() != 1 || parsed.Output.isEmpty()) {
    err << kUsage;
    return std::nullopt;
  }
  parsed.Input = positional[0];
  return parsed;
}

QByteArray ReadInput(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EFilerError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
  return file.readAll();
}

// Compares names without regard to case and returns the first match from GenericPapers. An unknown
// name throws.
const TDiagramPaper& PaperNamed(const QString& name) {
  for (const TDiagramPaper& paper : GenericPapers())
    if (paper.Name.compare(name, Qt::CaseInsensitive) == 0) return paper;
  throw EConvertError(QStringLiteral("Unknown paper \"%1\"").arg(name));
}

// Messages go to the error stream; there is no dialog to run.
class TConsolePrompt : public IPrintPrompt {
public:
  explicit TConsolePrompt(QTextStream& err) : FErr(err) {}
  void ShowMessage(const QString& text) override { FErr << "dgr print: " << text << "\n"; }
  // There is no dialog to show here, so this never changes the model.
  bool RunPrintDialog(TPrintDialogModel&) override { return false; }

private:
  QTextStream& FErr;
};

// The process's printer list holds print jobs open on devices; it goes before the application.
struct TPrintersScope {
  // Declared before the try block in RunPrintCommand, so this runs on every return path, after the
  // diagram and its owner have been destroyed inside the try.
  ~TPrintersScope() { ReplaceDiagramPrinters(nullptr); }
};

}  // namespace

int RunPrintCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  const auto parsed = ParseArguments(args, err);
  if (!parsed) return 2;
  TPrintersScope printersScope;
  try {
    InitializeDiagramLibrary();
    RegisterDiagramFamilies();
    InitializeDiagramPrinting();
    QByteArray data = ReadInput(parsed->Input);
    QWidget owner;
    auto* diagram = Create<TvxDiagram>(&owner);
    const bool text = !IsBinaryObjectStream(data);
    diagram->LoadFromBytes(std::move(data), text);
    TDiagramPrinters& printers = TDiagramPrinters::Instance();
    TDiagramPdfPrinter* pdf = printers.PdfPrinter();
    pdf->SetOutputFileName(parsed->Output);
    // Makes the PDF printer the current printer, found through its device name.
    printers.SetPrinterIndex(printers.IndexOf(pdf->DeviceName()));
    TDiagramPageSettings* page = diagram->PageSettings();
    // The paper change is given the PDF printer as the device it applies to.
    if (parsed->Paper) page->ChangePaperID(PaperNamed(*parsed->Paper).Id, pdf);
    if (parsed->Landscape) page->SetOrientation(dpoLandscape);
    if (parsed->Copies) diagram->PrintSettings()->Copies = *parsed->Copies;
    if (parsed->Pages) diagram->PrintSettings()->PageNumbers = *parsed->Pages;
    // Read after the paper and orientation are applied.
    const int pageCount = diagram->PageCount();
    const TPageSelection selection = ExpandPageSelection(diagram->PrintSettings()->PageNumbers, pageCount);
    // When the selection covers all pages, pageCount is used; otherwise it is the number of listed
    // pages.
    const qint64 pages = selection.All ? pageCount : qint64(selection.Pages.size());
    TConsolePrompt prompt(err);
    // A false result from Print is reported as nothing printed and gives exit status 1.
    if (!Print(*diagram, false, prompt, printers)) {
      err << "dgr print: nothing to print (the diagram has " << pageCount << " pages)\n";
      return 1;
    }
    // Sheets are pages times copies. For example, 3 selected pages with --copies 2 gives 6 sheets.
    out << "Printed " << pages * diagram->PrintSettings()->Copies << " sheets (" << pages << " of " << pageCount
        << " pages) into " << parsed->Output << "\n";
    return 0;
  } catch (const Exception& e) {
    err << "dgr print: " << e.Message() << "\n";
    return 1;
  }
}
