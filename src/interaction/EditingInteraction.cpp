/*
 * Adds editing to the mouse interaction: inserting and drawing with a template control, starting
 * links from link points, text editor commands, panning and zooming tools, and keyboard paging and
 * neighbour selection. The template stays in FTemplate until an insertion completes, when the
 * diagram holds it, or until DiscardTemplate frees it. Link starts are first checked against a
 * probe line cached per line class, and only then is a real line created. TSpaceWatcher, installed
 * as an event filter on the diagram, turns holding Space into temporary panning; a release during
 * a pan drag waits until PanDragEnded.
 */
#include "interaction/EditingInteraction.h"

#include "document/DiagramSettings.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "elements/TextCells.h"
#include "interaction/InsertGesture.h"
#include "interaction/Snapping.h"
#include "interaction/ToolGestures.h"
#include "platform/Component.h"
#include "platform/ControlKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <limits>

namespace {

// Space down and up on the diagram (the key-up the control itself does not pass on), and
// the focus leaving it, which ends a Space press whose release will never arrive.
class TSpaceWatcher : public QObject {
public:
  explicit TSpaceWatcher(TEditingInteraction& interaction) : FInteraction(interaction) {}

protected:
  // Only Space with no modifier counts. Auto-repeat presses do not enter panning again, but while
  // Space panning they are swallowed, so the control never acts on them.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) break;
        if (!key->isAutoRepeat()) FInteraction.SpacePressed();
        if (FInteraction.SpacePanning()) return true;
        break;
      }
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) FInteraction.SpaceReleased();
        break;
      }
      // Losing focus counts as a release, since the real key-up will not arrive.
      case QEvent::FocusOut: FInteraction.SpaceReleased(); break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  TEditingInteraction& FInteraction;
};

}  // namespace

TEditingInteraction::TEditingInteraction(TvxDiagram& diagram)
    : TMouseInteraction(diagram), FEditing(diagram), FSpaceWatcher(std::make_unique<TSpaceWatcher>(*this)) {
  // The watcher is owned here and filters the diagram's own events.
  diagram.installEventFilter(FSpaceWatcher.get());
}

TEditingInteraction::~TEditingInteraction() {
  InsertRules::DiscardTemplate(FTemplate);
  // QPointer probes that were already deleted elsewhere read as null and are skipped.
  for (auto& [lineClass, probe] : FProbes)
    if (probe) Free(probe);
}

// --- Inserting -----------------------------------------------------------------------------------------

void TEditingInteraction::StartInserting(TDiagramControl* control, bool keepInserting) {
  // The template in use again: nothing to free, only the mode changes.
  if (control && control == FTemplate) {
    FKeepInserting = keepInserting;
    return;
  }
  // The running gesture ends before its template is discarded.
  CancelDrag();
  DiscardTemplate();
  if (!control) {
    SetState(msBrowsing);
    return;
  }
  FKeepInserting = keepInserting;
  FTemplate = control;
  // Id and class are kept so that InsertEnded can start the next insertion after the diagram has
  // taken this template; the id is tried first.
  FRestartId = control->DControlID();
  FRestartClass = control->metaObject();
  Diagram().UnselectAll();
  SetState(control->InsertStyle() == isDraw ? msToDraw : msToInsert);
}

void TEditingInteraction::CancelInserting() {
  const TMouseState state = MouseState();
  // The template is always discarded, but the state goes back to browsing only from an insert or
  // draw state.
  const bool inserting = state == msToInsert || state == msToDraw || state == msInserting || state == msDrawing;
  if (inserting) CancelDrag();
  DiscardTemplate();
  if (inserting) SetState(msBrowsing);
}

void TEditingInteraction::DiscardTemplate() {
  TDiagramControl* templ = FTemplate;
  FTemplate = nullptr;
  InsertRules::DiscardTemplate(templ);
}

void TEditingInteraction::InsertEnded(bool completed, bool restart) {
  // An insertion that did not complete frees its template and leaves insert mode.
  if (!completed) {
    DiscardTemplate();
    SetState(msBrowsing);
    return;
  }
  FTemplate = nullptr;  // the diagram holds it now
  // restart is false for drawing and for links, so only click insertion repeats in keep-inserting
  // mode.
  if (!restart || !FKeepInserting) return;
  if (!FRestartId.isEmpty()) Diagram().StartInsertingControl(FRestartId, true);
  else if (FRestartClass) Diagram().StartInsertingControl(FRestartClass, true);
}

