/*
 * Implements actions bound to one diagram. Execute and Update forward to the subclass's
 * ExecuteTarget and UpdateTarget only while the weakly held diagram is alive. The DiagramSelection
 * helpers rebuild vectors of the current selection on each call, filtered by kind. The look and
 * view commands apply their change to every matching selected control and then call
 * CommitDiagramChange once, so a command gives one Modified call and one labelled undo step. When
 * a prompt from DiagramPrompts is cancelled, the command returns before anything changes.
 */
#include "widgets/DiagramActions.h"

#include "document/ControlRegistry.h"
#include "drawing/Gradient.h"
#include "elements/Blocks.h"
#include "elements/Lines.h"
#include "platform/Graphics.h"
#include "platform/Pictures.h"
#include "platform/WindowApplication.h"
#include "widgets/DiagramPrompts.h"

#include <QApplication>
#include <QFileInfo>

// --- Base -------------------------------------------------------------------------------

TDiagramAction::TDiagramAction(QObject* parent) : QAction(parent) {
  // Exceptions must not unwind through the event loop: the application's handler shows them.
  connect(this, &QAction::triggered, this, [this] { RunGuarded([this] { Execute(); }); });
}

void TDiagramAction::Update() {
  // A missing diagram forces the action both disabled and unchecked, so a checkable action shows
  // no stale check for a diagram that is gone.
  if (!FDiagram) {
    setEnabled(false);
    setChecked(false);
    return;
  }
  UpdateTarget(*FDiagram);
}

void TDiagramAction::Execute() {
  // Without a diagram, triggering does nothing.
  if (FDiagram) ExecuteTarget(*FDiagram);
}

void TDiagramAction::SetHints(const QString& hint, const QString& longHint) {
  setToolTip(hint);
  // With no long hint the status tip repeats the short one: SetHints("Cut") sets both tips to
  // "Cut".
  setStatusTip(longHint.isEmpty() ? hint : longHint);
}

// Enabled for any live diagram; subclasses without their own rule, such as TDiagramSetZoom, keep
// this.
void TDiagramAction::UpdateTarget(TvxDiagram&) { setEnabled(true); }

void CommitDiagramChange(TvxDiagram& diagram, const QString& undoLabel) {
  // Marks the diagram modified before pushing the snapshot under undoLabel. Callers make all their
  // changes first and call this once.
  diagram.Modified();
  diagram.PushUndoStack(undoLabel);
}

// --- Selection helpers --------------------------------------------------------------------

namespace DiagramSelection {

std::vector<TDiagramControl*> Selected(const TvxDiagram& diagram) {
  std::vector<TDiagramControl*> result;
  // Reserves room for every control counted with cfAll, then fills the vector in index order from
  // Selecteds.
  const int count = diagram.SelectedCount(cfAll);
  result.reserve(count);
  for (int i = 0; i < count; ++i) result.push_back(diagram.Selecteds(i));
  return result;
}

std::vector<TCustomDiagramBlock*> PlainBlocks(const TvxDiagram& diagram) {
  std::vector<TCustomDiagramBlock*> result;
  for (TDiagramControl* control : Selected(diagram))
    if (auto* block = qobject_cast<TCustomDiagramBlock*>(control); block && !block->IsGroup()) result.push_back(block);
  return result;
}

std::vector<TCustomDiagramLine*> Lines(const TvxDiagram& diagram) {
  std::vector<TCustomDiagramLine*> result;
  for (TDiagramControl* control : Selected(diagram))
    if (auto* line = qobject_cast<TCustomDiagramLine*>(control)) result.push_back(line);
  return result;
}

TDiagramControl* First(const TvxDiagram& diagram) {
  if (diagram.SelectedCount(cfAll) == 0) return nullptr;
  TDiagramControl* first = diagram.Selecteds(0);
  // Only the first selected control counts. A group member stands for its MasterGroup, so text
  // editing and its restriction check go to that group.
  return first->IsMember() ? first->MasterGroup() : first;
}

TDiagramControl* FirstNonGroup(const TvxDiagram& diagram) {
  // Scans in selection order, so with a group first and a line second, the line is returned.
  for (TDiagramControl* control : Selected(diagram))
    if (!control->IsGroup()) return control;
  return nullptr;
}

TCustomDiagramBlock* FirstPlainBlock(const TvxDiagram& diagram) {
  const auto blocks = PlainBlocks(diagram);
  return blocks.empty() ? nullptr : blocks.front();
}

bool Idle(const TvxDiagram& diagram) {
  // All three must hold: browsing mouse state, no text being edited, and no pending insert
  // control.
  return diagram.MouseState() == msBrowsing && !diagram.EditingText() && !diagram.InsertDControl();
}

}  // namespace DiagramSelection

