/*
 * Builds the designer's action set: commands made from execute and update lambdas plus library
 * diagram actions, registered into three numbered lists. Every diagram action in those lists is
 * bound to the current diagram and refreshed by a TActionUpdater. SetDiagram replaces the
 * TDiagramDocumentState on each diagram change and hooks the diagram's OnModified to it. New,
 * open, save and close go through that state. Menus, the popup menu and the arrow submenus look
 * actions up by object name, so names listed there must match the names registered here. The file
 * also fills the category tabs that filter the objects tool bar.
 */
#include "editor/EditorActions.h"

#include "document/ControlRegistry.h"
#include "editor/EditorIcons.h"
#include "elements/Blocks.h"
#include "elements/DiagramLayers.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "elements/TextCells.h"
#include "library/LibraryManager.h"
#include "pages/ExportDialog.h"
#include "pages/PageSetup.h"
#include "pages/PreviewWindow.h"
#include "pages/PrintJob.h"
#include "platform/Graphics.h"
#include "platform/Pictures.h"
#include "platform/WindowApplication.h"
#include "widgets/DiagramAlign.h"
#include "widgets/DiagramPrompts.h"
#include "widgets/DiagramToolBar.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QWidget>

using namespace DiagramSelection;

// --- Commands -------------------------------------------------------------------------------

TEditorCommand::TEditorCommand(QObject* parent, TExecute execute, TUpdate update)
    : TDiagramAction(parent), FExecute(std::move(execute)), FUpdate(std::move(update)) {}

void TEditorCommand::UpdateTarget(TvxDiagram& diagram) {
  // A command without an update lambda is always enabled.
  if (FUpdate) FUpdate(*this, diagram);
  else setEnabled(true);
}

namespace {

// Takes the first selected control and keeps descending into the first member while it is a group.
// For example, a group inside a group holding a block yields the block. An empty group is returned
// as it is.
TDiagramControl* FirstWithCells(TvxDiagram& diagram) {
  if (diagram.SelectedCount(cfAll) == 0) return nullptr;
  TDiagramControl* control = diagram.Selecteds(0);
  while (auto* group = qobject_cast<TGroupBlock*>(control)) {
    const auto members = group->Members()->Controls();
    if (members.empty()) break;
    control = members.front();
  }
  return control;
}

// The first visible cell in cell order starting at the default cell, wrapping around.
TTextCell* FirstVisibleCellOf(TDiagramControl* control) {
  // Scans from index 0 and returns the first visible cell. When no cell is visible it falls back
  // to cell 0, and it returns null only when there are no cells at all.
  const TTextCells* cells = control->TextCells();
  const int count = cells->Count();
  for (int i = 0; i < count; ++i)
    if (cells->Cell(i)->Visible()) return cells->Cell(i);
  return count > 0 ? cells->Cell(0) : nullptr;
}

void SetStyle(TFont* font, TFontStyle style, bool on) {
  // Only the one flag changes; the font's other style bits are kept.
  TFontStyles styles = font->Style();
  styles.setFlag(style, on);
  font->SetStyle(styles);
}

QString Undoable(const QString& caption, const QString& step) {
  // For example, "Undo" with step "move" gives "Undo move"; an empty step leaves just "Undo".
  return step.isEmpty() ? caption : QStringLiteral("%1 %2").arg(caption, step);
}

}  // namespace

TTextCell* CurrentTextCell(TvxDiagram* diagram) {
  if (!diagram) return nullptr;
  // A cell being edited in place takes precedence over the selection.
  if (TTextCell* edited = diagram->EditingCell()) return edited;
  TDiagramControl* control = FirstWithCells(*diagram);
  if (!control || control->TextCells()->Count() == 0) return nullptr;
  TTextCell* cell = control->TextCells()->Cell(0);
  // Null when nothing is selected or the control has no cells. Cell 0 is used when it is visible,
  // otherwise the first visible one.
  return cell->Visible() ? cell : FirstVisibleCellOf(control);
}

// --- The action set ----------------------------------------------------------------------------

TdmDgrEditorActions::TdmDgrEditorActions(QObject* owner)
    : QObject(owner), FState(std::make_unique<TDiagramDocumentState>(nullptr)), FUpdater(new TActionUpdater(this)) {
  // The creation order fixes the order of each list and therefore the order of AllActions, which
  // is the order in which the window adds them.
  CreateList1();
  CreateFileCommands();
  CreateList2();
  CreateList3();
  // Modified depends on which undo step is current, so it is recomputed on each update pass (for
  // example after an undo), and OnModified fires when it flips.
  FUpdater->AddRule([this] {
    if (FState) FState->Refresh();
  });
}

TdmDgrEditorActions::~TdmDgrEditorActions() {
  // The diagram's hook captures this action set, so the hook is cleared before the action set goes
  // away.
  if (FDiagram) FDiagram->OnModified = nullptr;
}

void TdmDgrEditorActions::SetDiagram(TvxDiagram* diagram) {
  // Setting the same diagram again keeps the existing state and its pending-change flag.
  if (diagram == FDiagram) return;
  if (FDiagram) FDiagram->OnModified = nullptr;
  FDiagram = diagram;
  // The name is read before FState is replaced and then handed to the new state, so the file name
  // carries over across the diagram change.
  const QString fileName = CurrentDiagramFileName();
  FState = std::make_unique<TDiagramDocumentState>(diagram);
  FState->OnModifiedChanged = [this] {
    if (OnModified) OnModified(FDiagram);
  };
  FState->OnFileNameChanged = [this] {
    if (OnFileNameChanged) OnFileNameChanged(this);
  };
  FState->SetFileName(fileName);
  // The new state starts as a new, unmodified document whose saved step is the diagram's current
  // step.
  FState->Reset(true);
  if (diagram) diagram->OnModified = [this](TvxDiagram*) { FState->NoteChange(); };
  // Every diagram action in every list is rebound, including those registered before any diagram
  // existed.
  for (const auto& list : FLists)
    for (QAction* action : list)
      if (auto* diagramAction = qobject_cast<TDiagramAction*>(action)) diagramAction->SetDiagram(diagram);
}

