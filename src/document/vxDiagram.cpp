/*
 * Keeps the diagram's element lists, names new elements, batches redraws and carries the
 * diagram-wide settings and window hooks. Elements announce themselves through RegisterControl,
 * RegisterBlock and RegisterLine and their Unregister counterparts. These keep FDControls,
 * FBlocks, FLinks, FSelecteds, the spatial index and the side sets in step, and most end with
 * RecalcExtent, Redraw and Modified. Between BeginUpdate and EndUpdate, Redraw only counts
 * requests, and the outermost EndUpdate repaints once. FindCompName finds free names from a cache
 * of foreign-owned elements and per-base search marks. Subscribers and diagrams hold lists of each
 * other, so either side may be destroyed first.
 */
#include "document/vxDiagram.h"
#include "document/ControlRegistry.h"
#include "document/DiagramInteraction.h"
#include "document/ElementLists.h"
#include "elements/Blocks.h"
#include "document/SelectionBlock.h"
#include "elements/GroupBlocks.h"
#include "document/StreamDiagram.h"
#include "document/UndoStack.h"
#include "elements/LinkPoints.h"
#include "platform/Canvas.h"
#include "platform/ColorMaps.h"
#include "platform/Exceptions.h"
#include "platform/OwnedComponents.h"
#include "streaming/ComponentStream.h"
#include "streaming/StreamPrototypes.h"

#include <QPainter>
#include <QSet>
#include <algorithm>
#include <limits>
#include <cmath>

TvxDiagram::TvxDiagram(QWidget* parent) : TDgrCustomControl(parent) {
  RegisterGroupBlockClasses();  // streams naming groups can always be read
  // Settings of a new diagram are what files leave out.
  static const bool prototypeRegistered = [] {
    // The function-local static makes this registration run once per process, the first time any
    // diagram is built; the factory makes a diagram with no parent.
    RegisterStreamPrototype(&TvxDiagram::staticMetaObject, [] { return static_cast<QObject*>(Create<TvxDiagram>(nullptr)); });
    return true;
  }();
  (void)prototypeRegistered;
  FLayers = std::make_unique<TDiagramLayers>(this, this);
  FPageSettings = std::make_unique<TDiagramPageSettings>(this);
  FPrintSettings = std::make_unique<TDiagramPrintSettings>(this);
  FHorzScrollBar = std::make_unique<TDiagramScrollBar>(this, sbHorizontal);
  FVertScrollBar = std::make_unique<TDiagramScrollBar>(this, sbVertical);
  FUndoStack = std::make_unique<TDiagramUndoStack>(this);
  FSnapGrid = std::make_unique<TSnapGrid>(this);
  FPageLines = std::make_unique<TPageLines>(this);
  FBackground = std::make_unique<TDiagramBackground>(this);
  FTopRuler = std::make_unique<TDiagramRuler>(this, rpTop);
  FLeftRuler = std::make_unique<TDiagramRuler>(this, rpLeft);
  FFont = std::make_unique<TFont>();
  // A change in any of these settings objects bumps the settings revision and redraws through
  // SettingsChanged.
  for (TDiagramPersistent* settings : std::initializer_list<TDiagramPersistent*>{
           FSnapGrid.get(), FPageLines.get(), FBackground.get(), FTopRuler.get(), FLeftRuler.get()})
    settings->OnChange = [this] { SettingsChanged(); };
  FFont->OnChange = [this](TPersistent*) { DiagramFontChanged(); };
  // Page settings also recompute the extent, but only when AutoPage is on.
  FPageSettings->OnChange = [this] {
    SettingsChanged();
    if (FAutoPage) RecalcExtent();
  };
  resize(200, 200);
  SetCtl3D(false);
  SetBorderStyle(bsSingle);
}

// ResetView runs only once the base construction is done. ClearUndoStack comes last, so the one
// snapshot it keeps holds the reset view and the new selection frame.
void TvxDiagram::AfterConstruction() {
  TDgrCustomControl::AfterConstruction();
  ResetView();
  FSelBlock.reset(Create<TSelectionBlock>(this));
  ClearUndoStack();
}

void TvxDiagram::BeforeDestruction() { TDgrCustomControl::BeforeDestruction(); }

