#pragma once
// Block libraries in memory: named sets of ready-made elements the user saved from a diagram.
// An item holds its element as diagram text (the single-element copy of the clipboard), a
// caption, a category and a glyph; a library owns its items, a manager owns its libraries.

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Pictures.h"
#include "streaming/ComponentStream.h"

#include <QString>
#include <memory>
#include <vector>

// Failures of the library code ("Filer object not specified for diagram library manager.").
class EDiagramException : public Exception { using Exception::Exception; };

class TDgrLibrary;
class TDgrLibraryManager;
class TDiagramControl;
class TvxDiagram;

class TDgrLibraryItem : public TComponent, public IChildStreamPolicy {
  Q_OBJECT
  Q_PROPERTY(QString ItemName READ ItemName WRITE SetItemName)
  Q_PROPERTY(QString Category READ Category WRITE SetCategory)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(TPicture* Glyph READ Glyph WRITE SetGlyph)
  Q_PROPERTY(QString Data READ Data WRITE SetData)
public:
  explicit TDgrLibraryItem(QObject* owner = nullptr);
  ~TDgrLibraryItem() override;

  QString ItemName() const { return FItemName; }
  void SetItemName(const QString& name) { FItemName = name; }
  QString Category() const { return FCategory; }
  void SetCategory(const QString& category) { FCategory = category; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption) { FCaption = caption; }
  TPicture* Glyph() const { return FGlyph.get(); }
  // Copies the given picture (nullptr empties the glyph).
  void SetGlyph(const TPicture* glyph);
  QString Data() const { return FData; }
  void SetData(const QString& data) { FData = data; }
  TDgrLibrary* OwnerLibrary() const { return FLibrary; }

  // The registry ID of the item: "LIB_" followed by the item name.
  QString ControlID() const { return QStringLiteral("LIB_") + FItemName; }
  // The file the item was read from or written to, as found on disk (empty: none yet).
  QString StoragePath() const { return FStoragePath; }
  void SetStoragePath(const QString& path) { FStoragePath = path; }

  // From another item: item name, category, caption, glyph and data (not the library);
  // anything else is ignored.
  void Assign(const TPersistent* source) override;

  // Saves the item through the filer of its library's manager; nothing when it has none.
  void Save();
  // A new element from the stored data (see CreateDControlByID), put into diagram.
  TDiagramControl* CreateControl(TvxDiagram* diagram);
  // The registry entry "LIB_" + item name, found or appended and filled from the item;
  // nothing for an item without name.
  void RegisterItem() const;
  void UnregisterItem() const;

  // An item file holds no children.
  bool AcceptsChildClass(const QMetaObject*) const override { return false; }
  QString NameForClashingChild(QObject*, const QString&) override { return {}; }

private:
  friend class TDgrLibrary;
  QString FCaption;
  QString FCategory;
  std::unique_ptr<TPicture> FGlyph;
  QString FData;
  TDgrLibrary* FLibrary = nullptr;
  QString FItemName;
  QString FStoragePath;
};

class TDgrLibrary : public TComponent {
  Q_OBJECT
public:
  explicit TDgrLibrary(QObject* owner = nullptr);
  ~TDgrLibrary() override;

  QString LibraryName() const { return FLibraryName; }
  void SetLibraryName(const QString& name) { FLibraryName = name; }
  TDgrLibraryManager* Manager() const { return FManager; }
  // The folder (or other storage) the library was found in or created at; empty: none yet.
  QString StoragePath() const { return FStoragePath; }
  void SetStoragePath(const QString& path) { FStoragePath = path; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

  // A new item of this library.
  TDgrLibraryItem* NewItem();
  // Appends an item made elsewhere (the library takes it over from its former library).
  void AddItem(TDgrLibraryItem* item);
  int Count() const { return static_cast<int>(FLibItems.size()); }
  // Raises EListError for an index outside 0..Count-1.
  TDgrLibraryItem* Items(int index) const;
  // The first item of that category and item name (letter case ignored), or nullptr.
  TDgrLibraryItem* FindItem(const QString& category, const QString& itemName) const;
  TDgrLibraryItem* FindItemByName(const QString& itemName) const;
  // Deletes the item's stored form through the manager's filer; the item stays listed
  // until the library is reloaded.
  void DeleteItem(TDgrLibraryItem* item);
  // Destroys all items.
  void Clear();

private:
  friend class TDgrLibraryItem;
  friend class TDgrLibraryManager;
  void Forget(TDgrLibraryItem* item);
  std::vector<TDgrLibraryItem*> FLibItems;
  QString FLibraryName;
  TDgrLibraryManager* FManager = nullptr;
  QString FStoragePath;
  bool FReadOnly = false;
};
