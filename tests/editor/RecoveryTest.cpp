/*
 * Tests TDocumentRecovery, which writes an unsaved diagram to a recovery folder and offers files
 * left behind at a later start. One test checks when a write happens and when the file is removed
 * again. The crash test starts this same test binary as a child that runs a disabled test, kills
 * it once its recovery file exists, and restores that file. The last test declines an orphan and
 * expects it to be deleted. Parent and child exchange only files in a folder whose path travels in
 * an environment variable.
 */
#include "EditorFixture.h"

#include "editor/Autosave.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdlib>

namespace {

// This environment variable carries the crash folder from the parent test to the child process.
const char* const ChildFolderVariable = "DIAGRAM_TEST_RECOVERY_CHILD";

}  // namespace

TEST_F(EditorTest, AutosaveWritesOnlyUnsavedChanges) {
  TDocumentRecovery recovery(Actions(), dir.filePath(QStringLiteral("recovery")), 3600000);
  // An unmodified document gives SaveNow nothing to write, so no recovery file appears.
  EXPECT_FALSE(recovery.SaveNow()) << "nothing to save";
  EXPECT_FALSE(QFileInfo::exists(recovery.RecoveryFile()));
  AddBlock(10, 10);
  Update();
  EXPECT_TRUE(recovery.SaveNow());
  EXPECT_TRUE(QFileInfo::exists(recovery.RecoveryFile()));
  EXPECT_FALSE(recovery.SaveNow()) << "unchanged since the last write";
  prompts->FileNames = {FilePath(QStringLiteral("saved.dgr"))};
  Run("acSaveDiagram");
  // After a real save, SaveNow removes the recovery file instead of writing it.
  recovery.SaveNow();
  EXPECT_FALSE(QFileInfo::exists(recovery.RecoveryFile())) << "saved work needs no recovery";
  EXPECT_TRUE(recovery.Orphans().isEmpty()) << "its own file is no orphan";
}

// Run only as the child of the crash test: edits, waits for the autosave, then waits to be killed.
TEST_F(EditorTest, DISABLED_CrashChildEditsAndWaits) {
  // When the variable is unset the folder is empty, and the assertion stops the test from running
  // on its own.
  const QString folder = QString::fromLocal8Bit(std::getenv(ChildFolderVariable));
  ASSERT_FALSE(folder.isEmpty());
  TDocumentRecovery recovery(Actions(), folder, 50);
  AddBlock(10, 10);
  AddBlock(200, 40);
  Update();
  QFile expected(QDir(folder).filePath(QStringLiteral("expected.bin")));
  ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
  // These are the bytes that the restore in the parent must reproduce exactly.
  expected.write(Diagram()->SaveToBytes(true));
  expected.close();
  while (!QFileInfo::exists(recovery.RecoveryFile())) QTest::qWait(20);
  QFile ready(QDir(folder).filePath(QStringLiteral("ready")));
  ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
  ready.close();
  // This loop never returns; the process ends only when the parent kills it.
  for (;;) QTest::qWait(100);
}

TEST_F(EditorTest, WorkOfAKilledEditorIsOfferedAtTheNextStart) {
  const QString folder = dir.filePath(QStringLiteral("crash"));
  QDir().mkpath(folder);
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(ChildFolderVariable), folder);
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  child.setProcessEnvironment(environment);
  // Reruns this binary filtered to the child test. A disabled test runs only with
  // --gtest_also_run_disabled_tests.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=EditorTest.DISABLED_CrashChildEditsAndWaits"),
               QStringLiteral("--gtest_also_run_disabled_tests")});
  ASSERT_TRUE(child.waitForStarted());
  const QString ready = QDir(folder).filePath(QStringLiteral("ready"));
  // Waits at most 1200 x 50 ms, which is 60 s, for the ready file, and stops early if the child
  // exits.
  for (int i = 0; i < 1200 && !QFileInfo::exists(ready) && child.state() == QProcess::Running; ++i)
    QThread::msleep(50);
  ASSERT_TRUE(QFileInfo::exists(ready)) << child.readAllStandardError().toStdString();
  child.kill();  // SIGKILL: no clean end
  ASSERT_TRUE(child.waitForFinished());

  TDocumentRecovery recovery(Actions(), folder, 3600000);
  ASSERT_EQ(recovery.Orphans().size(), 1);
  prompts->Answers = {TPromptAnswer::Yes};
  ASSERT_TRUE(recovery.OfferRestore());
  EXPECT_EQ(Diagram()->BlockCount(), 2);
  // The restored diagram must serialize to exactly the bytes the child wrote before it was killed.
  EXPECT_EQ(Diagram()->SaveToBytes(true), Contents(QDir(folder).filePath(QStringLiteral("expected.bin"))));
  EXPECT_TRUE(Actions()->Modified()) << "restored work still has to be saved";
  EXPECT_TRUE(recovery.Orphans().isEmpty());
}

TEST_F(EditorTest, DeclinedRecoveryIsDeleted) {
  const QString folder = dir.filePath(QStringLiteral("old"));
  {
    TDocumentRecovery previous(Actions(), folder, 3600000);
    AddBlock(10, 10);
    Update();
    ASSERT_TRUE(previous.SaveNow());
    // Left behind as by a crash: the lock names a process that is gone.
    QFile::copy(previous.RecoveryFile(), QDir(folder).filePath(QStringLiteral("recovery-999999999-1.dgr")));
  }
  TDocumentRecovery recovery(Actions(), folder, 3600000);
  ASSERT_EQ(recovery.Orphans().size(), 1);
  prompts->Answers = {TPromptAnswer::No};
  EXPECT_FALSE(recovery.OfferRestore());
  // The question describes the file as an unsaved diagram. Answering No deletes it, leaving no
  // orphans.
  EXPECT_TRUE(prompts->Questions.last().contains(QStringLiteral("an unsaved diagram")));
  EXPECT_TRUE(recovery.Orphans().isEmpty());
}
