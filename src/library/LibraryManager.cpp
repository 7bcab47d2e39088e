/*
 * Ties library items to their storage, to the registry of element kinds and to diagrams, and keeps
 * the manager's list of loaded libraries. The manager reaches storage only through its filer, and
 * CheckedFiler raises when none is set. Loads go through RunLoad, which collects the filer's
 * problem list and then calls SyncRegistry whether the load succeeded or threw. SyncRegistry
 * registers each named item held and removes the IDs this manager registered earlier but no longer
 * holds; these are tracked case-folded in FRegisteredIDs. Libraries join FLibs in Adopt and leave
 * it through their destroyed signal. New items are built from a diagram control in AddItem, which
 * fills, files, saves and registers them.
 */
#include "library/LibraryManager.h"

#include "document/ControlRegistry.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/DiagramControl.h"

#include <memory>

namespace {

// Deleter that lets a unique_ptr hand an unfinished item to Free when AddItem returns early or
// throws.
struct TFreeItem {
  void operator()(TDgrLibraryItem* item) const { Free(item); }
};

}  // namespace

// --- TDgrLibraryItem: what needs the manager, the registry or a diagram -----------------------

void TDgrLibraryItem::Save() {
  // An item outside a library, or in a library with no manager, is not saved, and nothing is
  // raised.
  if (FLibrary && FLibrary->Manager()) FLibrary->Manager()->SaveItem(this);
}

TDiagramControl* TDgrLibraryItem::CreateControl(TvxDiagram* diagram) {
  // Raised before FData is used, so a null diagram never reaches CreateControlFromData.
  if (!diagram) throw EInvalidOperation(QStringLiteral("Diagram not specified."));
  // A null result is passed back as it is, with no diagram set.
  TDiagramControl* control = diagram->CreateControlFromData(FData, ControlID());
  if (control) control->SetDiagram(diagram);
  return control;
}

void TDgrLibraryItem::RegisterItem() const {
  // Unnamed items are never registered; SyncRegistry skips them as well, so they never enter
  // FRegisteredIDs.
  if (FItemName.isEmpty()) return;
  TRegDControls& registry = DControlRegistry();
  TRegDControl* entry = registry.FindByID(ControlID());
  // An existing entry with the same ID is reused and overwritten, so registering again after a
  // reload updates caption, data and glyph instead of adding a second entry.
  if (!entry) entry = registry.Add();
  entry->SetDControlID(ControlID());
  entry->SetDControlClass(&TDiagramBlock::staticMetaObject);
  // The caption falls back to the item name: an item named "Pump" with no caption shows "Pump".
  entry->SetCaption(FCaption.isEmpty() ? FItemName : FCaption);
  entry->SetCategory(FCategory);
  entry->SetData(FData);
  entry->SetGlyph(FGlyph.get());
  // UseGlyph is on only when the glyph holds a picture, so otherwise PaletteImage falls back to
  // the named glyphs.
  entry->SetUseGlyph(!FGlyph->Empty());
}

void TDgrLibraryItem::UnregisterItem() const { DControlRegistry().Remove(ControlID()); }

void TDgrLibrary::DeleteItem(TDgrLibraryItem* item) {
  // Without a manager the call does nothing; with one, the manager's filer deletes the item's
  // storage.
  if (FManager && item) FManager->DeleteItem(item);
}

// --- TDgrLibraryManager -------------------------------------------------------------------------

TDgrLibraryManager::TDgrLibraryManager(QObject* owner) : TComponent(owner) {}

// The loop depends on the destroyed connection made in Adopt; a library that stayed in FLibs after
// Free would keep the loop from ending.
TDgrLibraryManager::~TDgrLibraryManager() {
  while (!FLibs.empty()) Free(FLibs.back());  // each library leaves the list as it goes
}

// The base Loaded runs first; AutoLoad then starts a full load, which raises when no filer is set.
void TDgrLibraryManager::Loaded() {
  TComponent::Loaded();
  if (FAutoLoad) LoadLibraries();
}