void TdmDgrEditorActions::SetCurrentDiagramFileName(const QString& fileName) { FState->SetFileName(fileName); }

void TdmDgrEditorActions::PrepareDiagram() {
  if (FDiagram) FDiagram->SetConnectionLineId(QStringLiteral("TDiagramLine"));
}

// Searches the lists in order and returns the first action with that object name, or nullptr.
// Callers that dereference the result, such as the zoom shortcut and the arrow submenus, rely on
// the name being registered.
QAction* TdmDgrEditorActions::Action(const QString& name) const {
  for (const auto& list : FLists)
    for (QAction* action : list)
      if (action->objectName() == name) return action;
  return nullptr;
}

std::vector<QAction*> TdmDgrEditorActions::AllActions() const {
  std::vector<QAction*> all;
  for (const auto& list : FLists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

void TdmDgrEditorActions::UpdateActions() { FUpdater->UpdateNow(); }

void TdmDgrEditorActions::Register(QAction* action, int list) {
  // List numbers start at 1; at() throws std::out_of_range for a number outside FLists.
  FLists.at(static_cast<size_t>(list - 1)).push_back(action);
  // Only diagram actions are bound to the diagram and enrolled in the updater. Plain QActions keep
  // whatever state they were given.
  if (auto* diagramAction = qobject_cast<TDiagramAction*>(action)) {
    diagramAction->SetDiagram(FDiagram);
    FUpdater->Add(diagramAction);
  }
}

template <class T>
T* TdmDgrEditorActions::Add(const QString& name, const QString& caption, int list) {
  auto* action = new T(this);
  action->setObjectName(name);
  // With an empty caption the action keeps the text it already has.
  if (!caption.isEmpty()) action->setText(caption);
  Register(action, list);
  return action;
}

TEditorCommand* TdmDgrEditorActions::Command(const QString& name, const QString& caption,
                                             TEditorCommand::TExecute execute, TEditorCommand::TUpdate update) {
  auto* action = new TEditorCommand(this, std::move(execute), std::move(update));
  action->setObjectName(name);
  action->setText(caption);
  // Commands always go into list 1.
  Register(action, 1);
  return action;
}

namespace {

void Decorate(QAction* action, const QString& hint, const QString& longHint, const QString& icon,
              const QList<QKeySequence>& shortcuts = {}) {
  // Diagram actions take both hints through SetHints. Other actions get the short hint as their
  // tooltip and the long hint, or the short one when the long is empty, as their status tip.
  if (auto* diagramAction = qobject_cast<TDiagramAction*>(action)) diagramAction->SetHints(hint, longHint);
  else {
    action->setToolTip(hint);
    action->setStatusTip(longHint.isEmpty() ? hint : longHint);
  }
  // An empty icon name or an empty shortcut list leaves the action's existing icon or shortcuts
  // unchanged.
  if (!icon.isEmpty()) action->setIcon(EditorIcon(icon));
  if (!shortcuts.isEmpty()) action->setShortcuts(shortcuts);
}

QKeySequence Keys(const char* text) { return QKeySequence(QString::fromLatin1(text)); }

void EnabledIf(TEditorCommand& action, bool enabled) { action.setEnabled(enabled); }

}  // namespace

void TdmDgrEditorActions::CreateList1() {
  // Its execute does nothing; it is enabled while a link is selected and serves as the parent of
  // the target-arrow submenu built in BuildMenus.
  auto* targetArrow = Command(QStringLiteral("acHasTargetArrow"), QStringLiteral("Target arrow"), [](TvxDiagram&) {},
                              [](TEditorCommand& a, TvxDiagram& d) { EnabledIf(a, d.SelectedLinkCount() > 0); });
  Decorate(Add<TDiagramCut>(QStringLiteral("DiagramCut1"), QStringLiteral("Cu&t")), QStringLiteral("Cut"),
           QStringLiteral("Cut to clipboard"), QStringLiteral("cut"), {QKeySequence::Cut});
  Decorate(Add<TDiagramCopy>(QStringLiteral("DiagramCopy1"), QStringLiteral("&Copy")), QStringLiteral("Copy"),
           QStringLiteral("Copy to clipboard"), QStringLiteral("copy"), {QKeySequence::Copy});
  Decorate(Add<TDiagramPaste>(QStringLiteral("DiagramPaste1"), QStringLiteral("&Paste")), QStringLiteral("Paste"),
           QStringLiteral("Paste from clipboard"), QStringLiteral("paste"), {QKeySequence::Paste});
  Decorate(Add<TDiagramSelectAll>(QStringLiteral("DiagramSelectAll1"), QStringLiteral("Se&lect all")),
           QStringLiteral("Select all"), QStringLiteral("Select all objects"), {}, {QKeySequence::SelectAll});
  Decorate(Add<TDiagramDelete>(QStringLiteral("DiagramDelete1"), QStringLiteral("&Delete")),
           QStringLiteral("Delete objects"), QStringLiteral("Delete selected objects"), QStringLiteral("delete"),
           {Keys("Ctrl+Del"), Keys("Del")});
  // Each entry pairs an action name with its zoom level; the level 100 entry (DiagramSetZoom3)
  // also gets Ctrl+0 below.
  const struct {
    const char* Name;
    int Zoom;
  } zooms[] = {{"DiagramSetZoom1", 300}, {"DiagramSetZoom2", 150}, {"DiagramSetZoom3", 100}, {"DiagramSetZoom4", 75},
               {"DiagramSetZoom5", 50},  {"DiagramSetZoom6", 25},  {"DiagramSetZoom7", 10}};
  for (const auto& zoom : zooms) {
    auto* action = Add<TDiagramSetZoom>(QString::fromLatin1(zoom.Name), {});
    action->setProperty("category", QStringLiteral("Diagram"));
    action->SetZoom(zoom.Zoom);
  }
  Action(QStringLiteral("DiagramSetZoom3"))->setShortcut(Keys("Ctrl+0"));
  auto* pageSetup = Command(QStringLiteral("acPageSetup"), QStringLiteral("Page Setup..."), [this](TvxDiagram& d) {
    CommitTextEditor();
    // The change is committed only when the dialog reports true, so a cancelled dialog leaves no
    // undo step.
    if (PageSetupDlg(d)) CommitDiagramChange(d, QStringLiteral("page setup"));
  });
  Decorate(pageSetup, QStringLiteral("Page Setup"), QStringLiteral("Setup page settings for current diagram"), {});
  Decorate(Add<TDiagramEditText>(QStringLiteral("DiagramEditText1"), QStringLiteral("Edit &text")),
           QStringLiteral("Edit text"), {}, {}, {Keys("F2")});
  Decorate(Add<TDiagramViewLeftRuler>(QStringLiteral("DiagramViewLeftRuler1"), QStringLiteral("&Left ruler")),
           QStringLiteral("Show/hide left ruler"), {}, {});
  Decorate(Add<TDiagramViewTopRuler>(QStringLiteral("DiagramViewTopRuler1"), QStringLiteral("&Top ruler")),
           QStringLiteral("Show/hide top ruler"), {}, {});
  Decorate(Add<TDiagramShapeColor>(QStringLiteral("DiagramShapeColor1"), QStringLiteral("Shape color...")),
           QStringLiteral("Shape color"), {}, QStringLiteral("shapeColor"));
  Decorate(Add<TDiagramLineColor>(QStringLiteral("DiagramLineColor1"), QStringLiteral("Line color...")),
           QStringLiteral("Line color"), {}, QStringLiteral("lineColor"));
  Decorate(Add<TDiagramBlockPicture>(QStringLiteral("DiagramBlockPicture1"), QStringLiteral("Picture...")),
           QStringLiteral("Block picture"), {}, QStringLiteral("picture"));
  const QString arrowCaptions[] = {QStringLiteral("None"), QStringLiteral("Solid arrow"), QStringLiteral("Line arrow"),
                                   QStringLiteral("Ellipse"), QStringLiteral("Rectangle"), QStringLiteral("Diamond")};
  const TArrowShape shapes[] = {asNone, asSolidArrow, asLineArrow, asEllipse, asRectangle, asDiamond};
  // Makes 12 actions, where i % 6 picks the caption and the shape. Indexes 0 to 5 become source
  // arrows and 6 to 11 target arrows. For example, i = 8 gives DiagramArrowShape9, "Line arrow",
  // asLineArrow, target. The numbers 1 to 6 and 7 to 12 are what BuildMenus puts in the two
  // submenus.
  for (int i = 0; i < 12; ++i) {
    auto* arrow = Add<TDiagramArrowShape>(QStringLiteral("DiagramArrowShape%1").arg(i + 1), arrowCaptions[i % 6]);
    arrow->SetShape(shapes[i % 6]);
    arrow->SetSource(i < 6);
  }
  Decorate(Add<TDiagramBringToFront>(QStringLiteral("DiagramBringToFront1"), QStringLiteral("Bring to front")),
           QStringLiteral("Bring to front"), {}, QStringLiteral("bringToFront"));
  Command(QStringLiteral("acHasSourceArrow"), QStringLiteral("Source arrow"), [](TvxDiagram&) {},
          [](TEditorCommand& a, TvxDiagram& d) { EnabledIf(a, d.SelectedLinkCount() > 0); });
  (void)targetArrow;
}

void TdmDgrEditorActions::CreateFileCommands() {
  // File commands are enabled only while the diagram is browsing and no control is waiting to be
  // inserted, so they cannot interrupt a drag or an insertion.
  const auto idle = [](TEditorCommand& a, TvxDiagram& d) {
    EnabledIf(a, d.MouseState() == msBrowsing && !d.InsertDControl());
  };
  Decorate(Command(QStringLiteral("acNewDiagram"), QStringLiteral("&New diagram..."),
                   [this](TvxDiagram&) { NewDiagram(); }, idle),
           QStringLiteral("New diagram"), QStringLiteral("Creates a new diagram"), QStringLiteral("new"),
           {Keys("Ctrl+N")});
  Decorate(Command(QStringLiteral("acOpenDiagram"), QStringLiteral("&Open diagram..."),
                   [this](TvxDiagram&) { OpenDiagram(); }, idle),
           QStringLiteral("Open diagram"), QStringLiteral("Open an existing diagram"), QStringLiteral("open"),
           {Keys("Ctrl+F11"), Keys("Ctrl+O")});
  // Save stays enabled for a document that has never been saved, even when it is unmodified.
  Decorate(Command(QStringLiteral("acSaveDiagram"), QStringLiteral("&Save diagram"),
                   [this](TvxDiagram&) { SaveDiagram(); },
                   [this](TEditorCommand& a, TvxDiagram&) { EnabledIf(a, Modified() || IsNewDiagram()); }),
           QStringLiteral("Save diagram"), QStringLiteral("Save current diagram"), QStringLiteral("save"),
           {Keys("Ctrl+S")});
  // With no update lambda, Save As is always enabled.
  Decorate(Command(QStringLiteral("acSaveDiagramAs"), QStringLiteral("&Save as..."),
                   [this](TvxDiagram&) { SaveDiagramAs(); }),
           QStringLiteral("Save diagram"), QStringLiteral("Save current diagram as..."), {}, {Keys("Ctrl+Shift+S")});
  Decorate(Command(QStringLiteral("acPrintDiagram"), QStringLiteral("&Print..."),
                   [this](TvxDiagram& d) {
                     CommitTextEditor();
                     Print(d, true);
                   }),
           QStringLiteral("Print diagram"), QStringLiteral("Print current diagram"), QStringLiteral("print"),
           {Keys("Ctrl+P")});
  Decorate(Command(QStringLiteral("acPreviewDiagram"), QStringLiteral("Print Pre&view..."),
                   [this](TvxDiagram& d) {
                     CommitTextEditor();
                     Preview(d);
                   }),
           QStringLiteral("Print preview"), QStringLiteral("Print preview of current diagram"),
           QStringLiteral("preview"));
  Decorate(Command(QStringLiteral("acExportDiagram"), QStringLiteral("&Export..."),
                   [this](TvxDiagram& d) {
                     CommitTextEditor();
                     ExportDlg(d, d.window());
                   }),
           QStringLiteral("Export diagram"), QStringLiteral("Export the diagram as a picture"), {});
  Decorate(Add<TDiagramSendToBack>(QStringLiteral("DiagramSendToBack1"), QStringLiteral("Send to back")),
           QStringLiteral("Send to back"), {}, QStringLiteral("sendToBack"));
  Decorate(Add<TDiagramControlFont>(QStringLiteral("DiagramControlFont1"), QStringLiteral("Font...")),
           QStringLiteral("Change text font"), {}, QStringLiteral("font"), {Keys("Ctrl+F")});
  Decorate(Add<TDiagramGrid>(QStringLiteral("DiagramGrid1"), QStringLiteral("Grid")), QStringLiteral("Show/hide grid"),
           {}, {});
  Decorate(Add<TDiagramGradientSetting>(QStringLiteral("DiagramGradientSetting1"),
                                        QStringLiteral("Gradient setting ...")),
           QStringLiteral("Select gradient"), {}, QStringLiteral("gradient"));
  Decorate(Add<TDiagramShadow>(QStringLiteral("DiagramShadow1"), QStringLiteral("Shadow settings ...")),
           QStringLiteral("Shadow settings"), {}, QStringLiteral("shadow"));
  auto* undo = Add<TDiagramUndoAction>(QStringLiteral("DiagramUndoAction1"), QStringLiteral("Undo"));
  Decorate(undo, {}, {}, QStringLiteral("undo"), {QKeySequence::Undo});
  auto* redo = Add<TDiagramRedoAction>(QStringLiteral("DiagramRedoAction1"), QStringLiteral("Redo"));
  Decorate(redo, {}, {}, QStringLiteral("redo"), {Keys("Ctrl+Shift+Z"), Keys("Ctrl+Y")});
  // The captions name the step they take back or repeat ("Undo move").
  FUpdater->AddRule([this, undo, redo] {
    undo->setText(Undoable(QStringLiteral("Undo"), FDiagram ? FDiagram->NextUndoAction() : QString()));
    redo->setText(Undoable(QStringLiteral("Redo"), FDiagram ? FDiagram->NextRedoAction() : QString()));
  });
  auto* nodes = Command(
      QStringLiteral("acAutomaticNodes"), QStringLiteral("&Automatic nodes"),
      [](TvxDiagram& d) {
        // Toggles the setting; the update lambda below keeps the check mark in step with the
        // diagram's value.
        d.SetAutomaticNodes(!d.AutomaticNodes());
        CommitDiagramChange(d, QStringLiteral("automatic nodes"));
      },
      [](TEditorCommand& a, TvxDiagram& d) {
        a.setEnabled(true);
        a.setChecked(d.AutomaticNodes());
      });
  nodes->setCheckable(true);
  Command(QStringLiteral("acCopyAsImage"), QStringLiteral("Copy as image"), [this](TvxDiagram& d) {
    CommitTextEditor();
    d.CopyBitmapToClipboard(esStandard);
  });
  Decorate(Command(QStringLiteral("acGroup"), QStringLiteral("Group"), [](TvxDiagram& d) { d.GroupSelectedBlocks(); },
                   [](TEditorCommand& a, TvxDiagram& d) { EnabledIf(a, d.SelectedCount(cfIgnoreMembers) > 1); }),
           QStringLiteral("Group"), {}, QStringLiteral("group"), {Keys("Ctrl+G")});
  Decorate(Command(QStringLiteral("acUngroup"), QStringLiteral("Ungroup"),
                   [](TvxDiagram& d) { d.UngroupSelectedBlocks(); },
                   [](TEditorCommand& a, TvxDiagram& d) {
                     const auto selected = Selected(d);
                     EnabledIf(a, std::any_of(selected.begin(), selected.end(), [](const TDiagramControl* c) {
                                 return c->IsGroup() && !c->IsMember();
                               }));
                   }),
           QStringLiteral("Ungroup"), {}, QStringLiteral("ungroup"), {Keys("Ctrl+Shift+G")});
  Command(
      QStringLiteral("acAddLibrary"), QStringLiteral("Add to Library..."),
      [this](TvxDiagram& d) {
        TDiagramControl* first = First(d);
        // The execute lambda checks the manager and the selection again, and refreshes the tool
        // bars after the item dialog so that a new library item can show there.
        if (!FLibManager || !first) return;
        FLibManager->CreateItemDlg(first);
        d.RefreshToolbars();
      },
      [this](TEditorCommand& a, TvxDiagram& d) { EnabledIf(a, FLibManager && d.SelectedCount(cfIgnoreMembers) == 1); });
  Command(QStringLiteral("acBackgroundLoad"), QStringLiteral("Load picture..."),
          [this](TvxDiagram& d) { LoadBackground(d); });
  Command(
      QStringLiteral("acBackgroundClear"), QStringLiteral("Clear"),
      [](TvxDiagram& d) {
        d.Background()->ClearImages();
        CommitDiagramChange(d, QStringLiteral("clear background"));
      },
      [](TEditorCommand& a, TvxDiagram& d) {
        const TDiagramBackground* background = d.Background();
        // Clear is enabled when the background picture has a non-zero width and height, or the
        // bitmap is not empty.
        EnabledIf(a, (background->Picture()->Width() > 0 && background->Picture()->Height() > 0) ||
                         !background->Bitmap()->Empty());
      });
  // Zooming by steps and to the content, next to the fixed zoom levels.
  const auto zoomBy = [](TvxDiagram& d, double factor) {
    // Rounds and clamps the result to 1–1000. For example, 100 × 1.25 = 125 for zoom in, and 125 ×
    // 0.8 = 100 for zoom out, which returns to the start.
    d.SetZoom(std::clamp(static_cast<int>(std::lround(d.Zoom() * factor)), 1, 1000));
    CommitDiagramChange(d, QStringLiteral("zoom"));
  };
  Decorate(Command(QStringLiteral("acZoomIn"), QStringLiteral("Zoom &in"), [zoomBy](TvxDiagram& d) { zoomBy(d, 1.25); }),
           QStringLiteral("Zoom in"), {}, {}, {Keys("Ctrl+="), Keys("Ctrl++")});
  Decorate(Command(QStringLiteral("acZoomOut"), QStringLiteral("Zoom &out"), [zoomBy](TvxDiagram& d) { zoomBy(d, 0.8); }),
           QStringLiteral("Zoom out"), {}, {}, {Keys("Ctrl+-")});
  Decorate(Command(QStringLiteral("acZoomToFit"), QStringLiteral("Zoom to &fit"),
                   [](TvxDiagram& d) {
                     d.ZoomMoveToFit(10);
                     CommitDiagramChange(d, QStringLiteral("zoom"));
                   }),
           QStringLiteral("Zoom to fit"), QStringLiteral("Show the whole diagram"), {}, {Keys("Ctrl+9")});
}

void TdmDgrEditorActions::CreateList2() {
  const struct {
    int Number;
    TBlocksAlignment Alignment;
    const char* Icon;
  } aligns[] = {{1, baLeft, "alignLeft"},          {2, baRight, "alignRight"},         {3, baHorzCenter, "alignHorzCenter"},
                {4, baTop, "alignTop"},            {5, baBottom, "alignBottom"},       {6, baVertCenter, "alignVertCenter"},
                {7, baSameWidth, "sameWidth"},     {8, baSameHeight, "sameHeight"},    {9, baSameSize, "sameSize"},
                {10, baSameSpaceHorz, "spaceHorz"}, {11, baIncHorzSpace, "incHorzSpace"}, {12, baDecHorzSpace, "decHorzSpace"},
                {14, baSameSpaceVert, "spaceVert"}, {15, baIncrVertSpace, "incVertSpace"}, {16, baDecVertSpace, "decVertSpace"}};
  for (const auto& align : aligns) {
    // The 15 align actions go into list 2 and start disabled.
    auto* action = Add<TDiagramAlign>(QStringLiteral("DiagramAlign%1").arg(align.Number), {}, 2);
    action->SetBlockAlignment(align.Alignment);
    action->setIcon(EditorIcon(QString::fromLatin1(align.Icon)));
    action->setEnabled(false);
  }
}

void TdmDgrEditorActions::ApplyFontStyle(TFontStyle style, bool on) {
  if (!FDiagram) return;
  TvxDiagram& d = *FDiagram;
  // A cell under edit takes precedence. Otherwise each selected non-group control gets the style
  // on its own font and on every cell that does not follow the control's font (DControlFont
  // false).
  if (TTextCell* edited = d.EditingCell()) {
    SetStyle(edited->Font(), style, on);
  } else {
    for (TDiagramControl* control : Selected(d)) {
      if (control->IsGroup()) continue;
      SetStyle(control->Font(), style, on);
      for (int i = 0; i < control->TextCells()->Count(); ++i)
        if (TTextCell* cell = control->TextCells()->Cell(i); !cell->DControlFont()) SetStyle(cell->Font(), style, on);
    }
  }
  // All the changes end in one commit, so a single undo step takes them all back.
  CommitDiagramChange(d, QStringLiteral("font style"));
}

void TdmDgrEditorActions::ApplyTextAlignment(const std::function<void(TTextCell*)>& apply) {
  if (!FDiagram) return;
  TvxDiagram& d = *FDiagram;
  if (TTextCell* edited = d.EditingCell()) {
    apply(edited);
  } else {
    for (TDiagramControl* control : Selected(d)) {
      if (control->IsGroup()) continue;
      // Unlike font styles, alignment goes to every cell of each selected non-group control.
      for (int i = 0; i < control->TextCells()->Count(); ++i) apply(control->TextCells()->Cell(i));
    }
  }
  CommitDiagramChange(d, QStringLiteral("text alignment"));
}

void TdmDgrEditorActions::CreateList3() {
  const auto add = [this](const QString& name, const QString& caption, const QString& icon,
                          TEditorCommand::TExecute execute, std::function<bool(TTextCell*)> checked,
                          const QKeySequence& key = {}) {
    // Each of these toggles is enabled only when a current text cell exists, and it is checked
    // when the predicate holds for that cell.
    auto* action = new TEditorCommand(this, std::move(execute), [checked](TEditorCommand& a, TvxDiagram& d) {
      TTextCell* cell = CurrentTextCell(&d);
      a.setEnabled(cell != nullptr);
      a.setChecked(cell && checked(cell));
    });
    action->setObjectName(name);
    action->setText(caption);
    action->setCheckable(true);
    action->setProperty("category", QStringLiteral("Font"));
    Decorate(action, caption, {}, icon);
    if (!key.isEmpty()) action->setShortcut(key);
    // Text commands go into list 3 and carry the "Font" category.
    Register(action, 3);
  };
  const struct {
    const char* Name;
    const char* Caption;
    const char* Icon;
    TFontStyle Style;
    QKeySequence Key;
  } styles[] = {{"acBold", "Bold", "bold", fsBold, QKeySequence::Bold},
                {"acItalic", "Italic", "italic", fsItalic, QKeySequence::Italic},
                {"acUnderline", "Underline", "underline", fsUnderline, QKeySequence::Underline}};
  for (const auto& s : styles) {
    const QString name = QString::fromLatin1(s.Name);
    const TFontStyle style = s.Style;
    add(name, QString::fromLatin1(s.Caption), QString::fromLatin1(s.Icon),
        [this, name, style](TvxDiagram&) { ApplyFontStyle(style, Action(name)->isChecked()); },
        [style](TTextCell* cell) { return cell->Font()->Style().testFlag(style); }, s.Key);
  }
  const struct {
    const char* Name;
    const char* Caption;
    const char* Icon;
    TAlignment Alignment;
  } horizontal[] = {{"acAlignLeft", "Align Left", "textLeft", taLeftJustify},
                    {"acAlignCenter", "Align Center", "textCenter", taCenter},
                    {"acAlignRight", "Align Right", "textRight", taRightJustify}};
  for (const auto& h : horizontal) {
    const TAlignment alignment = h.Alignment;
    add(QString::fromLatin1(h.Name), QString::fromLatin1(h.Caption), QString::fromLatin1(h.Icon),
        [this, alignment](TvxDiagram&) { ApplyTextAlignment([alignment](TTextCell* c) { c->SetAlignment(alignment); }); },
        [alignment](TTextCell* cell) { return cell->Alignment() == alignment; });
  }
  const struct {
    const char* Name;
    const char* Caption;
    const char* Icon;
    ElementEnums::TVertAlign Align;
  } vertical[] = {{"acVertAlignTop", "Align Top", "textTop", ElementEnums::vaTop},
                  {"acVertAlignMiddle", "Align Middle", "textMiddle", ElementEnums::vaCenter},
                  {"acVertAlignBottom", "Align Bottom", "textBottom", ElementEnums::vaBottom}};
  for (const auto& v : vertical) {
    const ElementEnums::TVertAlign align = v.Align;
    add(QString::fromLatin1(v.Name), QString::fromLatin1(v.Caption), QString::fromLatin1(v.Icon),
        [this, align](TvxDiagram&) { ApplyTextAlignment([align](TTextCell* c) { c->SetVertAlign(align); }); },
        [align](TTextCell* cell) { return cell->VertAlign() == align; });
  }
}

void TdmDgrEditorActions::LoadBackground(TvxDiagram& diagram) {
  const QString fileName = DiagramPrompts().OpenFileName(QStringLiteral("Select picture file"), GraphicFileFilter());
  // A cancelled dialog leaves the background untouched.
  if (fileName.isEmpty()) return;
  TPicture picture;
  picture.LoadFromFile(fileName);
  // A picture with no size raises before the background is touched, so a file that cannot be read
  // changes nothing.
  if (picture.Width() <= 0 || picture.Height() <= 0)
    throw EInvalidGraphic(QStringLiteral("Cannot read the picture file %1").arg(fileName));
  diagram.Background()->SetPicture(&picture);
  diagram.Background()->SetVisible(true);
  CommitDiagramChange(diagram, QStringLiteral("background picture"));
}

// --- Document commands ----------------------------------------------------------------------

void TdmDgrEditorActions::CommitTextEditor() {
  // Ends an open in-place text edit, so that the command that follows sees the edited text.
  if (FDiagram && FDiagram->EditingText()) FDiagram->CloseEditor(true);
}

bool TdmDgrEditorActions::ConfirmDiscard(const QString& question) {
  // The state is refreshed first so that Modified reflects the current undo step. The user is
  // asked only when there are changes, and any answer except Yes declines.
  FState->Refresh();
  return !Modified() || DiagramPrompts().Ask(question, TPromptButtons::YesNo) == TPromptAnswer::Yes;
}

bool TdmDgrEditorActions::NewDiagram() {
  if (!FDiagram) return false;
  CommitTextEditor();
  if (!ConfirmDiscard(QStringLiteral("Create new diagram and discard changes?"))) return false;
  TvxDiagram& diagram = *FDiagram;
  diagram.Clear();
  ApplyStartSettings();
  // The history starts after the configuration, so a first Undo keeps it.
  diagram.ClearUndoStack();
  // This must follow ClearUndoStack: the saved step is taken from the emptied history, so the new
  // document reads as unmodified.
  FState->Reset(true);
  // An empty name marks the document as having no file; SaveDiagram will then ask for one.
  SetCurrentDiagramFileName({});
  return true;
}

namespace {

// A diagram used for a moment, freed however the use ends.
void UseScratchDiagram(QWidget* owner, const std::function<void(TvxDiagram&)>& use) {
  TvxDiagram* scratch = Create<TvxDiagram>(owner);
  try {
    use(*scratch);
  } catch (...) {
    Free(scratch);
    throw;
  }
  Free(scratch);
}

// Reads the file into a hidden diagram: raises whatever loading it would raise.
void CheckDiagramFile(const QString& fileName) {
  // The owner widget lives on the stack, and the scratch diagram is freed before that owner is
  // destroyed.
  QWidget owner;
  UseScratchDiagram(&owner, [&](TvxDiagram& scratch) { scratch.LoadFromFile(fileName); });
}

}  // namespace

void TdmDgrEditorActions::ApplyStartSettings() {
  // Settings a file brought along go back to those of a fresh diagram, then the start
  // configuration applies.
  UseScratchDiagram(nullptr, [this](TvxDiagram& fresh) { FDiagram->Assign(&fresh); });
  if (OnConfigureDiagram) OnConfigureDiagram(*FDiagram);
}

bool TdmDgrEditorActions::OpenDiagram(const QString& fileName) {
  if (!FDiagram) return false;
  CommitTextEditor();
  QString name = fileName;
  if (name.isEmpty())
    name = DiagramPrompts().OpenFileName(QStringLiteral("Select diagram file"), QtFileFilter(DiagramFileFilter));
  // An empty argument opens a file dialog, and cancelling that dialog returns false with nothing
  // changed.
  if (name.isEmpty()) return false;
  if (!ConfirmDiscard(QStringLiteral("Open new diagram and discard current changes?"))) return false;
  // A file that cannot be read raises here and leaves the open diagram, its name and its
  // state alone.
  CheckDiagramFile(name);
  // What the file does not say is what a new diagram of the designer shows, not what the
  // diagram before it said.
  ApplyStartSettings();
  FDiagram->LoadFromFile(name);
  // Reset(false) marks the document as loaded rather than new, and unmodified at its current undo
  // step.
  FState->Reset(false);
  SetCurrentDiagramFileName(name);
  // OnFileUsed runs only after the load succeeded and the name was set.
  if (OnFileUsed) OnFileUsed(name);
  return true;
}

QString TdmDgrEditorActions::AskSaveName() {
  QString name = DiagramPrompts().SaveFileName(QStringLiteral("Select diagram file"), QtFileFilter(DiagramFileFilter),
                                               CurrentDiagramFileName());
  if (name.isEmpty()) return {};
  // Adds ".dgr" only when there is no suffix: "plan" becomes "plan.dgr", while "plan.v2" is kept
  // as it is.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".dgr");
  // Choosing the diagram's current file again needs no overwrite confirmation; declining the
  // overwrite question returns an empty name.
  if (QFileInfo::exists(name) && name != CurrentDiagramFileName() &&
      DiagramPrompts().Ask(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(name).fileName()),
                           TPromptButtons::YesNo) != TPromptAnswer::Yes)
    return {};
  return name;
}

bool TdmDgrEditorActions::SaveTo(const QString& fileName) {
  // If SaveToFile raises, MarkSaved and the rename are skipped, so the document stays modified and
  // keeps its old name.
  FDiagram->SaveToFile(fileName);
  FState->MarkSaved();
  SetCurrentDiagramFileName(fileName);
  if (OnFileUsed) OnFileUsed(fileName);
  return true;
}

bool TdmDgrEditorActions::SaveDiagram() {
  if (!FDiagram) return false;
  CommitTextEditor();
  // A host save handler replaces file saving entirely; the file name and the dialogs are not used.
  if (OnSaveDiagram) {
    OnSaveDiagram(this);  // a failure raises and leaves the document modified
    FState->MarkSaved();
    return true;
  }
  QString name = CurrentDiagramFileName();
  // A document without a file name asks for one; cancelling that returns false.
  if (name.isEmpty()) name = AskSaveName();
  return !name.isEmpty() && SaveTo(name);
}

bool TdmDgrEditorActions::SaveDiagramAs() {
  if (!FDiagram) return false;
  CommitTextEditor();
  // With a host handler, Save As behaves exactly like Save and shows no dialog.
  if (OnSaveDiagram) return SaveDiagram();
  const QString name = AskSaveName();
  return !name.isEmpty() && SaveTo(name);
}

bool TdmDgrEditorActions::CloseQuery() {
  CommitTextEditor();
  FState->Refresh();
  if (!Modified()) return true;
  switch (DiagramPrompts().Ask(QStringLiteral("Save changes to the current diagram?"), TPromptButtons::YesNoCancel)) {
    // Cancel keeps the window open, and No closes it without saving.
    case TPromptAnswer::Cancel: return false;
    case TPromptAnswer::No: return true;
    case TPromptAnswer::Yes: break;
  }
  try {
    SaveDiagram();
  } catch (const std::exception& error) {
    HandleApplicationException(error);
  }
  // A save that raised (reported through HandleApplicationException) or was cancelled leaves the
  // document modified, so the close is refused.
  return !Modified();
}

// --- Menus ------------------------------------------------------------------------------------

namespace {

void AddAll(QMenu* menu, const TdmDgrEditorActions& actions, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // A "-" entry becomes a separator; every other entry is looked up by its action name.
    if (QString::fromLatin1(name) == QStringLiteral("-")) menu->addSeparator();
    else menu->addAction(actions.Action(QString::fromLatin1(name)));
  }
}

QMenu* SubMenu(QMenu* parent, const QString& title) {
  QMenu* menu = parent->addMenu(title);
  return menu;
}

}  // namespace

