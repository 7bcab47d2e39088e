/*
 * Shared by the library tests: reads and writes raw files to set up and inspect libraries on disk,
 * and holds objects in a unique_ptr that releases them through Free instead of delete.
 */
#pragma once
// Helpers of the library tests: files in a scratch folder and items held for the test.

#include "library/LibraryItems.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

inline QString TestData(const QString& name) { return QStringLiteral(DIAGRAM_TEST_DATA "/data/") + name; }

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  // A missing or unreadable file gives empty bytes rather than a failure.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  // Parent folders are made first, so a test can write into a library folder that does not exist
  // yet.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

struct TFreeObject {
  void operator()(QObject* object) const { Free(object); }
};
template <class T>
using TFreeing = std::unique_ptr<T, TFreeObject>;

inline TFreeing<TDgrLibraryItem> NewItem() { return TFreeing<TDgrLibraryItem>(Create<TDgrLibraryItem>()); }
