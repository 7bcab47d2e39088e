/*
 * Keeps the recent-file list as one string-list value under a single key in QSettings. That store
 * is either the application's default settings or a given INI file. Each change reads the list,
 * edits it, writes it back and syncs it, so no copy is held in memory between calls.
 */
#include "editor/RecentFiles.h"

#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {
const QString Key = QStringLiteral("RecentFiles");
}

TRecentFiles::TRecentFiles(const QString& settingsFile)
    : FSettings(settingsFile.isEmpty() ? std::make_unique<QSettings>()
                                       : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat)) {}

TRecentFiles::~TRecentFiles() = default;

QStringList TRecentFiles::Files() const { return FSettings->value(Key).toStringList(); }

void TRecentFiles::Store(const QStringList& files) {
  FSettings->setValue(Key, files);
  FSettings->sync();
}

void TRecentFiles::Add(const QString& fileName) {
  // Normalising to an absolute path keeps a file that is reached through different relative names
  // to a single entry.
  const QString path = QFileInfo(fileName).absoluteFilePath();
  QStringList files = Files();
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > MaxFiles) files.removeLast();
  Store(files);
}

void TRecentFiles::Remove(const QString& fileName) {
  QStringList files = Files();
  files.removeAll(QFileInfo(fileName).absoluteFilePath());
  Store(files);
}

void TRecentFiles::FillMenu(QMenu* menu, const std::function<void(const QString&)>& open) const {
  // Rebuilt from scratch on every call, so the entries always match the stored list.
  menu->clear();
  const QStringList files = Files();
  if (files.isEmpty()) {
    menu->addAction(QStringLiteral("(none)"))->setEnabled(false);
    return;
  }
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    // The "&" makes the number a mnemonic, counting from 1. The lambda captures copies of open and
    // path so that each entry keeps its own file after the loop ends.
    QAction* entry = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
    entry->setToolTip(path);
    QObject::connect(entry, &QAction::triggered, menu, [open, path] { open(path); });
  }
}
