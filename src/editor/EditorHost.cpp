/*
 * Runs the standalone diagram designer. RunDiagramEditorProgram reads the command line into a
 * TDiagramEditorHost. The host builds the library filer, the library manager and the editor,
 * registers the element kinds and loads the libraries. When the designer form is created, the host
 * configures its diagram and adds the About menu, the recent files menu and document recovery. The
 * form's actions and their menu paths also feed a shortcut table, which is shown in a dialog or
 * written to stdout with --list-shortcuts.
 */
#include "editor/EditorHost.h"

#include "editor/Autosave.h"
#include "editor/RecentFiles.h"

#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "families/DiagramFamilies.h"
#include "interaction/MouseInteraction.h"
#include "library/LibraryFolders.h"
#include "pages/Printers.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/WindowApplication.h"
#include "widgets/DiagramPrompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#ifndef DIAGRAM_EDITOR_VERSION
// This fallback is used when the build defines no version, and TEditorProgramInfo::Version returns
// it.
#define DIAGRAM_EDITOR_VERSION "0.0.0"
#endif
#ifndef DIAGRAM_SOURCE_DIR
// With this empty fallback, the third user guide candidate becomes "/README.md" at the file system
// root.
#define DIAGRAM_SOURCE_DIR ""
#endif

QString TEditorProgramInfo::Name() { return QStringLiteral("Diagram Editor"); }
QString TEditorProgramInfo::Version() { return QStringLiteral(DIAGRAM_EDITOR_VERSION); }
QString TEditorProgramInfo::Licence() {
  return QStringLiteral("GNU Lesser General Public License, version 3 or later");
}

// The designer's diagram settings. DesignerCreated applies them to the form's first diagram, and
// the OnConfigureDiagram hook applies them again to a cleared diagram on New.
void ConfigureDesignerDiagram(TvxDiagram& diagram) {
  diagram.LeftRuler()->SetVisible(true);
  diagram.TopRuler()->SetVisible(true);
  diagram.SnapGrid()->SetStyle(gsRuler);
  diagram.SnapGrid()->Pen()->SetColor(MakeColor(0xC0C0C0));
  diagram.SnapGrid()->SetSnapToRuler(true);
  diagram.SnapGrid()->SetVisible(true);
  diagram.SetMouseWheelMode(mwVertical);
  diagram.SetShowCrossIndicators(true);
  diagram.SetColor(clWhite);
  diagram.Font()->SetName(QStringLiteral("Tahoma"));
  diagram.SetDragStyle(dsShape);
  diagram.SetHandlesStyle(hsVisio);
  diagram.SetWheelZoom(true);
  diagram.SetAutoPage(true);
  diagram.PageLines()->SetVisible(true);
  // After the configuration: a first Undo must not switch it off again.
  diagram.ClearUndoStack();
}

// --- Shortcut table ----------------------------------------------------------------------------

namespace {

// Records, for each non-separator action, its path of captions with ampersands removed, and
// descends into submenus. For example, a submenu under File gets "File > Recent files", and its
// entries get paths one level deeper.
void CollectMenuPaths(const QMenu* menu, const QString& path, std::map<const QAction*, QString>& paths) {
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    const QString caption = QString(action->text()).remove(QLatin1Char('&'));
    const QString here = path + QStringLiteral(" > ") + caption;
    // The first path found wins. Because the menu bar is walked before the popup, an action in
    // both keeps its menu bar path.
    if (!paths.contains(action)) paths[action] = here;
    if (const QMenu* sub = action->menu()) CollectMenuPaths(sub, here, paths);
  }
}

}  // namespace

