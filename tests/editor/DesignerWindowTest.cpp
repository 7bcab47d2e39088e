// The designer window's furniture: tool bar rows, selectors bound to the diagram, panes,
// view commands, remembered pane widths, key scopes and the status bar.

#include "EditorFixture.h"

#include "document/ControlRegistry.h"
#include "elements/DiagramLayers.h"
#include "elements/LinkPoints.h"
#include "elements/TextCells.h"
#include "widgets/DiagramButtons.h"
#include "widgets/DiagramComboBoxes.h"
#include "widgets/DiagramToolBar.h"
#include "widgets/LayerPane.h"
#include "widgets/SelectorButtons.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

namespace {

// Collects the object names of the widgets embedded in the tool bar, in action order. Separators,
// plain actions with no widget and widgets with an empty object name are skipped, so the
// comparisons in ToolBarsComeInThreeRows see only the named selectors and combos, in the order the
// bar shows them.
QStringList WidgetNames(QToolBar* bar) {
  QStringList names;
  for (QAction* action : bar->actions())
    if (QWidget* widget = bar->widgetForAction(action); widget && !action->isSeparator() && !widget->objectName().isEmpty())
      names << widget->objectName();
  return names;
}

// Tab 0 contributes its visible text, because it is the all-objects tab (checked at 468). Every
// later tab contributes its data string, which holds the category name as registered; the text
// shown can differ from it, as with the doubled ampersand at 519.
QStringList TabCategories(const QTabBar* tabs) {
  QStringList categories;
  for (int i = 0; i < tabs->count(); ++i) categories << (i == 0 ? tabs->tabText(i) : tabs->tabData(i).toString());
  return categories;
}

// Object names of the bar's buttons in list order. In an objects bar the first two are the fixed
// "Delete" and "CancelInsert" buttons (see 521), which is why callers drop them with mid(2).
QStringList ButtonNames(const TDiagramToolBar* bar) {
  QStringList names;
  for (const TDiagramButton* button : bar->ButtonList()) names << button->objectName();
  return names;
}

// IDs of the registered kinds whose category matches, ignoring case, in registry order. Comparing
// this list with ButtonNames(...).mid(2) therefore also requires the bar to show a category's
// kinds in registry order.
QStringList KindsOfCategory(const QString& category) {
  QStringList ids;
  const TRegDControls& registry = DControlRegistry();
  for (int i = 0; i < registry.Count(); ++i)
    if (registry.Items(i)->Category().compare(category, Qt::CaseInsensitive) == 0) ids << registry.Items(i)->DControlID();
  return ids;
}

// Starts at 1, so the all-objects tab is never returned. The category is matched exactly against
// the tab data, case-sensitively, unlike KindsOfCategory. Returns -1 when no tab carries it.
int TabOf(const QTabBar* tabs, const QString& category) {
  for (int i = 1; i < tabs->count(); ++i)
    if (tabs->tabData(i).toString() == category) return i;
  return -1;
}

// Name of the undo step at the stack's current position, or an empty string while Current() is
// negative and nothing has been recorded.
QString LastUndoLabel(TvxDiagram* diagram) {
  const TDiagramUndoStack* stack = diagram->UndoStack();
  return stack->Current() >= 0 ? stack->Item(stack->Current())->ActionName : QString();
}

}  // namespace

