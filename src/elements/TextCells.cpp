/*
 * Implements text cells and their frames. A cell's setters store a changed value and call
 * Changed(false), which reaches the owner as TextCellsChanged through TTextCells::Update. A
 * frame's changes redraw the owner directly. A cell can follow its owner's font and angle:
 * TakeOwnerFont and TakeOwnerAngle copy them while the DControl flags are set, and setting the
 * cell's own font or angle clears the matching flag. Font and alignment changes are also passed to
 * the diagram's in-place editor when it is editing that cell.
 */
#include "elements/TextCells.h"
#include "elements/CustomDiagram.h"
#include "platform/MadeOnFirstUse.h"

#include <algorithm>

TTextCellFrame::TTextCellFrame(TTextCell* cell) : FTextCell(cell) {}

TTextCellFrame::~TTextCellFrame() = default;

TBrush* TTextCellFrame::Brush() const {
  // Created on the first call with an OnChange hook that redraws the owner. The const_cast lets
  // the const getter install a callback that needs a non-const frame.
  return MadeOnFirstUse(FBrush, [self = const_cast<TTextCellFrame*>(this)](TPersistent*) { self->Changed(); });
}

TPen* TTextCellFrame::Pen() const {
  return MadeOnFirstUse(FPen, [self = const_cast<TTextCellFrame*>(this)](TPersistent*) { self->Changed(); });
}

void TTextCellFrame::Changed() {
  // Nothing happens for a frame without a cell, or a cell outside an owner's collection.
  if (TDiagramControl* control = FTextCell ? FTextCell->DControl() : nullptr) control->Redraw();
}

void TTextCellFrame::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TTextCellFrame::SetBrush(const TBrush* brush) { Brush()->Assign(brush); }
void TTextCellFrame::SetPen(const TPen* pen) { Pen()->Assign(pen); }

void TTextCellFrame::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed();
}

void TTextCellFrame::SetAutoFrame(bool value) {
  if (value == FAutoFrame) return;
  FAutoFrame = value;
  Changed();
}

void TTextCellFrame::SetAutoFrameMargin(int value) {
  if (value == FAutoFrameMargin) return;
  FAutoFrameMargin = value;
  Changed();
}

void TTextCellFrame::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  Changed();
}

void TTextCellFrame::Assign(const TPersistent* source) {
  if (auto* other = qobject_cast<const TTextCellFrame*>(source)) {
    // Goes through the setters, so each value that differs triggers its own redraw.
    SetColor(other->FColor);
    // A brush or pen not made yet holds its defaults: only a made one can differ.
    if (other->FBrush || FBrush) SetBrush(other->Brush());
    if (other->FPen || FPen) SetPen(other->Pen());
    SetTransparent(other->FTransparent);
    SetAutoFrame(other->FAutoFrame);
    SetAutoFrameMargin(other->FAutoFrameMargin);
    SetVisible(other->FVisible);
    return;
  }
  TPersistent::Assign(source);
}

TTextCell::TTextCell(TCollection* collection)
    : TCollectionItem(collection), FFont(std::make_unique<TFont>()),
      FCellFrame(std::make_unique<TTextCellFrame>(this)) {
  // Any change of the font, including one made through Font() directly, goes through FontChanged.
  FFont->OnChange = [this](TPersistent*) { FontChanged(); };
}

TTextCell::~TTextCell() {
  // The owner is told while the cell is still whole.
  if (TDiagramControl* control = DControl()) control->TextCellDestroying(this);
}

void TTextCell::AfterConstruction() {
  TCollectionItem::AfterConstruction();
  // Copies the owner's font and angle when the follow flags are set. Both flags start true.
  TakeOwnerFont();
  TakeOwnerAngle();
}

TDiagramControl* TTextCell::DControl() const {
  auto* cells = qobject_cast<TTextCells*>(Collection());
  return cells ? cells->DControl() : nullptr;
}

void TTextCell::SetFont(const TFont* font) { FFont->Assign(font); }

void TTextCell::FontChanged() {
  // The flag tells the owner's font being copied in apart from a change made to the cell, and only
  // the latter makes the font the cell's own.
  if (!FTakingOwnerFont) FDControlFont = false;
  Changed(false);
  TellEditor();
}

void TTextCell::TellEditor() {
  TDiagramControl* control = DControl();
  TCustomDiagram* diagram = control ? control->Diagram() : nullptr;
  if (diagram && diagram->EditingCell() == this) diagram->EditedCellChanged(this);
}

void TTextCell::TakeOwnerFont() {
  TDiagramControl* control = DControl();
  if (!FDControlFont || !control) return;
  // The flag is held only around the Assign, so the OnChange it fires keeps FDControlFont true.
  FTakingOwnerFont = true;
  FFont->Assign(control->Font());
  FTakingOwnerFont = false;
}

