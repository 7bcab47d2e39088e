#pragma once
// Where the libraries of the program live: a per-user folder that is always writable (new
// libraries go there), the "Libraries" folder beside the executable when it exists, and the
// "Libraries" folders installed with the program in the system's data folders, read-only.

#include "library/LibraryFilers.h"

#include <QString>
#include <vector>

struct TLibraryFolders {
  QString UserFolder;
  std::vector<TDgrLibraryFolderFiler::TExtraFolder> Others;
};

// userDataFolder: the per-user data folder of the program; sharedDataFolders: the data
// folders of the installation (both as QStandardPaths::AppDataLocation gives them).
TLibraryFolders LibraryFoldersFor(const QString& executableFolder, const QString& userDataFolder,
                                  const QStringList& sharedDataFolders);
// The data folder an installation puts beside the program in executableFolder
// (<prefix>/bin gives <prefix>/share/diagram); its "Libraries" folder holds the block
// libraries shipped with the program.
QString InstalledDataFolder(const QString& executableFolder);
// The folders of this program on this machine, the installation's data folder last.
TLibraryFolders StandardLibraryFolders();
// Points the filer at the folders; the per-user folder is created when missing.
void UseLibraryFolders(TDgrLibraryFolderFiler& filer, const TLibraryFolders& folders);