void TdmDgrEditorActions::BuildMenus(QMenuBar* bar) {
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  AddAll(file, *this,
         {"acNewDiagram", "acOpenDiagram", "acSaveDiagram", "acSaveDiagramAs", "-", "acPageSetup", "acPreviewDiagram",
          "acPrintDiagram", "acExportDiagram"});
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("EditMenu"));
  AddAll(edit, *this,
         {"DiagramUndoAction1", "DiagramRedoAction1", "-", "DiagramCut1", "DiagramCopy1", "DiagramPaste1", "-",
          "DiagramDelete1", "DiagramSelectAll1", "-"});
  AddAll(SubMenu(edit, QStringLiteral("Background")), *this, {"acBackgroundLoad", "acBackgroundClear"});
  AddAll(edit, *this, {"acCopyAsImage"});
  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("ViewMenu"));
  AddAll(view, *this, {"DiagramViewLeftRuler1", "DiagramViewTopRuler1", "DiagramGrid1", "-"});
  AddAll(SubMenu(view, QStringLiteral("&Zoom")), *this,
         {"DiagramSetZoom3", "-", "DiagramSetZoom1", "DiagramSetZoom2", "DiagramSetZoom4", "DiagramSetZoom5",
          "DiagramSetZoom6", "DiagramSetZoom7", "-", "acZoomIn", "acZoomOut", "acZoomToFit"});
  AddAll(view, *this, {"-", "acAutomaticNodes"});
  QMenu* object = bar->addMenu(QStringLiteral("&Object"));
  object->setObjectName(QStringLiteral("ObjectMenu"));
  AddAll(object, *this,
         {"DiagramShapeColor1", "DiagramLineColor1", "DiagramGradientSetting1", "DiagramBlockPicture1",
          "acHasSourceArrow", "acHasTargetArrow", "-", "DiagramControlFont1", "DiagramEditText1"});
  // The arrow submenus hang off their parent actions, so the popup menu shares them.
  for (const auto& [parentName, first] : {std::pair{"acHasSourceArrow", 1}, std::pair{"acHasTargetArrow", 7}}) {
    auto* arrows = new QMenu(bar);
    for (int i = first; i < first + 6; ++i) arrows->addAction(Action(QStringLiteral("DiagramArrowShape%1").arg(i)));
    Action(QString::fromLatin1(parentName))->setMenu(arrows);
  }
}