TvxDiagram::~TvxDiagram() {
  // Elements are freed first: their teardown still reads the settings objects.
  SetComponentState(csDestroying);
  FInteraction.reset();
  FPrintSettings.reset();
  FPageSettings.reset();
  FSelBlock.reset();
  // Elements are freed here, after the interaction and the selection frame but while the
  // background, grid, rulers and layers still exist.
  ClearDControls();
  FUndoStack.reset();
  FBackground.reset();
  FSnapGrid.reset();
  FPageLines.reset();
  FTopRuler.reset();
  FLeftRuler.reset();
  FLayers.reset();
  // Removes this diagram from each subscriber's list, so a subscriber destroyed later does not
  // call back into it.
  ForgetSubscribers();
}

// --- Lists ----------------------------------------------------------------------------------

TDiagramControl* TvxDiagram::At(const std::vector<TDiagramControl*>& list, int index) {
  // Valid indexes are 0..size-1. For example, index 3 on a list of 3 raises EListError, as does
  // -1.
  if (index < 0 || index >= static_cast<int>(list.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return list[static_cast<size_t>(index)];
}

// Each filter drops one kind of element. The final return also lets through any value outside the
// four cases.
bool TvxDiagram::MatchesFilter(const TDiagramControl* control, TDiagramControlFilter filter) const {
  switch (filter) {
    case cfAll: return true;
    case cfIgnoreMembers: return !control->IsMember();
    case cfIgnoreGroups: return !control->IsGroup();
    case cfIgnoreAsMembers: return !control->AsMember();
  }
  return true;
}

int TvxDiagram::SelectedCount(TDiagramControlFilter filter) const {
  return static_cast<int>(std::count_if(FSelecteds.begin(), FSelecteds.end(),
                                        [&](const TDiagramControl* c) { return MatchesFilter(c, filter); }));
}

// The selection list holds every selected element of the diagram once (blocks are listed
// in Blocks, lines in Links), so the counts walk the selection, not the whole diagram: the
// idle update of the commands asks for them over large diagrams.
int TvxDiagram::SelectedBlockCount(TDiagramControlFilter filter) const {
  // The selection frame never counts. An entry is counted only while its own Selected flag is set.
  return static_cast<int>(std::count_if(FSelecteds.begin(), FSelecteds.end(), [&](const TDiagramControl* c) {
    return c->IsBlock() && !c->IsSelectionBlock() && c->Selected() && MatchesFilter(c, filter);
  }));
}

int TvxDiagram::SelectedLinkCount() const {
  return static_cast<int>(std::count_if(FSelecteds.begin(), FSelecteds.end(),
                                        [](const TDiagramControl* c) { return c->IsLine() && c->Selected(); }));
}

// The index is the element's place in paint order. The result is -1 when the element is not
// listed.
int TvxDiagram::IndexOfDControl(const TDiagramControl* control) const {
  auto it = std::find(FDControls.begin(), FDControls.end(), control);
  return it == FDControls.end() ? -1 : static_cast<int>(it - FDControls.begin());
}

// Names compare without regard to letter case, and the first match in paint order wins. FindBlock
// below works the same way over the blocks only.
TDiagramControl* TvxDiagram::FindDControl(const QString& name) const {
  for (TDiagramControl* c : FDControls)
    if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

TDiagramControl* TvxDiagram::FindBlock(const QString& name) const {
  for (TDiagramControl* c : FBlocks)
    if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

// Only the anchors of the first two link points are compared, in either direction. For example, a
// line from B to A is found for (A, B). Lines with fewer than two points are skipped, and a null
// block gives nullptr.
TDiagramControl* TvxDiagram::LinkBetweenBlocks(TDiagramControl* block1, TDiagramControl* block2) const {
  if (!block1 || !block2) return nullptr;
  for (TDiagramControl* line : FLinks) {
    TLinkPoints* points = line->LinkPoints();
    if (points->Count() < 2) continue;
    const TDiagramControl* source = points->Point(0)->Anchor();
    const TDiagramControl* target = points->Point(1)->Anchor();
    if ((source == block1 && target == block2) || (source == block2 && target == block1)) return line;
  }
  return nullptr;
}

const QMetaObject* TvxDiagram::ConnectionLineClass() const { return RegisteredLineClass(FConnectionLineId); }

// --- Creation -------------------------------------------------------------------------------

namespace {

// The n of a name that equals base followed by n in decimal without leading zeros (letter
// case ignored, as names compare), else 0.
int NumberAfterBase(const QString& name, const QString& base) {
  // At most nine digits, so the number always fits in an int (999999999 at most).
  const qsizetype digits = name.size() - base.size();
  if (digits < 1 || digits > 9 || !name.startsWith(base, Qt::CaseInsensitive)) return 0;
  int number = 0;
  for (qsizetype i = base.size(); i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    // A leading zero rejects the name: with base "Block", "block12" gives 12, but "Block012" and
    // "Block0" give 0.
    if (c < u'0' || c > u'9' || (number == 0 && c == u'0')) return 0;
    number = number * 10 + (c - u'0');
  }
  return number;
}

}  // namespace

QString TvxDiagram::FindCompName(const QObject* component, const QString& baseName) const {
  QString base = baseName;
  // With no base, the class name without its leading T is used. For example, TDiagramBlock gives
  // "DiagramBlock".
  if (base.isEmpty()) {
    base = QString::fromLatin1(component->metaObject()->className());
    if (base.startsWith(u'T')) base.remove(0, 1);
  }
  const QObject* componentOwner = component->parent();
  // Elements owned by the owners searched below are found there through their name index.
  // Of the others only names of the form base + number can take a candidate: their numbers
  // are marked once, rather than one search per candidate.
  // An element may have moved to another owner since it came; small lists are read whole.
  constexpr std::size_t kListReadWhole = 64;
  // The cached set is rebuilt when the list is small enough to read whole, or when the departure
  // count has changed since it was built.
  if (FDControls.size() <= kListReadWhole || FForeignOwnedDepartures != OwnedComponentDepartures()) {
    FForeignOwnedControls.clear();
    for (TDiagramControl* c : FDControls)
      if (c->parent() != Owner() && c->parent() != this) FForeignOwnedControls.insert(c);
    FForeignOwnedDepartures = OwnedComponentDepartures();
  }
  std::unordered_set<int> numberTaken;
  for (const TDiagramControl* c : FForeignOwnedControls) {
    const QObject* owner = c->parent();
    // Elements owned by the searched owners are skipped here, because FindOwnedComponent below
    // finds them by name.
    if (owner && (owner == componentOwner || owner == Owner() || owner == this)) continue;
    if (const int number = NumberAfterBase(c->Name(), base); number > 0) numberTaken.insert(number);
  }
  // Names that are taken stay taken until one is released: a search of the same base may
  // resume where the last one found a free number (which its caller may have taken since).
  TNameSearchMark& mark = FNameSearchMarks[base.toCaseFolded()];
  const quint64 releases = ComponentNameReleases();
  // Resuming needs the same owner and no name release since the mark was set. Otherwise the search
  // starts again at 1.
  const bool resume = mark.Owner == componentOwner && mark.Releases == releases;
  // The loop has no upper bound and ends at the first free number. For example, with Block1 and
  // Block2 taken it returns Block3 and marks 3. The next search starts at 3, finds it taken if the
  // caller used it, and returns Block4.
  for (int n = resume ? mark.Number : 1;; ++n) {
    const QString candidate = base + QString::number(n);
    const bool taken = (componentOwner && FindOwnedComponent(componentOwner, candidate)) ||
                       (Owner() && FindOwnedComponent(Owner(), candidate)) || FindOwnedComponent(this, candidate) ||
                       numberTaken.count(n) > 0;
    if (!taken) {
      mark = {componentOwner, n, releases};
      return candidate;
    }
  }
}

TDiagramControl* TvxDiagram::CreateControl(const QMetaObject* elementClass, const QString& controlId) {
  if (!elementClass) return nullptr;
  // The class must be registered under its class name, or nullptr is returned before anything is
  // made.
  const TRegisteredClass* entry = FindClass(QString::fromLatin1(elementClass->className()));
  if (!entry) return nullptr;
  QString baseName;
  // The handler may fill in a base name; if it leaves it empty, FindCompName falls back to the
  // class name.
  if (OnBeforeCreateControl) OnBeforeCreateControl(this, controlId, baseName);
  // The new object is owned by the diagram's owner, not by the diagram.
  QObject* made = entry->Factory(ChildOwner());
  auto* control = qobject_cast<TDiagramControl*>(made);
  // A factory result that is not an element is freed, so nothing is left behind.
  if (!control) {
    Free(made);
    return nullptr;
  }
  // The element is named before it is placed anywhere, so it never exists nameless outside
  // loading.
  control->SetName(FindCompName(control, baseName));
  control->SetDControlID(controlId);
  return control;
}

// --- Registry -------------------------------------------------------------------------------

void TvxDiagram::RegisterControl(TDiagramControl* control) {
  if (control->IsSelectionBlock()) return;  // the selection frame is never listed
  // While loading, names are left as read; Loaded names any that stay empty.
  if (control->Name().isEmpty() && !IsLoading()) control->SetName(FindCompName(control, QString()));
  FDControls.push_back(control);
  // Elements owned by neither the owner nor the diagram are the ones FindCompName must check one
  // by one.
  if (control->parent() != Owner() && control->parent() != this) FForeignOwnedControls.insert(control);
  FSpatialIndex.ListChanged();
  if (control->IntPaintMode() != pmNormal) FCursorModeControls.insert(control);
  // An element that is already selected when it arrives is listed in the selection once.
  if (control->Selected() && !Contains(FSelecteds, control)) FSelecteds.push_back(control);
  if (!IsLoading() && OnInsertDControl) OnInsertDControl(this, control);
  // With a forced active snap grid, a new block is moved so that its top-left corner lies on the
  // grid. For example, if SnapPoint turns (13, 7) into (10, 10), the block moves by (-3, 3).
  if (control->IsBlock() && !IsLoading() && FSnapGrid->Active() && FSnapGrid->Force()) {
    const TSquare rect = control->ControlRect();
    const TDot snapped = FSnapGrid->SnapPoint({rect.Left, rect.Top});
    if (snapped.X != rect.Left || snapped.Y != rect.Top) control->MoveBy(snapped.X - rect.Left, snapped.Y - rect.Top);
  }
  RecalcExtent();
  Redraw();
  Modified();
}

void TvxDiagram::UnregisterControl(TDiagramControl* control) {
  // Erased before the selection-frame test, so the frame also leaves this set.
  FCursorModeControls.erase(control);
  if (control->IsSelectionBlock()) return;
  // The pointer to the previous element must not refer to one that has left.
  if (FPreviousDControl == control) FPreviousDControl = nullptr;
  StreamRecordsChanged();  // records that referred to it (lines, groups) change
  RemoveFirst(FDControls, control);
  FForeignOwnedControls.erase(control);
  // Its name counted as taken only while it was listed.
  if (control->parent() != Owner() && control->parent() != this) FNameSearchMarks.clear();
  FSpatialIndex.Remove(control);
  FPictures.Forget(control);
  RemoveFirst(FSelecteds, control);
  // While destroying, the removal event, extent and redraw are skipped; Modified returns early by
  // itself then.
  if (!IsDestroying()) {
    if (OnRemoveDControl) OnRemoveDControl(this, control);
    RecalcExtent();
    Redraw();
  }
  Modified();
}

void TvxDiagram::RegisterBlock(TDiagramControl* block) {
  if (block->IsSelectionBlock()) return;
  FBlocks.push_back(block);
  if (!IsLoading() && OnInsertBlock) OnInsertBlock(this, block);
  Modified();
}

// Unlike RegisterBlock, leaving the block list calls neither an event nor Modified;
// UnregisterControl does that.
void TvxDiagram::UnregisterBlock(TDiagramControl* block) {
  if (block->IsSelectionBlock()) return;
  RemoveFirst(FBlocks, block);
}

void TvxDiagram::RegisterLine(TDiagramControl* line) {
  FLinks.push_back(line);
  if (!IsLoading() && OnInsertLink) OnInsertLink(this, line);
  Modified();
}

void TvxDiagram::UnregisterLine(TDiagramControl* line) { RemoveFirst(FLinks, line); }

// --- Update batching ------------------------------------------------------------------------

void TvxDiagram::BeginUpdate() {
  // The request count resets only at the outermost BeginUpdate, so nested brackets share one
  // count.
  if (FUpdateCount == 0) FRedrawRequestCount = 0;
  ++FUpdateCount;
}

// Inner EndUpdate calls only decrease the count, and a surplus call at 0 does no harm. For
// example, BeginUpdate, three Redraw calls, then EndUpdate(true) returns 3 and invalidates once.
int TvxDiagram::EndUpdate(bool optimize) {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return -1;
  // The extent is recalculated at the outermost end even when nothing asked for a redraw.
  RecalcExtent();
  if (!optimize) {
    Redraw();
    return -1;
  }
  const int requests = FRedrawRequestCount;
  if (requests > 0) Redraw();
  FRedrawRequestCount = 0;
  return requests;
}

void TvxDiagram::Redraw() {
  if (FUpdateCount > 0) {
    ++FRedrawRequestCount;
    return;
  }
  // No invalidation from inside a paint pass or during teardown.
  if (FPainting || IsDestroying()) return;
  // Counted only when the control is really invalidated; collected requests do not count.
  ++FInvalidationCount;
  Invalidate();
}

void TvxDiagram::Modified() {
  // Loading, destroying and internal updates (which undo and redo run inside) report no
  // modification.
  if (FInternalUpdating > 0 || !OnModified || IsDestroying() || IsLoading()) return;
  OnModified(this);
}

void TvxDiagram::EndUpdatePos() {
  // A call with no matching BeginUpdatePos is ignored, so the count never goes below 0.
  if (FUpdatingPos <= 0) return;
  if (--FUpdatingPos == 0) {
    RecalcExtent();
    Redraw();
  }
}

void TvxDiagram::ClearDControls() {
  if (FDControls.empty()) return;
  // Everything goes, so the lists are emptied first: removing each element from them one
  // by one searched and shifted them, quadratic in a large diagram. For the same reason the
  // elements leave their owner's list of children at once. Lines go before blocks, so no
  // line re-routes around a block that is going too. Each element still leaves the diagram
  // on its own (its removal event, its links and group).
  std::vector<QPointer<TDiagramControl>> doomed;
  doomed.reserve(FDControls.size());
  for (TDiagramControl* control : FDControls)
    if (control->IsLine()) doomed.emplace_back(control);
  for (TDiagramControl* control : FDControls)
    if (!control->IsLine()) doomed.emplace_back(control);
  QObject* owner = ChildOwner();
  std::vector<QObject*> released;
  released.reserve(doomed.size());
  // Only elements whose parent is the owner are taken out of the owner's children; others keep
  // their parent.
  for (const QPointer<TDiagramControl>& control : doomed)
    if (owner && control->parent() == owner) released.push_back(control.data());
  FDControls.clear();
  FForeignOwnedControls.clear();
  FSelecteds.clear();
  FCursorModeControls.clear();
  FBlocks.clear();
  FLinks.clear();
  ReleaseOwnedObjects(owner, released);
  // Each Free below asks for a redraw; the bracket turns them into a single repaint at the end.
  BeginUpdate();
  try {
    for (const QPointer<TDiagramControl>& control : doomed)
      if (control) Free(control.data());
    while (!FDControls.empty()) Free(FDControls.front());  // anything a removal added
  } catch (...) {
    // On failure, the elements still alive are given back to the owner and the update bracket is
    // closed before the error goes on.
    std::vector<QObject*> survivors;
    for (const QPointer<TDiagramControl>& control : doomed)
      if (control) survivors.push_back(control.data());
    ReadmitOwnedObjects(owner, survivors);
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Restores the view defaults of a new diagram: zoom 1, link points shown, background, grid and
// page lines hidden, and the paper taken from the current printer.
void TvxDiagram::ResetView() {
  CancelDrag();
  FShowLinkPoints = true;
  FZoomRatio = 1.0;
  FPreviewZoom = 1.0;
  ApplyPageDefaults();
  FBackground->SetVisible(false);
  FBackground->ClearImages();
  FSnapGrid->SetVisible(false);
  FSnapGrid->SetActive(false);
  FPageLines->SetVisible(false);
}

void TvxDiagram::Clear() {
  // A drag, an insertion and the text editor are ended before the elements are freed, then the
  // view is reset.
  CancelDrag();
  CancelInsertingBlock();
  CloseEditor(false);
  ClearDControls();
  ResetView();
}

void TvxDiagram::Assign(const QObject* source) {
  auto* other = qobject_cast<const TvxDiagram*>(source);
  if (!other) {
    const QString sourceName = source ? QString::fromLatin1(source->metaObject()->className()) : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2.").arg(sourceName, ClassName()));
  }
  // Assigning a diagram to itself changes nothing.
  if (other == this) return;
  auto* sourceDiagram = const_cast<TvxDiagram*>(other);
  const QString ownName = Name(), sourceName = other->Name();
  auto restoreNames = [&] {
    setObjectName(ownName);
    sourceDiagram->setObjectName(sourceName);
  };
  // Both names are blanked while the stream is written and read, so the copy does not take the
  // source's name. They are restored on both the success and the failure path.
  setObjectName(QString());
  sourceDiagram->setObjectName(QString());
  try {
    TComponentStreamOptions options;
    // References in the stream are written and resolved against the diagram's owner.
    options.LookupRoot = Owner();
    const QByteArray data = WriteComponent(sourceDiagram, options);
    ReadComponent(data, this, options);
  } catch (...) {
    restoreNames();
    throw;
  }
  restoreNames();
}

IDiagramSubscriber::~IDiagramSubscriber() {
  // The list is copied because RemoveSubscriber erases from FSubscribedTo during the loop.
  const std::vector<TvxDiagram*> diagrams = FSubscribedTo;
  for (TvxDiagram* diagram : diagrams) diagram->RemoveSubscriber(this);
}

void TvxDiagram::AddSubscriber(IDiagramSubscriber* subscriber) {
  if (!subscriber) return;
  // Duplicates are not checked for; std::erase in RemoveSubscriber removes every copy at once.
  FSubList.push_back(subscriber);
  subscriber->FSubscribedTo.push_back(this);
}

void TvxDiagram::RemoveSubscriber(IDiagramSubscriber* subscriber) {
  if (!subscriber) return;
  std::erase(FSubList, subscriber);
  std::erase(subscriber->FSubscribedTo, this);
}

void TvxDiagram::ForgetSubscribers() {
  // Only the back references are dropped; subscribers are not notified.
  for (IDiagramSubscriber* subscriber : FSubList) std::erase(subscriber->FSubscribedTo, this);
  FSubList.clear();
}

void TvxDiagram::RefreshToolbars() {
  TDgrNotificationInfo info;
  info.Event = deLibraryChanged;
  // A subscriber may remove another (or itself) while it is notified.
  const std::vector<IDiagramSubscriber*> subscribers = FSubList;
  for (IDiagramSubscriber* subscriber : subscribers)
    if (std::find(FSubList.begin(), FSubList.end(), subscriber) != FSubList.end()) subscriber->DgrNotification(info);
}

// --- Block painting hooks -------------------------------------------------------------------

bool TvxDiagram::DoDrawBlock(TDiagramControl* block, const TDiagramDrawInfo& info,
                             const TDiagramDrawBlockInfo& blockInfo) {
  // With no handler, or a handler that leaves it false, the block draws itself.
  bool painted = false;
  if (OnDrawBlock) OnDrawBlock(this, block, info, blockInfo, painted);
  return painted;
}

bool TvxDiagram::DoDrawShape(TDiagramControl* block, const TDiagramDrawInfo& info,
                             const TDiagramDrawBlockInfo& blockInfo) {
  bool painted = false;
  if (OnDrawShape) OnDrawShape(this, block, info, blockInfo, painted);
  return painted;
}

bool TvxDiagram::DoAfterDrawBlock(TDiagramControl* block, const TDiagramDrawInfo& info,
                                  const TDiagramDrawBlockInfo& blockInfo) {
  // This hook starts from true, unlike the two above, so with no handler it reports true.
  bool painted = true;
  if (OnAfterDrawBlock) OnAfterDrawBlock(this, block, info, blockInfo, painted);
  return painted;
}

void TvxDiagram::DoGetSurroundPts(TDiagramControl* block, TPointArray& points) {
  if (OnGetSurroundPts) OnGetSurroundPts(this, block, points);
}

// --- Links ----------------------------------------------------------------------------------

void TvxDiagram::NotifyLinkAdded(TDiagramControl* control, TDiagramControl* line, TLinkPoint* linkPoint) {
  if (OnLinkAdded) OnLinkAdded(this, control, line, linkPoint);
}

void TvxDiagram::NotifyLinkRemoved(TDiagramControl* control, TDiagramControl* line, TLinkPoint* linkPoint) {
  // Unlike NotifyLinkAdded, this is not reported while the diagram is destroyed.
  if (!IsDestroying() && OnLinkRemoved) OnLinkRemoved(this, control, line, linkPoint);
}

// --- Layers ---------------------------------------------------------------------------------

bool TvxDiagram::LayerActive(int layer) const {
  // Layer n is active when bit n of FActiveLayers is set, and layer 0 always is. For example,
  // ActiveLayers 6 (binary 110) activates layers 1 and 2.
  if (layer == 0) return true;
  if (layer < 1 || layer > 63) return false;
  // The shift is done on the unsigned value, so bit 63 works without sign extension.
  return (static_cast<quint64>(FActiveLayers) >> layer) & 1u;
}

void TvxDiagram::SetActiveLayers(qint64 value) {
  if (value == FActiveLayers) return;
  FActiveLayers = value;
  Redraw();
}

void TvxDiagram::ActivateLayer(int layer) {
  if (layer < 0 || layer > 63) return;
  // The bit is set in unsigned arithmetic, so layer 63 gives no signed overflow.
  SetActiveLayers(static_cast<qint64>(static_cast<quint64>(FActiveLayers) | (quint64{1} << layer)));
}

void TvxDiagram::DeactivateLayer(int layer) {
  if (layer < 0 || layer > 63) return;
  SetActiveLayers(static_cast<qint64>(static_cast<quint64>(FActiveLayers) & ~(quint64{1} << layer)));
  // Elements that the layer hid are dropped from the selection.
  UnselectInvisible();
}

void TvxDiagram::DeleteLayerControls(TDiagramLayer* layer) {
  // Walks backwards because each Free takes an element out of FDControls.
  for (int i = DControlCount() - 1; i >= 0; --i) {
    // Freeing one element can remove others too (a group's members), so the index is checked again
    // each time.
    if (i >= DControlCount()) continue;
    TDiagramControl* control = FDControls[static_cast<size_t>(i)];
    if (control->LayerObj() == layer) Free(control);
  }
}

void TvxDiagram::LayerDestroying(TDiagramLayer* layer) {
  // Each element is told, with the loading flag, that the layer is going.
  for (TDiagramControl* control : FDControls) control->LayerDestroying(layer, IsLoading());
}

// --- Settings -------------------------------------------------------------------------------

void TvxDiagram::SetAutoScroll(bool value) {
  if (value == FAutoScroll) return;
  FAutoScroll = value;
  if (value) {
    RecalcExtent();
    Redraw();
  } else {
    // With auto scroll off, both bars get a range of 0.
    FHorzScrollBar->SetRange(0);
    FVertScrollBar->SetRange(0);
  }
}

void TvxDiagram::SetAutoPage(bool value) {
  if (value == FAutoPage) return;
  FAutoPage = value;
  if (value) {
    RecalcExtent();
    Redraw();
  }
}

void TvxDiagram::SetBackground(const TDiagramBackground* value) {
  FBackground->Assign(value);
  Redraw();
}

int TvxDiagram::Zoom() const {
  // Taken in extended precision like the stored files expect: 29 reads back as 28.
  // Truncated before narrowing: 34.99999999999999778 must not round to 35 on the way.
  return Trunc(static_cast<double>(std::trunc(static_cast<long double>(FZoomRatio) * 100.0L)));
}

void TvxDiagram::SetZoom(int value) {
  // Compared through Zoom(), so a ratio that reads back as the same percentage changes nothing.
  if (value == Zoom()) return;
  SetZoomRatio(value / 100.0);
  // A zoom read from a stream comes back as stored: otherwise every save and load (and
  // every undo) of a zoom like 194 would lower it by one. The ratio moves by a few units
  // in the last place at most.
  if (IsLoading())
    for (int step = 0; step < 4 && Zoom() < value; ++step)
      FZoomRatio = std::nextafter(FZoomRatio, std::numeric_limits<double>::infinity());
  Redraw();
}

void TvxDiagram::SetBorderColor(TColor value) {
  if (value == FBorderColor) return;
  FBorderColor = value;
  RepaintBorder();
}

void TvxDiagram::SetHandlesStyle(TDiagramHandlesStyle value) {
  if (value == FHandlesStyle) return;
  FHandlesStyle = value;
  // Only blocks that are TCustomDiagramBlock get their handles rebuilt.
  for (TDiagramControl* control : FBlocks)
    if (auto* block = dynamic_cast<TCustomDiagramBlock*>(control)) block->UpdateBlockHandles();
  Redraw();
}

void TvxDiagram::SetDesignMode(TDiagramDesignMode value) {
  if (value == FDesignMode) return;
  FDesignMode = value;
  Redraw();
}

void TvxDiagram::SetGraphicLib(TDgrGraphicLib value) {
  if (value == FGraphicLib) return;
  FGraphicLib = value;
  // Drawers are made on first use: asking each element for one here would make them all.
  for (TDiagramControl* control : FDControls)
    if (control->EffectiveGraphicLib() != dglGDI) control->FollowGraphicLib();
  Redraw();
}

void TvxDiagram::SetCustomGroupBlockClass(const QMetaObject* value) {
  FCustomGroupBlockClass = value;
  if (value && !IsClassRegistered(QString::fromLatin1(value->className()))) {
    // Registering needs a factory; classes handed in here are registered by their library.
  }
}

const QMetaObject* TvxDiagram::StreamDiagramClass() const { return &TStreamDiagram::staticMetaObject; }

void TvxDiagram::SetColor(TColor value) {
  // Setting a colour stops it following the parent, so IsColorStored makes it written.
  FColor = value;
  FParentColor = false;
  Redraw();
}

void TvxDiagram::SetShowHint(bool value) {
  if (value == ShowHint()) return;
  TDgrCustomControl::SetShowHint(value);
  for (TDiagramControl* control : FDControls)
    if (control->ParentShowHint()) {
      // ParentShowHint is set again afterwards, so the element still follows the diagram's
      // setting.
      control->SetShowHint(value);
      control->SetParentShowHint(true);
    }
}

void TvxDiagram::DiagramFontChanged() {
  BeginUpdate();
  for (TDiagramControl* control : FDControls)
    if (control->DiagramFont()) {
      // Turning the flag off and on makes each element that follows the diagram font take it
      // again. EndUpdate(false) then repaints once.
      control->SetDiagramFont(false);
      control->SetDiagramFont(true);
    }
  EndUpdate(false);
}

// --- Streaming ------------------------------------------------------------------------------

void TvxDiagram::GetChildren(const std::function<void(QObject*)>& proc, QObject* root) {
  // Elements are children of the stream only for files, undo, clipboard and designers.
  if (!FInternalStreaming && !FClipboardStreaming && !IsDesigning()) return;
  for (TDiagramControl* control : FDControls)
    if (!FClipboardStreaming || control->Name().startsWith(FClipPrefix)) proc(control);
}

void TvxDiagram::Loaded() {
  TDgrCustomControl::Loaded();
  RecalcExtent();
  // A paper with zero width or height is replaced by the default paper.
  if (FPageSettings->PaperWidth() == 0 || FPageSettings->PaperHeight() == 0) FPageSettings->ResetToDefaultPaper();
  for (TDiagramControl* control : FDControls)
    if (control->Name().isEmpty()) control->SetName(FindCompName(control, QString()));
  // Undo and redo reload inside an internal update, and that must not wipe the history.
  if (!IsInternalUpdating()) ClearUndoStack();
}

// --- Window ---------------------------------------------------------------------------------

void TvxDiagram::Paint() {
  // Each paint pass is a screen pass at offset 0 into the control's backing image.
  TCanvas canvas(&BackingImage());
  PaintTo(&canvas, psScreen, {0, 0});
}

QColor TvxDiagram::FlatBorderColor() const { return ColorToQColor(FBorderColor); }

bool TvxDiagram::GetHint(TPoint pos, QString& text, TRect& validRect) {
  // Groups are ignored, so the hint comes from the element under the mouse, not from its group.
  TDiagramControl* control = DControlAtPos(CanvasToClient(TDot{double(pos.X), double(pos.Y)}), csmAll, cfIgnoreGroups);
  if (!control || !control->ShowHint()) return false;
  text = control->Hint();
  // The rectangle goes back to the window, so it is in canvas pixels (right for any zoom and scroll).
  const TSquare surround = control->SurroundRect();
  const TDot topLeft = ClientToCanvas(TDot{surround.Left, surround.Top});
  const TDot bottomRight = ClientToCanvas(TDot{surround.Right, surround.Bottom});
  // The hint rectangle is the element's surrounding rectangle mapped to canvas pixels and rounded.
  validRect = {Round(topLeft.X), Round(topLeft.Y), Round(bottomRight.X), Round(bottomRight.Y)};
  return true;
}

TDiagramControl* TvxDiagram::DControlAtPos(const TDot& pos, TControlSearchMode mode,
                                           TDiagramControlFilter filter) const {
  // A point on a visible ruler hits nothing.
  if (OnRuler(ClientToCanvas(pos))) return nullptr;
  const TPoint rounded{Round(pos.X), Round(pos.Y)};
  // The index offers every element whose bounds come within 5 units; the exact test follows.
  const double reach = 5.5;
  const std::vector<TDiagramControl*> candidates =
      FSpatialIndex.Candidates({pos.X - reach, pos.Y - reach, pos.X + reach, pos.Y + reach});
  // Walked from the end of paint order, so the topmost element is found first.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    TDiagramControl* control = *it;
    if (!control->IsVisible() || (mode == csmIgnoreLines && control->IsLine())) continue;
    const TSquare r = control->SurroundRect();
    // The widened rectangle is closed at its left and top edges and open at its right and bottom.
    if (!(pos.X >= r.Left - 5 && pos.X < r.Right + 5 && pos.Y >= r.Top - 5 && pos.Y < r.Bottom + 5)) continue;
    if (!MatchesFilter(control, filter)) continue;
    if (control->PointInControl(rounded)) return control;
  }
  return nullptr;
}
