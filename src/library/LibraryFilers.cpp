/*
 * Keeps block libraries in folders on disk. A library is a subfolder named with LibPrefix() under
 * the base folder or an extra folder, and an item is a file with the default extension. Folder and
 * file paths are looked up on disk once and cached as the StoragePath of the library or item, so
 * later calls reuse the exact names found. Every public operation calls CheckedBase first, so a
 * filer without a base folder raises before touching the disk. LoadLibrary records unreadable
 * items in FLoadProblems for TakeLoadProblems instead of stopping.
 */
#include "library/LibraryFilers.h"

#include "document/ControlRegistry.h"
#include "library/DgoFile.h"
#include "library/LibraryItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <memory>

namespace {

constexpr int kMaxStorageName = 100;

// The deleter lets a unique_ptr free the scratch item in LoadItem even when ReadDgoFile throws.
struct TFreeItem {
  void operator()(TDgrLibraryItem* item) const { Free(item); }
};
using TItemHolder = std::unique_ptr<TDgrLibraryItem, TFreeItem>;

QByteArray ReadWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EDiagramException(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
  return file.readAll();
}

// Only ASCII letters, digits and the underscore count, so accented letters in a caption are
// dropped.
bool IsIdentStart(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsIdentChar(QChar c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }

}  // namespace

QString ItemNameFromCaption(const QString& caption) {
  QString name;
  for (QChar c : caption)
    if (name.isEmpty() ? IsIdentStart(c) : IsIdentChar(c)) name += c;
  return name;
}

void CheckStorageName(const QString& name, const QString& what) {
  // isEmpty is tested first, so front() and back() are only reached for a non-empty name.
  bool valid = !name.isEmpty() && name.size() <= kMaxStorageName && name != QLatin1String(".") &&
               name != QLatin1String("..") && !name.front().isSpace() && !name.back().isSpace() &&
               name.front() != u'.' && name.back() != u'.';
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) valid = false;
  if (!valid) throw EDiagramException(QStringLiteral("Invalid %1 name \"%2\".").arg(what, name));
}

// --- TDgrLibraryFiler ---------------------------------------------------------------------------

QStringList TDgrLibraryFiler::TakeLoadProblems() {
  QStringList problems;
  // Swapping hands back the collected lines and leaves the filer's list empty in one step.
  problems.swap(FLoadProblems);
  return problems;
}

void TDgrLibraryFiler::AddLoadProblem(const QString& where, const QString& message) {
  FLoadProblems << QStringLiteral("%1: %2").arg(where, message);
}

// --- TDgrLibraryFolderFiler ---------------------------------------------------------------------

TDgrLibraryFolderFiler::TDgrLibraryFolderFiler(QObject* owner)
    : TDgrLibraryFiler(owner), FDefaultExt(QStringLiteral(".dgo")) {}

QString TDgrLibraryFolderFiler::CheckedBase() const {
  if (FBaseFolder.isEmpty())
    throw EDiagramException(QStringLiteral("Base folder not specified in library filer component."));
  return QDir::cleanPath(FBaseFolder);
}

std::vector<TDgrLibraryFolderFiler::TLibraryFolder> TDgrLibraryFolderFiler::LibraryFolders() const {
  std::vector<TLibraryFolder> folders;
  // Without a base folder this returns nothing instead of raising, so GetLibraryNames yields an
  // empty list.
  if (FBaseFolder.isEmpty()) return folders;
  QSet<QString> seen;
  auto scan = [&](const QString& root, bool readOnly) {
    const QString prefix = LibPrefix();
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
      const QString folderName = entry.fileName();
      // A folder named only the prefix is skipped, and the prefix match ignores letter case, so
      // "DLIB_Shapes" gives the library "Shapes".
      if (folderName.size() <= prefix.size() || !folderName.startsWith(prefix, Qt::CaseInsensitive)) continue;
      const QString name = folderName.mid(prefix.size());
      // The base folder is scanned first, so its library shadows a same-named one (case-folded) in
      // any extra folder.
      if (seen.contains(name.toCaseFolded())) continue;
      seen.insert(name.toCaseFolded());
      folders.push_back({entry.filePath(), name, readOnly});
    }
  };
  scan(QDir::cleanPath(FBaseFolder), false);
  for (const TExtraFolder& folder : FExtraFolders)
    if (!folder.Path.isEmpty()) scan(QDir::cleanPath(folder.Path), folder.ReadOnly);
  return folders;
}

