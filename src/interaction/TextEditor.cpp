/*
 * Edits a text cell in place with a transparent QPlainTextEdit laid over it, and writes the text
 * back when editing closes. TTextEditing creates the editor on first use and installs a paint
 * filter on the client area that moves the editor after each paint, or hides it once its cell is
 * gone. It also turns the editor's keys into keeping, discarding, or moving to the element's next
 * or previous cell. On Open, TDiagramMemo copies the cell's wrapping, alignment, zoomed font and
 * colour, and on each text change it resizes itself to the cell width and its line count.
 */
#include "interaction/TextEditor.h"

#include "elements/DiagramControl.h"
#include "elements/TextCells.h"
#include "platform/ColorMaps.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

namespace {

Qt::Alignment AlignmentOf(const TTextCell& cell) {
  switch (cell.Alignment()) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    case taLeftJustify: break;
  }
  // taLeftJustify and any other value give left alignment.
  return Qt::AlignLeft;
}

// Keeps the editor over its cell after every paint of the diagram (scrolling, zooming,
// the element moving), and hides it once its cell is gone.
class TPaintWatcher : public QObject {
public:
  explicit TPaintWatcher(TDiagramMemo& memo) : FMemo(memo) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A hidden editor ignores paints.
    if (event->type() == QEvent::Paint && FMemo.isVisible()) {
      // The element went (deleted, undone): nothing is left to edit.
      if (!FMemo.Cell()) FMemo.hide();
      else FMemo.Reposition();
    }
    // The filter never consumes the paint, so the diagram still draws.
    return QObject::eventFilter(watched, event);
  }

private:
  TDiagramMemo& FMemo;
};

}  // namespace

// --- The editor ------------------------------------------------------------------------------------

TDiagramMemo::TDiagramMemo(TvxDiagram& diagram, QWidget* parent) : QPlainTextEdit(parent), FDiagram(diagram) {
  // Transparent: the diagram stays visible behind the text.
  setFrameStyle(QFrame::NoFrame);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  QPalette colors = palette();
  colors.setColor(QPalette::Base, Qt::transparent);
  setPalette(colors);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(false);
  hide();
  // Repositioning on each change makes the height follow the number of lines.
  connect(this, &QPlainTextEdit::textChanged, this, [this] { Reposition(); });
}