using namespace DiagramSelection;

namespace {

bool AnySelected(const TvxDiagram& diagram) { return diagram.SelectedCount(cfAll) > 0; }
// Counts with cfIgnoreGroups instead of building the PlainBlocks list.
bool AnyPlainBlock(const TvxDiagram& diagram) { return diagram.SelectedBlockCount(cfIgnoreGroups) > 0; }

}  // namespace

// --- Editing ------------------------------------------------------------------------------

TDiagramDelete::TDiagramDelete(QObject* parent) : TDiagramAction(parent) { SetHints(QStringLiteral("Delete")); }

void TDiagramDelete::ExecuteTarget(TvxDiagram& diagram) { diagram.DeleteSelecteds(); }

void TDiagramDelete::UpdateTarget(TvxDiagram& diagram) {
  // Also requires the browsing state and no open text edit; deleting is unavailable in any other
  // mouse state.
  setEnabled(AnySelected(diagram) && diagram.MouseState() == msBrowsing && !diagram.EditingText());
}

void TDiagramSelectAll::ExecuteTarget(TvxDiagram& diagram) { diagram.SelectAll(); }

void TDiagramSelectAll::UpdateTarget(TvxDiagram& diagram) { setEnabled(diagram.MouseState() == msBrowsing); }

TDiagramInsertBlock::TDiagramInsertBlock(QObject* parent) : TDiagramAction(parent) { setCheckable(true); }

bool TDiagramInsertBlock::KeepInserting() const {
  // Decided at the moment of triggering. kmOnShiftPressed queries the live Shift state, and
  // kmLinesOnly keeps inserting only when FDControlID is registered as a line class.
  switch (FKeepInsertingMode) {
    case kmNever: return false;
    case kmAlways: return true;
    case kmOnShiftPressed: return QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    case kmLinesOnly: return RegisteredLineClass(FDControlID) != nullptr;
  }
  // Reached only for a value outside the enum, which is treated like kmNever.
  return false;
}

void TDiagramInsertBlock::ExecuteTarget(TvxDiagram& diagram) {
  diagram.StartInsertingControl(FDControlID, KeepInserting());
}

void TDiagramInsertBlock::UpdateTarget(TvxDiagram& diagram) {
  setEnabled(true);
  const TDiagramControl* inserting = diagram.InsertDControl();
  // Checked only while the diagram's pending insert has this action's DControlID, so the button
  // for the control being inserted shows checked.
  setChecked(inserting && inserting->DControlID() == FDControlID);
}

TDiagramCancelInsert::TDiagramCancelInsert(QObject* parent) : TDiagramAction(parent) {
  setCheckable(true);
  SetHints(QStringLiteral("Cancel inserting"));
}

void TDiagramCancelInsert::ExecuteTarget(TvxDiagram& diagram) { diagram.CancelInsertingBlock(); }

void TDiagramCancelInsert::UpdateTarget(TvxDiagram& diagram) {
  setEnabled(true);
  // Checked while nothing is pending, the opposite of the insert buttons.
  setChecked(diagram.InsertDControl() == nullptr);
}

TDiagramEditText::TDiagramEditText(QObject* parent) : TDiagramAction(parent) { SetHints(QStringLiteral("Edit text")); }

void TDiagramEditText::ExecuteTarget(TvxDiagram& diagram) {
  if (TDiagramControl* first = First(diagram)) diagram.EditControlText(first);
}

void TDiagramEditText::UpdateTarget(TvxDiagram& diagram) {
  const TDiagramControl* first = First(diagram);
  // Needs a first control whose restrictions lack crNoEdit, and the mouse in browsing state.
  setEnabled(first && diagram.MouseState() == msBrowsing && !first->Restrictions().testFlag(crNoEdit));
}

TDiagramCut::TDiagramCut(QObject* parent) : TDiagramAction(parent) { SetHints(QStringLiteral("Cut")); }
void TDiagramCut::ExecuteTarget(TvxDiagram& diagram) { diagram.CutToClipboard(); }
// Cut and copy share CanCopy as their rule.
void TDiagramCut::UpdateTarget(TvxDiagram& diagram) { setEnabled(diagram.CanCopy()); }

