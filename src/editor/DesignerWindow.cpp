// The designer window's furniture: the three tool bar rows with the selectors and combo
// boxes, the docked panes (layers, library, "Diagram objects"), the view commands that show
// them and the remembered pane layout.

#include "editor/DiagramEditor.h"
#include "editor/EditorIcons.h"

#include "document/vxDiagram.h"
#include "widgets/DiagramButtons.h"
#include "widgets/DiagramComboBoxes.h"
#include "widgets/DiagramToolBar.h"
#include "widgets/LayerPane.h"
#include "widgets/LibraryPane.h"
#include "widgets/SelectorButtons.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Defaults used until SetLayoutSettingsScope replaces them; a function-local static is created on
// its first call, so it can be replaced before any layout is saved or read.
QString& SettingsOrganization() {
  static QString organization = QStringLiteral("Diagram");
  return organization;
}
QString& SettingsApplication() {
  static QString application = QStringLiteral("Designer");
  return application;
}

// Room a tool bar row leaves around each bar (handle and spacing).
constexpr int kToolBarGap = 12;

// The title doubles as the object name: saveState and restoreState identify tool bars by object
// name, and FitDefaultSize looks them up by it.
QToolBar* NewBar(QMainWindow& window, const QString& name) {
  QToolBar* bar = window.addToolBar(name);
  bar->setObjectName(name);
  bar->setIconSize(QSize(16, 16));
  bar->setMovable(true);
  return bar;
}

// "-" adds a separator; every other name is looked up among the designer's actions.
void AddActions(QToolBar* bar, const TdmDgrEditorActions& actions, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (QString::fromLatin1(name) == QStringLiteral("-")) bar->addSeparator();
    else bar->addAction(actions.Action(QString::fromLatin1(name)));
  }
}

// Keys whose meaning depends on the focused widget: in the diagram they are the designer's
// commands, in a pane the pane's, in a text field the field's.
bool IsFocusedKey(const QKeySequence& key) {
  // Delete, Ctrl+Delete, F2 and Insert.
  static const QList<QKeySequence> keys{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                        QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Insert)};
  return keys.contains(key);
}

}  // namespace

// The scope is shared by every designer window and applies from the next SaveLayout or
// RestoreLayout.
void TfmDiagramEditor::SetLayoutSettingsScope(const QString& organization, const QString& application) {
  SettingsOrganization() = organization;
  SettingsApplication() = application;
}

TDgrBaseComboBox* TfmDiagramEditor::AddCombo(QToolBar* bar, TDgrBaseComboBox* combo, const QString& name,
                                             const QString& hint, const QString& longHint) {
  // The object name is what Combo searches for.
  combo->setObjectName(name);
  combo->setToolTip(hint);
  combo->setStatusTip(longHint);
  // A row with room to spare must not stretch a field across it.
  combo->setSizePolicy(QSizePolicy::Fixed, combo->sizePolicy().verticalPolicy());
  bar->addWidget(combo);
  // Every combo is kept in FCombos, so BindFurniture and UpdateFurniture reach it; returning it
  // lets the caller chain a call, as the font size combo does.
  FCombos.push_back(combo);
  return combo;
}