// A true toolBarBreak means the bar starts a new row. So Standard and Connections share row one,
// Formatting opens row two with Text beside it, and Alignment opens row three.
TEST_F(EditorTest, ToolBarsComeInThreeRows) {
  const auto bar = [this](const char* name) { return form->findChild<QToolBar*>(QString::fromLatin1(name)); };
  // ASSERT, so the bar(name) calls below never dereference a null pointer.
  for (const char* name : {"Standard", "Connections", "Formatting", "Text", "Alignment"}) ASSERT_NE(bar(name), nullptr) << name;
  EXPECT_FALSE(form->toolBarBreak(bar("Connections")));
  EXPECT_TRUE(form->toolBarBreak(bar("Formatting")));
  EXPECT_FALSE(form->toolBarBreak(bar("Text")));
  EXPECT_TRUE(form->toolBarBreak(bar("Alignment")));
  EXPECT_EQ(WidgetNames(bar("Formatting")),
            (QStringList{"ShapeColor", "Gradient", "BrushStyle", "Shadow", "LineStyle", "LineColor", "Transparency",
                         "Zoom", "LineWidth", "TextColor"}));
  EXPECT_EQ(WidgetNames(bar("Text")), (QStringList{"FontName", "FontSize"}));
  EXPECT_EQ(form->Selector(QStringLiteral("ShapeColor"))->toolTip(), QStringLiteral("Shape color"));
  EXPECT_EQ(form->Combo(QStringLiteral("FontSize"))->Text(), QStringLiteral("8"));
  EXPECT_EQ(form->ConnectionsBar()->Mode(), tmConnections);
  EXPECT_EQ(form->ConnectionsBar()->ButtonSize(), 23);
  // Each of these selectors and the zoom combo must be bound to the form's own diagram, or their
  // changes would act on no diagram.
  for (const char* name : {"ShapeColor", "Gradient", "LineWidth", "TextColor"})
    EXPECT_EQ(form->Selector(QString::fromLatin1(name))->Diagram(), Diagram()) << name;
  EXPECT_EQ(form->Combo(QStringLiteral("Zoom"))->Diagram(), Diagram());
}

TEST_F(EditorTest, DefaultSizeFitsTheFirstToolBarRowWithinTheScreen) {
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  const auto hint = [this](const char* name) {
    return form->findChild<QToolBar*>(QString::fromLatin1(name))->sizeHint().width();
  };
  EXPECT_LE(form->width(), free.width());
  EXPECT_LE(form->height(), free.height());
  // The window must hold the first row's two bars side by side, unless the screen is narrower. For
  // example, hints of 500 and 400 on an 800-pixel free area give a minimum of 800, which together
  // with 202 forces exactly 800.
  EXPECT_GE(form->width(), std::min(hint("Standard") + hint("Connections"), free.width()));
  // Placed on the free area (the frame the window system adds is not known before showing).
  EXPECT_GE(form->frameGeometry().left(), free.left());
  EXPECT_GE(form->frameGeometry().top(), free.top());
}

// The selector and zoom combo are refreshed only by the idle update. Each change is therefore
// followed by Update() before it is checked. Without a selected block the selector is disabled and
// shows its placeholder text.
TEST_F(EditorTest, LayerSelectorFollowsTheSelectionAfterTheIdleUpdate) {
  Diagram()->Layers()->Add(QStringLiteral("Walls"));
  TDiagramBlock* block = AddBlock(10, 10);
  Update();
  TDgrLayerSelector* layer = form->LayerSelector();
  EXPECT_FALSE(layer->isEnabled());
  EXPECT_EQ(layer->Text(), QStringLiteral("(no layer)"));
  block->SetLayerName(QStringLiteral("Walls"));
  block->SetSelected(true);
  Update();
  EXPECT_TRUE(layer->isEnabled());
  EXPECT_EQ(layer->Text(), QStringLiteral("Walls"));
  // The zoom combo shows the diagram zoom with a percent sign, so 150 reads "150%".
  Diagram()->SetZoom(150);
  Update();
  EXPECT_EQ(form->Combo(QStringLiteral("Zoom"))->Text(), QStringLiteral("150%"));
}

