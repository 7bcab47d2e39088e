/*
 * Holds a diagram block's state and the rules for changing it. AfterConstruction sets the
 * defaults. Most setters skip unchanged values, and the geometry setters also skip values that are
 * not finite. After storing a value, a setter notifies others: bounds changes reach the group,
 * anchored elements and the diagram, while changes to looks only redraw. The selection brush,
 * bitmap, metafile, picture and string list are created on first use and report their changes back
 * through hooks. ApplyCursorGeometry and RestoreSavedGeometry swap fields directly and are meant
 * to be paired in that order, and streaming adds a mask of collapsed link points.
 */
#include "elements/Blocks.h"
#include "elements/CustomDiagram.h"
#include "elements/PolygonBlocks.h"
#include "elements/StretchHandles.h"
#include "geometry/PolygonGeometry.h"
#include "platform/MadeOnFirstUse.h"

#include <cmath>

namespace {

bool IsFiniteAngle(double angle) { return std::isfinite(angle); }

// Any finite angle in [0, 360); fmod keeps it exact for every magnitude.
double NormalizeAngle(double angle) {
  // Example: -30 gives fmod -30, and adding 360 gives 330; 725 gives 5.
  double result = std::fmod(angle, 360.0);
  if (result < 0) result += 360.0;
  // A tiny negative remainder plus 360 rounds to 360 itself.
  if (result >= 360.0) result = 0;
  return result;
}

}  // namespace

TCustomDiagramBlock::TCustomDiagramBlock(QObject* owner) : TDiagramControl(owner) {}

TCustomDiagramBlock::~TCustomDiagramBlock() {
  // Leave the diagram while this class's DiagramChanged can still run (lists, anchors).
  if (Diagram()) SetDiagram(nullptr);
}

void TCustomDiagramBlock::AfterConstruction() {
  TDiagramControl::AfterConstruction();
  // The rotation centre is given on a 0..100 scale of the block, so (50,50) is its middle, as
  // RotationCenterPoint maps it.
  FRotCenter = {50, 50};
  FBrush = std::make_unique<TBrush>();
  FPen = std::make_unique<TPen>();
  BlockBrushLooks(*FBrush);
  FBrush->OnChange = RedrawHook();
  FPen->SetColor(clBlack);
  FPen->SetStyle(psSolid);
  // A pen change also calls PenChanged before the redraw.
  FPen->OnChange = [this](TPersistent*) {
    PenChanged();
    Redraw();
  };
  FShadow = std::make_unique<TBlockShadow>();
  FShadow->OnChange = [this] { Redraw(); };
  FGradient = std::make_unique<TDiagramGradient>();
  FGradient->OnChange = [this] { Redraw(); };
  FBitmapMode = bmStretch;
  FPictureMode = pmStretch;
  FColor = clWhite;
  FSelColor = clWhite;
  FShape = bsNoShape;
  FTransparent = false;
  FClipText = false;
  SetRestrictions({});
  FRotationStep = 5;
  FMinHeight = 40;
  FMinWidth = 40;
  // The single text cell spans the whole block on a 0..100 scale. It is cell 0, which Strings and
  // the text getters read.
  TextCells()->Add()->SetBounds(0, 0, 100, 100);
  SetWidth(50);
  SetHeight(50);
  UpdateBlockHandles();
}

// --- Geometry -------------------------------------------------------------------------------

void TCustomDiagramBlock::SetBoundsRect(const TSquare& rect) {
  // Non-finite or identical rects are ignored. The fields are written before the notifications so
  // that BoundsChanged sees the new BoundsRect.
  if (!IsFinite(rect)) return;
  const TSquare old = BoundsRect();
  if (rect == old) return;
  FLeft = rect.Left;
  FTop = rect.Top;
  FWidth = rect.Right - rect.Left;
  FHeight = rect.Bottom - rect.Top;
  NotifyBoundsChanged();
  BoundsChanged(old, BoundsRect());
}