void TEditingInteraction::PressInOtherState(TMouseButton button, TShiftState shift, int x, int y) {
  // Only single presses of the left button start anything in these states.
  if (button != mbLeft || shift.testFlag(ssDouble)) return;
  const TDot point{double(x), double(y)};
  switch (MouseState()) {
    case msToInsert: PressToInsert(x, y); break;
    case msToDraw: PressToDraw(x, y); break;
    case msToPan:
      SetDragStart(point);
      // On release the pan gesture goes through PanDragEnded, which may end Space panning.
      BeginGesture(std::make_unique<TPanGesture>(Diagram(), point, [this] { PanDragEnded(); }));
      break;
    case msToZoom:
      SetDragStart(point);
      BeginGesture(std::make_unique<TZoomGesture>(Diagram(), point, FZooming, [this] { SetState(msToZoom); }));
      break;
    default: break;
  }
}

bool TEditingInteraction::PrepareInsertPress(int x, int y, TLinkStart& start) {
  TvxDiagram& diagram = Diagram();
  // The template may have gone; the interaction then falls back to browsing.
  if (!FTemplate) {
    SetState(msBrowsing);
    return false;
  }
  diagram.UnselectAll();
  diagram.Repaint();
  // The press is in canvas pixels and link search takes client units.
  start = InsertRules::FindLinkStart(diagram, FTemplate, diagram.CanvasToClient(TDot{double(x), double(y)}));
  auto* line = qobject_cast<TCustomDiagramLine*>(FTemplate.data());
  return !(line && line->RequiresConnections() && !start.Found());  // else nothing starts here
}

void TEditingInteraction::PressToInsert(int x, int y) {
  TvxDiagram& diagram = Diagram();
  TLinkStart start;
  if (!PrepareInsertPress(x, y, start)) return;
  const TDot dragStart =
      start.Point ? diagram.ClientToCanvas(start.Point->DiagramPoint()) : SnapCanvasPoint(diagram, {double(x), double(y)});
  SetDragStart(dragStart);
  BeginGesture(std::make_unique<TInsertGesture>(diagram, FTemplate, start, dragStart, OldScreenCursor(), false,
                                                [this](bool completed) { InsertEnded(completed, true); }));
}

void TEditingInteraction::PressToDraw(int x, int y) {
  TvxDiagram& diagram = Diagram();
  TLinkStart start;
  if (!PrepareInsertPress(x, y, start)) return;
  // The drawing starts at the press even when it starts on a link point.
  const TDot dragStart = SnapCanvasPoint(diagram, {double(x), double(y)});
  SetDragStart(dragStart);
  // Drawing never restarts in keep-inserting mode.
  auto gesture = std::make_unique<TDrawGesture>(diagram, FTemplate, start, dragStart, OldScreenCursor(),
                                                [this](bool completed) { InsertEnded(completed, false); });
  // The reference is taken before ownership moves, because Start must run after BeginGesture has
  // installed the gesture.
  TDrawGesture& drawing = *gesture;
  BeginGesture(std::move(gesture));
  drawing.Start();
}

// --- Linking ---------------------------------------------------------------------------------------------

TCustomDiagramLine* TEditingInteraction::Probe(const QMetaObject* lineClass) {
  // One probe per line class, created by the registered factory for the class name. Anything made
  // that is not a line is freed again; a probe deleted elsewhere is made again on the next call.
  QPointer<TCustomDiagramLine>& probe = FProbes[lineClass];
  if (!probe) {
    const TRegisteredClass* entry = FindClass(QString::fromLatin1(lineClass->className()));
    QObject* made = entry ? entry->Factory(nullptr) : nullptr;
    probe = qobject_cast<TCustomDiagramLine*>(made);
    if (made && !probe) Free(made);
  }
  return probe;
}

bool TEditingInteraction::CanStartLink(const TDot& pos) {
  TvxDiagram& diagram = Diagram();
  // The cheap position test comes first, and the probe is only needed when a link point lies
  // there.
  if (!diagram.LinkPointAtPos(pos, nullptr, false, false, true)) return false;
  const QMetaObject* lineClass = diagram.ConnectionLineClass();
  TCustomDiagramLine* probe = lineClass ? Probe(lineClass) : nullptr;
  return probe && InsertRules::AcceptedStartPoint(diagram, *probe, pos);
}

