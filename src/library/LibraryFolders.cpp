/*
 * Works out which folders hold block libraries and points a folder filer at them. The per-user
 * folder becomes the filer's writable base. The "Libraries" folder beside the executable is
 * read-only only when it is not writable. Each shared data folder's "Libraries" folder is added
 * read-only. A folder is added only when it exists and its cleaned path is not already listed.
 */
#include "library/LibraryFolders.h"

#include "library/LibraryItems.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kLibrariesFolder = QStringLiteral("Libraries");

QString LibrariesIn(const QString& folder) { return QDir::cleanPath(folder + u'/' + kLibrariesFolder); }

}  // namespace

TLibraryFolders LibraryFoldersFor(const QString& executableFolder, const QString& userDataFolder,
                                  const QStringList& sharedDataFolders) {
  TLibraryFolders folders;
  folders.UserFolder = LibrariesIn(userDataFolder);
  auto listed = [&](const QString& path) {
    // Paths are compared as exact strings after cleanPath, so two spellings of one folder that
    // differ in case stay separate entries.
    if (path == folders.UserFolder) return true;
    for (const auto& other : folders.Others)
      if (other.Path == path) return true;
    return false;
  };
  const QString beside = LibrariesIn(executableFolder);
  const QFileInfo besideInfo(beside);
  if (besideInfo.isDir() && !listed(beside)) folders.Others.push_back({beside, !besideInfo.isWritable()});
  for (const QString& shared : sharedDataFolders) {
    const QString path = LibrariesIn(shared);
    // An empty entry is skipped because LibrariesIn would turn it into "/Libraries".
    if (!shared.isEmpty() && QFileInfo(path).isDir() && !listed(path)) folders.Others.push_back({path, true});
  }
  return folders;
}

QString InstalledDataFolder(const QString& executableFolder) {
  return QDir::cleanPath(executableFolder + u'/' + QStringLiteral(DIAGRAM_DATA_FROM_BINDIR));
}

TLibraryFolders StandardLibraryFolders() {
  QStringList shared = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
  const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  shared.removeAll(user);
  const QString executableFolder = QCoreApplication::applicationDirPath();
  shared << InstalledDataFolder(executableFolder);
  return LibraryFoldersFor(executableFolder, user, shared);
}

void UseLibraryFolders(TDgrLibraryFolderFiler& filer, const TLibraryFolders& folders) {
  // mkpath also succeeds when the folder exists, so this raises only when it cannot be created.
  if (!QDir().mkpath(folders.UserFolder))
    throw EDiagramException(QStringLiteral("Cannot create folder \"%1\".").arg(folders.UserFolder));
  filer.SetBaseFolder(folders.UserFolder);
  filer.SetExtraFolders(folders.Others);
}
