/*
 * Implements the shared base of every diagram element: joining and leaving a diagram, the settings
 * it streams, selection and visibility through layers, fonts and hints taken from the diagram,
 * group membership, a lazily built engine drawer, text-cell navigation and notification of
 * anchored link points. Setters of streamed values call ForgetStreamRecord, and KeptStreamRecord
 * hands back a kept record only while the diagram's record generation is unchanged. SetDiagram is
 * the hub: it unregisters from the old diagram, registers with the new one, resolves a layer name
 * held while loading, and rebuilds the drawer when the graphic library differs.
 */
#include "elements/DiagramControl.h"
#include "elements/CustomDiagram.h"
#include "elements/DiagramLayers.h"
#include "elements/HandlesAppearance.h"
#include "elements/LinkPoints.h"
#include "elements/StretchHandles.h"
#include "elements/TextCells.h"
#include "geometry/BlockDrawer.h"
#include "platform/Graphics.h"
#include "platform/MadeOnFirstUse.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {
// The anchored notification must be undone on every exit path.
struct TCounterGuard {
  // The count rises on construction and falls on destruction, so FNotifying gets back to its
  // earlier value even when an AnchorChanged call throws.
  explicit TCounterGuard(int& counter) : Counter(counter) { ++Counter; }
  ~TCounterGuard() { --Counter; }
  int& Counter;
};
}  // namespace

// Defaults are set in AfterConstruction instead, once the base part is complete.
TDiagramControl::TDiagramControl(QObject* owner) : TComponent(owner) {}

void TDiagramControl::AfterConstruction() {
  TComponent::AfterConstruction();
  FAutoCreateLinkPoints = false;
  FCollapsed = false;
  FVisible = true;
  FFont = std::make_unique<TFont>();
  // Any change to the font, including an Assign, runs FontChanged, which clears FDiagramFont and
  // so detaches the control from the diagram's font.
  FFont->OnChange = [this](TPersistent*) { FontChanged(); };
  // Set after the handler is hooked, so the flag starts true and is cleared only by later font
  // changes.
  FDiagramFont = true;
  FTextCells = std::make_unique<TTextCells>(this);
  FCursor = crDefault;
  FParentShowHint = true;
  FInsertStyle = isInsert;
  FLinkPoints = std::make_unique<TLinkPoints>(
      this, [this](TCollection* c) -> TCollectionItem* { return CreateLinkPoint(static_cast<TLinkPoints*>(c)); });
  FLinkPointStyle = ptCross;
  FAngle = 0;
  FDrawer = std::make_unique<TBlockDrawer>();
  FTempDrawer = std::make_unique<TBlockDrawer>();
  FGraphicLib = dglGDIPlus;
  FCustomGraphicLib = false;
  // Runs last because it reads FDrawer and the library fields set above; with no engine drawer
  // yet, the source rectangle comes from FDrawer->OriginalRect(), and the drawer itself is made
  // later by DgrDrawer.
  RecreateDgrDrawer();
}

// Runs while derived overrides still work: it leaves the group, closes the editor if it is editing
// one of this control's cells, then leaves the diagram so the diagram unregisters it.
void TDiagramControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  if (FGroupBlock) FGroupBlock->RemoveMember(this);  // the group forgets this member
  FGroupBlock = nullptr;
  if (FDiagram) {
    TTextCell* editing = FDiagram->EditingCell();
    if (editing && editing->DControl() == this) FDiagram->CloseEditor(false);
  }
  SetDiagram(nullptr);
}

TDiagramControl::~TDiagramControl() {
  // Virtual operations of derived classes are gone by now: owned parts must not call back.
  SetComponentState(csDestroying);
  // Normally already null after BeforeDestruction; csDestroying makes SetDiagram skip
  // FollowGraphicLib here.
  if (FDiagram) SetDiagram(nullptr);
  FTextCells.reset();
  FFont.reset();
  FDrawer.reset();
  FTempDrawer.reset();
  FHandlesAppearance.reset();
  FHandles.reset();
  FLinkPoints.reset();
  FLinkPointPen.reset();
  FLinkPointBrush.reset();
  FreeDgrDrawer();
}