TEST_F(EditorTest, PaneShowsAndHidesThroughTheViewCommands) {
  ASSERT_NE(form->LayerDock(), nullptr) << "the layer pane shows from the start";
  EXPECT_TRUE(form->LayerDock()->isVisible());
  EXPECT_EQ(form->dockWidgetArea(form->LayerDock()), Qt::RightDockWidgetArea);
  EXPECT_EQ(form->dockWidgetArea(form->ButtonsForm()), Qt::LeftDockWidgetArea);
  EXPECT_EQ(form->ButtonsForm()->windowTitle(), QStringLiteral("Diagram objects"));
  EXPECT_EQ(form->LibraryDock(), nullptr);
  EXPECT_FALSE(form->ShowLibraryManager()) << "no library manager";
  Update();
  QAction* layers = form->ViewAction(QStringLiteral("acViewLayerManager"));
  QAction* library = form->ViewAction(QStringLiteral("acViewLibraryManager"));
  QAction* objects = form->ViewAction(QStringLiteral("acViewDiagramObjects"));
  EXPECT_EQ(layers->text(), QStringLiteral("Diagram layers"));
  EXPECT_TRUE(layers->isChecked());
  EXPECT_FALSE(library->isVisible());
  EXPECT_TRUE(objects->isChecked());
  QMenu* view = form->menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"));
  EXPECT_TRUE(view->actions().contains(objects));

  // The width is recorded before hiding, so that 255 can check the dock comes back within 2 pixels
  // of it.
  const int rightWidth = form->LayerDock()->width();
  layers->trigger();
  Update();
  EXPECT_FALSE(form->LayerDock()->isVisible());
  EXPECT_FALSE(layers->isChecked());
  // The diagram keeps a positive width while the right pane is hidden.
  EXPECT_GT(Diagram()->width(), 0);
  layers->trigger();
  // Lets the event loop lay out the re-shown dock before its width and visibility are read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->LayerDock()->isVisible());
  EXPECT_NEAR(form->LayerDock()->width(), rightWidth, 2) << "the width comes back";

  objects->trigger();
  Update();
  EXPECT_FALSE(form->ButtonsForm()->isVisible());
  EXPECT_FALSE(objects->isChecked());
  // Turning the layer manager off through the property hides the view command itself as well as
  // the pane. Triggering the command, as above, only unchecks it.
  form->SetShowLayerManager(false);
  Update();
  EXPECT_FALSE(layers->isVisible());
  EXPECT_FALSE(form->LayerDock()->isVisible());
}

TEST_F(EditorTest, PaneWidthsAreRemembered) {
  // The width actually reached after the layout is stored, not the requested 260, since the window
  // may not give the dock exactly that.
  form->resizeDocks({form->ButtonsForm()}, {260}, Qt::Horizontal);
  QCoreApplication::processEvents();
  const int width = form->ButtonsForm()->width();
  EXPECT_GT(width, 200);
  // The first window is destroyed before the second is made, and the settings scope is cleared
  // only in SetUp. The second window can therefore find the width the first one left there.
  form.reset();
  form = NewForm();
  QCoreApplication::processEvents();
  EXPECT_NEAR(form->ButtonsForm()->width(), width, 2);
}

// Keys go where the focus is. Delete and Ctrl+Z in the layer list or the zoom field never reach
// the diagram. F2 on a selector opens its drop-down rather than starting text editing. Only with
// focus on the diagram does Delete remove the selected block.
TEST_F(EditorTest, DeleteAndF2ActWhereTheFocusIs) {
  TDiagramBlock* block = AddBlock(10, 10);
  block->SetSelected(true);
  // Runs the idle update with the block selected, so the delete command is enabled before any key
  // is sent.
  Update();
  QListWidget* list = form->LayerManager()->List();
  list->setFocus();
  ASSERT_TRUE(list->hasFocus());
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(Diagram()->BlockCount(), 1) << "Delete in the layer pane is the pane's";
  QLineEdit* zoom = form->Combo(QStringLiteral("Zoom"))->Edit();
  zoom->setFocus();
  QTest::keyClick(zoom, Qt::Key_Delete);
  EXPECT_EQ(Diagram()->BlockCount(), 1) << "Delete in a text field edits the text";
  QTest::keyClick(zoom, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Diagram()->BlockCount(), 1) << "Ctrl+Z in a text field is the field's";

  TDgrCustomSelector* colour = form->Selector(QStringLiteral("ShapeColor"));
  colour->setFocus();
  QTest::keyClick(colour, Qt::Key_F2);
  EXPECT_TRUE(colour->DroppedDown()) << "F2 on a selector opens it";
  EXPECT_FALSE(Diagram()->EditingText());
  // Closes the drop-down, so the open panel does not take the keys that follow.
  colour->HideDropDown();

  Diagram()->SetFocus();
  // Refreshes the actions with the diagram now focused, before Delete is sent to it.
  Update();
  QTest::keyClick(Diagram(), Qt::Key_Delete);
  EXPECT_EQ(Diagram()->BlockCount(), 0) << "Delete in the diagram deletes";
}