TDiagramCopy::TDiagramCopy(QObject* parent) : TDiagramAction(parent) { SetHints(QStringLiteral("Copy")); }
void TDiagramCopy::ExecuteTarget(TvxDiagram& diagram) { diagram.CopyToClipboard(); }
void TDiagramCopy::UpdateTarget(TvxDiagram& diagram) { setEnabled(diagram.CanCopy()); }

TDiagramPaste::TDiagramPaste(QObject* parent) : TDiagramAction(parent) { SetHints(QStringLiteral("Paste")); }
void TDiagramPaste::ExecuteTarget(TvxDiagram& diagram) { diagram.PasteFromClipboard(); }
void TDiagramPaste::UpdateTarget(TvxDiagram& diagram) { setEnabled(diagram.CanPaste()); }

// --- View ---------------------------------------------------------------------------------

TDiagramViewRuler::TDiagramViewRuler(bool top, QObject* parent) : TDiagramAction(parent), FTop(top) {
  setCheckable(true);
}

TDiagramRuler* TDiagramViewRuler::Ruler(TvxDiagram& diagram) const {
  // FTop, fixed at construction, picks which ruler this action controls.
  return FTop ? diagram.TopRuler() : diagram.LeftRuler();
}

void TDiagramViewRuler::ExecuteTarget(TvxDiagram& diagram) {
  // The ruler follows the check state that triggering has just set, and the change becomes one
  // undo step.
  Ruler(diagram)->SetVisible(isChecked());
  CommitDiagramChange(diagram, FTop ? QStringLiteral("view top ruler") : QStringLiteral("view left ruler"));
}

void TDiagramViewRuler::UpdateTarget(TvxDiagram& diagram) {
  setEnabled(true);
  // Re-read on each pass, so a ruler hidden by other code unchecks the action.
  setChecked(Ruler(diagram)->Visible());
}

TDiagramGrid::TDiagramGrid(QObject* parent) : TDiagramAction(parent) { setCheckable(true); }

void TDiagramGrid::ExecuteTarget(TvxDiagram& diagram) {
  // The grid follows the same pattern as the rulers: visibility from the check mark, then one undo
  // step.
  diagram.SnapGrid()->SetVisible(isChecked());
  CommitDiagramChange(diagram, QStringLiteral("view snap grid"));
}

void TDiagramGrid::UpdateTarget(TvxDiagram& diagram) {
  setEnabled(true);
  setChecked(diagram.SnapGrid()->Visible());
}

TDiagramSetZoom::TDiagramSetZoom(QObject* parent) : TDiagramAction(parent) { SetZoom(100); }

void TDiagramSetZoom::SetZoom(int zoom) {
  // Clamped to 1..1000: SetZoom(0) stores 1, and SetZoom(2500) stores 1000 with the caption
  // "1000%".
  FZoom = std::clamp(zoom, 1, 1000);
  setText(QStringLiteral("%1%").arg(FZoom));
}

void TDiagramSetZoom::ExecuteTarget(TvxDiagram& diagram) {
  // Applies the stored zoom even when the diagram already has it, and still pushes an undo step.
  diagram.SetZoom(FZoom);
  CommitDiagramChange(diagram, QStringLiteral("zoom"));
}

// --- Looks of the selection ------------------------------------------------------------------

void TDiagramBlockPicture::LoadPicture(TvxDiagram& diagram, const QString& fileName) {
  // Only the suffix picks the loader: "a.bmp" and "a.BMP" go to TBitmap, and anything else to
  // TPicture.
  const bool bitmap = QFileInfo(fileName).suffix().toUpper() == QStringLiteral("BMP");
  // Read before anything changes: an unreadable file raises here and leaves the blocks alone.
  TPicture picture;
  TBitmap bitmapImage;
  if (bitmap) bitmapImage.LoadFromFile(fileName);
  else picture.LoadFromFile(fileName);
  // A bitmap counts as read when it is not Empty; a picture counts as read when both its
  // dimensions are positive.
  const bool readable = bitmap ? !bitmapImage.Empty() : picture.Width() > 0 && picture.Height() > 0;
  if (!readable) throw EInvalidGraphic(QStringLiteral("Cannot read the picture file %1").arg(fileName));
  const auto blocks = PlainBlocks(diagram);
  // With no plain block selected, the file is still read and checked, but nothing changes and no
  // undo step is pushed.
  if (blocks.empty()) return;
  for (TCustomDiagramBlock* block : blocks) {
    if (bitmap) block->SetBitmap(&bitmapImage);
    else block->SetPicture(&picture);
  }
  CommitDiagramChange(diagram, QStringLiteral("picture"));
}