// Rows are Standard and Connections, then Formatting and Text, then Alignment; FitDefaultSize
// measures the same rows by these names.
void TfmDiagramEditor::BuildToolBars() {
  QToolBar* standard = NewBar(*this, QStringLiteral("Standard"));
  AddActions(standard, *FDesigner,
             {"acNewDiagram", "acOpenDiagram", "acSaveDiagram", "acPrintDiagram", "acPreviewDiagram", "-",
              "DiagramCut1", "DiagramCopy1", "DiagramPaste1", "-", "DiagramBlockPicture1", "DiagramBringToFront1",
              "DiagramSendToBack1", "DiagramControlFont1", "acGroup", "acUngroup", "-"});
  FLayerSelector = new TDgrLayerSelector(standard);
  AddCombo(standard, FLayerSelector, QStringLiteral("Layer"), QStringLiteral("Layer"),
           QStringLiteral("Layer of the selected objects"));
  // The layer selector starts disabled; BindFurniture disables it again for each diagram.
  FLayerSelector->setEnabled(false);

  QToolBar* connections = NewBar(*this, QStringLiteral("Connections"));
  // The connections bar sits inside a QToolBar; UpdateFurniture sets its fixed size from its
  // button count.
  FConnectionsBar = new TDiagramToolBar(connections);
  FConnectionsBar->setObjectName(QStringLiteral("ConnectionsBar"));
  FConnectionsBar->SetMode(tmConnections);
  FConnectionsBar->SetButtons(dbLines);
  FConnectionsBar->SetKeepInsertingMode(kmNever);
  FConnectionsBar->SetButtonSize(23);
  connections->addWidget(FConnectionsBar);

  // Each break starts a new tool bar row.
  addToolBarBreak();
  BuildFormattingBars();
  addToolBarBreak();
  QToolBar* alignment = NewBar(*this, QStringLiteral("Alignment"));
  AddActions(alignment, *FDesigner,
             {"DiagramAlign1", "DiagramAlign2", "DiagramAlign3", "-", "DiagramAlign4", "DiagramAlign5",
              "DiagramAlign6", "-", "DiagramAlign7", "DiagramAlign8", "DiagramAlign9", "-", "DiagramAlign10",
              "DiagramAlign11", "DiagramAlign12", "-", "DiagramAlign14", "DiagramAlign15", "DiagramAlign16"});
  // The category pane is built last and starts hidden.
  BuildCategoryTabs();
}

void TfmDiagramEditor::FitDefaultSize() {
  // Wide enough for the longest tool bar row, so nothing hides behind a row's overflow button
  // at start; never larger than the screen's free area.
  static const std::initializer_list<std::initializer_list<const char*>> rows = {
      {"Standard", "Connections"}, {"Formatting", "Text"}, {"Alignment"}};
  // Bars that are not found add nothing to their row's width.
  int widest = 0;
  for (const auto& row : rows) {
    int width = 0;
    for (const char* name : row)
      if (const auto* bar = findChild<QToolBar*>(QString::fromLatin1(name))) width += bar->sizeHint().width() + kToolBarGap;
    widest = std::max(widest, width);
  }
  // The width only grows and the height is kept as it is.
  QSize size(std::max(width(), widest), height());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect free = screen->availableGeometry();
    // boundedTo caps each side separately at the screen's free area.
    size = size.boundedTo(free.size());
    resize(size);
    // rect() is read after the resize, so the window is centred at its new size.
    move(free.center() - rect().center());
  } else {
    // Without a screen the window is resized but not moved.
    resize(size);
  }
}