TEST_F(EditorTest, StatusBarKeepsModifiedBesideTheLongHints) {
  auto* panel = form->statusBar()->findChild<QLabel*>(QStringLiteral("ModifiedPanel"));
  ASSERT_NE(panel, nullptr);
  AddBlock(10, 10);
  // Reports the change so that the idle update sets the panel text.
  Diagram()->Modified();
  Update();
  EXPECT_EQ(panel->text(), QStringLiteral("Modified"));
  // Puts the action's long status tip into the status bar message. The check at 316 then shows the
  // Modified panel staying visible beside it.
  Act("DiagramDelete1")->showStatusText(form.get());
  EXPECT_EQ(form->statusBar()->currentMessage(), QStringLiteral("Delete selected objects"));
  EXPECT_TRUE(panel->isVisible());
}

TEST_F(EditorTest, PopupLayerItemsCarryTheirLayer) {
  // A layer deliberately named like the selector's placeholder, plus one containing an ampersand.
  // The filled menu has three entries: index 0 clears the layer, and 1 and 2 are these layers in
  // the order they were added.
  Diagram()->Layers()->Add(QStringLiteral("(no layer)"));
  Diagram()->Layers()->Add(QStringLiteral("R&D"));
  TDiagramBlock* block = AddBlock(10, 10);
  block->SetSelected(true);
  QMenu* layers = form->PopupMenu()->findChild<QMenu*>(QStringLiteral("LayerMenu"));
  Actions()->FillLayerMenu(layers);
  ASSERT_EQ(layers->actions().size(), 3);
  const int before = Diagram()->UndoStack()->Current();
  layers->actions().at(2)->trigger();
  EXPECT_EQ(block->LayerName(), QStringLiteral("R&D"));
  layers->actions().at(1)->trigger();
  EXPECT_EQ(block->LayerName(), QStringLiteral("(no layer)")) << "the layer of that name, not none";
  layers->actions().at(0)->trigger();
  EXPECT_EQ(block->LayerName(), QString());
  // Each of the three triggers pushes one undo step, but the stack position cannot pass MaxItems -
  // 1. For example, from position 5 the result is 8, unless MaxItems is 9 or less.
  EXPECT_EQ(Diagram()->UndoStack()->Current(), std::min(before + 3, TDiagramUndoStack::MaxItems - 1));
  EXPECT_EQ(LastUndoLabel(Diagram()), QStringLiteral("layer"));
}