void TDiagramBlockPicture::ExecuteTarget(TvxDiagram& diagram) {
  const QString fileName = DiagramPrompts().OpenFileName(QStringLiteral("Select picture file"), GraphicFileFilter());
  // An empty name from the prompt skips loading.
  if (!fileName.isEmpty()) LoadPicture(diagram, fileName);
}

void TDiagramBlockPicture::UpdateTarget(TvxDiagram& diagram) { setEnabled(AnyPlainBlock(diagram)); }

void TDiagramShapeColor::ExecuteTarget(TvxDiagram& diagram) {
  const auto blocks = PlainBlocks(diagram);
  if (blocks.empty()) return;
  // The dialog starts from the first plain block's colour. The chosen colour then sets both the
  // normal and the selected colour on every such block.
  const std::optional<TColor> color = DiagramPrompts().ChooseColor(blocks.front()->Color());
  if (!color) return;
  for (TCustomDiagramBlock* block : blocks) {
    block->SetColor(*color);
    block->SetSelColor(*color);
  }
  CommitDiagramChange(diagram, QStringLiteral("color"));
}

void TDiagramShapeColor::UpdateTarget(TvxDiagram& diagram) { setEnabled(AnyPlainBlock(diagram)); }

void TDiagramLineColor::ExecuteTarget(TvxDiagram& diagram) {
  if (!AnySelected(diagram)) return;
  const auto blocks = PlainBlocks(diagram);
  const auto lines = Lines(diagram);
  // The starting colour prefers the first line's pen, then the first plain block's pen, and
  // otherwise clBlack, for example when only groups are selected.
  const TColor initial = !lines.empty()    ? lines.front()->Pen()->Color()
                         : !blocks.empty() ? blocks.front()->Pen()->Color()
                                           : clBlack;
  const std::optional<TColor> color = DiagramPrompts().ChooseColor(initial);
  if (!color) return;
  // Blocks get only their pen, while lines get both their pen and their selection pen.
  for (TCustomDiagramBlock* block : blocks) block->Pen()->SetColor(*color);
  for (TCustomDiagramLine* line : lines) {
    line->Pen()->SetColor(*color);
    line->SelPen()->SetColor(*color);
  }
  CommitDiagramChange(diagram, QStringLiteral("line color"));
}

void TDiagramLineColor::UpdateTarget(TvxDiagram& diagram) { setEnabled(AnySelected(diagram)); }

TDiagramArrowShape::TDiagramArrowShape(QObject* parent) : TDiagramAction(parent) { setCheckable(true); }

TLineArrow* TDiagramArrowShape::Arrow(TCustomDiagramLine* line) const {
  return FSource ? line->SourceArrow() : line->TargetArrow();
}

void TDiagramArrowShape::ExecuteTarget(TvxDiagram& diagram) {
  const auto lines = Lines(diagram);
  // With no line selected, the command returns without pushing an undo step.
  if (lines.empty()) return;
  for (TCustomDiagramLine* line : lines) Arrow(line)->SetShape(FShape);
  // One step for the command: a step per line would push the state before it off the history.
  CommitDiagramChange(diagram, QStringLiteral("arrow shape"));
}

void TDiagramArrowShape::UpdateTarget(TvxDiagram& diagram) {
  const auto lines = Lines(diagram);
  setEnabled(!lines.empty());
  // Checked only when every selected line's arrow at the chosen end has FShape; a mixed selection
  // shows unchecked.
  setChecked(!lines.empty() && std::all_of(lines.begin(), lines.end(), [this](TCustomDiagramLine* line) {
               return Arrow(line)->Shape() == FShape;
             }));
}

void TDiagramBringToFront::ExecuteTarget(TvxDiagram& diagram) {
  // With nothing selected, the command returns before reordering, so no empty undo step is pushed.
  if (!AnySelected(diagram)) return;
  diagram.BringToFront();
  CommitDiagramChange(diagram, QStringLiteral("bring to front"));
}

void TDiagramBringToFront::UpdateTarget(TvxDiagram& diagram) { setEnabled(AnySelected(diagram)); }

void TDiagramSendToBack::ExecuteTarget(TvxDiagram& diagram) {
  if (!AnySelected(diagram)) return;
  diagram.SendToBack();
  CommitDiagramChange(diagram, QStringLiteral("send to back"));
}

