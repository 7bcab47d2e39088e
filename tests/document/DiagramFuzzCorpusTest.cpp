// Replays the whole-diagram fuzzing corpus: every input loads or fails with one of our
// exceptions, paints in both drawing modes, and its save loads again unchanged.
#include "DiagramInput.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(DiagramFuzzCorpus, InputsLoadPaintAndSaveCleanly) {
  QDir dir(QStringLiteral(DIAGRAM_FUZZ_CORPUS "/whole_diagram"));
  const QStringList names = dir.entryList(QDir::Files, QDir::Name);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray input = file.readAll();
    try {
      LoadPaintSaveDiagram(input);
    } catch (const std::exception& e) {
      ADD_FAILURE() << name.toStdString() << ": " << e.what();
    }
  }
}

}  // namespace
