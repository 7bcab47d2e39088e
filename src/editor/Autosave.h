#pragma once
// Autosave and crash recovery. While the designer runs, its unsaved changes are written
// every interval, atomically, to a recovery file of its own in the recovery folder, with a
// lock file naming the running process. A clean end removes both. Recovery files whose lock
// names no running process were left by an editor that did not end cleanly; the next start
// offers to restore them.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QLockFile;
class TdmDgrEditorActions;

class TDocumentRecovery : public QObject {
  Q_OBJECT
public:
  static constexpr int DefaultInterval = 60000;

  TDocumentRecovery(TdmDgrEditorActions* actions, const QString& folder, int intervalMs = DefaultInterval,
                    QObject* parent = nullptr);
  // A clean end: the recovery file goes.
  ~TDocumentRecovery() override;

  // The per-user folder for recovery files.
  static QString StandardFolder();
  QString RecoveryFile() const;

  // Writes the diagram when it holds changes not written yet; a document without unsaved
  // changes has no recovery file. Answers whether it wrote.
  bool SaveNow();
  // Recovery files left by editors that are no longer running, newest first.
  QStringList Orphans() const;
  // Offers each orphan in turn; the first one accepted is loaded into the designer (as a
  // modified document under its original file name). Declined ones are deleted.
  bool OfferRestore();

private:
  void Forget();

  QPointer<TdmDgrEditorActions> FActions;
  QString FFolder;
  QString FId;
  std::unique_ptr<QLockFile> FLock;
  QTimer FTimer;
  QByteArray FLastWritten;
};
