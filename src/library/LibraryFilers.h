#pragma once
// Storage of block libraries. The folder filer keeps each library as a folder "dlib_" + name
// under its base folder and each item as a ".dgo" file named by the item name. Further
// folders (beside the program, installed read-only with it) can be listed after the base
// folder; new libraries always go to the base folder.

#include "platform/Component.h"

#include <QString>
#include <QStringList>
#include <vector>

class TDgrLibrary;
class TDgrLibraryItem;

class TDgrLibraryFiler : public TComponent {
  Q_OBJECT
public:
  explicit TDgrLibraryFiler(QObject* owner = nullptr) : TComponent(owner) {}

  // Clears names and fills it with the names of the stored libraries.
  virtual void GetLibraryNames(QStringList& names) = 0;
  // Reads the stored item named item->ItemName() of item's library into item; false when
  // there is none. A damaged item raises its error and leaves item as it was.
  virtual bool LoadItem(TDgrLibraryItem* item) = 0;
  // Writes item into its library's storage, deriving its item name from the caption first
  // when it has none.
  virtual bool SaveItem(TDgrLibraryItem* item) = 0;
  virtual void DeleteItem(TDgrLibraryItem* item) = 0;
  // Clears library and fills it with its stored items; damaged ones are left out and told
  // through LoadProblems.
  virtual void LoadLibrary(TDgrLibrary* library) = 0;
  virtual void CreateLibrary(TDgrLibrary* library) = 0;
  virtual void DeleteLibrary(TDgrLibrary* library) = 0;

  // One line per stored item that could not be read since the last call ("file: message").
  QStringList TakeLoadProblems();

protected:
  void AddLoadProblem(const QString& where, const QString& message);

private:
  QStringList FLoadProblems;
};

class TDgrLibraryFolderFiler : public TDgrLibraryFiler {
  Q_OBJECT
  Q_PROPERTY(QString BaseFolder READ BaseFolder WRITE SetBaseFolder)
  Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
public:
  explicit TDgrLibraryFolderFiler(QObject* owner = nullptr);

  QString BaseFolder() const { return FBaseFolder; }
  void SetBaseFolder(const QString& folder) { FBaseFolder = folder; }
  QString DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const QString& ext) { FDefaultExt = ext; }
  // Folders whose libraries are listed after the base folder's (a name found twice: the
  // first). Libraries of a read-only folder are never written.
  struct TExtraFolder {
    QString Path;
    bool ReadOnly = true;
  };
  const std::vector<TExtraFolder>& ExtraFolders() const { return FExtraFolders; }
  void SetExtraFolders(const std::vector<TExtraFolder>& folders) { FExtraFolders = folders; }
  static QString LibPrefix() { return QStringLiteral("dlib_"); }

  void GetLibraryNames(QStringList& names) override;
  bool LoadItem(TDgrLibraryItem* item) override;
  bool SaveItem(TDgrLibraryItem* item) override;
  void DeleteItem(TDgrLibraryItem* item) override;
  void LoadLibrary(TDgrLibrary* library) override;
  void CreateLibrary(TDgrLibrary* library) override;
  void DeleteLibrary(TDgrLibrary* library) override;

  // The item name for a caption: its characters that keep an identifier valid, "Item" when
  // none does, and the first of name, name2, name3, ... that no item of any library (stored
  // or registered) has.
  QString UniqueItemName(const QString& caption);

private:
  struct TLibraryFolder {
    QString Path;      // the folder as found on disk
    QString Name;      // the library name
    bool ReadOnly = false;
  };
  QString CheckedBase() const;
  std::vector<TLibraryFolder> LibraryFolders() const;
  // The library's folder: the one it was found in, or the one its name gives in the base.
  QString LibraryFolder(TDgrLibrary* library) const;
  // The item's file: the one it was read from, else the file of that name in its library's
  // folder (letter case ignored), else a new file there.
  QString ItemPath(TDgrLibraryItem* item) const;
  QStringList ItemFiles(const QString& folder) const;
  bool ItemNameTaken(const QString& name) const;
  void CheckWritable(TDgrLibrary* library) const;

  QString FBaseFolder;
  QString FDefaultExt;
  std::vector<TExtraFolder> FExtraFolders;
};

// The identifier characters of a caption, in order: a caption "My Block 1" gives "MyBlock1".
QString ItemNameFromCaption(const QString& caption);
// Raises EDiagramException unless name can be one file or folder name: not empty, at most
// 100 characters, no path separators or control characters, not "." or "..", no leading or
// trailing blanks or dots.
void CheckStorageName(const QString& name, const QString& what);