namespace {

// Passes the point through the diagram's ClientToCanvas and rounds each coordinate to the nearest
// integer, so 80.6 becomes 81, giving a point usable for mouse events on the client area.
QPoint CanvasPointOf(TvxDiagram* diagram, const TDot& client) {
  const TDot p = diagram->ClientToCanvas(client);
  return QPoint(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
}

// First link point of the block facing the given orientation, or null when there is none.
TLinkPoint* PointTowards(TDiagramControl* block, TAnchorOrientation orientation) {
  for (int i = 0; i < block->LinkPoints()->Count(); ++i)
    if (block->LinkPoints()->Point(i)->Orientation() == orientation) return block->LinkPoints()->Point(i);
  return nullptr;
}

// Searches every palette category for the first item whose kind ID matches, returning null when
// none does.
TDiagramButtonItem* PaletteItem(TDiagramButtons* palette, const QString& kind) {
  for (TDiagramButtonCategory* category : palette->Categories())
    for (TDiagramButtonItem* item : category->Items())
      if (item->DControlID() == kind) return item;
  return nullptr;
}

}  // namespace

TEST_F(EditorTest, AUserBuildsAFlowchartWithThePaletteAndTheSelectors) {
  TvxDiagram* diagram = Diagram();
  QWidget* area = diagram->ClientArea();
  const std::pair<const char*, TDot> placements[] = {{"TFlowDecisionBlock", {80, 80}}, {"TFlowActionBlock", {320, 80}}};
  for (const auto& [kind, at] : placements) {
    // The idle update runs before each palette click, as it would between real user actions.
    Update();
    TDiagramButtonItem* item = PaletteItem(form->DButtons(), QString::fromLatin1(kind));
    ASSERT_NE(item, nullptr) << kind;
    // Clicking a palette item and then the client area inserts that kind at the clicked point.
    QTest::mouseClick(item, Qt::LeftButton);
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, CanvasPointOf(diagram, at));
  }
  ASSERT_EQ(diagram->BlockCount(), 2);
  // Blocks are indexed in insertion order, so the decision block is 0 and the action block is 1.
  TDiagramControl* decision = diagram->Blocks(0);
  TDiagramControl* action = diagram->Blocks(1);
  TLinkPoint* from = PointTowards(decision, aoRight);
  TLinkPoint* to = PointTowards(action, aoLeft);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  const QPoint start = CanvasPointOf(diagram, from->DiagramPoint());
  const QPoint end = CanvasPointOf(diagram, to->DiagramPoint());
  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, start);
  // Drags in four equal moves from start to end. For example, with start (100,80) and end
  // (300,80), step 2 lands at (200,80).
  for (int step = 1; step <= 4; ++step) {
    const QPoint p = start + (end - start) * step / 4;
    // NoButton as the changing button and LeftButton as the held buttons make this a move with the
    // left button down, which is a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), area->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
  }
  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, end);
  ASSERT_EQ(diagram->LinkCount(), 1);

  diagram->UnselectAll();
  decision->SetSelected(true);
  Update();
  // With only the decision selected, F2 sent to the window starts editing its text. The keys then
  // go to whatever widget holds focus, which is the text editor, and CloseEditor(true) keeps the
  // typed text.
  QTest::keyClick(form.get(), Qt::Key_F2);
  ASSERT_TRUE(diagram->EditingText());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ready?"));
  diagram->CloseEditor(true);

  // Fill colour through the selector's panel, as the mouse does it.
  decision->SetSelected(true);
  Update();
  TDgrCustomSelector* fill = form->Selector(QStringLiteral("ShapeColor"));
  // Clicks 4 pixels in from the right edge at mid-height, which opens the drop-down.
  QTest::mouseClick(fill, Qt::LeftButton, Qt::NoModifier, QPoint(fill->width() - 4, fill->height() / 2));
  ASSERT_TRUE(fill->DroppedDown());
  TDgrSelectorPanel* panel = fill->SelectorPanel();
  const QPoint swatch = panel->Items()[27].ItemRect.center();  // 0x00FFFF, yellow
  // Moves onto the swatch before pressing, following the same path a real mouse takes over the
  // panel.
  QTest::mouseMove(panel, swatch);
  QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, swatch);
  QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, swatch);
  // The colour choice is recorded as a single undo step labelled "color".
  EXPECT_EQ(LastUndoLabel(diagram), QStringLiteral("color"));

  // The scripted prompt answers the save dialog with a name that has no extension. 414 and 415
  // then check that the saved file carries ".dgr".
  prompts->FileNames = {FilePath(QStringLiteral("chart"))};
  Update();
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  const QString saved = FilePath(QStringLiteral("chart.dgr"));
  ASSERT_EQ(Actions()->CurrentDiagramFileName(), saved);
  form.reset();

  // A fresh window, with the scripted open prompt returning the saved path, reloads the chart
  // through Ctrl+O.
  form = NewForm();
  prompts->FileNames = {saved};
  Update();
  QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
  TvxDiagram* reopened = Diagram();
  ASSERT_EQ(reopened->BlockCount(), 2);
  ASSERT_EQ(reopened->LinkCount(), 1);
  // The reloaded chart keeps the block's class, fill colour and first text cell. Its link stays
  // attached to block 0 at the source and block 1 at the target.
  auto* reopenedDecision = qobject_cast<TCustomDiagramBlock*>(reopened->Blocks(0));
  ASSERT_NE(reopenedDecision, nullptr);
  EXPECT_EQ(QString::fromLatin1(reopenedDecision->metaObject()->className()), QStringLiteral("TFlowDecisionBlock"));
  EXPECT_EQ(reopenedDecision->Color(), MakeColor(0x00FFFF));
  EXPECT_EQ(reopenedDecision->TextCells()->Cell(0)->Text(), QStringLiteral("Ready?"));
  auto* line = qobject_cast<TCustomDiagramLine*>(reopened->Links(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->SourceLinkPoint()->AnchorLink()->DControl(), reopened->Blocks(0));
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink()->DControl(), reopened->Blocks(1));
}