void TDiagramMemo::Open(TTextCell* cell) {
  // FKeepPosition blocks the Reposition calls that textChanged triggers while the text and font
  // are set, so the editor is placed once, after everything is applied.
  FKeepPosition = true;
  FCell = cell;
  setLineWrapMode(cell->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  QTextOption option = document()->defaultTextOption();
  option.setAlignment(AlignmentOf(*cell));
  document()->setDefaultTextOption(option);
  setPlainText(cell->Text());
  QFont font = cell->Font()->ToQFont();
  // Never below one point: a font of no size cannot be edited.
  font.setPointSize(std::max(1, Round(cell->Font()->Size() * FDiagram.ZoomRatio())));
  setFont(font);
  QPalette colors = palette();
  colors.setColor(QPalette::Text, ColorToQColor(cell->Font()->Color()));
  setPalette(colors);
  FKeepPosition = false;
  Reposition();
  show();
  setFocus();
  moveCursor(QTextCursor::Start);
  FDiagram.Redraw();
}

void TDiagramMemo::Reposition() {
  // Nothing is done when there is no cell, or its element is gone or detached from the diagram.
  if (FKeepPosition || !FCell || !FCell->DControl() || !FCell->DControl()->Diagram()) return;
  TSquare r = FCell->DiagramRect();
  const double margin = document()->documentMargin();
  const double zoom = FDiagram.ZoomRatio();
  // Client units: the canvas margin and line heights shrink or grow with the zoom.
  const double m = margin / zoom;
  const double width = (r.Right - r.Left) + 1 + 2 * m;
  // An empty document still counts as one line.
  int lines = std::max(1, document()->blockCount());
  const double h = QFontMetricsF(font()).lineSpacing() * lines;
  const double height = Round(h / zoom);
  // Right-aligned text keeps its right margin inside the cell.
  r.Left += FCell->Alignment() == taRightJustify ? m : -m;
  r.Right = r.Left + width;
  switch (FCell->VertAlign()) {
    case vaTop: break;
    // The extra 2 units match the 2 added to the bottom below, so a bottom-aligned box ends at the
    // cell's bottom.
    case vaBottom: r.Top = r.Bottom - height - 2; break;
    case vaCenter: r.Top = (r.Top + r.Bottom) / 2 - height / 2 - 1; break;
  }
  r.Bottom = r.Top + height + 2;
  const TSquare canvas = FDiagram.ClientToCanvas(r);
  const QRect place(Round(canvas.Left), Round(canvas.Top), Round(canvas.Right - canvas.Left),
                    Round(canvas.Bottom - canvas.Top));
  // The geometry is set only when it changes, because Reposition runs on every paint.
  if (geometry() != place) setGeometry(place);
}

void TDiagramMemo::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  auto handled = [&](TKey key) {
    event->accept();
    if (OnKey) OnKey(key);
  };
  switch (event->key()) {
    // Qt may report Shift+Tab as Backtab, so both forms lead to the previous cell.
    case Qt::Key_Tab: return handled(event->modifiers().testFlag(Qt::ShiftModifier) ? TKey::PreviousCell : TKey::NextCell);
    case Qt::Key_Backtab: return handled(TKey::PreviousCell);
    case Qt::Key_Escape: return handled(TKey::Discard);
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A plain Enter goes on to QPlainTextEdit and inserts a new line.
      if (ctrl) return handled(TKey::Commit);
      break;
    default: break;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// --- Opening and closing ---------------------------------------------------------------------------

TTextEditing::TTextEditing(TvxDiagram& diagram) : FDiagram(diagram) {}

TTextEditing::~TTextEditing() {
  // The filter is removed only while the editor exists. If the client area has already freed the
  // editor, data() is null and the delete does nothing.
  if (FMemo && FPaintWatcher) FDiagram.ClientArea()->removeEventFilter(FPaintWatcher.get());
  delete FMemo.data();
}

// A hidden editor counts as not editing.
TTextCell* TTextEditing::EditingCell() const { return FMemo && FMemo->isVisible() ? FMemo->Cell() : nullptr; }

void TTextEditing::EditTextCell(TTextCell* cell) {
  if (!cell || !cell->Visible()) return;
  TDiagramControl* control = cell->DControl();
  // Groups, elements that cannot be edited, and cells of another diagram are refused.
  if (!control || control->IsGroup() || !control->CanEdit() || control->Diagram() != &FDiagram) return;
  // Another cell open keeps what was typed there.
  if (EditingCell() && EditingCell() != cell) CloseEditor(true);
  // The editor and its watcher are created once and reused for every later cell.
  if (!FMemo) {
    FMemo = new TDiagramMemo(FDiagram, FDiagram.ClientArea());
    FMemo->OnKey = [this](TDiagramMemo::TKey key) { Key(key); };
    FPaintWatcher = std::make_unique<TPaintWatcher>(*FMemo);
    FDiagram.ClientArea()->installEventFilter(FPaintWatcher.get());
  }
  FMemo->Open(cell);
}

void TTextEditing::CloseEditor(bool update) {
  if (!FMemo) return;
  // The cell is read before SetCell(nullptr) so the OnCloseEditor callback still receives it.
  TTextCell* cell = FMemo->Cell();
  const bool wasOpen = FMemo->isVisible();
  if (cell && update && wasOpen) {
    const QString text = FMemo->toPlainText();
    // Unchanged text is no edit: nothing to undo, the document stays unmodified.
    if (text != cell->Text()) {
      cell->SetText(text);
      FDiagram.Modified();
      FDiagram.PushUndoStack(QStringLiteral("text edit"));
    }
  }
  FMemo->SetCell(nullptr);
  // Hiding, redrawing and refocusing are skipped while the diagram is being destroyed or has no
  // parent.
  if (!FDiagram.IsDestroying() && FDiagram.parentWidget() && wasOpen) {
    FMemo->hide();
    FDiagram.Redraw();
    if (FDiagram.isVisible()) FDiagram.SetFocus();
  }
  // The event fires only if the editor was open, with the cell and whether its text was to be
  // kept.
  if (wasOpen && FDiagram.OnCloseEditor) FDiagram.OnCloseEditor(&FDiagram, cell, update);
}

void TTextEditing::Key(TDiagramMemo::TKey key) {
  switch (key) {
    case TDiagramMemo::TKey::Commit: CloseEditor(true); break;
    case TDiagramMemo::TKey::Discard: CloseEditor(false); break;
    case TDiagramMemo::TKey::NextCell:
    case TDiagramMemo::TKey::PreviousCell: {
      TTextCell* cell = FMemo->Cell();
      TDiagramControl* control = cell ? cell->DControl() : nullptr;
      if (!control) return;
      TTextCell* next = control->SelectNextCell(cell, key == TDiagramMemo::TKey::NextCell);
      // With no other cell, or only this one, editing stays where it is.
      if (!next || next == cell) return;
      // The current cell's text is kept before the next one opens.
      CloseEditor(true);
      EditTextCell(next);
      break;
    }
  }
}
