#pragma once
// "Library manager": a tool pane over a library manager. A drop-down chooses the library,
// a list shows its objects with their icons and categories; libraries are created and
// removed, objects edited (the library item dialog) and deleted. The pane follows changes
// made elsewhere on idle.

#include <QWidget>

class QAction;
class QComboBox;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TDgrLibrary;
class TDgrLibraryItem;
class TDgrLibraryManager;
class TvxDiagram;

class TDgrLibraryManagerEditor : public QWidget {
  Q_OBJECT
public:
  explicit TDgrLibraryManagerEditor(QWidget* parent = nullptr);
  ~TDgrLibraryManagerEditor() override;

  TDgrLibraryManager* LibraryManager() const { return FLibraryManager; }
  // Stores the manager and loads all its libraries.
  void SetLibraryManager(TDgrLibraryManager* manager);
  TvxDiagram* Diagram() const { return FDiagram; }
  // The diagram whose tool bars rebuild after item changes (may be none).
  void SetDiagram(TvxDiagram* diagram) { FDiagram = diagram; }
  TDgrLibrary* SelectedLibrary() const;
  void SetSelectedLibrary(TDgrLibrary* library);
  TDgrLibraryItem* SelectedItem() const;
  void SetSelectedItem(TDgrLibraryItem* item);

  // Fills the library drop-down and shows the pane; raises without a manager.
  void Execute();
  // The idle step: refills the drop-down or the objects when counts changed elsewhere.
  void InitiateAction();
  void FillLibraries();
  void RefreshObjects();
  // Sorts the objects by caption, or by category when byCategory.
  void SortObjects(bool byCategory);

  QComboBox* LibraryBox() const { return FLibraryBox; }
  QTreeWidget* ObjectList() const { return FObjects; }
  QMenu* PopupMenu() const { return FPopup; }
  QAction* NewLibraryAction() const { return FNewLibrary; }
  QAction* RemoveLibraryAction() const { return FRemoveLibrary; }
  QAction* EditItemAction() const { return FEditItem; }
  QAction* DeleteItemAction() const { return FDeleteItem; }
  QAction* ShowCategoriesAction() const { return FShowCategories; }
  int CategoryColumnWidth() const { return FCategoryColumnWidth; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QAction* NewAction(const QString& hint, void (TDgrLibraryManagerEditor::*run)());
  void NewLibrary();
  void RemoveLibrary();
  void EditItem();
  void DeleteItem();
  void ShowCategories();
  void ReloadAndReselect();
  void RefreshToolbars();
  void UpdateActions();

  TDgrLibraryManager* FLibraryManager = nullptr;
  TvxDiagram* FDiagram = nullptr;
  int FCategoryColumnWidth = 80;
  bool FSortByCategory = false;
  QComboBox* FLibraryBox;
  QTreeWidget* FObjects;
  QMenu* FPopup;
  QAction* FNewLibrary;
  QAction* FRemoveLibrary;
  QAction* FEditItem;
  QAction* FDeleteItem;
  QAction* FShowCategories;
};