TEST_F(EditorTest, LibraryPaneShowsOnlyWithAManager) {
  // The library dock exists only once a manager is set, and it docks on the right.
  auto* filer = Create<TDgrLibraryFolderFiler>();
  filer->SetBaseFolder(FilePath(QStringLiteral("Libraries")));
  auto* manager = Create<TDgrLibraryManager>();
  manager->SetFiler(filer);
  form->SetLibManager(manager);
  ASSERT_NE(form->LibraryDock(), nullptr);
  EXPECT_TRUE(form->ShowLibraryManager());
  EXPECT_TRUE(form->LibraryDock()->isVisible());
  EXPECT_EQ(form->dockWidgetArea(form->LibraryDock()), Qt::RightDockWidgetArea);
  form->SetShowLibraryManager(false);
  EXPECT_FALSE(form->LibraryDock()->isVisible());
  form->SetShowLibraryManager(true);
  form->SetLibManager(nullptr);
  EXPECT_FALSE(form->ShowLibraryManager()) << "no manager, whatever the flag";
  EXPECT_FALSE(form->LibraryDock()->isVisible());
  // The document is reset before the form is destroyed, because TearDown skips the reset once form
  // is null.
  form->Actions()->DocumentState()->Reset(false);
  form.reset();
  // Freed only after the form is gone, the manager before the filer it was given.
  Free(manager);
  Free(filer);
}

// The category pane starts hidden in the top dock area. Its objects bar shows every kind (empty
// category), inserts one object per choice (kmNever) and uses 29-pixel buttons.
TEST_F(EditorTest, CategoryTabsAreHiddenAtFirstAndListTheRegisteredCategories) {
  Update();
  EXPECT_FALSE(form->CategoryTabPane()->isVisible());
  EXPECT_EQ(form->dockWidgetArea(form->CategoryTabPane()), Qt::TopDockWidgetArea);
  QAction* view = form->ViewAction(QStringLiteral("acViewCategoryTabs"));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isChecked());
  EXPECT_TRUE(form->menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"))->actions().contains(view));

  EXPECT_EQ(TabCategories(form->CategoryTabs()), DControlCategories());
  EXPECT_EQ(form->CategoryTabs()->tabText(0), QStringLiteral("All objects"));
  EXPECT_NE(TabOf(form->CategoryTabs(), QStringLiteral("Flowchart")), -1);
  TDiagramToolBar* bar = form->ObjectsBar();
  EXPECT_EQ(form->Actions()->CategoryToolBar(), bar);
  EXPECT_EQ(bar->Mode(), tmObjects);
  EXPECT_EQ(bar->KeepInsertingMode(), kmNever);
  EXPECT_EQ(bar->ButtonSize(), 29);
  EXPECT_EQ(bar->Diagram(), Diagram());
  EXPECT_TRUE(bar->Category().isEmpty());

  view->trigger();
  Update();
  EXPECT_TRUE(form->CategoryTabPane()->isVisible());
  EXPECT_TRUE(view->isChecked());
  EXPECT_TRUE(bar->isVisible());
  // Once shown, the tab row keeps at least its hinted height, and the objects bar is at least as
  // wide as the right edge of its last button.
  EXPECT_GE(form->CategoryTabs()->height(), form->CategoryTabs()->sizeHint().height()) << "the tabs are not squeezed away";
  EXPECT_GE(bar->width(), bar->ButtonList().back()->geometry().right()) << "the bar is as wide as its buttons";
  view->trigger();
  EXPECT_FALSE(form->CategoryTabPane()->isVisible());
}

