#pragma once
// Printing a diagram page by page onto the current printer, and the page selection text
// ("1,3,5-12") that chooses the pages.

#include <QString>
#include <QStringList>
#include <set>

class TvxDiagram;
class TDiagramPrinter;
class TDiagramPrinters;
class TPrintDialogModel;

// Pages chosen by a selection text against a page count. An empty text chooses every page.
struct TPageSelection {
  bool All = true;
  // With All false: the chosen pages, each within 1..the page count.
  std::set<int> Pages;
  bool Contains(int page) const { return All || Pages.count(page) > 0; }
  bool Empty() const { return !All && Pages.empty(); }
};

// Splits like a comma text: commas and blanks separate, double quotes group ("" is a quote).
QStringList SplitCommaText(const QString& text);
// Items with "-" are ranges: a-b, -b (from 1) and a- (to pageCount); a range that ends
// before it starts chooses nothing, and bounds are clamped to 1..pageCount first. Other
// items choose the page whose decimal text they are ("03" chooses none). A bound that is
// not a number raises EConvertError.
TPageSelection ExpandPageSelection(const QString& text, int pageCount);
// The text of an integer field, as the platform converts it (EConvertError otherwise).
int ParseIntegerText(const QString& text);

// Questions and messages of printing: a widget implementation for the program, others in tests.
class IPrintPrompt {
public:
  virtual ~IPrintPrompt() = default;
  virtual void ShowMessage(const QString& text) = 0;
  // Runs the print dialog on the model; true when the user confirmed.
  virtual bool RunPrintDialog(TPrintDialogModel& model) = 0;
};

// The prompt of the program: message boxes and the print dialog.
IPrintPrompt& WidgetPrintPrompt();

// Prints the diagram on the current printer of the printer list with the diagram's print
// settings. True when a job was printed; false when there was nothing to print, no printer
// that prints, or the user cancelled the dialog. A failure while printing ends the job,
// leaves the diagram's view as it was and reaches the caller.
bool Print(TvxDiagram& diagram, bool showDialog, IPrintPrompt& prompt);
bool Print(TvxDiagram& diagram, bool showDialog);
// The same on a given printer list (the process's list in the two above).
bool Print(TvxDiagram& diagram, bool showDialog, IPrintPrompt& prompt, TDiagramPrinters& printers);
