/*
 * Implements the designer main window, which edits one diagram, and a QObject that runs that
 * window modally. The private constructor creates the action set first, because menus, tool bars
 * and the popup menu are all built from its actions; Build then makes the diagram the central
 * widget and binds it to the action set. CreateWithClass swaps the constructor's plain diagram for
 * a registered subclass and runs Build again. The destructor saves the pane layout, detaches the
 * action set and gives a handed-in diagram back to its earlier parent. Execute picks how to create
 * the window, wires the host's handlers and blocks in a local event loop until the window emits
 * Closed.
 */
#include "editor/DiagramEditor.h"

#include "document/vxDiagram.h"
#include "platform/Component.h"
#include "platform/WindowApplication.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Looks the class up in the registry by its Qt class name. It falls back to a plain TvxDiagram
// when the class is null, is TvxDiagram itself, is not registered, or its factory yields something
// that is not a TvxDiagram.
TvxDiagram* NewDiagramOfClass(QWidget* owner, const QMetaObject* diagramClass) {
  if (diagramClass && diagramClass != &TvxDiagram::staticMetaObject)
    if (const TRegisteredClass* registered = FindClass(QString::fromLatin1(diagramClass->className())))
      if (auto* diagram = qobject_cast<TvxDiagram*>(registered->Factory(owner))) return diagram;
  return Create<TvxDiagram>(owner);
}

}  // namespace

TfmDiagramEditor::TfmDiagramEditor(QWidget* owner) : TfmDiagramEditor(owner, nullptr, TGivenDiagram{}) {}

std::unique_ptr<TfmDiagramEditor> TfmDiagramEditor::CreateWithClass(QWidget* owner, const QMetaObject* diagramClass) {
  // The constructor has already created a plain diagram and run Build on it, so a window asked for
  // plain TvxDiagram needs nothing more.
  std::unique_ptr<TfmDiagramEditor> form(new TfmDiagramEditor(owner, nullptr, TGivenDiagram{}));
  if (diagramClass && diagramClass != &TvxDiagram::staticMetaObject) {
    // Replace the plain diagram before anything else refers to it.
    TvxDiagram* plain = form->FDiagram;
    TvxDiagram* diagram = NewDiagramOfClass(form.get(), diagramClass);
    // The action set lets go of the plain diagram before it is freed; this also clears that
    // diagram's OnModified hook.
    form->FDesigner->SetDiagram(nullptr);
    Free(plain);
    form->FDiagram = diagram;
    // Build runs a second time so that the central widget, the context-menu connection and the
    // action set all refer to the new diagram.
    form->Build();
  }
  return form;
}

// Whether the window owns its diagram is decided by the constructor: a non-null diagram here
// clears FOwnsDiagram, so the destructor hands the diagram back instead of letting it die with the
// window.
std::unique_ptr<TfmDiagramEditor> TfmDiagramEditor::CreateWithInstance(QWidget* owner, TvxDiagram* diagram) {
  return std::unique_ptr<TfmDiagramEditor>(new TfmDiagramEditor(owner, diagram, TGivenDiagram{}));
}

// The TGivenDiagram tag keeps this overload apart from the public single-argument constructor.
// Callers outside the class reach it only through the two static creators.
TfmDiagramEditor::TfmDiagramEditor(QWidget* owner, TvxDiagram* diagram, TGivenDiagram) : QMainWindow(owner) {
  setWindowTitle(QStringLiteral("Diagram Editor"));
  resize(821, 559);
  setAcceptDrops(true);
  FDesigner = new TdmDgrEditorActions(this);
  FDesigner->setObjectName(QStringLiteral("Designer"));
  FOwnsDiagram = diagram == nullptr;
  // The parent is recorded now, because setCentralWidget in Build reparents the diagram to this
  // window.
  if (diagram) FGivenDiagramParent = diagram->parentWidget();
  FDiagram = diagram ? diagram : Create<TvxDiagram>(this);
  if (FOwnsDiagram) FDiagram->SetName(QStringLiteral("Diagram"));
  FDesigner->BuildMenus(menuBar());
  FPopupMenu = FDesigner->BuildPopupMenu(this);
  BuildToolBars();
  FStatusPanel = new QLabel(this);
  FStatusPanel->setObjectName(QStringLiteral("ModifiedPanel"));
  FStatusPanel->setMinimumWidth(50);
  // Permanent, so the long hints shown while the mouse is over a command leave it in place.
  statusBar()->addPermanentWidget(FStatusPanel);
  // Adding every action to the window keeps the shortcuts working while the window is active,
  // including for actions that are in no menu or tool bar.
  for (QAction* action : FDesigner->AllActions()) addAction(action);
  BuildPanes();
  BuildViewActions();
  // The file-name and modified callbacks keep the caption and the status panel current. The
  // updater rule also refreshes them on each update pass.
  FDesigner->OnFileNameChanged = [this](TdmDgrEditorActions*) { UpdateCaption(); };
  FDesigner->OnModified = [this](TvxDiagram*) { ShowModified(); };
  FDesigner->Updater().AddRule([this] { ShowModified(); });
  Build();
  FitDefaultSize();
}