void TCustomDiagramBlock::BoundsChanged(const TSquare& oldBounds, const TSquare& newBounds) {
  // The group hears of every change. Without a diagram nothing else is notified; UpdateBlock is
  // skipped while loading, and the redraw is skipped while the diagram updates positions.
  if (TDiagramControl* group = GroupBlock()) group->MemberGeometryChanged(this);
  TCustomDiagram* diagram = Diagram();
  if (!diagram) return;
  NotifyAnchoreds(acPosition);
  diagram->Modified();
  if (!IsLoading()) UpdateBlock();
  if (!diagram->IsUpdatingPos()) Redraw();
}

void TCustomDiagramBlock::SetAngle(double angle) {
  // Normalizing first makes 370 and 10 compare equal, so no change is reported between them.
  if (!IsFiniteAngle(angle)) return;
  const double normalized = NormalizeAngle(angle);
  const double old = Angle();
  if (normalized == old) return;
  SetAngleField(normalized);
  NotifyBoundsChanged();
  AngleChanged(old);
  Redraw();
}

void TCustomDiagramBlock::SetRotationCenter(const TDot& center) {
  if (!IsFinite(center) || center == FRotCenter) return;
  FRotCenter = center;
  if (TCustomDiagram* diagram = Diagram()) {
    diagram->Modified();
    if (!diagram->IsUpdatingPos()) Redraw();
  }
}

void TCustomDiagramBlock::SetRotationStep(int step) {
  // The step is kept within 1..180: 0 becomes 1 and 400 becomes 180. ForgetStreamRecord runs even
  // if the value did not change.
  FRotationStep = std::clamp(step, 1, 180);
  ForgetStreamRecord();
}

void TCustomDiagramBlock::SetMinWidth(int value) {
  // Minimum sizes never go below 5.
  FMinWidth = std::max(value, 5);
  ForgetStreamRecord();
}

void TCustomDiagramBlock::SetMinHeight(int value) {
  FMinHeight = std::max(value, 5);
  ForgetStreamRecord();
}

void TCustomDiagramBlock::MoveBy(double dx, double dy) { SetBoundsRect(OffsetSquare(BoundsRect(), dx, dy)); }

TSquare TCustomDiagramBlock::SurroundRect() const {
  const TSquare r = BoundsRect();
  // A turned block returns the bounding box of its four rotated corners, turned about the rect
  // centre.
  if (Angle() == 0) return r;
  TBlockDrawer& drawer = ScratchDrawer();
  return PolygonBounds(TDotArray{drawer.RotX(r.Left, r.Top), drawer.RotX(r.Right, r.Top),
                                 drawer.RotX(r.Right, r.Bottom), drawer.RotX(r.Left, r.Bottom)});
}

TSquare TCustomDiagramBlock::SourceRectToClient(const TSquare& rect) const {
  // Both corners go through the scratch drawer's PP; no rotation is applied here.
  TBlockDrawer& drawer = ScratchDrawer();
  const TDot a = drawer.PP(rect.Left, rect.Top);
  const TDot b = drawer.PP(rect.Right, rect.Bottom);
  return {a.X, a.Y, b.X, b.Y};
}

// The shared TempDrawer is reset to this block's bounds and angle on every call, with the original
// rect copied from Drawer(). A result must be used before the next call.
TBlockDrawer& TCustomDiagramBlock::ScratchDrawer() const {
  TBlockDrawer& drawer = *TempDrawer();
  drawer.SetOriginalRect(Drawer()->OriginalRect());
  drawer.SetCurRect(BoundsRect());
  drawer.SetAngle(Angle());
  drawer.SetRotationType(rtCurRectCenter);
  return drawer;
}