// Handed to the link point collection in AfterConstruction so each new item is made through this
// method.
TLinkPoint* TDiagramControl::CreateLinkPoint(TLinkPoints* collection) { return new TLinkPoint(collection); }

// --- Diagram membership ------------------------------------------------------------------

void TDiagramControl::SetDiagram(TCustomDiagram* diagram) {
  // Re-setting the same diagram returns early, so registration is never repeated.
  if (diagram == FDiagram) return;
  ForgetStreamRecord();
  TCustomDiagram* oldDiagram = FDiagram;
  FDiagram = diagram;
  // Runs with FDiagram already pointing to the new diagram but before the old one unregisters this
  // control.
  DiagramChanged(oldDiagram, diagram);
  if (oldDiagram) oldDiagram->UnregisterControl(this);
  // The layer object belonged to the old diagram; a layer name kept in FLayerNameFix may set it
  // again just below.
  FLayerObj = nullptr;
  if (diagram) {
    diagram->RegisterControl(this);
    ResolvePendingLayerName();
  }
  // The engine drawer follows the diagram's graphic library; one of the same library stays.
  if (!IsDestroying()) FollowGraphicLib();
}

// Acts only on joining a diagram: inherited font and hint are pulled in if their flags are on,
// while leaving keeps the current values.
void TDiagramControl::DiagramChanged(TCustomDiagram* oldDiagram, TCustomDiagram* newDiagram) {
  if (newDiagram) {
    ApplyDiagramFont();
    ApplyDiagramShowHint();
  }
}

QObject* TDiagramControl::GetParentComponent() const { return FDiagram ? FDiagram->AsObject() : nullptr; }

void TDiagramControl::SetParentComponent(QObject* parent) {
  // A parent that is not a diagram is ignored and the current diagram stays.
  if (auto* diagram = dynamic_cast<TCustomDiagram*>(parent)) SetDiagram(diagram);
}

// --- Identity -----------------------------------------------------------------------------

QString TDiagramControl::DControlID() const { return FDControlID.isEmpty() ? ClassName() : FDControlID; }

// An empty id makes DControlID fall back to the class name.
void TDiagramControl::SetDControlID(const QString& id) {
  FDControlID = id;
  ForgetStreamRecord();
}

void TDiagramControl::SetRestrictions(TControlRestrictions restrictions) {
  FRestrictions = restrictions;
  ForgetStreamRecord();
}

void TDiagramControl::SetName(const QString& name) {
  // Saved so that only a real rename tells the diagram.
  const QString old = objectName();
  TComponent::SetName(name);
  // Records of elements that refer to this one carry its name.
  if (objectName() != old && FDiagram) FDiagram->StreamRecordsChanged();
}

// --- Plain settings -----------------------------------------------------------------------

void TDiagramControl::SetCollapsed(bool collapsed) {
  FCollapsed = collapsed;
  ForgetStreamRecord();
}

void TDiagramControl::SetHint(const QString& hint) {
  FHint = hint;
  ForgetStreamRecord();
}

void TDiagramControl::SetCursor(TCursor cursor) {
  FCursor = cursor;
  ForgetStreamRecord();
}

void TDiagramControl::SetStringData(const QString& data) {
  FStringData = data;
  ForgetStreamRecord();
}

void TDiagramControl::SetObj(QObject* obj) {
  FObj = obj;
  ForgetStreamRecord();
}

void TDiagramControl::SetInsertStyle(TInsertStyle style) {
  FInsertStyle = style;
  ForgetStreamRecord();
}

void TDiagramControl::SetAutoCreateLinkPoints(bool value) {
  FAutoCreateLinkPoints = value;
  ForgetStreamRecord();
}

void TDiagramControl::SetGroupBlock(TDiagramControl* group) {
  FGroupBlock = group;
  ForgetStreamRecord();
}