// Builds one entry for each action registered on the form itself, not for each menu item. An
// action found in no walked menu is labelled "(tool bar)".
std::vector<TShortcutEntry> ShortcutEntries(const TfmDiagramEditor& form) {
  std::map<const QAction*, QString> paths;
  for (const QAction* top : form.menuBar()->actions())
    if (const QMenu* menu = top->menu()) CollectMenuPaths(menu, QString(top->text()).remove(QLatin1Char('&')), paths);
  if (const QMenu* popup = form.PopupMenu()) CollectMenuPaths(popup, QStringLiteral("Diagram popup"), paths);
  std::vector<TShortcutEntry> entries;
  for (const QAction* action : form.actions()) {
    TShortcutEntry entry;
    entry.Name = action->objectName();
    entry.Caption = QString(action->text()).remove(QLatin1Char('&'));
    for (const QKeySequence& key : action->shortcuts()) entry.Shortcuts << key.toString(QKeySequence::PortableText);
    // Any context other than ApplicationShortcut or WidgetShortcut, such as WindowShortcut, is
    // reported as "designer window".
    entry.Scope = action->shortcutContext() == Qt::ApplicationShortcut ? QStringLiteral("application")
                  : action->shortcutContext() == Qt::WidgetShortcut    ? QStringLiteral("diagram")
                                                                       : QStringLiteral("designer window");
    const auto it = paths.find(action);
    entry.MenuPath = it == paths.end() ? QStringLiteral("(tool bar)") : it->second;
    entries.push_back(entry);
  }
  return entries;
}

// Tab-separated text with one header line and one line per entry, with several shortcuts joined by
// ", ".
QString ShortcutTableText(const std::vector<TShortcutEntry>& entries) {
  QString text;
  QTextStream out(&text);
  out << "Action\tCaption\tShortcuts\tScope\tMenu\n";
  for (const TShortcutEntry& e : entries)
    out << e.Name << '\t' << e.Caption << '\t' << e.Shortcuts.join(QStringLiteral(", ")) << '\t' << e.Scope << '\t'
        << e.MenuPath << '\n';
  return text;
}

// --- Host ----------------------------------------------------------------------------------------