TDot TCustomDiagramBlock::RotationCenterPoint() const {
  TBlockDrawer& drawer = ScratchDrawer();
  // FRotCenter is on a 0..100 scale, so the original rect takes that range for this mapping and
  // the guard then puts it back.
  TBlockDrawerStateGuard guard(drawer);
  drawer.SetOriginalRect({0, 0, 100, 100});
  return drawer.RotX(drawer.PP(FRotCenter));
}

TDot TCustomDiagramBlock::ToCanvas(const TDot& point) const {
  // Without a diagram, client and canvas coordinates are the same.
  return Diagram() ? Diagram()->ClientToCanvas(point) : point;
}

TDot TCustomDiagramBlock::ToClient(const TDot& point) const {
  return Diagram() ? Diagram()->CanvasToClient(point) : point;
}

// --- Looks ----------------------------------------------------------------------------------

void TCustomDiagramBlock::SetShape(ElementEnums::TBlockShape shape) {
  const auto value = static_cast<TBlockShape>(shape);
  if (value == FShape) return;
  FShape = value;
  Redraw();
}

void TCustomDiagramBlock::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Redraw();
}

void TCustomDiagramBlock::SetSelColor(TColor color) {
  if (color == FSelColor) return;
  FSelColor = color;
  Redraw();
}

void TCustomDiagramBlock::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Redraw();
}

void TCustomDiagramBlock::SetClipText(bool value) {
  if (value == FClipText) return;
  FClipText = value;
  Redraw();
}

void TCustomDiagramBlock::BlockBrushLooks(TBrush& brush) {
  brush.SetColor(clBlack);
  brush.SetStyle(bsClear);
}

TChangeEvent TCustomDiagramBlock::RedrawHook() const {
  // The const_cast lets const getters install hooks that act on this block. Each hook holds a raw
  // pointer to it.
  return [self = const_cast<TCustomDiagramBlock*>(this)](TPersistent*) { self->Redraw(); };
}

TChangeEvent TCustomDiagramBlock::GraphicChangedHook() const {
  return [self = const_cast<TCustomDiagramBlock*>(this)](TPersistent*) { self->GraphicChanged(); };
}

// Made on first use with the same looks as the default block brush.
TBrush* TCustomDiagramBlock::SelBrush() const { return MadeOnFirstUse(FSelBrush, BlockBrushLooks, RedrawHook()); }
TBitmap* TCustomDiagramBlock::Bitmap() const { return MadeOnFirstUse(FBitmap, GraphicChangedHook()); }
TMetafile* TCustomDiagramBlock::Metafile() const { return MadeOnFirstUse(FMetafile, GraphicChangedHook()); }
TPicture* TCustomDiagramBlock::Picture() const { return MadeOnFirstUse(FPicture, GraphicChangedHook()); }

// True when any shown graphic exists. It feeds the layer facts that LayerFacts caches.
bool TCustomDiagramBlock::HasPictures() const { return ShownBitmap() || ShownMetafile() || ShownPicture(); }

void TCustomDiagramBlock::SetBitmap(const TBitmap* bitmap) {
  // A null bitmap empties it to 0×0 instead of removing it.
  if (bitmap) Bitmap()->Assign(bitmap);
  else Bitmap()->SetSize(0, 0);
}

void TCustomDiagramBlock::SetBitmapMode(TBitmapMode mode) {
  if (mode == FBitmapMode) return;
  FBitmapMode = mode;
  Redraw();
}

void TCustomDiagramBlock::SetBitmapTransparent(bool value) {
  if (value == BitmapTransparent()) return;
  Bitmap()->SetTransparent(value);
  Redraw();
}

void TCustomDiagramBlock::SetMetafile(const TMetafile* metafile) {
  if (metafile) Metafile()->Assign(metafile);
  else Metafile()->Clear();
}

void TCustomDiagramBlock::SetPicture(const TPicture* picture) {
  if (picture) Picture()->Assign(picture);
  else Picture()->SetGraphic(nullptr);
}