// Built on first request, even from a const caller; LayOutNewHandles runs once, right after the
// handles are made.
TStretchHandles* TDiagramControl::Handles() const {
  if (!FHandles) {
    auto* self = const_cast<TDiagramControl*>(this);
    FHandles = std::make_unique<TStretchHandles>(self);
    self->LayOutNewHandles();
  }
  return FHandles.get();
}

TPen* TDiagramControl::LinkPointPen() const {
  // Made on first use as a solid blue pen; a later change to it redraws the control.
  return MadeOnFirstUse(
      FLinkPointPen,
      [](TPen& pen) {
        pen.SetColor(clBlue);
        pen.SetStyle(psSolid);
      },
      [self = const_cast<TDiagramControl*>(this)](TPersistent*) { self->Redraw(); });
}

TBrush* TDiagramControl::LinkPointBrush() const {
  // Made on first use as a solid black brush; a later change to it redraws the control.
  return MadeOnFirstUse(
      FLinkPointBrush,
      [](TBrush& brush) {
        brush.SetColor(clBlack);
        brush.SetStyle(bsSolid);
      },
      [self = const_cast<TDiagramControl*>(this)](TPersistent*) { self->Redraw(); });
}

THandlesAppearance* TDiagramControl::HandlesAppearance() const {
  if (!FHandlesAppearance) FHandlesAppearance = std::make_unique<THandlesAppearance>();
  return FHandlesAppearance.get();
}

// --- Kept stream record -------------------------------------------------------------------

void TDiagramControl::ThrowStaleKeptResult(const char* what) const {
  // Produces a std::logic_error whose message names the kind of kept result and this control's
  // object name.
  throw std::logic_error("kept " + std::string(what) + " of " + objectName().toStdString() + " is stale");
}

// Returns an empty view unless the record is non-empty, was kept under the same key address, the
// control is in a diagram and the diagram's generation still matches. Example: kept at generation
// 5, diagram now at 6, so the view is empty and the caller must build the record again. The view
// points into FStreamRecord and holds only until the next KeepStreamRecord.
QByteArrayView TDiagramControl::KeptStreamRecord(const void* key) const {
  if (FStreamRecord.isEmpty() || key != FStreamRecordKey || !FDiagram) return {};
  if (FDiagram->StreamRecordGeneration() != FStreamRecordGeneration) return {};
  return FStreamRecord;
}

void TDiagramControl::KeepStreamRecord(const void* key, QByteArray record) {
  // Outside a diagram there is no generation to compare with, so nothing is kept.
  if (!FDiagram) return;
  FStreamRecord = std::move(record);
  FStreamRecordKey = key;
  FStreamRecordGeneration = FDiagram->StreamRecordGeneration();
}

// --- Capability tests -------------------------------------------------------------------

bool TDiagramControl::CanDo(TControlRestriction restriction, bool layerEditableCounts) const {
  // Refusals are checked in order: a non-editable diagram, then a restriction flag, then, only
  // when asked, a layer object that is not editable.
  if (FDiagram && FDiagram->DesignMode() == ddmNonEditable) return false;
  if (FRestrictions.testFlag(restriction)) return false;
  if (layerEditableCounts && FLayerObj && !FLayerObj->Editable()) return false;
  return true;
}

// --- Selection and visibility -----------------------------------------------------------

bool TDiagramControl::Selected() const { return FSelected && CanSelect(); }

void TDiagramControl::SetSelected(bool selected) {
  // A control that cannot be selected is forced to deselect.
  if (!CanSelect()) selected = false;
  if (selected == FSelected) return;
  // A hidden control can be deselected but never selected.
  if (selected && !IsVisible()) return;
  FSelected = selected;
  // The diagram hears of the change before SelectedChanged runs.
  if (FDiagram) FDiagram->ControlSelectionChanged(this, selected);
  SelectedChanged();
}