void TfmDiagramEditor::Build() {
  TvxDiagram* diagram = FDiagram;
  setCentralWidget(diagram);
  diagram->show();
  diagram->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(diagram, &QWidget::customContextMenuRequested, this, &TfmDiagramEditor::ShowPopup, Qt::UniqueConnection);
  FDesigner->SetDiagram(diagram);
  FDesigner->PrepareDiagram();
  BindFurniture();
  ScopeFocusedKeys();
  diagram->SetFocus();
  UpdateCaption();
}

TfmDiagramEditor::~TfmDiagramEditor() {
  SaveLayout();
  FDesigner->SetDiagram(nullptr);
  if (!FOwnsDiagram && FDiagram) {
    // The host's diagram leaves before the window's children are destroyed.
    takeCentralWidget();
    FDiagram->hide();
    FDiagram->setParent(FGivenDiagramParent);
  }
}

void TfmDiagramEditor::ShowModified() {
  const bool modified = FDesigner->Modified();
  FStatusPanel->setText(modified ? QStringLiteral("Modified") : QString());
  setWindowModified(modified);
}

void TfmDiagramEditor::SetTitle(const QString& title) {
  if (title == FTitle) return;
  FTitle = title;
  UpdateCaption();
}

void TfmDiagramEditor::UpdateCaption() {
  if (FTitle.isEmpty()) return;  // the initial caption stays until a title is given
  const QString fileName = QFileInfo(FDesigner->CurrentDiagramFileName()).fileName();
  // For example, title "Diagram Designer" with file "/tmp/a.dgr" gives "Diagram Designer -
  // a.dgr[*]". Qt shows the "[*]" placeholder as "*" while the window is marked modified.
  const QString caption = fileName.isEmpty() ? FTitle : QStringLiteral("%1 - %2").arg(FTitle, fileName);
  setWindowTitle(caption + QStringLiteral("[*]"));
  ShowModified();
}

QString TfmDiagramEditor::Caption() const {
  QString caption = windowTitle();
  // Resolves the placeholder the way Qt displays it, for example "Diagram Designer - a.dgr*" when
  // modified and "Diagram Designer - a.dgr" when not.
  caption.replace(QStringLiteral("[*]"), isWindowModified() ? QStringLiteral("*") : QString());
  return caption;
}

// The actions are refreshed first so that their enabled and checked states match the current
// selection. The diagram reports the click position in its own coordinates, so it is mapped to the
// screen before the popup opens.
void TfmDiagramEditor::ShowPopup(const QPoint& pos) {
  FDesigner->UpdateActions();
  FPopupMenu->popup(FDiagram->mapToGlobal(pos));
}

void TfmDiagramEditor::closeEvent(QCloseEvent* event) {
  // CloseQuery may ask whether to save. Cancel, or a save that leaves the document modified,
  // returns false, and the window then stays open.
  if (!FDesigner->CloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
  if (OnClose) OnClose(this);
  // Closed is what ends the event loop in TDiagramEditor::Execute.
  Q_EMIT Closed();
}

void TfmDiagramEditor::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Layout restore, the action refresh and OnNotifyShow run on the first showing only; later
  // showings do only the base handling.
  if (FShown) return;
  FShown = true;
  RestoreLayout();
  FDesigner->UpdateActions();
  if (OnNotifyShow) OnNotifyShow(this);
  if (FDiagram) FDiagram->update();
}

void TfmDiagramEditor::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfmDiagramEditor::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first URL is used, and only when it names a local file; other drops are left
  // unaccepted.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const QString fileName = urls.front().toLocalFile();
  RunGuarded([&] { FDesigner->OpenDiagram(fileName); });
}

// --- TDiagramEditor -----------------------------------------------------------------------------

TDiagramEditor::TDiagramEditor(QObject* owner) : QObject(owner) {}

TDiagramEditor::~TDiagramEditor() = default;

void TDiagramEditor::Execute() {
  // A diagram instance takes precedence over a diagram class; with neither set, the window creates
  // a plain diagram. The window has no parent, so it lives only as long as this unique_ptr.
  std::unique_ptr<TfmDiagramEditor> form = FDiagramInstance ? TfmDiagramEditor::CreateWithInstance(nullptr, FDiagramInstance)
                                           : FDiagramClass  ? TfmDiagramEditor::CreateWithClass(nullptr, FDiagramClass)
                                                            : std::make_unique<TfmDiagramEditor>(nullptr);
  FForm = form.get();
  TfmDiagramEditor* window = form.get();
  window->OnClose = [this](QObject* sender) {
    if (OnCloseDesigner) OnCloseDesigner(sender);
  };
  // OnCreateDesigner sees the window before the save handler, show notifier, library manager and
  // title are assigned, so these later assignments override whatever that handler set for them.
  if (OnCreateDesigner) OnCreateDesigner(window);
  window->SetOnSaveDiagram(OnSaveDiagram);
  window->OnNotifyShow = OnShowDesigner;
  window->SetLibManager(FLibManager);
  window->SetTitle(FTitle);
  QEventLoop loop;
  connect(window, &TfmDiagramEditor::Closed, &loop, &QEventLoop::quit);
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  // Blocks until Closed. FForm is cleared before the unique_ptr destroys the window at the end of
  // the function.
  loop.exec();
  FForm = nullptr;
}