void TCustomDiagramBlock::SetPictureMode(TPictureMode mode) {
  if (mode == FPictureMode) return;
  FPictureMode = mode;
  Redraw();
}

void TCustomDiagramBlock::GraphicChanged() { Redraw(); }

// --- Default text cell ----------------------------------------------------------------------

TStringList* TCustomDiagramBlock::StringsView() const {
  return MadeOnFirstUse(FStrings, [self = const_cast<TCustomDiagramBlock*>(this)](TPersistent*) { self->StringsChanged(); });
}

// Refills the list from cell 0 on every call. FRefreshingStrings makes StringsChanged ignore this
// rewrite, and the flag is cleared on both the normal and the exception path.
TStrings* TCustomDiagramBlock::Strings() const {
  TStringList* strings = StringsView();
  auto* self = const_cast<TCustomDiagramBlock*>(this);
  self->FRefreshingStrings = true;
  try {
    if (HasDefaultTextCell()) strings->SetText(TextCells()->Cell(0)->Text());
    else strings->Clear();
  } catch (...) {
    self->FRefreshingStrings = false;
    throw;
  }
  self->FRefreshingStrings = false;
  return strings;
}

void TCustomDiagramBlock::SetStrings(const TStrings* strings) {
  // Assigning the list to itself does nothing. Null clears it, which through StringsChanged
  // empties the default cell.
  if (strings && strings == FStrings.get()) return;
  if (strings) StringsView()->Assign(strings);
  else StringsView()->Clear();
}

void TCustomDiagramBlock::StringsChanged() {
  if (FRefreshingStrings) return;
  // Lines joined without a final break, so the cell shows no empty last line.
  DefaultTextCell()->SetText(FStrings->ToStringList().join(u'\n'));
  Redraw();
}

ElementEnums::TAlignment TCustomDiagramBlock::Alignment() const {
  // Without a default cell the getters report centre, top and false.
  return HasDefaultTextCell() ? TextCells()->Cell(0)->Alignment() : taCenter;
}
void TCustomDiagramBlock::SetAlignment(ElementEnums::TAlignment value) { DefaultTextCell()->SetAlignment(value); }

ElementEnums::TVertAlign TCustomDiagramBlock::VertAlign() const {
  return HasDefaultTextCell() ? TextCells()->Cell(0)->VertAlign() : ElementEnums::vaTop;
}
void TCustomDiagramBlock::SetVertAlign(ElementEnums::TVertAlign value) { DefaultTextCell()->SetVertAlign(value); }

bool TCustomDiagramBlock::WordWrap() const { return HasDefaultTextCell() && TextCells()->Cell(0)->WordWrap(); }
void TCustomDiagramBlock::SetWordWrap(bool value) { DefaultTextCell()->SetWordWrap(value); }

bool TCustomDiagramBlock::RotateFont() const { return HasDefaultTextCell() && TextCells()->Cell(0)->RotateFont(); }
void TCustomDiagramBlock::SetRotateFont(bool value) { DefaultTextCell()->SetRotateFont(value); }

// --- Rotation and diagram membership --------------------------------------------------------

void TCustomDiagramBlock::RotationChanged() {
  TDiagramControl::RotationChanged();
  if (TDiagramControl* group = GroupBlock()) group->MemberGeometryChanged(this);
  CursorRingFollowsAngle();
  NotifyAnchoreds(acPosition);
}

void TCustomDiagramBlock::DiagramChanged(TCustomDiagram* oldDiagram, TCustomDiagram* newDiagram) {
  // Handles are rebuilt unless the block is being destroyed. The block leaves the old diagram's
  // register before it joins the new one.
  if (!IsDestroying()) UpdateBlockHandles();
  if (oldDiagram) {
    // Leaving a diagram that is going away keeps the links between its elements.
    if (!oldDiagram->IsDiagramDestroying()) NotifyAnchoreds(acRemoval);
    oldDiagram->UnregisterBlock(this);
  }
  if (newDiagram) newDiagram->RegisterBlock(this);
  // The base applies the diagram font and the parent hint setting.
  TDiagramControl::DiagramChanged(oldDiagram, newDiagram);
}