// Sets the raw flag with no checks and no notification; returns whether it changed.
bool TDiagramControl::SetSelectedFlag(bool selected) {
  if (selected == FSelected) return false;
  FSelected = selected;
  return true;
}

bool TDiagramControl::IsVisible() const {
  // All conditions must hold, so a control outside a diagram is never visible.
  return FVisible && FDiagram && FDiagram->LayerActive(FLayerInteger) && !FCollapsed &&
         (!FLayerObj || FLayerObj->Visible());
}

void TDiagramControl::DropSelectionIfHidden() {
  // Keeps a selected control visible: a change that hides it drops the selection through
  // SetSelected, with its notifications.
  if (FSelected && !IsVisible()) SetSelected(false);
}

void TDiagramControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  DropSelectionIfHidden();
  Redraw();
}

void TDiagramControl::SetLayer(int layer) {
  if (layer == FLayerInteger) return;
  FLayerInteger = layer;
  DropSelectionIfHidden();
  Redraw();
}

void TDiagramControl::SetLayerObj(TDiagramLayer* layer) {
  // A layer of another diagram is refused.
  if (layer && (!FDiagram || layer->Diagram() != FDiagram)) layer = nullptr;
  if (layer == FLayerObj) return;
  FLayerObj = layer;
  DropSelectionIfHidden();
  Redraw();
}

QString TDiagramControl::LayerName() const { return FLayerObj ? FLayerObj->LayerName() : QString(); }

void TDiagramControl::SetLayerName(const QString& name) {
  // Any pending name is dropped first, so only the latest call counts.
  FLayerNameFix.clear();
  if (FDiagram) {
    // An unknown name or a diagram without layers yields null, which clears the layer.
    SetLayerObj(FDiagram->Layers() ? FDiagram->Layers()->FindByName(name) : nullptr);
  } else if (IsLoading()) {
    // Held until SetDiagram resolves it; outside a diagram and not loading, the name is dropped.
    FLayerNameFix = name;
  }
}

void TDiagramControl::ResolvePendingLayerName() {
  if (FLayerNameFix.isEmpty() || !FDiagram) return;
  TDiagramLayers* layers = FDiagram->Layers();
  SetLayerObj(layers ? layers->FindByName(FLayerNameFix) : nullptr);
  // Cleared even when the lookup fails, so a missing layer is looked up only once.
  FLayerNameFix.clear();
}

void TDiagramControl::LayerDestroying(TDiagramLayer* layer, bool keepName) {
  if (layer != FLayerObj) return;
  // The name goes to FLayerNameFix, which ResolvePendingLayerName reads on the next SetDiagram.
  if (keepName) FLayerNameFix = layer->LayerName();
  FLayerObj = nullptr;
  Redraw();
}

void TDiagramControl::SetIsBackgroundControl(bool value) {
  if (value == FIsBackgroundControl) return;
  FIsBackgroundControl = value;
  Redraw();
}

void TDiagramControl::SetTransparency(int value) {
  // Clamped to 0..100: 150 becomes 100 and -5 becomes 0; no redraw if the clamped value equals the
  // current one.
  value = std::clamp(value, 0, 100);
  if (value == FTransparency) return;
  FTransparency = value;
  Redraw();
}

void TDiagramControl::SetIntPaintMode(TDControlPaintMode mode) {
  const bool changed = mode != FIntPaintMode;
  // Stored even when unchanged, but the diagram hears only of a real change.
  FIntPaintMode = mode;
  if (changed && FDiagram) FDiagram->ControlPaintModeChanged(this);
  // Passed up to the group only while the group is selected, and so on up the chain while each
  // group is selected.
  if (AsMember()) FGroupBlock->SetIntPaintMode(mode);
}

// --- Fonts and hints --------------------------------------------------------------------

void TDiagramControl::SetTextCells(const TTextCells* cells) { FTextCells->Assign(cells); }

// Assign fires FontChanged, so an explicit font detaches the control from the diagram font.
void TDiagramControl::SetFont(const TFont* font) { FFont->Assign(font); }

