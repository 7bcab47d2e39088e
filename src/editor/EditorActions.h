#pragma once
// The designer's action set: every command of the designer window bound to its diagram (the
// diagram actions, the file commands, alignment and text formatting), the document state
// (file name, new, modified), the close question and the menus built from the actions.

#include "editor/DocumentState.h"
#include "library/LibraryManager.h"
#include "widgets/ActionUpdater.h"
#include "widgets/DiagramActions.h"
#include "widgets/DiagramToolBar.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <vector>

class QMenu;
class QMenuBar;
class QTabBar;
class QWidget;
class TTextCell;

// A command of the designer whose execute and update rules are given as functions.
class TEditorCommand : public TDiagramAction {
  Q_OBJECT
public:
  using TExecute = std::function<void(TvxDiagram&)>;
  using TUpdate = std::function<void(TEditorCommand&, TvxDiagram&)>;
  TEditorCommand(QObject* parent, TExecute execute, TUpdate update = {});

protected:
  void ExecuteTarget(TvxDiagram& diagram) override { FExecute(diagram); }
  void UpdateTarget(TvxDiagram& diagram) override;

private:
  TExecute FExecute;
  TUpdate FUpdate;
};

// The text cell the formatting commands work on: the edited one, else the first visible
// cell of the first selected control (the first member of a group); nullptr when none.
TTextCell* CurrentTextCell(TvxDiagram* diagram);

class TdmDgrEditorActions : public QObject {
  Q_OBJECT
public:
  static inline const QString DiagramFileFilter = QStringLiteral("Diagram files (*.dgr)|*.dgr|All files (*.*)|*.*");

  explicit TdmDgrEditorActions(QObject* owner = nullptr);
  ~TdmDgrEditorActions() override;

  TvxDiagram* Diagram() const { return FDiagram; }
  // Binds every diagram action and follows the diagram's changes.
  void SetDiagram(TvxDiagram* diagram);
  TDgrLibraryManager* LibManager() const { return FLibManager; }
  void SetLibManager(TDgrLibraryManager* manager) { FLibManager = manager; }

  bool Modified() const { return FState && FState->Modified(); }
  bool IsNewDiagram() const { return !FState || FState->IsNew(); }
  QString CurrentDiagramFileName() const { return FState ? FState->FileName() : QString(); }
  void SetCurrentDiagramFileName(const QString& fileName);
  TDiagramDocumentState* DocumentState() const { return FState.get(); }

  // Replaces the built-in file saving (Sender: the action set).
  std::function<void(QObject* sender)> OnSaveDiagram;
  // Modified changed (Sender: the diagram).
  std::function<void(TvxDiagram* sender)> OnModified;
  std::function<void(TdmDgrEditorActions* sender)> OnFileNameChanged;
  // The start configuration of a diagram; New applies it again to the cleared diagram.
  std::function<void(TvxDiagram& diagram)> OnConfigureDiagram;
  // A file was opened or saved under a name (recent files).
  std::function<void(const QString& fileName)> OnFileUsed;

  // New links are straight lines.
  void PrepareDiagram();

  // File commands (also what the actions run). Each answers whether it went through.
  bool NewDiagram();
  // fileName empty: asks for one.
  bool OpenDiagram(const QString& fileName = {});
  bool SaveDiagram();
  bool SaveDiagramAs();
  // Whether the window may close: asks to save unsaved changes.
  bool CloseQuery();

  QAction* Action(const QString& name) const;
  // The three lists: diagram and file commands, alignment, text formatting.
  const std::vector<QAction*>& List(int index) const { return FLists.at(static_cast<size_t>(index - 1)); }
  std::vector<QAction*> AllActions() const;
  TActionUpdater& Updater() { return *FUpdater; }
  // Runs every update rule now (also refreshes the document state).
  void UpdateActions();

  // Appends File, Edit, View and Object to the menu bar.
  void BuildMenus(QMenuBar* bar);
  // The diagram's popup menu; its Layer submenu is built each time it opens.
  QMenu* BuildPopupMenu(QWidget* parent);
  // Fills the Layer submenu from the diagram's layers.
  void FillLayerMenu(QMenu* menu);

  // The tab control's tabs become the registered categories ("All objects" first); choosing a
  // tab shows that category on the tool bar (the first tab: every category). The chosen
  // category stays chosen while it is still registered. Remembers the tool bar.
  void PrepareCategoryTab(QTabBar* tabControl, TDiagramToolBar* toolbar);
  TDiagramToolBar* CategoryToolBar() const { return FCategoryToolBar; }

private:
  TEditorCommand* Command(const QString& name, const QString& caption, TEditorCommand::TExecute execute,
                          TEditorCommand::TUpdate update = {});
  template <class T>
  T* Add(const QString& name, const QString& caption, int list = 1);
  void CreateList1();
  void CreateFileCommands();
  void CreateList2();
  void CreateList3();
  void Register(QAction* action, int list);
  void CommitTextEditor();
  bool ConfirmDiscard(const QString& question);
  // A new diagram's settings with the start configuration on top (OnConfigureDiagram).
  void ApplyStartSettings();
  // The name Save As chose (".dgr" added, overwrite confirmed), or empty when cancelled.
  QString AskSaveName();
  bool SaveTo(const QString& fileName);
  void ApplyFontStyle(TFontStyle style, bool on);
  void ApplyTextAlignment(const std::function<void(TTextCell*)>& apply);
  void LoadBackground(TvxDiagram& diagram);
  void ChooseCategoryTab(int index);

  QPointer<TvxDiagram> FDiagram;
  QPointer<TDgrLibraryManager> FLibManager;
  QPointer<QTabBar> FCategoryTabs;
  QPointer<TDiagramToolBar> FCategoryToolBar;
  std::unique_ptr<TDiagramDocumentState> FState;
  TActionUpdater* FUpdater;
  std::array<std::vector<QAction*>, 3> FLists;
};