QMenu* TdmDgrEditorActions::BuildPopupMenu(QWidget* parent) {
  auto* popup = new QMenu(parent);
  popup->setObjectName(QStringLiteral("DiagramPopupMenu"));
  AddAll(popup, *this,
         {"acGroup", "acUngroup", "-", "DiagramShapeColor1", "DiagramLineColor1", "DiagramBlockPicture1", "-",
          "acAddLibrary", "-", "DiagramControlFont1", "DiagramEditText1", "-", "DiagramBringToFront1",
          "DiagramSendToBack1"});
  QMenu* layers = popup->addMenu(QStringLiteral("Layer"));
  layers->setObjectName(QStringLiteral("LayerMenu"));
  AddAll(popup, *this, {"-", "acHasSourceArrow", "acHasTargetArrow"});
  // The layer submenu is rebuilt each time the popup opens, from the diagram's current layers. It
  // is disabled while nothing is selected.
  connect(popup, &QMenu::aboutToShow, layers, [this, layers] {
    layers->menuAction()->setEnabled(FDiagram && FDiagram->SelectedCount(cfAll) > 0);
    if (layers->menuAction()->isEnabled()) FillLayerMenu(layers);
  });
  return popup;
}

void TdmDgrEditorActions::FillLayerMenu(QMenu* menu) {
  // Clearing first drops the items, and their connections, left from the previous opening.
  menu->clear();
  if (!FDiagram) return;
  // Each item carries its layer in its data ("(no layer)": none), so a layer whose name reads
  // like a caption, or holds an ampersand, is still the layer chosen.
  QStringList names{QString()};
  const TDiagramLayers* layers = FDiagram->Layers();
  for (int i = 0; i < layers->Count(); ++i) names << layers->Layer(i)->LayerName();
  for (const QString& name : names) {
    QString caption = name.isEmpty() ? QStringLiteral("(no layer)") : name;
    // Doubling "&" keeps Qt from treating it as a mnemonic: a layer named "R&D" gets the caption
    // "R&&D" and shows as "R&D".
    QAction* item = menu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setData(name);
    connect(item, &QAction::triggered, this, [this, item] {
      if (!FDiagram) return;
      const QString layer = item->data().toString();
      const auto selected = Selected(*FDiagram);
      for (auto it = selected.rbegin(); it != selected.rend(); ++it) (*it)->SetLayerName(layer);
      // Assigning the layer to every selected control ends in a single commit.
      CommitDiagramChange(*FDiagram, QStringLiteral("layer"));
    });
  }
}

