#pragma once
// The diagrams opened or saved last, most recent first, kept in the user's settings.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
class QSettings;

class TRecentFiles {
public:
  static constexpr int MaxFiles = 8;
  // settingsFile: an INI file to keep the list in; the user's configuration when empty.
  explicit TRecentFiles(const QString& settingsFile = {});
  ~TRecentFiles();

  QStringList Files() const;
  // Moves the file to the front (absolute path), dropping the oldest beyond MaxFiles.
  void Add(const QString& fileName);
  void Remove(const QString& fileName);
  // Rebuilds menu: one entry per file ("1 plan.dgr"), disabled "(none)" when empty.
  void FillMenu(QMenu* menu, const std::function<void(const QString&)>& open) const;

private:
  void Store(const QStringList& files);
  std::unique_ptr<QSettings> FSettings;
};
