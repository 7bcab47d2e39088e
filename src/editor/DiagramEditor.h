#pragma once
// The designer window (TfmDiagramEditor) and the component that runs it modally
// (TDiagramEditor). The window edits one diagram, its own or one a host hands in, through the
// action set with its menus, tool bars and document state.

#include "editor/EditorActions.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class TvxDiagram;
class TDgrLibraryManager;

using TDesignerNotify = std::function<void(QObject* sender)>;

class TfmDiagramEditor : public QMainWindow {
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
  void SetLibManager(TDgrLibraryManager* manager) { FDesigner->SetLibManager(manager); }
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

  QPointer<TvxDiagram> FDiagram;
  // A diagram handed in goes back to its parent when the window goes.
  QPointer<QWidget> FGivenDiagramParent;
  bool FOwnsDiagram = true;
  QString FTitle;
  TdmDgrEditorActions* FDesigner = nullptr;
  QMenu* FPopupMenu = nullptr;
  QLabel* FStatusPanel = nullptr;
  bool FShown = false;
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