void TfmDiagramEditor::BuildCategoryTabs() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FCategoryTabs = new QTabBar(panel);
  FCategoryTabs->setObjectName(QStringLiteral("CategoryTabs"));
  // Scroll buttons keep every tab reachable when the tabs do not fit; non-expanding tabs keep
  // their natural width.
  FCategoryTabs->setUsesScrollButtons(true);
  FCategoryTabs->setExpanding(false);
  FCategoryTabs->setDrawBase(false);
  FObjectsBar = new TDiagramToolBar;
  FObjectsBar->setObjectName(QStringLiteral("ObjectsBar"));
  FObjectsBar->SetMode(tmObjects);
  FObjectsBar->SetKeepInsertingMode(kmNever);
  FObjectsBar->SetButtonSize(29);
  // All objects are wider than most windows: the bar scrolls sideways.
  auto* scroller = new QScrollArea(panel);
  scroller->setObjectName(QStringLiteral("ObjectsBarScroller"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->setWidget(FObjectsBar);
  // The height fits exactly one row of buttons plus the horizontal scroll bar.
  scroller->setFixedHeight(FObjectsBar->ButtonSize() + scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  layout->addWidget(FCategoryTabs);
  layout->addWidget(scroller);
  FCategoryPane = NewDock(QStringLiteral("CategoryTabPane"), QStringLiteral("Category tabs"), panel);
  // With no features the pane cannot be closed, moved or floated; only acViewCategoryTabs shows or
  // hides it.
  FCategoryPane->setFeatures(QDockWidget::NoDockWidgetFeatures);
  FCategoryPane->setAllowedAreas(Qt::TopDockWidgetArea);
  // An empty widget replaces the dock's title bar, so no title shows.
  FCategoryPane->setTitleBarWidget(new QWidget(FCategoryPane));
  addDockWidget(Qt::TopDockWidgetArea, FCategoryPane);
  FCategoryPane->hide();
}

// Any diagram notification rebuilds the category tabs.
void TfmDiagramEditor::DgrNotification(const TDgrNotificationInfo&) { RefreshCategoryTabs(); }

void TfmDiagramEditor::RefreshCategoryTabs() {
  // The designer is given both the tab bar and the objects bar.
  FDesigner->PrepareCategoryTab(FCategoryTabs, FObjectsBar);
  // A hidden tab bar does not tell its layout that its tabs changed its height.
  FCategoryTabs->updateGeometry();
}

void TfmDiagramEditor::BuildFormattingBars() {
  QToolBar* formatting = NewBar(*this, QStringLiteral("Formatting"));
  const auto add = [&](TDgrCustomSelector* selector, const QString& name, const QString& hint) {
    selector->setObjectName(name);
    selector->setToolTip(hint);
    selector->setStatusTip(hint);
    formatting->addWidget(selector);
    // Every selector is kept in FSelectors for BindFurniture and for lookup by name in Selector.
    FSelectors.push_back(selector);
    return selector;
  };
  auto* shapeColor = new TDgrColorSelector(formatting);
  shapeColor->SetSelectedColor(clWhite);
  add(shapeColor, QStringLiteral("ShapeColor"), QStringLiteral("Shape color"));
  add(new TDgrGradientDirectionSelector(formatting), QStringLiteral("Gradient"), QStringLiteral("Gradient"));
  add(new TDgrBrushStyleSelector(formatting), QStringLiteral("BrushStyle"), QStringLiteral("Brush style"));
  add(new TDgrShadowSelector(formatting), QStringLiteral("Shadow"), QStringLiteral("Shadow"));
  add(new TDgrPenStyleSelector(formatting), QStringLiteral("LineStyle"), QStringLiteral("Line style"));
  auto* lineColor = new TDgrPenColorSelector(formatting);
  lineColor->SetSelectedColor(clBlack);
  add(lineColor, QStringLiteral("LineColor"), QStringLiteral("Line color"));
  add(new TDgrTransparencySelector(formatting), QStringLiteral("Transparency"), QStringLiteral("Transparency"));
  AddCombo(formatting, new TDgrZoomSelector(formatting), QStringLiteral("Zoom"), QStringLiteral("Zoom"),
           QStringLiteral("Zoom of the diagram"));
  add(new TDgrPenWidthSelector(formatting), QStringLiteral("LineWidth"), QStringLiteral("Line width"));
  auto* textColor = new TDgrTextColorSelector(formatting);
  textColor->SetSelectedColor(clBlack);
  add(textColor, QStringLiteral("TextColor"), QStringLiteral("Text color"));

  QToolBar* text = NewBar(*this, QStringLiteral("Text"));
  AddCombo(text, new TDgrFontSelector(text), QStringLiteral("FontName"), QStringLiteral("Font"),
           QStringLiteral("Font of the selected objects"));
  AddCombo(text, new TDgrFontSizeSelector(text), QStringLiteral("FontSize"), QStringLiteral("Font size"),
           QStringLiteral("Font size of the selected objects"))
      ->SetText(QStringLiteral("8"));
  text->addSeparator();
  AddActions(text, *FDesigner,
             {"acBold", "acItalic", "acUnderline", "-", "acAlignLeft", "acAlignCenter", "acAlignRight", "-",
              "acVertAlignTop", "acVertAlignMiddle", "acVertAlignBottom"});
}

// A linear search by object name; null when no selector has that name.
TDgrCustomSelector* TfmDiagramEditor::Selector(const QString& name) const {
  for (TDgrCustomSelector* selector : FSelectors)
    if (selector->objectName() == name) return selector;
  return nullptr;
}

TDgrBaseComboBox* TfmDiagramEditor::Combo(const QString& name) const {
  for (TDgrBaseComboBox* combo : FCombos)
    if (combo->objectName() == name) return combo;
  return nullptr;
}

QDockWidget* TfmDiagramEditor::NewDock(const QString& name, const QString& title, QWidget* content) {
  auto* dock = new QDockWidget(title, this);
  dock->setObjectName(name);
  dock->setWidget(content);
  // Panes can be closed, moved and floated by default; the category pane takes these back.
  dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                    QDockWidget::DockWidgetFloatable);
  return dock;
}

void TfmDiagramEditor::BuildPanes() {
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
  FButtons = new TDiagramButtons(this);
  FButtons->setObjectName(QStringLiteral("DButtons"));
  FButtons->SetShowEmptyCategory(true);
  FButtonsForm = NewDock(QStringLiteral("DiagramObjects"), QStringLiteral("Diagram objects"), FButtons);
  addDockWidget(Qt::LeftDockWidgetArea, FButtonsForm);
  // The Diagram objects pane starts 180 wide.
  resizeDocks({FButtonsForm}, {180}, Qt::Horizontal);
}

// The pane is created on its first show; hiding a pane that was never created does nothing.
void TfmDiagramEditor::ShowLayerPane(bool show, bool focus) {
  if (!FLayerManager) {
    if (!show) return;
    FLayerManager = new TDgrLayerManager(this);
    FLayerManager->SetDiagram(FDiagram);
    FLayerDock = NewDock(QStringLiteral("LayerManager"), QStringLiteral("Diagram layers"), FLayerManager);
    addDockWidget(Qt::RightDockWidgetArea, FLayerDock);
    // When the library pane already exists, the two are split so they stack in the right area
    // instead of becoming tabs.
    if (FLibraryDock) splitDockWidget(FLayerDock, FLibraryDock, Qt::Vertical);
    resizeDocks({FLayerDock}, {180}, Qt::Horizontal);
    FLayerManager->Execute();
  }
  FLayerDock->setVisible(show);
  // Focus moves only when asked for and the window is shown.
  if (show && focus && isVisible()) FLayerManager->setFocus();
}

void TfmDiagramEditor::ShowLibraryPane(bool show, bool focus) {
  if (!FLibraryManagerEditor) {
    // Without a library manager there is no pane, even when it is asked for.
    if (!show || !LibManager()) return;
    FLibraryManagerEditor = new TDgrLibraryManagerEditor(this);
    FLibraryManagerEditor->SetLibraryManager(LibManager());
    FLibraryManagerEditor->SetDiagram(FDiagram);
    FLibraryDock = NewDock(QStringLiteral("LibraryManager"), QStringLiteral("Library manager"), FLibraryManagerEditor);
    addDockWidget(Qt::RightDockWidgetArea, FLibraryDock);
    if (FLayerDock) splitDockWidget(FLayerDock, FLibraryDock, Qt::Vertical);
    FLibraryManagerEditor->Execute();
  } else if (show) {
    // Each later show sets the manager again, so a manager changed through SetLibManager is picked
    // up.
    FLibraryManagerEditor->SetLibraryManager(LibManager());
  }
  FLibraryDock->setVisible(show);
  if (show && focus && isVisible()) FLibraryManagerEditor->setFocus();
}

void TfmDiagramEditor::SetLibManager(TDgrLibraryManager* manager) {
  FDesigner->SetLibManager(manager);
  // The pane is shown or hidden again with the new manager, following ShowLibraryManager().
  ShowLibraryPane(ShowLibraryManager());
}

void TfmDiagramEditor::SetShowLayerManager(bool show) {
  FShowLayerManager = show;
  // Switching on only records the choice; BindFurniture builds the pane. Switching off hides it at
  // once.
  if (!show) ShowLayerPane(false);
}

void TfmDiagramEditor::SetShowLibraryManager(bool show) {
  FShowLibraryManager = show;
  if (!show) ShowLibraryPane(false);
}

void TfmDiagramEditor::BuildViewActions() {
  // Each view action is checkable: execute runs on trigger, update runs as an updater rule, and
  // the action is kept in FViewActions.
  const auto add = [this](const QString& name, const QString& caption, std::function<void(QAction*)> execute,
                          std::function<void(QAction*)> update) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [action, execute] { execute(action); });
    FDesigner->Updater().AddRule([action, update] { update(action); });
    FViewActions.push_back(action);
    return action;
  };
  add(QStringLiteral("acViewLayerManager"), QStringLiteral("Diagram layers"),
      [this](QAction*) { ShowLayerPane(!(FLayerDock && FLayerDock->isVisible()), true); },
      [this](QAction* action) {
        // The command is offered only while the layer manager is allowed.
        action->setVisible(FShowLayerManager);
        action->setChecked(FLayerDock && FLayerDock->isVisible());
      });
  add(QStringLiteral("acViewLibraryManager"), QStringLiteral("Library manager"),
      [this](QAction*) { ShowLibraryPane(!(FLibraryDock && FLibraryDock->isVisible()), true); },
      [this](QAction* action) {
        action->setVisible(ShowLibraryManager());
        action->setChecked(FLibraryDock && FLibraryDock->isVisible());
      });
  add(QStringLiteral("acViewDiagramObjects"), QStringLiteral("Diagram objects"),
      [this](QAction*) {
        // Toggles the Diagram objects pane and focuses its buttons when it appears.
        const bool show = !FButtonsForm->isVisible();
        FButtonsForm->setVisible(show);
        if (show) FButtons->setFocus();
      },
      [this](QAction* action) {
        action->setVisible(FButtonsForm != nullptr);
        action->setChecked(FButtonsForm && FButtonsForm->isVisible());
      });
  add(QStringLiteral("acViewCategoryTabs"), QStringLiteral("Category tabs"),
      [this](QAction*) { FCategoryPane->setVisible(!FCategoryPane->isVisible()); },
      [this](QAction* action) { action->setChecked(FCategoryPane->isVisible()); });
  // The view commands go into the menu only when the menu bar has a menu named ViewMenu.
  if (QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"))) {
    view->addSeparator();
    for (QAction* action : FViewActions) view->addAction(action);
  }
  // The bar sizes are kept up to date with the other updater rules.
  FDesigner->Updater().AddRule([this] { UpdateFurniture(); });
}