TDiagramEditorHost::TDiagramEditorHost(QObject* parent) : QObject(parent) {
  // AutoLoad is off, so the libraries are loaded only by the explicit LoadLibraries call in
  // Prepare, after the element kinds are registered.
  DgrLibraryFolderFiler1 = Create<TDgrLibraryFolderFiler>(this);
  DgrLibraryFolderFiler1->SetDefaultExt(QStringLiteral(".dgo"));
  DgrLibraryManager1 = Create<TDgrLibraryManager>(this);
  DgrLibraryManager1->SetFiler(DgrLibraryFolderFiler1);
  DgrLibraryManager1->SetAutoLoad(false);
  DiagramEditor1 = new TDiagramEditor(this);
  DiagramEditor1->SetTitle(QStringLiteral("Diagram Designer"));
  DiagramEditor1->SetLibManager(DgrLibraryManager1);
  // Closing the designer ends the application's event loop.
  DiagramEditor1->OnCloseDesigner = [](QObject*) { QCoreApplication::quit(); };
  // The user guide is opened through this function object, so assigning another one changes how it
  // is opened.
  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

TDiagramEditorHost::~TDiagramEditorHost() = default;

// The registration calls come before LoadLibraries, so the library items are read once their kinds
// are known.
void TDiagramEditorHost::Prepare(const QString& baseFolder) {
  // Picture formats come with the element kinds, before any library item icon is read.
  InitializeDiagramLibrary();
  RegisterDiagramFamilies();
  InstallMouseInteraction();
  InitializeDiagramPrinting();
  // An empty base folder selects the standard library folders; otherwise only the given folder is
  // used.
  if (baseFolder.isEmpty()) {
    UseLibraryFolders(*DgrLibraryFolderFiler1, StandardLibraryFolders());
  } else {
    DgrLibraryFolderFiler1->SetBaseFolder(baseFolder);
  }
  DgrLibraryManager1->LoadLibraries();
}

void TDiagramEditorHost::Start() {
  Prepare();
  // The hook is set before Execute so that it is in place when the designer form is created.
  DiagramEditor1->OnCreateDesigner = [this](QObject* sender) { DesignerCreated(sender); };
  DiagramEditor1->Execute();
}

void TDiagramEditorHost::DesignerCreated(QObject* sender) {
  auto* form = qobject_cast<TfmDiagramEditor*>(sender);
  // A sender that is not a TfmDiagramEditor is ignored.
  if (!form) return;
  TdmDgrEditorActions* actions = form->Actions();
  actions->OnConfigureDiagram = [](TvxDiagram& diagram) { ConfigureDesignerDiagram(diagram); };
  ConfigureDesignerDiagram(*form->Diagram());
  // The document state is reset after ConfigureDesignerDiagram has changed the diagram.
  actions->DocumentState()->Reset(true);
  AddAboutMenu(*form);
  AddRecentFiles(*form);
  // RecoveryFolder is used when it is set, otherwise the standard folder, with AutosaveInterval as
  // the interval.
  auto* recovery = new TDocumentRecovery(
      actions, RecoveryFolder.isEmpty() ? TDocumentRecovery::StandardFolder() : RecoveryFolder, AutosaveInterval, form);
  // Once the designer shows: work left by an editor that did not end cleanly, then the file
  // named on the command line.
  QTimer::singleShot(0, form, [recovery, actions, file = FileToOpen] {
    // If OfferRestore does not complete normally, restored stays false and the command-line file
    // is still tried. A successful restore takes precedence over that file.
    bool restored = false;
    RunGuarded([&] { restored = recovery->OfferRestore(); });
    if (!restored && !file.isEmpty()) RunGuarded([&] { actions->OpenDiagram(file); });
  });
  if (QuitWhenIdle) CloseWhenIdle(*form);
}

void TDiagramEditorHost::CloseWhenIdle(TfmDiagramEditor& form) {
  // The first idle run after the window is shown (and has painted): the program is ready.
  auto hook = std::make_shared<int>(0);
  *hook = TIdleHooks::Add(&form, [&form, hook] {
    // Idle runs that happen before the window is visible are skipped and leave the hook in place.
    if (!form.isVisible()) return;
    TIdleHooks::Remove(*hook);
    // The close is posted to the event loop instead of being done inside the idle hook.
    QTimer::singleShot(0, &form, [&form] { form.close(); });
  });
}

void TDiagramEditorHost::AddRecentFiles(TfmDiagramEditor& form) {
  // A single TRecentFiles list is shared by every designer form that this host sets up.
  if (!RecentFiles) RecentFiles = std::make_shared<TRecentFiles>();
  TdmDgrEditorActions* actions = form.Actions();
  actions->OnFileUsed = [recent = RecentFiles](const QString& fileName) { recent->Add(fileName); };
  QMenu* file = form.menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
  // Without a "FileMenu" object, files are still recorded through OnFileUsed, but no submenu is
  // added.
  if (!file) return;
  auto* recentMenu = new QMenu(QStringLiteral("Recent files"), file);
  recentMenu->setObjectName(QStringLiteral("RecentFilesMenu"));
  // The submenu and then a separator are inserted before Page Setup, so the separator sits between
  // them.
  file->insertMenu(actions->Action(QStringLiteral("acPageSetup")), recentMenu);
  file->insertSeparator(actions->Action(QStringLiteral("acPageSetup")));
  // The menu is refilled each time it opens, so it includes files added since it was last shown.
  connect(recentMenu, &QMenu::aboutToShow, recentMenu, [recentMenu, actions, recent = RecentFiles] {
    recent->FillMenu(recentMenu, [actions, recent](const QString& path) {
      RunGuarded([&] {
        try {
          actions->OpenDiagram(path);
        } catch (...) {
          recent->Remove(path);  // gone or unreadable: not offered again
          // The rethrow lets RunGuarded still receive the failure after the path is dropped.
          throw;
        }
      });
    });
  });
}

// Returns the first existing candidate, in order: next to the executable, the installed share/doc
// folder, then the source folder. Returns an empty string when none exists.
QString TDiagramEditorHost::UserGuidePath() {
  const QString executable = QCoreApplication::applicationDirPath();
  const QStringList candidates = {
      executable + QStringLiteral("/README.md"),
      executable + QStringLiteral("/../share/doc/diagram-editor/README.md"),
      QStringLiteral(DIAGRAM_SOURCE_DIR) + QStringLiteral("/README.md"),
  };
  for (const QString& candidate : candidates)
    if (QFileInfo::exists(candidate))
      return QDir::cleanPath(candidate);
  return {};
}

void TDiagramEditorHost::AddAboutMenu(TfmDiagramEditor& form) {
  QMenu* about = form.menuBar()->addMenu(QStringLiteral("About"));
  about->setObjectName(QStringLiteral("AboutMenu"));
  QAction* guide = about->addAction(QStringLiteral("User guide"), this, [this] {
    const QString path = UserGuidePath();
    if (path.isEmpty()) DiagramPrompts().ShowError(QStringLiteral("The user guide is not installed."));
    else OpenUrl(QUrl::fromLocalFile(path));
  });
  guide->setObjectName(QStringLiteral("acUserGuide"));
  QAction* keys = about->addAction(QStringLiteral("Keyboard Shortcuts"), this, [this, &form] { ShowShortcuts(form); });
  keys->setObjectName(QStringLiteral("acKeyboardShortcuts"));
  about->addSeparator();
  QAction* box = about->addAction(QStringLiteral("About..."), this, [this] { ShowAbout(); });
  box->setObjectName(QStringLiteral("acAbout"));
}

void TDiagramEditorHost::ShowAbout() {
  DiagramPrompts().ShowInformation(
      QStringLiteral("About %1").arg(TEditorProgramInfo::Name()),
      QStringLiteral("%1\nVersion %2\n\nLicence: %3")
          .arg(TEditorProgramInfo::Name(), TEditorProgramInfo::Version(), TEditorProgramInfo::Licence()));
}

// A modal, read-only table with one row per entry. The Caption is shown as the Command column, and
// the action's Name is not shown.
void TDiagramEditorHost::ShowShortcuts(TfmDiagramEditor& form) {
  const std::vector<TShortcutEntry> entries = ShortcutEntries(form);
  QDialog dialog(&form);
  dialog.setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
  auto* table = new QTableWidget(static_cast<int>(entries.size()), 4, &dialog);
  table->setHorizontalHeaderLabels({QStringLiteral("Command"), QStringLiteral("Shortcuts"), QStringLiteral("Scope"),
                                    QStringLiteral("Menu")});
  for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
    const TShortcutEntry& e = entries[static_cast<size_t>(row)];
    const QString cells[] = {e.Caption, e.Shortcuts.join(QStringLiteral(", ")), e.Scope, e.MenuPath};
    for (int column = 0; column < 4; ++column) table->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
  table->horizontalHeader()->setStretchLastSection(true);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(table);
  dialog.resize(720, 480);
  dialog.exec();
}

int RunDiagramEditorProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(TEditorProgramInfo::Name());
  QApplication::setApplicationVersion(TEditorProgramInfo::Version());
  // Errors are shown in a message box. An Exception's own Message is preferred; otherwise what()
  // is decoded as local 8-bit text.
  SetApplicationExceptionHandler([](const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    DiagramPrompts().ShowError(own ? own->Message() : QString::fromLocal8Bit(error.what()));
  });
  const QStringList arguments = QApplication::arguments();
  TDiagramEditorHost host;
  // This mode builds a bare form without calling Start or Prepare, writes the table as UTF-8 to
  // stdout, and returns 0 before any event loop runs.
  if (arguments.contains(QStringLiteral("--list-shortcuts"))) {
    InitializeDiagramLibrary();
    TfmDiagramEditor form;
    host.AddAboutMenu(form);
    const QByteArray table = ShortcutTableText(ShortcutEntries(form)).toUtf8();
    std::fwrite(table.constData(), 1, static_cast<size_t>(table.size()), stdout);
    return 0;
  }
  // Each argument that does not start with "--" overwrites FileToOpen, so the last one wins; for
  // example, "a.dgr b.dgr" opens b.dgr.
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (!arguments[i].startsWith(QStringLiteral("--"))) host.FileToOpen = arguments[i];
  host.QuitWhenIdle = arguments.contains(QStringLiteral("--quit-when-idle"));
  // The program's users get the editing aids; hosts embedding the widget choose for themselves.
  DefaultInteractionOptions().LinesFollowDrags = true;
  DefaultInteractionOptions().AlignmentGuides = true;
  host.Start();
  return 0;
}