void TTextCell::TakeOwnerAngle() {
  TDiagramControl* control = DControl();
  // Changed fires only when the angle really differs.
  if (FDControlAngle && control && FAngle != control->Angle()) {
    FAngle = control->Angle();
    Changed(false);
  }
}

void TTextCell::SetDControlFont(bool value) {
  if (value == FDControlFont) return;
  FDControlFont = value;
  // Turning following on copies the owner's font at once. Turning it off keeps the current font as
  // the cell's own.
  TakeOwnerFont();
  Changed(false);
}

void TTextCell::SetDControlAngle(bool value) {
  if (value == FDControlAngle) return;
  FDControlAngle = value;
  // While loading, the stream brings the cell's own angle next (when it is not 0).
  TDiagramControl* control = DControl();
  if (!value && control && control->IsLoading()) FAngle = 0;
  TakeOwnerAngle();
  Changed(false);
}

void TTextCell::SetAngle(double angle) {
  if (angle == FAngle) return;
  FAngle = angle;
  // Even an explicit angle equal to the owner's stops the cell from following.
  FDControlAngle = false;
  Changed(false);
}

void TTextCell::SetBoundsRect(const TSquare& rect) {
  // Normalizes the rectangle, so {10,20,4,5} becomes left 4, top 5, width 6, height 15.
  const TSquare normal{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                       std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)};
  if (normal == BoundsRect()) return;
  FLeft = normal.Left;
  FTop = normal.Top;
  FWidth = normal.Right - normal.Left;
  FHeight = normal.Bottom - normal.Top;
  Changed(false);
}

TSquare TTextCell::DiagramRect() const {
  TDiagramControl* control = DControl();
  // Maps through the owner, since bounds are kept in its source space. Without an owner the bounds
  // come back as they are.
  return control ? control->SourceRectToClient(BoundsRect()) : BoundsRect();
}

void TTextCell::SetText(const QString& text) {
  if (text == FText) return;
  FText = text;
  Changed(false);
}

// Each generated setter skips an equal value, stores it, then calls Changed(false).
#define DGR_CELL_SETTER(Name, Field, Type) \
  void TTextCell::Set##Name(Type value) {  \
    if (value == Field) return;            \
    Field = value;                         \
    Changed(false);                        \
  }
DGR_CELL_SETTER(Clip, FClip, bool)
DGR_CELL_SETTER(WordWrap, FWordWrap, bool)
DGR_CELL_SETTER(VertAlign, FVertAlign, ElementEnums::TVertAlign)
DGR_CELL_SETTER(RotateFont, FRotateFont, bool)
DGR_CELL_SETTER(Visible, FVisible, bool)
DGR_CELL_SETTER(ParentTransparency, FParentTransparency, bool)
#undef DGR_CELL_SETTER

void TTextCell::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Changed(false);
  // The editor is told as well, because alignment changes how the edited text is laid out.
  TellEditor();
}

int TTextCell::EffectiveTransparency() const {
  TDiagramControl* control = DControl();
  // The cell's own value is used when ParentTransparency is off or when there is no owner.
  const int transparency = FParentTransparency && control ? control->Transparency() : FTransparency;
  return std::clamp(transparency, 0, 100);
}

void TTextCell::SetTransparency(int value) {
  // Clamped before the comparison, so -5 is stored as 0 and then compared with the current value.
  value = std::clamp(value, 0, 100);
  if (value == FTransparency) return;
  FTransparency = value;
  Changed(false);
}

void TTextCell::Assign(const TPersistent* source) {
  auto* other = qobject_cast<const TTextCell*>(source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  // Frame, transparency and Obj stay. A font that differs becomes the cell's own.
  SetBoundsRect(other->BoundsRect());
  SetText(other->FText);
  SetClip(other->FClip);
  SetWordWrap(other->FWordWrap);
  SetAlignment(other->FAlignment);
  SetVertAlign(other->FVertAlign);
  SetRotateFont(other->FRotateFont);
  SetVisible(other->FVisible);
  SetFont(other->FFont.get());
  // Order matters. SetAngle clears FDControlAngle, then SetDControlAngle restores the source's
  // flag. When that flag is true, TakeOwnerAngle replaces the copied angle with the owner's.
  SetAngle(other->FAngle);
  SetDControlAngle(other->FDControlAngle);
}

TTextCells::TTextCells(TDiagramControl* control)
    : TCollection(control, [](TCollection* c) { return new TTextCell(c); }), FDControl(control) {}

void TTextCells::Update(TCollectionItem*) {
  // Any cell change or collection-wide change is passed to the owner as one notification.
  if (FDControl) FDControl->TextCellsChanged();
}