TDgrLibraryFiler* TDgrLibraryManager::CheckedFiler() const {
  // Every storage operation of the manager passes through this check.
  if (!FFiler) throw EDiagramException(QStringLiteral("Filer object not specified for diagram library manager."));
  return FFiler;
}

void TDgrLibraryManager::Adopt(TDgrLibrary* library) {
  // With FManager set, the library's own Save and DeleteItem calls reach this manager's filer.
  library->FManager = this;
  FLibs.push_back(library);
  // The handler keeps FLibs free of freed libraries, whoever frees them; because it is connected
  // with this as the context, Qt drops the connection once the manager is destroyed.
  connect(library, &QObject::destroyed, this,
          [this, library] { FLibs.erase(std::remove(FLibs.begin(), FLibs.end(), library), FLibs.end()); });
}

void TDgrLibraryManager::LoadLibraries() {
  // Checked before the old libraries are freed, so a missing filer leaves the current libraries in
  // place.
  TDgrLibraryFiler* filer = CheckedFiler();
  while (!FLibs.empty()) Free(FLibs.back());
  // Registry entries of the freed libraries stay until SyncRegistry inside RunLoad removes those
  // whose IDs were not loaded again.
  RunLoad(filer, [&] {
    QStringList names;
    filer->GetLibraryNames(names);
    for (const QString& name : names) {
      auto* library = Create<TDgrLibrary>();
      // Adopted before it is loaded, so a library whose load throws is still held and gets freed
      // by the next LoadLibraries or by the destructor.
      Adopt(library);
      library->SetLibraryName(name);
      filer->LoadLibrary(library);
    }
  });
}

