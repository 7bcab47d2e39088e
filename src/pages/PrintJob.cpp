/*
 * Turns a diagram's print settings into a print job. The selection text is split into items and
 * expanded into a page set, and each chosen page goes onto one sheet per copy. Print settles the
 * printer first, through the dialog model when needed, gives it the diagram's paper, and only then
 * reads the page grid. A pass guard and a catch-all keep the diagram's view and the printer's job
 * state consistent when a sheet fails.
 */
#include "pages/PrintJob.h"
#include "document/PageLayout.h"
#include "document/vxDiagram.h"
#include "pages/PrintDialog.h"
#include "pages/PrintPass.h"
#include "pages/Printers.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"

#include <QPainter>
#include <algorithm>

// Any character up to a space counts as a separator, and runs of separators yield no empty items:
// '1, "3 4",5-7' gives 1, 3 4 and 5-7.
QStringList SplitCommaText(const QString& text) {
  QStringList items;
  int i = 0;
  const int n = int(text.size());
  auto isSeparator = [](QChar c) { return c == QLatin1Char(',') || c.unicode() <= ' '; };
  while (i < n) {
    while (i < n && isSeparator(text[i])) ++i;
    if (i >= n) break;
    QString item;
    // An unclosed quote takes the rest of the text, and text right after a closing quote starts a
    // new item.
    if (text[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (text[i] == QLatin1Char('"')) {
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && !isSeparator(text[i])) item += text[i++];
    }
    items << item;
  }
  return items;
}

int ParseIntegerText(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

TPageSelection ExpandPageSelection(const QString& text, int pageCount) {
  TPageSelection selection;
  const QStringList items = SplitCommaText(text);
  // Any item makes the selection explicit even if it chooses nothing, so 'x' gives an empty
  // selection that Print refuses.
  if (items.isEmpty()) return selection;
  selection.All = false;
  for (const QString& item : items) {
    const qsizetype dash = item.indexOf(QLatin1Char('-'));
    if (dash < 0) {
      bool ok = false;
      const int page = item.toInt(&ok);
      // A bad or out-of-range single page is dropped silently; comparing with QString::number
      // rejects forms such as 03 or +3.
      if (ok && page >= 1 && page <= pageCount && QString::number(page) == item) selection.Pages.insert(page);
      continue;
    }
    // Splits at the first dash, so -5 means 1..5 and 2-3-4 throws on 3-4.
    const QString lowText = item.left(dash), highText = item.mid(dash + 1);
    const qint64 low = lowText.isEmpty() ? 1 : ParseIntegerText(lowText);
    const qint64 high = highText.isEmpty() ? pageCount : ParseIntegerText(highText);
    // With 10 pages, 0-20 clamps to 1..10 and 8-3 adds nothing.
    for (qint64 page = std::max<qint64>(low, 1); page <= std::min<qint64>(high, pageCount); ++page)
      selection.Pages.insert(int(page));
  }
  return selection;
}

namespace {

void ApplyPaper(TvxDiagram& diagram, TDiagramPrinter* printer) {
  // A real printer's SetPaper throws unless it is initialised, so such a printer is skipped here
  // and handled after the dialog.
  if (!printer || !printer->Initialized()) return;
  const TDiagramPageSettings* page = diagram.PageSettings();
  printer->SetPaper(page->PaperId(), page->Orientation(), page->PaperHeight(), page->PaperWidth());
}

bool AnyPrinterPrints(const TDiagramPrinters& printers) {
  for (int i = 0; i < printers.Count(); ++i)
    if (printers.At(i)->CanPrint()) return true;
  return false;
}

const QString kNoPrinter = QStringLiteral("There is no default printer currently selected");

void PrintSheet(TvxDiagram& diagram, TDiagramPrinter& printer, int page, const TPageGrid& grid, const TSquare& r) {
  // Comes first because a real printer hands out its painter only while a page is open.
  printer.NewPage();
  QPainter* painter = printer.Painter();
  if (!painter) throw EDiagramPrintException(QStringLiteral("Printer not initialized"));
  PaintPrintedPage(diagram, *painter, page, grid, r);
  printer.EndPage();
}

}  // namespace

void PaintPrintedPage(TvxDiagram& diagram, QPainter& painter, int page, const TPageGrid& grid, const TSquare& printable) {
  const TRect clip{Round(printable.Left), Round(printable.Top), Round(printable.Right), Round(printable.Bottom)};
  TCanvas canvas(&painter);
  canvas.IntersectClipRect(clip);
  const TDot offset = grid.Offset(page);
  diagram.PaintTo(&canvas, psPrint, {offset.X + printable.Left, offset.Y + printable.Top}, clip);
}

bool Print(TvxDiagram& diagram, bool showDialog, IPrintPrompt& prompt, TDiagramPrinters& printers) {
  TDiagramPrinter* printer = printers.Printer();
  // A printer that cannot print is still accepted when the dialog will run and another printer
  // can, since the user may switch to it.
  if (!printer || (!printer->CanPrint() && (!showDialog || !AnyPrinterPrints(printers)))) {
    prompt.ShowMessage(kNoPrinter);
    return false;
  }
  int copies = diagram.PrintSettings()->Copies;
  QString selectionText = diagram.PrintSettings()->PageNumbers;
  // Taken before ApplyPaper, which does nothing on an uninitialised printer, so that the paper is
  // applied after the dialog instead.
  const bool paperApplied = printer->Initialized();
  ApplyPaper(diagram, printer);
  if (showDialog || !printer->Initialized()) {
    TPrintDialogModel model(printers, copies, selectionText);
    if (!prompt.RunPrintDialog(model)) return false;
    copies = model.Copies();
    selectionText = model.SelectionText();
    // Another printer, or the same one initialised by the dialog, takes the paper now.
    if (printers.Printer() != printer || !paperApplied) {
      printer = printers.Printer();
      ApplyPaper(diagram, printer);
    }
    if (!printer || !printer->CanPrint()) {
      prompt.ShowMessage(kNoPrinter);
      return false;
    }
  }
  const QString title = diagram.PrintSettings()->Title;
  printer->SetTitle(title.isEmpty() ? QStringLiteral("Diagram") : title);

  diagram.UpdatePrintConv();
  const TPageGrid grid = diagram.PageGrid();
  const TPageSelection selection = ExpandPageSelection(selectionText, grid.Count);
  // No copies or an empty selection end here without a message.
  if (copies < 1 || selection.Empty()) return false;

  // Built before BeginDoc so that its destructor restores the zoom and adjust ratio on the
  // exception path too.
  TPrintPassGuard pass(diagram);
  const TSquare printable = diagram.PrintableRect();
  printer->BeginDoc();
  try {
    for (int copy = 1; copy <= copies; ++copy) {
      // Copies repeat the whole selection; explicit pages print in ascending order because they
      // sit in a std::set.
      if (selection.All) {
        for (int page = 1; page <= grid.Count; ++page) PrintSheet(diagram, *printer, page, grid, printable);
      } else {
        for (int page : selection.Pages) PrintSheet(diagram, *printer, page, grid, printable);
      }
    }
  } catch (...) {
    printer->AbortDoc();
    diagram.Invalidate();
    throw;
  }
  printer->EndDoc();
  return true;
}

bool Print(TvxDiagram& diagram, bool showDialog, IPrintPrompt& prompt) {
  return Print(diagram, showDialog, prompt, TDiagramPrinters::Instance());
}

bool Print(TvxDiagram& diagram, bool showDialog) { return Print(diagram, showDialog, WidgetPrintPrompt()); }