bool TEditingInteraction::StartLinking(const TDot& pos, TShiftState, int, int) {
  TvxDiagram& diagram = Diagram();
  if (!CanStartLink(pos)) return false;
  DiscardTemplate();
  auto* line = qobject_cast<TCustomDiagramLine*>(diagram.CreateControl(diagram.ConnectionLineClass(), diagram.ConnectionLineId()));
  // The line itself passes the rules again (a handler may answer for it differently).
  TLinkPoint* point = line ? InsertRules::AcceptedStartPoint(diagram, *line, pos) : nullptr;
  if (!point) {
    // A refused line is freed at once and never becomes the template.
    if (line) Free(line);
    return false;
  }
  FTemplate = line;
  diagram.UnselectAll();
  diagram.Repaint();
  const TDot dragStart = diagram.ClientToCanvas(point->DiagramPoint());
  SetDragStart(dragStart);
  TLinkStart start;
  start.Point = point;
  BeginGesture(std::make_unique<TInsertGesture>(diagram, line, start, dragStart, OldScreenCursor(), true,
                                                [this](bool completed) { InsertEnded(completed, false); }));
  return true;
}

TCursor TEditingInteraction::CursorInOtherState(const TDot& pos, TCursor cursor) {
  TvxDiagram& diagram = Diagram();
  switch (MouseState()) {
    case msToInsert:
    case msToDraw: {
      auto* line = qobject_cast<TCustomDiagramLine*>(FTemplate.data());
      // The link cursor is shown where the template line could start on a link point or find an
      // automatic one.
      if (line && (InsertRules::AcceptedStartPoint(diagram, *line, pos) || InsertRules::AutoPointFor(diagram, line, pos)))
        return diagram.LinkCursor();
      return cursor;
    }
    case msToPan: return diagram.PanCursor();
    case msToZoom: return diagram.ZoomCursor();
    default: return cursor;
  }
}

// --- Text --------------------------------------------------------------------------------------------------

void TEditingInteraction::ElementDoublePressed(TDiagramControl* control) { Diagram().EditControlText(control); }

bool TEditingInteraction::EditorCommand(TEditorCommand command) {
  TDiagramMemo* memo = FEditing.Memo();
  // False tells the caller that no text cell is being edited and the command was not handled here.
  if (!memo || !EditingCell()) return false;
  switch (command) {
    case TEditorCommand::Copy: memo->copy(); break;
    case TEditorCommand::Cut: memo->cut(); break;
    case TEditorCommand::Paste: memo->paste(); break;
  }
  return true;
}

// --- Tools ---------------------------------------------------------------------------------------------------

void TEditingInteraction::EnterTool(TMouseState state, TCursor cursor) {
  // Any gesture and template are dropped before the tool's state and cursor take over.
  CancelDrag();
  DiscardTemplate();
  SetState(state);
  Diagram().SetControlCursor(cursor);
}

void TEditingInteraction::LeaveTool(TMouseState waiting, TMouseState dragging) {
  const TMouseState state = MouseState();
  // Does nothing unless the tool is waiting or dragging, so cancelling a tool that is not active
  // keeps the current state.
  if (state != waiting && state != dragging) return;
  CancelDrag();
  SetState(msBrowsing);
  Diagram().SetControlCursor(crDefault);
}

// A middle-button pan runs from any state, with no end callback, so the state stays as it was.
bool TEditingInteraction::MiddlePress(int x, int y) {
  const TDot point{double(x), double(y)};
  SetDragStart(point);
  BeginGesture(std::make_unique<TPanGesture>(Diagram(), point, nullptr));
  return true;
}

void TEditingInteraction::StartPanning() { EnterTool(msToPan, Diagram().PanCursor()); }

void TEditingInteraction::SpacePressed() {
  // Space starts panning only while browsing with nothing else going on.
  if (MouseState() != msBrowsing || Dragging() || FTemplate || EditingCell()) return;
  FSpacePanning = true;
  FSpaceReleasedInDrag = false;
  EnterTool(msToPan, Diagram().PanCursor());
}

void TEditingInteraction::SpaceReleased() {
  if (!FSpacePanning) return;
  // Releasing Space mid-drag only takes note; PanDragEnded leaves the tool when the drag ends.
  // Sequence: Space down, drag, Space up, mouse up, then back to browsing.
  if (MouseState() == msPanning) {
    FSpaceReleasedInDrag = true;
    return;
  }
  FSpacePanning = false;
  LeaveTool(msToPan, msPanning);
}

void TEditingInteraction::PanDragEnded() {
  SetState(msToPan);
  if (!FSpaceReleasedInDrag) return;
  FSpaceReleasedInDrag = false;
  FSpacePanning = false;
  LeaveTool(msToPan, msPanning);
}

void TEditingInteraction::CancelPanning() { LeaveTool(msToPan, msPanning); }

void TEditingInteraction::StartZooming(TZoomingState state) {
  FZooming = state;
  Diagram().UnselectAll();
  EnterTool(msToZoom, Diagram().ZoomCursor());
}

