#pragma once
// The designer window (TfmDiagramEditor) and the component that runs it modally
// (TDiagramEditor). The window edits one diagram, its own or one a host hands in, through the
// action set with its menus, tool bars and document state.

#include "editor/EditorActions.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QDockWidget;
class QLabel;
class QMenu;
class QTabBar;
class QToolBar;
class TvxDiagram;
class TDgrLibraryManager;
class TDgrLayerManager;
class TDgrLibraryManagerEditor;
class TDiagramButtons;
class TDiagramToolBar;
class TDgrCustomSelector;
class TDgrBaseComboBox;
class TDgrLayerSelector;
class TDgrZoomSelector;
class TDgrFontSelector;
class TDgrFontSizeSelector;

using TDesignerNotify = std::function<void(QObject* sender)>;

// The window follows library changes of its diagram's kinds (its category tabs) when a host
// subscribes it with the diagram's AddSubscriber; it does not subscribe itself.
class TfmDiagramEditor : public QMainWindow, public IDiagramSubscriber {
  Q_OBJECT
public:
  // Creates its own TvxDiagram.
  explicit TfmDiagramEditor(QWidget* owner = nullptr);
  // Creates the diagram from a registered diagram class (TvxDiagram when it is none).
  static std::unique_ptr<TfmDiagramEditor> CreateWithClass(QWidget* owner, const QMetaObject* diagramClass);
  // Edits the given diagram, which survives the window.
  static std::unique_ptr<TfmDiagramEditor> CreateWithInstance(QWidget* owner, TvxDiagram* diagram);
  ~TfmDiagramEditor() override;

  TvxDiagram* Diagram() const { return FDiagram; }
  TdmDgrEditorActions* Actions() const { return FDesigner; }
  QString Title() const { return FTitle; }
  // The caption becomes the title (with the file name, when there is one).
  void SetTitle(const QString& title);
  // The caption as shown, with the modified marker resolved.
  QString Caption() const;
  TDgrLibraryManager* LibManager() const { return FDesigner->LibManager(); }
  // Passes the manager to the action set and shows the library pane when it may show.
  void SetLibManager(TDgrLibraryManager* manager);
  bool ShowLayerManager() const { return FShowLayerManager; }
  void SetShowLayerManager(bool show);
  // True only while the flag is set and a library manager is assigned.
  bool ShowLibraryManager() const { return FShowLibraryManager && LibManager(); }
  void SetShowLibraryManager(bool show);
  TDiagramButtons* DButtons() const { return FButtons; }
  QDockWidget* ButtonsForm() const { return FButtonsForm; }
  QDockWidget* LayerDock() const { return FLayerDock; }
  QDockWidget* LibraryDock() const { return FLibraryDock; }
  TDgrLayerManager* LayerManager() const { return FLayerManager; }
  TDgrLibraryManagerEditor* LibraryManagerEditor() const { return FLibraryManagerEditor; }
  // Shows or hides a pane (creating the layer or library pane on its first showing).
  void ShowLayerPane(bool show, bool focus = false);
  void ShowLibraryPane(bool show, bool focus = false);
  // The formatting and text tool bars' selectors, by object name ("ShapeColor", "Zoom", ...).
  TDgrCustomSelector* Selector(const QString& name) const;
  TDgrBaseComboBox* Combo(const QString& name) const;
  TDgrLayerSelector* LayerSelector() const { return FLayerSelector; }
  TDiagramToolBar* ConnectionsBar() const { return FConnectionsBar; }
  // The category tabs ("All objects" and one per category) above the objects tool bar, in a
  // pane across the top under the tool bars; hidden at creation.
  QDockWidget* CategoryTabPane() const { return FCategoryPane; }
  QTabBar* CategoryTabs() const { return FCategoryTabs; }
  TDiagramToolBar* ObjectsBar() const { return FObjectsBar; }
  // Refreshes the category tabs from the registered categories.
  void DgrNotification(const TDgrNotificationInfo& info) override;
  // The view commands of the window: "acViewLayerManager", "acViewLibraryManager",
  // "acViewDiagramObjects", "acViewCategoryTabs".
  QAction* ViewAction(const QString& name) const;
  // Where pane widths and places are remembered (tests point it elsewhere).
  static void SetLayoutSettingsScope(const QString& organization, const QString& application);
  void SetOnSaveDiagram(std::function<void(QObject*)> handler) { FDesigner->OnSaveDiagram = std::move(handler); }
  QMenu* PopupMenu() const { return FPopupMenu; }
  QLabel* StatusPanel() const { return FStatusPanel; }