void TCustomDiagramBlock::SelectedChanged() {
  if (Diagram()) Redraw();
}

void TCustomDiagramBlock::Loaded() {
  TDiagramControl::Loaded();
  ApplyDiagramShowHint();
}

// --- Cursor geometry ------------------------------------------------------------------------

void TCustomDiagramBlock::StoreCursorGeometry(const TSquare& rect, double angle, const TDot& rotCenter) {
  FCursorRect = rect;
  FCursorAngle = angle;
  FCursorRotCenter = rotCenter;
}

void TCustomDiagramBlock::ApplyCursorGeometry() {
  // Swaps in the drag-cursor geometry directly, with no notifications or redraw, after saving the
  // current values for RestoreSavedGeometry.
  FSaveAngle = Angle();
  FSaveRect = BoundsRect();
  FSaveRotCenter = FRotCenter;
  SetAngleField(FCursorAngle);
  FLeft = FCursorRect.Left;
  FTop = FCursorRect.Top;
  FWidth = FCursorRect.Width();
  FHeight = FCursorRect.Height();
  FRotCenter = FCursorRotCenter;
  // Each text cell takes the swapped angle so the text follows it.
  for (int i = 0; i < TextCells()->Count(); ++i) TextCells()->Cell(i)->TakeOwnerAngle();
}

void TCustomDiagramBlock::RestoreSavedGeometry() {
  SetAngleField(FSaveAngle);
  FLeft = FSaveRect.Left;
  FTop = FSaveRect.Top;
  FWidth = FSaveRect.Width();
  FHeight = FSaveRect.Height();
  FRotCenter = FSaveRotCenter;
  for (int i = 0; i < TextCells()->Count(); ++i) TextCells()->Cell(i)->TakeOwnerAngle();
}

// --- Streaming ------------------------------------------------------------------------------

void TCustomDiagramBlock::DefineProperties(TFiler& filer) {
  TDiagramControl::DefineProperties(filer);
  // Bit i: link point i is collapsed (points 0..31).
  uint32_t mask = 0;
  // Only the first 32 link points fit in the mask; for example, points 0 and 3 collapsed give a
  // mask of 9. The property is written only when the mask is non-zero.
  for (int i = 0; i < std::min(LinkPoints()->Count(), 32); ++i)
    if (LinkPoints()->Point(i)->Collapsed()) mask |= uint32_t{1} << i;
  filer.DefineProperty(
      QStringLiteral("CollapsedNodes"),
      [this](TReader& reader) {
        const auto bits = static_cast<uint32_t>(reader.ReadInteger());
        // Reading only sets flags, so points whose bit is clear keep their current state.
        for (int i = 0; i < std::min(LinkPoints()->Count(), 32); ++i)
          if (bits & (uint32_t{1} << i)) LinkPoints()->Point(i)->SetCollapsedFlag(true);
      },
      [mask](TWriter& writer) { writer.WriteInteger(static_cast<int32_t>(mask)); }, mask != 0);
}

// --- TDiagramBlock --------------------------------------------------------------------------

TDiagramBlock::TDiagramBlock(QObject* owner) : TCustomDiagramBlock(owner) {}

void TDiagramBlock::AfterConstruction() {
  TCustomDiagramBlock::AfterConstruction();
  // The only difference from the base is the rectangular shape.
  SetShape(ElementEnums::bsRectangle);
}

void RegisterBlockClasses() {
  // The check keeps TDiagramBlock from being registered twice, while RegisterPolygonBlockClasses
  // is called on every call.
  if (!IsClassRegistered(QStringLiteral("TDiagramBlock"))) RegisterClass<TDiagramBlock>();
  RegisterPolygonBlockClasses();
}