TEST_F(EditorTest, ChoosingACategoryTabFiltersTheObjectsBar) {
  QTabBar* tabs = form->CategoryTabs();
  TDiagramToolBar* bar = form->ObjectsBar();
  // The unfiltered button count, so that 500 can check going back to tab 0 restores every kind.
  const qsizetype all = bar->ButtonList().size();
  tabs->setCurrentIndex(TabOf(tabs, QStringLiteral("Flowchart")));
  EXPECT_EQ(bar->Category(), QStringLiteral("Flowchart"));
  // mid(2) drops the two fixed buttons, leaving exactly the kinds registered under the chosen
  // category.
  EXPECT_EQ(ButtonNames(bar).mid(2), KindsOfCategory(QStringLiteral("Flowchart")));
  tabs->setCurrentIndex(TabOf(tabs, QStringLiteral("Electric")));
  EXPECT_EQ(ButtonNames(bar).mid(2), KindsOfCategory(QStringLiteral("Electric")));
  tabs->setCurrentIndex(0);
  EXPECT_TRUE(bar->Category().isEmpty());
  EXPECT_EQ(bar->ButtonList().size(), all);
}

TEST_F(EditorTest, CategoryTabsFollowRegistryChangesOnceTheWindowIsSubscribed) {
  const QString id = QStringLiteral("TCategoryTabTestKind");
  const QString category = QStringLiteral("Wiring & Co");
  // The destructor removes the test kind even when an ASSERT below ends the test early, so later
  // tests see the registry without it.
  struct TRemoveKind {
    QString Id;
    ~TRemoveKind() { DControlRegistry().Remove(Id); }
  } cleanup{id};
  QTabBar* tabs = form->CategoryTabs();
  RegisterDControl<TDiagramBlock>(id, QStringLiteral("Test kind"), category);
  // Registering a kind alone does not reach the tabs.
  EXPECT_EQ(TabOf(tabs, category), -1) << "the window does not subscribe itself";

  // Once the window is a subscriber, RefreshToolbars rebuilds the tabs from the registry.
  Diagram()->AddSubscriber(form.get());
  Diagram()->RefreshToolbars();
  const int tab = TabOf(tabs, category);
  ASSERT_NE(tab, -1);
  EXPECT_EQ(TabCategories(tabs), DControlCategories());
  // The shown text doubles the ampersand so Qt draws it literally, while the tab data keeps the
  // single one for TabOf.
  EXPECT_EQ(tabs->tabText(tab), QStringLiteral("Wiring && Co")) << "the ampersand is no mnemonic";
  tabs->setCurrentIndex(tab);
  // The new category holds only the test kind, after the two fixed buttons.
  EXPECT_EQ(ButtonNames(form->ObjectsBar()), (QStringList{"Delete", "CancelInsert", id}));

  // The chosen category stays chosen across a refresh, and goes back to all objects once it is gone.
  Diagram()->RefreshToolbars();
  EXPECT_EQ(tabs->currentIndex(), TabOf(tabs, category));
  EXPECT_EQ(form->ObjectsBar()->Category(), category);
  DControlRegistry().Remove(id);
  Diagram()->RefreshToolbars();
  EXPECT_EQ(TabOf(tabs, category), -1);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(form->ObjectsBar()->Category().isEmpty());
}