// --- Category tabs ----------------------------------------------------------------------------

void TdmDgrEditorActions::PrepareCategoryTab(QTabBar* tabControl, TDiagramToolBar* toolbar) {
  // The tool bar is stored even when there is no tab bar, but without a tab bar ChooseCategoryTab
  // does nothing.
  FCategoryToolBar = toolbar;
  if (!tabControl) return;
  // Switching to another tab bar disconnects the old one, so its tab changes no longer reach this
  // action set.
  if (FCategoryTabs && FCategoryTabs != tabControl) disconnect(FCategoryTabs, nullptr, this, nullptr);
  FCategoryTabs = tabControl;
  const int current = tabControl->currentIndex();
  // Tab 0 is the "All objects" entry and has no category. An index of 0 or -1 therefore leaves
  // nothing to keep.
  const QString chosen = current > 0 ? tabControl->tabData(current).toString() : QString();
  const QStringList categories = DControlCategories();
  int keep = 0;
  {
    // Signals are blocked while the tabs are rebuilt, so removing and adding tabs does not switch
    // the tool bar's category partway through.
    const QSignalBlocker quiet(tabControl);
    while (tabControl->count() > 0) tabControl->removeTab(tabControl->count() - 1);
    for (int i = 0; i < categories.size(); ++i) {
      // The category rides in the tab's data: an ampersand in a caption is a mnemonic.
      QString caption = categories[i];
      const int tab = tabControl->addTab(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
      tabControl->setTabData(tab, i == 0 ? QString() : categories[i]);
      // The earlier category is kept when a tab with the same name, ignoring case, is found again;
      // otherwise the selection falls back to tab 0.
      if (i > 0 && !chosen.isEmpty() && categories[i].compare(chosen, Qt::CaseInsensitive) == 0) keep = i;
    }
    tabControl->setCurrentIndex(keep);
  }
  connect(tabControl, &QTabBar::currentChanged, this, &TdmDgrEditorActions::ChooseCategoryTab, Qt::UniqueConnection);
  // Called directly because the blocked signals did not report the new current tab.
  ChooseCategoryTab(keep);
}

void TdmDgrEditorActions::ChooseCategoryTab(int index) {
  if (!FCategoryTabs || !FCategoryToolBar) return;
  // Index 0, or -1 when the tab bar is empty, sets an empty category, meaning all objects.
  FCategoryToolBar->SetCategory(index > 0 ? FCategoryTabs->tabData(index).toString() : QString());
}