QAction* TfmDiagramEditor::ViewAction(const QString& name) const {
  for (QAction* action : FViewActions)
    if (action->objectName() == name) return action;
  return nullptr;
}

void TfmDiagramEditor::BindFurniture() {
  TvxDiagram* diagram = FDiagram;
  for (TDgrCustomSelector* selector : FSelectors) selector->SetDiagram(diagram);
  for (TDgrBaseComboBox* combo : FCombos) combo->SetDiagram(diagram);
  // Disabled on each rebind, whatever state it was left in.
  FLayerSelector->setEnabled(false);
  FConnectionsBar->SetDiagram(diagram);
  FObjectsBar->SetDiagram(diagram);
  // Tabs are refreshed first, so UpdateFurniture measures the objects bar after the refresh.
  RefreshCategoryTabs();
  UpdateFurniture();
  FButtons->SetDiagram(diagram);
  FButtons->ExpandAll();
  if (FLayerManager) FLayerManager->SetDiagram(diagram);
  if (FLibraryManagerEditor) FLibraryManagerEditor->SetDiagram(diagram);
  // A layer pane that was asked for but not built yet is built now for the new diagram.
  if (FShowLayerManager && !FLayerManager) ShowLayerPane(true);
}

void TfmDiagramEditor::UpdateFurniture() {
  for (TDgrBaseComboBox* combo : FCombos) combo->UpdateFromDiagram();
  // The connections bar is as wide as its buttons (their number follows the registered lines).
  const int side = FConnectionsBar->ButtonSize();
  // For example, 5 connection buttons of side 23 give 115 by 23; with no buttons the bar stays one
  // button wide.
  const QSize size(std::max<int>(1, static_cast<int>(FConnectionsBar->ButtonList().size())) * side, side);
  // The size is only set when it changed, which avoids another layout pass on each update.
  if (FConnectionsBar->minimumSize() != size) FConnectionsBar->setFixedSize(size);
  // The objects bar places its buttons itself; it is as wide as they reach.
  int extent = FObjectsBar->ButtonSize();
  // geometry().right() is the button's last pixel column, so +1 gives the width reached: a button
  // at x 0 and 29 wide reaches 29.
  for (const TDiagramButton* button : FObjectsBar->ButtonList()) extent = std::max(extent, button->geometry().right() + 1);
  if (FObjectsBar->width() != extent) FObjectsBar->resize(extent, FObjectsBar->ButtonSize());
}

