#pragma once
// The library manager: owns the loaded libraries, creates and deletes them through its
// filer, and keeps the registry of element kinds in step with the items it loaded (entries
// "LIB_" + item name; vanished items leave the registry).

#include "library/LibraryFilers.h"
#include "library/LibraryItems.h"

#include <QPointer>
#include <QSet>
#include <functional>

// Asks the user for an item's caption, category and glyph and the library to put it in
// (library starts as the proposed one). false: cancelled.
using TLibraryItemDialog =
    std::function<bool(TDgrLibraryItem* item, TDgrLibraryManager* manager, TDgrLibrary*& library)>;

class TDgrLibraryManager : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TDgrLibraryFiler* Filer READ Filer WRITE SetFiler)
  Q_PROPERTY(bool AutoLoad READ AutoLoad WRITE SetAutoLoad)
  DGR_DEFAULT(AutoLoad, true)
public:
  explicit TDgrLibraryManager(QObject* owner = nullptr);
  ~TDgrLibraryManager() override;

  TDgrLibraryFiler* Filer() const { return FFiler; }
  void SetFiler(TDgrLibraryFiler* filer) { FFiler = filer; }
  bool AutoLoad() const { return FAutoLoad; }
  void SetAutoLoad(bool autoLoad) { FAutoLoad = autoLoad; }
  // Runs LoadLibraries when AutoLoad is set.
  void Loaded() override;

  // Called after the set of registered items changed (palettes rebuild from the registry).
  std::function<void()> OnLibrariesChanged;
  // Runs the item dialog of "Add to Library"; without one, CreateItemDlg adds nothing.
  TLibraryItemDialog ItemDialog;

  // Forgets the libraries held, loads every stored library and registers their items; items
  // registered before that are gone now leave the registry.
  void LoadLibraries();
  // Items the last load could not read, one line per file.
  const QStringList& LoadProblems() const { return FLoadProblems; }
  TDgrLibrary* LibraryByName(const QString& name) const;
  int LibraryCount() const { return static_cast<int>(FLibs.size()); }
  TDgrLibrary* Libraries(int index) const;
  // The library of that name (letter case ignored), created with its storage when new.
  TDgrLibrary* CreateLibrary(const QString& name);
  void DeleteLibrary(const QString& name);
  void ReloadLibrary(const QString& name);
  void GetLibraryNames(QStringList& names);

  // "Add to Library": a new item holding control (with its group members), put into the
  // library the dialog chooses, saved and registered. nullptr when control is in no diagram
  // or the dialog is cancelled; failures propagate and leave no item behind.
  TDgrLibraryItem* CreateItemDlg(TDiagramControl* control);
  // The same without a dialog: the item gets caption and category and goes into library
  // (created when missing).
  TDgrLibraryItem* AddControl(TDiagramControl* control, const QString& libraryName, const QString& caption,
                              const QString& category);

  // Through the filer; raises EDiagramException without one.
  void SaveItem(TDgrLibraryItem* item);
  void DeleteItem(TDgrLibraryItem* item);
  TDgrLibraryFiler* CheckedFiler() const;

private:
  void Adopt(TDgrLibrary* library);
  // Registers every item held and unregisters what this manager registered before but no
  // longer holds; tells OnLibrariesChanged.
  void SyncRegistry();
  // Runs a load through the filer; on every path keeps the problems it met and syncs.
  void RunLoad(TDgrLibraryFiler* filer, const std::function<void()>& load);
  TDgrLibraryItem* AddItem(TDiagramControl* control, TDgrLibrary* proposed,
                           const std::function<bool(TDgrLibraryItem*, TDgrLibrary*&)>& fill);

  QPointer<TDgrLibraryFiler> FFiler;
  std::vector<TDgrLibrary*> FLibs;
  bool FAutoLoad = true;
  QStringList FLoadProblems;
  QSet<QString> FRegisteredIDs;  // case-folded
};