  // Fired at the end of showing (Sender: the window).
  TDesignerNotify OnNotifyShow;
  // Fired once the window has closed (Sender: the window).
  TDesignerNotify OnClose;

Q_SIGNALS:
  void Closed();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  struct TGivenDiagram {};
  TfmDiagramEditor(QWidget* owner, TvxDiagram* diagram, TGivenDiagram);
  void Build();
  void BuildToolBars();
  void UpdateCaption();
  void ShowModified();
  void ShowPopup(const QPoint& pos);
  void BuildFormattingBars();
  void BuildCategoryTabs();
  void FitDefaultSize();
  void RefreshCategoryTabs();
  TDgrBaseComboBox* AddCombo(QToolBar* bar, TDgrBaseComboBox* combo, const QString& name, const QString& hint,
                             const QString& longHint);
  void BuildPanes();
  void BuildViewActions();
  void ScopeFocusedKeys();
  void BindFurniture();
  void UpdateFurniture();
  QDockWidget* NewDock(const QString& name, const QString& title, QWidget* content);
  void SaveLayout() const;
  void RestoreLayout();

  QPointer<TvxDiagram> FDiagram;
  // A diagram handed in goes back to its parent when the window goes.
  QPointer<QWidget> FGivenDiagramParent;
  bool FOwnsDiagram = true;
  QString FTitle;
  TdmDgrEditorActions* FDesigner = nullptr;
  QMenu* FPopupMenu = nullptr;
  QLabel* FStatusPanel = nullptr;
  bool FShown = false;
  bool FShowLayerManager = true;
  bool FShowLibraryManager = true;
  TDgrLayerManager* FLayerManager = nullptr;
  TDgrLibraryManagerEditor* FLibraryManagerEditor = nullptr;
  QDockWidget* FLayerDock = nullptr;
  QDockWidget* FLibraryDock = nullptr;
  QDockWidget* FButtonsForm = nullptr;
  TDiagramButtons* FButtons = nullptr;
  TDiagramToolBar* FConnectionsBar = nullptr;
  QDockWidget* FCategoryPane = nullptr;
  QTabBar* FCategoryTabs = nullptr;
  TDiagramToolBar* FObjectsBar = nullptr;
  TDgrLayerSelector* FLayerSelector = nullptr;
  std::vector<TDgrCustomSelector*> FSelectors;
  std::vector<TDgrBaseComboBox*> FCombos;
  std::vector<QAction*> FViewActions;
};

class TDiagramEditor : public QObject {
  Q_OBJECT
public:
  explicit TDiagramEditor(QObject* owner = nullptr);
  ~TDiagramEditor() override;

  QString Title() const { return FTitle; }
  void SetTitle(const QString& title) { FTitle = title; }
  const QMetaObject* DiagramClass() const { return FDiagramClass; }
  void SetDiagramClass(const QMetaObject* diagramClass) { FDiagramClass = diagramClass; }
  // A diagram to edit instead of a new one (weak).
  TvxDiagram* Diagram() const { return FDiagramInstance; }
  void SetDiagram(TvxDiagram* diagram) { FDiagramInstance = diagram; }
  // Weak: a manager that goes away leaves none.
  TDgrLibraryManager* LibManager() const { return FLibManager; }
  void SetLibManager(TDgrLibraryManager* manager) { FLibManager = manager; }
  // The open designer window during Execute, else nullptr.
  TfmDiagramEditor* Form() const { return FForm; }

  // Creates the designer, shows it modally and destroys it once it closed.
  void Execute();

  TDesignerNotify OnCloseDesigner;
  TDesignerNotify OnCreateDesigner;
  TDesignerNotify OnShowDesigner;
  std::function<void(QObject*)> OnSaveDiagram;

private:
  QString FTitle = QStringLiteral("Diagram Designer");
  const QMetaObject* FDiagramClass = nullptr;
  QPointer<TvxDiagram> FDiagramInstance;
  QPointer<TDgrLibraryManager> FLibManager;
  QPointer<TfmDiagramEditor> FForm;
};