void TfmDiagramEditor::ScopeFocusedKeys() {
  // A shortcut of the window and one of a pane on the same key would be ambiguous while the
  // pane has the focus, and neither would run: these keys act while the diagram has the focus.
  for (QAction* action : FDesigner->AllActions()) {
    const QList<QKeySequence> keys = action->shortcuts();
    // Actions with none of these keys keep their window-wide context.
    if (std::none_of(keys.begin(), keys.end(), IsFocusedKey)) continue;
    // A widget shortcut fires only while the widget holding the action has the focus; adding the
    // action to the diagram makes that widget the diagram.
    action->setShortcutContext(Qt::WidgetShortcut);
    FDiagram->addAction(action);
  }
}

void TfmDiagramEditor::SaveLayout() const {
  QSettings settings(SettingsOrganization(), SettingsApplication());
  // The state holds the positions of tool bars and panes, matched by their object names when
  // restored.
  settings.setValue(QStringLiteral("Designer/State"), saveState());
  // Widths are stored only for panes that are visible and docked; hidden or floating ones keep the
  // width stored before.
  for (const QDockWidget* dock : {FButtonsForm, FLayerDock, FLibraryDock})
    if (dock && dock->isVisible() && !dock->isFloating())
      settings.setValue(QStringLiteral("Designer/Width/") + dock->objectName(), dock->width());
}

void TfmDiagramEditor::RestoreLayout() {
  QSettings settings(SettingsOrganization(), SettingsApplication());
  // With no stored state the layout stays as built.
  restoreState(settings.value(QStringLiteral("Designer/State")).toByteArray());
  QList<QDockWidget*> docks;
  QList<int> widths;
  // Panes not built yet are skipped, so their stored widths only take effect when they exist at
  // the time of this call.
  for (QDockWidget* dock : {FButtonsForm, FLayerDock, FLibraryDock}) {
    if (!dock) continue;
    const int width = settings.value(QStringLiteral("Designer/Width/") + dock->objectName(), 0).toInt();
    // A width of 0 or less means none was stored.
    if (width <= 0) continue;
    docks << dock;
    widths << width;
  }
  // The widths are applied together in one horizontal resize.
  if (!docks.isEmpty()) resizeDocks(docks, widths, Qt::Horizontal);
}