void TDiagramControl::SetDiagramFont(bool value) {
  if (value == FDiagramFont) return;
  FDiagramFont = value;
  ForgetStreamRecord();
  // Turning the flag on pulls the diagram font at once; turning it off keeps the current font.
  if (value) ApplyDiagramFont();
}

void TDiagramControl::ApplyDiagramFont() {
  if (!FDiagramFont || !FDiagram || !FDiagram->DiagramFont() || !FFont) return;
  FFont->Assign(FDiagram->DiagramFont());  // fires FontChanged, which clears the flag
  // Restored because the Assign above cleared it.
  FDiagramFont = true;
  ForgetStreamRecord();
}

void TDiagramControl::FontChanged() {
  FDiagramFont = false;
  if (FTextCells)
    for (int i = 0; i < FTextCells->Count(); ++i) FTextCells->Cell(i)->TakeOwnerFont();
  Redraw();
}

void TDiagramControl::SetShowHint(bool value) {
  FShowHint = value;
  // An explicit hint setting detaches the control from the diagram's.
  FParentShowHint = false;
  ForgetStreamRecord();
}

void TDiagramControl::SetParentShowHint(bool value) {
  if (value == FParentShowHint) return;
  FParentShowHint = value;
  ForgetStreamRecord();
  if (value) ApplyDiagramShowHint();
}

void TDiagramControl::ApplyDiagramShowHint() {
  if (!FParentShowHint || !FDiagram) return;
  SetShowHint(FDiagram->DiagramShowHint());
  // Restored because SetShowHint cleared it.
  FParentShowHint = true;
  ForgetStreamRecord();
}

void TDiagramControl::SetLinkPointStyle(TLinkPointStyle style) {
  if (style == FLinkPointStyle) return;
  FLinkPointStyle = style;
  Redraw();
}

// --- Groups -------------------------------------------------------------------------------

TDiagramControl* TDiagramControl::MasterGroup() const {
  // A group starts from itself, a member from its group; the walk ends at the topmost group.
  // Example: A in B in C gives C.
  const TDiagramControl* start = IsGroup() ? this : FGroupBlock;
  if (!start) return nullptr;
  const TDiagramControl* group = start;
  // Membership read from files is checked for cycles; the bound keeps a bad one finite.
  for (int depth = 0; group->FGroupBlock && depth < 10000; ++depth) group = group->FGroupBlock;
  return const_cast<TDiagramControl*>(group);
}

// True only when the control's group is itself selected.
bool TDiagramControl::AsMember() const { return FGroupBlock && FGroupBlock->Selected(); }

// --- Engine -------------------------------------------------------------------------------

TDgrGraphicLib TDiagramControl::EffectiveGraphicLib() const {
  // The control's own library wins when set explicitly or when there is no diagram; otherwise the
  // diagram's.
  return (FCustomGraphicLib || !FDiagram) ? FGraphicLib : FDiagram->GraphicLib();
}

void TDiagramControl::SetGraphicLib(TDgrGraphicLib lib) {
  // Compared against the effective library, so choosing the diagram's library does not mark it
  // custom.
  if (lib == EffectiveGraphicLib()) return;
  FGraphicLib = lib;
  FCustomGraphicLib = true;
  RecreateDgrDrawer();
  Redraw();
}

void TDiagramControl::RecreateDgrDrawer() {
  // Keeps the source rectangle across rebuilds: from the live drawer, else the one stored for a
  // drawer not yet made, else FDrawer's, else 0,0,100,100.
  TSquare source{0, 0, 100, 100};
  if (FDgrDrawer) source = FDgrDrawer->SourceRect();
  else if (FDgrDrawerLib) source = FDgrDrawerSource;
  else if (FDrawer) source = FDrawer->OriginalRect();
  FreeDgrDrawer();
  FDgrDrawerLib = EffectiveGraphicLib();
  FDgrDrawerSource = source;
}

