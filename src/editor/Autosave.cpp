/*
 * Keeps a recovery copy of the designer's unsaved diagram for this process and finds the copies
 * that other processes left behind. The constructor takes a lock file named after the process id
 * and start time, then starts a timer that calls SaveNow each interval. SaveNow writes a .name
 * file with the diagram's file name and a .dgr file with its bytes, and Forget removes both when
 * the document is unmodified or the object is destroyed. Orphans lists the .dgr files of other ids
 * whose lock names no live process; OfferRestore asks about each, loads the first one accepted and
 * deletes the ones it handles.
 */
#include "editor/Autosave.h"

#include "document/vxDiagram.h"
#include "editor/EditorActions.h"
#include "platform/WindowApplication.h"
#include "widgets/DiagramPrompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <csignal>
#include <algorithm>

namespace {

const QString RecoverySuffix = QStringLiteral(".dgr");
const QString NameSuffix = QStringLiteral(".name");
const QString LockSuffix = QStringLiteral(".lock");

QString Base(const QString& folder, const QString& id) { return QDir(folder).filePath(id); }

// QSaveFile writes to a temporary file and only replaces the target on commit, so a crash during a
// write leaves the previous recovery file whole.
bool WriteAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  return file.commit();
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Signal 0 only probes whether the process exists; EPERM means it exists under another user. A pid
// of 0 or less would address process groups, so it is rejected.
bool ProcessRunning(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// Whether a live process holds the lock of this recovery file.
bool HeldByRunningEditor(const QString& base) {
  // getLockInfo fails when there is no lock file, and the recovery file then counts as left
  // behind.
  QLockFile lock(base + LockSuffix);
  qint64 pid = 0;
  QString host, application;
  return lock.getLockInfo(&pid, &host, &application) && ProcessRunning(pid);
}

void RemoveFiles(const QString& base) {
  QFile::remove(base + RecoverySuffix);
  QFile::remove(base + NameSuffix);
  QFile::remove(base + LockSuffix);
}

}  // namespace

TDocumentRecovery::TDocumentRecovery(TdmDgrEditorActions* actions, const QString& folder, int intervalMs,
                                     QObject* parent)
    : QObject(parent), FActions(actions), FFolder(folder) {
  QDir().mkpath(folder);
  // Process id plus start time in milliseconds keeps the names of two running editors apart, and
  // the name of a later process that gets a reused pid.
  FId = QStringLiteral("recovery-%1-%2")
            .arg(QCoreApplication::applicationPid())
            .arg(QDateTime::currentMSecsSinceEpoch());
  FLock = std::make_unique<QLockFile>(Base(folder, FId) + LockSuffix);
  // A stale time of 0 means the lock is never taken over because of its age; whether it is live is
  // judged by its pid in HeldByRunningEditor.
  FLock->setStaleLockTime(0);
  FLock->tryLock(0);
  FTimer.setInterval(intervalMs);
  connect(&FTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { SaveNow(); }); });
  FTimer.start();
}

TDocumentRecovery::~TDocumentRecovery() {
  Forget();
  // The files go before the lock, so there is no moment when a recovery file exists without its
  // lock and another editor could take it for an orphan.
  FLock->unlock();
}

QString TDocumentRecovery::StandardFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("recovery"));
}

QString TDocumentRecovery::RecoveryFile() const { return Base(FFolder, FId) + RecoverySuffix; }

void TDocumentRecovery::Forget() {
  QFile::remove(RecoveryFile());
  QFile::remove(Base(FFolder, FId) + NameSuffix);
  FLastWritten.clear();
}

bool TDocumentRecovery::SaveNow() {
  if (!FActions || !FActions->Diagram()) return false;
  if (!FActions->Modified()) {
    // An unmodified document, for example one just saved, drops its recovery files, but only when
    // this object has written them.
    if (!FLastWritten.isEmpty()) Forget();
    return false;
  }
  const QByteArray bytes = FActions->Diagram()->SaveToBytes(true);
  // Identical bytes mean nothing changed since the last tick, so the disk is not touched.
  if (bytes == FLastWritten) return false;
  const QString base = Base(FFolder, FId);
  // The name is written before the data. If either write fails, FLastWritten stays as it was, so
  // the next tick tries again.
  if (!WriteAtomically(base + NameSuffix, FActions->CurrentDiagramFileName().toUtf8()) ||
      !WriteAtomically(base + RecoverySuffix, bytes))
    return false;
  FLastWritten = bytes;
  return true;
}

QStringList TDocumentRecovery::Orphans() const {
  QDir dir(FFolder);
  // The pattern matches only recovery data files; QDir::Time sorts them newest first.
  QFileInfoList found = dir.entryInfoList({QStringLiteral("recovery-*") + RecoverySuffix}, QDir::Files, QDir::Time);
  QStringList orphans;
  for (const QFileInfo& info : found) {
    // completeBaseName drops the .dgr suffix, giving the shared base of the .name and .lock files.
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    // This editor's own file is skipped, since its own process holds that lock.
    if (info.completeBaseName() != FId && !HeldByRunningEditor(base)) orphans << info.absoluteFilePath();
  }
  return orphans;
}

bool TDocumentRecovery::OfferRestore() {
  if (!FActions || !FActions->Diagram()) return false;
  for (const QString& path : Orphans()) {
    // Removing ".dgr" gives the base the other two files share.
    const QString base = path.chopped(RecoverySuffix.size());
    const QString original = QString::fromUtf8(ReadAll(base + NameSuffix));
    // An empty or missing .name file means the diagram had never been saved under a name.
    const QString shown = original.isEmpty() ? QStringLiteral("an unsaved diagram") : QFileInfo(original).fileName();
    const TPromptAnswer answer = DiagramPrompts().Ask(
        QStringLiteral("The editor did not close properly. Restore the changes to %1 it saved for recovery?").arg(shown),
        TPromptButtons::YesNo);
    if (answer != TPromptAnswer::Yes) {
      // Declining removes all three files, so the same recovery is not offered again.
      RemoveFiles(base);
      continue;
    }
    TvxDiagram* diagram = FActions->Diagram();
    // The recovery replaces whatever the designer currently holds.
    diagram->LoadFromBytes(ReadAll(path), true);
    // Restored work is unsaved work: modified, under the file it belongs to.
    diagram->PushUndoStack(QStringLiteral("restore"));
    // An empty original leaves the restored document without a file name.
    FActions->SetCurrentDiagramFileName(original);
    FActions->UpdateActions();
    RemoveFiles(base);
    // The restored files were just removed, so the work is written at once under this editor's id.
    SaveNow();  // this editor's own recovery file takes it over
    return true;
  }
  // False when there is no diagram, no orphan, or every orphan was declined.
  return false;
}