void TDgrLibraryFolderFiler::GetLibraryNames(QStringList& names) {
  names.clear();
  for (const TLibraryFolder& folder : LibraryFolders()) names << folder.Name;
}

QString TDgrLibraryFolderFiler::LibraryFolder(TDgrLibrary* library) const {
  if (!library->StoragePath().isEmpty()) return library->StoragePath();
  for (const TLibraryFolder& folder : LibraryFolders())
    if (folder.Name.compare(library->LibraryName(), Qt::CaseInsensitive) == 0) {
      // Caches the found folder and its read-only flag on the library, so later calls skip the
      // scan and CheckWritable sees the flag.
      library->SetStoragePath(folder.Path);
      library->SetReadOnly(folder.ReadOnly);
      return folder.Path;
    }
  CheckStorageName(library->LibraryName(), QStringLiteral("library"));
  // The folder is not created here; SaveItem creates it with mkpath on the first save.
  return CheckedBase() + u'/' + LibPrefix() + library->LibraryName();
}

QStringList TDgrLibraryFolderFiler::ItemFiles(const QString& folder) const {
  QStringList files;
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    const QString fileName = entry.fileName();
    // A file named only the extension is not an item.
    if (fileName.size() > FDefaultExt.size() && fileName.endsWith(FDefaultExt, Qt::CaseInsensitive))
      files << entry.filePath();
  }
  return files;
}

QString TDgrLibraryFolderFiler::ItemPath(TDgrLibraryItem* item) const {
  if (!item->StoragePath().isEmpty()) return item->StoragePath();
  TDgrLibrary* library = item->OwnerLibrary();
  if (!library) throw EDiagramException(QStringLiteral("Library item \"%1\" belongs to no library.").arg(item->ItemName()));
  CheckStorageName(item->ItemName(), QStringLiteral("item"));
  const QString folder = LibraryFolder(library);
  const QString fileName = item->ItemName() + FDefaultExt;
  // Reuses an existing file whose name differs only in letter case, so saving "box" rewrites
  // "Box.dgo" instead of adding a second file on case-sensitive disks.
  for (const QString& file : ItemFiles(folder))
    if (QFileInfo(file).fileName().compare(fileName, Qt::CaseInsensitive) == 0) return file;
  return folder + u'/' + fileName;
}

void TDgrLibraryFolderFiler::CheckWritable(TDgrLibrary* library) const {
  if (library && library->ReadOnly())
    throw EDiagramException(QStringLiteral("Library \"%1\" is read-only.").arg(library->LibraryName()));
}

bool TDgrLibraryFolderFiler::LoadItem(TDgrLibraryItem* item) {
  CheckedBase();
  const QString path = ItemPath(item);
  if (!QFileInfo(path).isFile()) return false;
  // The file is read into a scratch item so that a damaged file raises without changing item.
  TItemHolder read(Create<TDgrLibraryItem>());
  ReadDgoFile(ReadWholeFile(path), read.get());
  // The file's own item name is replaced by the current one before Assign, so the name taken from
  // the file name wins.
  read->SetItemName(item->ItemName());
  item->Assign(read.get());
  item->SetStoragePath(path);
  return true;
}