void TDiagramControl::FollowGraphicLib() {
  const bool failed = FDgrDrawerTried && !FDgrDrawer;
  // A drawer that failed to appear (tried but null) gets another try even if the library is
  // unchanged.
  if (EffectiveGraphicLib() != FDgrDrawerLib || failed) RecreateDgrDrawer();
}

TDgrBlockDrawer* TDiagramControl::DgrDrawer() const {
  // Made on first use for the library chosen last; reading a large diagram makes none.
  if (!FDgrDrawer && FDgrDrawerLib && !FDgrDrawerTried && !IsDestroying()) {
    // Set before creation so a failed creation is not retried on each call until RecreateDgrDrawer
    // runs.
    FDgrDrawerTried = true;
    const TDgrGraphicLib lib = *FDgrDrawerLib;
    // Only these two libraries get a drawer; any other leaves it null.
    if (lib == dglGDIPlus || lib == dglDirect2D) {
      FDgrDrawer = CreateBlockDrawer(lib);
      if (FDgrDrawer) FDgrDrawer->SetSourceRect(FDgrDrawerSource);
    }
  }
  return FDgrDrawer.get();
}

void TDiagramControl::FreeDgrDrawer() {
  // With no library recorded, DgrDrawer makes nothing until RecreateDgrDrawer records one.
  FDgrDrawerLib.reset();
  FDgrDrawerTried = false;
  FDgrDrawer.reset();
}

// --- Forwarders ---------------------------------------------------------------------------

void TDiagramControl::BringToFront() {
  if (FDiagram) FDiagram->BringToFront(this);
}
void TDiagramControl::SendToBack() {
  if (FDiagram) FDiagram->SendToBack(this);
}
void TDiagramControl::EditText() {
  if (FDiagram) FDiagram->EditControlText(this);
}
void TDiagramControl::MakeVisible() {
  if (FDiagram) FDiagram->MakeControlVisible(this);
}

void TDiagramControl::Redraw() {
  // The record is dropped even when the control has no diagram.
  ForgetStreamRecord();
  if (!FDiagram) return;
  // Changes that move no bounds still end here (link points among them): the diagram's
  // index measures the element again, lazily.
  NotifyBoundsChanged();
  FDiagram->Redraw();
}

void TDiagramControl::NotifyBoundsChanged() {
  ForgetStreamRecord();
  if (FDiagram) FDiagram->ControlBoundsChanged(this);
}

// --- Text cells ---------------------------------------------------------------------------

TTextCell* TDiagramControl::DefaultTextCell() {
  // Adds a cell when there is none, so the first cell always exists afterwards; HasDefaultTextCell
  // checks without adding.
  if (FTextCells->Count() == 0) FTextCells->Add();
  return FTextCells->Cell(0);
}

bool TDiagramControl::HasDefaultTextCell() const { return FTextCells && FTextCells->Count() > 0; }

TTextCell* TDiagramControl::SelectNextCell(TTextCell* cell, bool forward) {
  std::vector<TDiagramControl*> controls;
  // A member searches the cells of every leaf member of its topmost group; otherwise only its own
  // cells.
  if (TDiagramControl* master = IsMember() ? MasterGroup() : nullptr) master->CollectLeafMembers(controls);
  else controls.push_back(this);
  std::vector<TTextCell*> cells;
  for (TDiagramControl* control : controls)
    for (int i = 0; i < control->TextCells()->Count(); ++i)
      if (control->TextCells()->Cell(i)->Visible()) cells.push_back(control->TextCells()->Cell(i));
  auto it = std::find(cells.begin(), cells.end(), cell);
  // A cell that is not among the visible cells yields null.
  if (it == cells.end()) return nullptr;
  const int count = static_cast<int>(cells.size());
  int index = static_cast<int>(it - cells.begin());
  do {
    // Backward adds count - 1 to stay non-negative: with 4 cells, index 0 goes to (0 + 3) % 4 = 3.
    // With one cell the same cell comes back.
    index = (index + (forward ? 1 : count - 1)) % count;
  } while (!cells[static_cast<size_t>(index)]->Visible() && cells[static_cast<size_t>(index)] != cell);
  return cells[static_cast<size_t>(index)];
}

