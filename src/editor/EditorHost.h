#pragma once
// The program around the designer: a hidden host that points the library manager at the
// library folders, loads the libraries, registers every element kind and picture format,
// and runs the designer modally with its start configuration and an "About" menu. Closing
// the designer ends the program.

#include "editor/DiagramEditor.h"
#include "library/LibraryFilers.h"
#include "library/LibraryManager.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class TRecentFiles;

class QMenuBar;

// Name, version and licence shown by the About box and the command line.
struct TEditorProgramInfo {
  static QString Name();
  static QString Version();
  static QString Licence();
};

// What a designer's diagram starts with: rulers, a ruler-style grid, page lines, wheel zoom,
// automatic pages and the handle style. The undo history starts after it.
void ConfigureDesignerDiagram(TvxDiagram& diagram);

// One line per action: name, caption, shortcuts, scope and where the menus carry it.
struct TShortcutEntry {
  QString Name;
  QString Caption;
  QStringList Shortcuts;
  QString Scope;
  QString MenuPath;
};
std::vector<TShortcutEntry> ShortcutEntries(const TfmDiagramEditor& form);
QString ShortcutTableText(const std::vector<TShortcutEntry>& entries);

class TDiagramEditorHost : public QObject {
  Q_OBJECT
public:
  explicit TDiagramEditorHost(QObject* parent = nullptr);
  ~TDiagramEditorHost() override;

  TDiagramEditor* DiagramEditor1;
  TDgrLibraryManager* DgrLibraryManager1;
  TDgrLibraryFolderFiler* DgrLibraryFolderFiler1;

  // Registers the element kinds and picture formats and loads the libraries (once per
  // process for the registrations). libraryFolders: where libraries live (the standard
  // folders when empty).
  void Prepare(const QString& baseFolder = {});
  // Prepare, then runs the designer until it closes.
  void Start();
  // The designer-creation handler: start configuration, file to open, About menu.
  void DesignerCreated(QObject* sender);

  // A file to open once the designer is up (command line).
  QString FileToOpen;
  // Closes the designer as soon as it is shown and the program is idle (start-up timing).
  bool QuitWhenIdle = false;
  // Where unsaved work is written for recovery (the per-user folder unless set), and how often.
  QString RecoveryFolder;
  int AutosaveInterval = 60000;
  // The recent files list (the user's settings unless set before the designer is created).
  std::shared_ptr<TRecentFiles> RecentFiles;
  // Puts the "Recent files" submenu into the File menu and keeps the list current.
  void AddRecentFiles(TfmDiagramEditor& form);
  // Opens a document or address with the desktop (injectable for tests).
  std::function<void(const QUrl&)> OpenUrl;
  // Where the user guide shipped with the program is, or empty.
  static QString UserGuidePath();
  void AddAboutMenu(TfmDiagramEditor& form);
  void CloseWhenIdle(TfmDiagramEditor& form);
  void ShowAbout();
  void ShowShortcuts(TfmDiagramEditor& form);
};

// The program: "--list-shortcuts" prints the shortcut table and exits; "--quit-when-idle"
// closes the designer once it is shown and idle; a file name argument is opened. Answers the exit code.
int RunDiagramEditorProgram(int argc, char** argv);