void TEditingInteraction::CancelZooming() { LeaveTool(msToZoom, msZooming); }

// --- Keys ------------------------------------------------------------------------------------------------------

void TEditingInteraction::BrowsingKeyDown(int& key, TShiftState shift) {
  // The base class handles the key first; a key set to 0 means consumed.
  TMouseInteraction::BrowsingKeyDown(key, shift);
  if (key == 0) return;
  TvxDiagram& diagram = Diagram();
  const TDiagramKeyActions actions = diagram.KeyActions();
  const bool arrow = key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
  if ((key == VK_PRIOR || key == VK_NEXT) && actions.testFlag(kaPage)) {
    TDiagramScrollBar* bar = diagram.VertScrollBar();
    // Page Up and Page Down scroll by one client height.
    bar->SetPosition(bar->Position() + (key == VK_NEXT ? diagram.ClientHeight() : -diagram.ClientHeight()));
    diagram.Redraw();
    key = 0;
  } else if (arrow && shift.testFlag(ssShift) && !shift.testFlag(ssCtrl) && actions.testFlag(kaResize)) {
    // Shift+arrow with resizing allowed only resets the drag start to the origin and consumes the
    // key.
    SetDragStart({0, 0});
    key = 0;
  } else if (arrow && !shift.testFlag(ssShift) && !shift.testFlag(ssCtrl) && actions.testFlag(kaSelect) &&
             MouseState() == msBrowsing) {
    // Directions: 0 up, 1 left, 2 down, 3 right.
    SelectNeighbour(key == VK_UP ? 0 : key == VK_LEFT ? 1 : key == VK_DOWN ? 2 : 3);
    key = 0;
  }
}

void TEditingInteraction::SelectNeighbour(int direction) {
  TvxDiagram& diagram = Diagram();
  bool any = false;
  TSquare r;
  // The reference box is the union of the selected blocks that are not selected as members.
  for (int i = 0; i < diagram.SelectedCount(); ++i) {
    TDiagramControl* control = diagram.Selecteds(i);
    if (control->AsMember() || !control->IsBlock()) continue;
    const TSquare b = control->ControlRect();
    r = any ? TSquare{std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
                      std::max(r.Bottom, b.Bottom)}
            : b;
    any = true;
  }
  if (!any) return;
  TDiagramControl* best = nullptr;
  double bestKey = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < diagram.BlockCount(); ++i) {
    TDiagramControl* block = diagram.Blocks(i);
    if (!block->IsVisible() || block->IsMember() || block->Selected() || !block->CanSelect()) continue;
    const TSquare b = block->ControlRect();
    double d = 0, key = 0;
    bool inCone = false;
    // d is the gap beyond the box in the chosen direction; a candidate must sit in a cone that
    // widens by d on each side. Up, with Top 100 and a candidate Bottom 80: d = 20, and the
    // candidate must overlap from Left - 20 to Right + 20. The key ranks the nearest edge lowest.
    switch (direction) {
      case 0:
        d = r.Top - b.Bottom;
        inCone = b.Right > r.Left - d && b.Left < r.Right + d;
        key = -b.Bottom;
        break;
      case 1:
        d = r.Left - b.Right;
        inCone = b.Bottom > r.Top - d && b.Top < r.Bottom + d;
        key = -b.Right;
        break;
      case 2:
        d = b.Top - r.Bottom;
        inCone = b.Right > r.Left - d && b.Left < r.Right + d;
        key = b.Top;
        break;
      default:
        d = b.Left - r.Right;
        inCone = b.Bottom > r.Top - d && b.Top < r.Bottom + d;
        key = b.Left;
        break;
    }
    // Blocks that are not wholly beyond the box, or lie outside the cone, are skipped; on equal
    // keys the first in block order stays.
    if (d <= 0 || !inCone) continue;
    if (!best || key < bestKey) {
      best = block;
      bestKey = key;
    }
  }
  if (!best) return;
  // The old selection is replaced by the neighbour in one update.
  diagram.BeginUpdateSel();
  diagram.UnselectAll();
  best->SetSelected(true);
  diagram.EndUpdateSel();
  diagram.Redraw();
}

// --- Installation ------------------------------------------------------------------------------------

std::unique_ptr<IDiagramInteraction> CreateMouseInteraction(TvxDiagram& diagram) {
  return std::make_unique<TEditingInteraction>(diagram);
}

// Registers the factory, so diagrams get this editing interaction.
void InstallMouseInteraction() { InstallDiagramInteraction(&CreateMouseInteraction); }