void TDiagramControl::TextCellDestroying(TTextCell* cell) {
  // Closes the editor on the cell going away, unless the whole diagram is being destroyed.
  if (FDiagram && !FDiagram->IsDiagramDestroying() && FDiagram->EditingCell() == cell) FDiagram->CloseEditor(false);
}

// DrawCells, DrawCell and DrawCellText: ControlPainting.cpp.

// --- Anchors ------------------------------------------------------------------------------

void TDiagramControl::NotifyAnchoreds(TAnchorChange change) {
  // A nested call made while notifying is ignored.
  if (FNotifying > 0) return;
  TCounterGuard guard(FNotifying);
  // Anchored points are copied first so AnchorChanged cannot disturb the lists being walked.
  std::vector<TLinkPoint*> anchoreds;
  for (int i = 0; i < FLinkPoints->Count(); ++i) {
    const auto& list = FLinkPoints->Point(i)->Anchoreds();
    anchoreds.insert(anchoreds.end(), list.begin(), list.end());
  }
  for (TLinkPoint* point : anchoreds) point->AnchorChanged(change);
}

void TDiagramControl::UnlinkUnselectedAnchors() {
  for (int i = 0; i < FLinkPoints->Count(); ++i) {
    TLinkPoint* point = FLinkPoints->Point(i);
    // Only links to anchors that are not selected are cut; links to selected anchors stay.
    if (point->Anchor() && !point->Anchor()->Selected()) point->SetAnchorLink(nullptr);
  }
}

void TDiagramControl::LinkAdded(TDiagramControl* link, TLinkPoint* linkPoint) {
  // The control's own handler runs before the diagram hears of the link.
  if (OnLinkAdded) OnLinkAdded(this, link, linkPoint);
  if (FDiagram) FDiagram->NotifyLinkAdded(this, link, linkPoint);
}

void TDiagramControl::LinkRemoved(TDiagramControl* link, TLinkPoint* linkPoint) {
  if (OnLinkRemoved) OnLinkRemoved(this, link, linkPoint);
  if (FDiagram) FDiagram->NotifyLinkRemoved(this, link, linkPoint);
}

void TDiagramControl::RotationChanged() {
  // Each text cell takes up the owner's angle, then the diagram refreshes the selection block's
  // angle.
  for (int i = 0; i < FTextCells->Count(); ++i) FTextCells->Cell(i)->TakeOwnerAngle();
  if (FDiagram) FDiagram->RefreshSelectionBlockAngle();
}

// --- Handles ------------------------------------------------------------------------------

// DrawHandles, DrawHandle and DrawLinkPoints: ControlPainting.cpp.

TDot TDiagramControl::HandleClientPoint(const TStretchHandle* handle) const { return handle->OrPoint(); }

// Both client points are the stored points unchanged.
TDot TDiagramControl::LinkPointClientPoint(const TLinkPoint* linkPoint) const { return linkPoint->OrPoint(); }

// --- Streaming ----------------------------------------------------------------------------

void TDiagramControl::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  filer.DefineProperty(
      QStringLiteral("DControlID"), [this](TReader& reader) { FDControlID = reader.ReadString(); },
      [this](TWriter& writer) { writer.WriteString(DControlID()); }, DControlID() != ClassName());
  filer.DefineProperty(
      QStringLiteral("Collapsed"), [this](TReader& reader) { FCollapsed = reader.ReadBoolean(); },
      [this](TWriter& writer) { writer.WriteBoolean(FCollapsed); }, true);
}

void TDiagramControl::Loaded() {
  TComponent::Loaded();
  // Applies the diagram font if the flag read from the stream asks for it, then pushes the
  // rotation to the text cells.
  ApplyDiagramFont();
  RotationChanged();
}