void TDiagramSendToBack::UpdateTarget(TvxDiagram& diagram) { setEnabled(AnySelected(diagram)); }

void TDiagramControlFont::ExecuteTarget(TvxDiagram& diagram) {
  const TDiagramControl* first = FirstNonGroup(diagram);
  if (!first) return;
  TFont font;
  // The dialog starts from a copy of the first non-group control's font, and the result goes to
  // every selected non-group control.
  font.Assign(first->Font());
  if (!DiagramPrompts().ChooseFont(font)) return;
  for (TDiagramControl* control : Selected(diagram))
    if (!control->IsGroup()) control->SetFont(&font);
  CommitDiagramChange(diagram, QStringLiteral("text font"));
}

// Enabled for any selection, including one made only of groups, for which ExecuteTarget returns
// without a dialog.
void TDiagramControlFont::UpdateTarget(TvxDiagram& diagram) { setEnabled(AnySelected(diagram)); }

void TDiagramGradientSetting::ExecuteTarget(TvxDiagram& diagram) {
  const auto blocks = PlainBlocks(diagram);
  if (blocks.empty()) return;
  TDiagramGradient gradient;
  gradient.SetStartColor(clWhite);
  gradient.SetEndColor(clWhite);
  const TCustomDiagramBlock* first = blocks.front();
  gradient.Assign(first->Gradient());
  // When the first block's gradient is hidden, both ends start at that block's fill colour, so the
  // editor opens on the current colour.
  if (!gradient.Visible()) {
    gradient.SetStartColor(first->Color());
    gradient.SetEndColor(first->Color());
  }
  if (!DiagramPrompts().EditGradient(gradient)) return;
  // Visibility is forced on after editing, so accepting the dialog shows a gradient on every plain
  // block.
  gradient.SetVisible(true);
  for (TCustomDiagramBlock* block : blocks) block->SetGradient(&gradient);
  CommitDiagramChange(diagram, QStringLiteral("gradient"));
}

void TDiagramGradientSetting::UpdateTarget(TvxDiagram& diagram) { setEnabled(AnyPlainBlock(diagram)); }

void TDiagramShadow::ExecuteTarget(TvxDiagram& diagram) {
  const auto blocks = PlainBlocks(diagram);
  if (blocks.empty()) return;
  TBlockShadow shadow;
  shadow.SetColor(MakeColor(0x808080));
  shadow.Assign(blocks.front()->Shadow());
  if (!DiagramPrompts().EditShadow(shadow)) return;
  // Accepting the editor turns the shadow on for every plain block, whatever visibility was
  // edited.
  shadow.SetVisible(true);
  for (TCustomDiagramBlock* block : blocks) block->SetShadow(&shadow);
  CommitDiagramChange(diagram, QStringLiteral("shadow"));
}

void TDiagramShadow::UpdateTarget(TvxDiagram& diagram) { setEnabled(AnyPlainBlock(diagram)); }

// --- History and linking ------------------------------------------------------------------

void TDiagramUndoAction::ExecuteTarget(TvxDiagram& diagram) {
  // Idle is checked again here, so a trigger arriving outside the idle state does nothing.
  if (Idle(diagram)) diagram.Undo();
}

void TDiagramUndoAction::UpdateTarget(TvxDiagram& diagram) {
  // Also disabled when NextUndoAction is empty.
  setEnabled(Idle(diagram) && !diagram.NextUndoAction().isEmpty());
}

void TDiagramRedoAction::ExecuteTarget(TvxDiagram& diagram) {
  if (Idle(diagram)) diagram.Redo();
}

void TDiagramRedoAction::UpdateTarget(TvxDiagram& diagram) {
  setEnabled(Idle(diagram) && !diagram.NextRedoAction().isEmpty());
}

TDiagramConnectionId::TDiagramConnectionId(QObject* parent) : TDiagramAction(parent) { setCheckable(true); }

void TDiagramConnectionId::ExecuteTarget(TvxDiagram& diagram) {
  // Toggles: choosing the ID already set clears it to an empty QString, and otherwise sets this
  // action's ID.
  diagram.SetConnectionLineId(diagram.ConnectionLineId() != FConnectionLineID ? FConnectionLineID : QString());
}

void TDiagramConnectionId::UpdateTarget(TvxDiagram& diagram) {
  setEnabled(true);
  // Checked only while the diagram uses this action's ID, so among actions with different IDs at
  // most one shows checked.
  setChecked(diagram.ConnectionLineId() == FConnectionLineID);
}