void TDgrLibraryManager::RunLoad(TDgrLibraryFiler* filer, const std::function<void()>& load) {
  // Discards problems left over from earlier filer calls, so FLoadProblems holds only those of
  // this load.
  filer->TakeLoadProblems();
  auto finish = [&] {
    FLoadProblems = filer->TakeLoadProblems();
    SyncRegistry();
  };
  try {
    load();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TDgrLibraryManager::SyncRegistry() {
  // IDs are case-folded so that two IDs differing only in letter case count as one entry, matching
  // FRegisteredIDs.
  QSet<QString> held;
  for (TDgrLibrary* library : FLibs)
    for (int i = 0; i < library->Count(); ++i) {
      const TDgrLibraryItem* item = library->Items(i);
      if (item->ItemName().isEmpty()) continue;
      item->RegisterItem();
      held.insert(item->ControlID().toCaseFolded());
    }
  // Only IDs this manager registered are removed. Example: FRegisteredIDs {a, b} and held {b, c}:
  // a is removed and FRegisteredIDs becomes {b, c}.
  for (const QString& id : std::as_const(FRegisteredIDs))
    if (!held.contains(id)) DControlRegistry().Remove(id);
  FRegisteredIDs = held;
  // Fires on every sync, even when nothing changed.
  if (OnLibrariesChanged) OnLibrariesChanged();
}

TDgrLibrary* TDgrLibraryManager::LibraryByName(const QString& name) const {
  for (TDgrLibrary* library : FLibs)
    if (library->LibraryName().compare(name, Qt::CaseInsensitive) == 0) return library;
  return nullptr;
}

TDgrLibrary* TDgrLibraryManager::Libraries(int index) const {
  // Index -1 or LibraryCount() raises; with 2 libraries, index 2 gives "List index out of bounds
  // (2)".
  if (index < 0 || index >= LibraryCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FLibs[static_cast<size_t>(index)];
}

TDgrLibrary* TDgrLibraryManager::CreateLibrary(const QString& name) {
  // The name is matched ignoring case; a library found this way is returned without touching
  // storage.
  if (TDgrLibrary* existing = LibraryByName(name)) return existing;
  TDgrLibraryFiler* filer = CheckedFiler();
  auto* library = Create<TDgrLibrary>();
  library->SetLibraryName(name);
  try {
    filer->CreateLibrary(library);
  } catch (...) {
    // A library the filer could not create is freed before it is adopted, so it never enters
    // FLibs.
    Free(library);
    throw;
  }
  Adopt(library);
  return library;
}

void TDgrLibraryManager::DeleteLibrary(const QString& name) {
  TDgrLibraryFiler* filer = CheckedFiler();
  TDgrLibrary* library = LibraryByName(name);
  if (!library) return;
  try {
    filer->DeleteLibrary(library);
  } catch (...) {
    // What could not be deleted stays; the library shows what is left of it.
    RunLoad(filer, [&] { filer->LoadLibrary(library); });
    throw;
  }
  // Free removes the library from FLibs through its destroyed signal; SyncRegistry then drops the
  // registry entries of the deleted items.
  Free(library);
  SyncRegistry();
}

void TDgrLibraryManager::ReloadLibrary(const QString& name) {
  TDgrLibraryFiler* filer = CheckedFiler();
  // An unknown name is ignored silently, while a missing filer still raises.
  if (TDgrLibrary* library = LibraryByName(name)) RunLoad(filer, [&] { filer->LoadLibrary(library); });
}

void TDgrLibraryManager::GetLibraryNames(QStringList& names) { CheckedFiler()->GetLibraryNames(names); }

void TDgrLibraryManager::SaveItem(TDgrLibraryItem* item) { CheckedFiler()->SaveItem(item); }

void TDgrLibraryManager::DeleteItem(TDgrLibraryItem* item) { CheckedFiler()->DeleteItem(item); }

TDgrLibraryItem* TDgrLibraryManager::AddItem(TDiagramControl* control, TDgrLibrary* proposed,
                                             const std::function<bool(TDgrLibraryItem*, TDgrLibrary*&)>& fill) {
  // A control whose diagram is not a TvxDiagram counts as being in no diagram.
  auto* diagram = control ? dynamic_cast<TvxDiagram*>(control->Diagram()) : nullptr;
  if (!diagram) return nullptr;
  // A grouped control is stored through its master group, so the item holds the whole group.
  if (control->IsMember()) control = control->MasterGroup();
  // Until release, any early return or exception frees the item.
  std::unique_ptr<TDgrLibraryItem, TFreeItem> item(Create<TDgrLibraryItem>());
  item->SetData(diagram->GetControlAsText(control));
  TDgrLibrary* library = proposed;
  // fill may change the target library; a cancelled fill or a null library ends without an item.
  if (!fill(item.get(), library) || !library) return nullptr;
  library->AddItem(item.get());
  item->Save();
  item->RegisterItem();
  // The ID is recorded only when the library belongs to this manager, so that a later SyncRegistry
  // here can unregister it.
  if (library->Manager() == this) {
    FRegisteredIDs.insert(item->ControlID().toCaseFolded());
    if (OnLibrariesChanged) OnLibrariesChanged();
  }
  // release stops the deleter from freeing the item, which the library now holds.
  return item.release();
}

TDgrLibraryItem* TDgrLibraryManager::CreateItemDlg(TDiagramControl* control) {
  if (!control || !control->Diagram() || !ItemDialog) return nullptr;
  // With no libraries, a "Default" library is created and stored before the dialog opens, and it
  // stays even if the dialog is cancelled.
  TDgrLibrary* proposed = FLibs.empty() ? CreateLibrary(QStringLiteral("Default")) : FLibs.front();
  return AddItem(control, proposed,
                 [this](TDgrLibraryItem* item, TDgrLibrary*& library) { return ItemDialog(item, this, library); });
}

TDgrLibraryItem* TDgrLibraryManager::AddControl(TDiagramControl* control, const QString& libraryName,
                                                const QString& caption, const QString& category) {
  if (!control || !control->Diagram()) return nullptr;
  TDgrLibrary* library = CreateLibrary(libraryName);
  // The proposed library is kept as it is, and this fill never cancels.
  return AddItem(control, library, [&](TDgrLibraryItem* item, TDgrLibrary*&) {
    item->SetCaption(caption);
    item->SetCategory(category);
    return true;
  });
}