bool TDgrLibraryFolderFiler::ItemNameTaken(const QString& name) const {
  // A name registered as a control ID counts as taken even when no file of that name exists.
  if (DControlRegistry().FindByID(QStringLiteral("LIB_") + name)) return true;
  const QString fileName = name + FDefaultExt;
  for (const TLibraryFolder& folder : LibraryFolders())
    for (const QString& file : ItemFiles(folder.Path))
      if (QFileInfo(file).fileName().compare(fileName, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString TDgrLibraryFolderFiler::UniqueItemName(const QString& caption) {
  // Ten characters are kept free for the number suffix. Caption "My Block" with MyBlock.dgo
  // already stored gives "MyBlock2".
  QString base = ItemNameFromCaption(caption).left(kMaxStorageName - 10);
  if (base.isEmpty()) base = QStringLiteral("Item");
  for (int n = 1;; ++n) {
    const QString candidate = n == 1 ? base : base + QString::number(n);
    if (!ItemNameTaken(candidate)) return candidate;
  }
}

bool TDgrLibraryFolderFiler::SaveItem(TDgrLibraryItem* item) {
  CheckedBase();
  CheckWritable(item->OwnerLibrary());
  // A name derived here is cleared again on any failure, so a retry derives it afresh.
  const bool derived = item->ItemName().isEmpty();
  if (derived) {
    if (item->Caption().isEmpty()) throw EDiagramException(QStringLiteral("Item caption cannot be empty."));
    item->SetItemName(UniqueItemName(item->Caption()));
  }
  try {
    const QString path = ItemPath(item);
    if (!QDir().mkpath(QFileInfo(path).path()))
      throw EDiagramException(QStringLiteral("Cannot create folder \"%1\".").arg(QFileInfo(path).path()));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteDgoFile(item)) < 0 || !file.commit())
      throw EDiagramException(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
    item->SetStoragePath(path);
  } catch (...) {
    if (derived) item->SetItemName(QString());
    throw;
  }
  return true;
}

void TDgrLibraryFolderFiler::DeleteItem(TDgrLibraryItem* item) {
  CheckedBase();
  CheckWritable(item->OwnerLibrary());
  const QString path = ItemPath(item);
  // A file that is already gone is not an error.
  if (QFileInfo::exists(path) && !QFile::remove(path))
    throw EDiagramException(QStringLiteral("Cannot delete file \"%1\".").arg(path));
  // Clears the cached path so that a later save works the path out again.
  item->SetStoragePath(QString());
}

void TDgrLibraryFolderFiler::LoadLibrary(TDgrLibrary* library) {
  // The library is cleared before anything can raise, so a failed load leaves it empty.
  library->Clear();
  CheckedBase();
  const QString folder = LibraryFolder(library);
  for (const QString& path : ItemFiles(folder)) {
    const QString fileName = QFileInfo(path).fileName();
    TDgrLibraryItem* item = library->NewItem();
    // "Box.dgo" gives the item name "Box". The storage path is set before LoadItem, so ItemPath
    // returns this exact file.
    item->SetItemName(fileName.left(fileName.size() - FDefaultExt.size()));
    item->SetStoragePath(path);
    try {
      LoadItem(item);
    } catch (const Exception& e) {
      AddLoadProblem(path, e.Message());
      // Freeing the item also takes it out of the library through its destructor. Only Exception
      // is caught; other errors end the load.
      Free(item);
    }
  }
}

void TDgrLibraryFolderFiler::CreateLibrary(TDgrLibrary* library) {
  const QString base = CheckedBase();
  CheckStorageName(library->LibraryName(), QStringLiteral("library"));
  // Always in the base folder, even when an extra folder holds a library of that name. mkpath also
  // succeeds when the folder already exists.
  const QString path = base + u'/' + LibPrefix() + library->LibraryName();
  if (!QDir().mkpath(path)) throw EDiagramException(QStringLiteral("Cannot create folder \"%1\".").arg(path));
  library->SetStoragePath(path);
  library->SetReadOnly(false);
}

void TDgrLibraryFolderFiler::DeleteLibrary(TDgrLibrary* library) {
  CheckedBase();
  CheckWritable(library);
  const QString folder = LibraryFolder(library);
  QStringList failed;
  for (int i = 0; i < library->Count(); ++i) {
    const QString path = ItemPath(library->Items(i));
    // Failures are collected so that one locked file does not keep the others from being removed.
    if (QFileInfo::exists(path) && !QFile::remove(path)) failed << path;
  }
  QDir().rmdir(folder);  // stays while other files remain in it
  if (!failed.isEmpty())
    throw EDiagramException(QStringLiteral("Cannot delete file \"%1\".").arg(failed.join(QStringLiteral("\", \""))));
}
