/*
 * Writes the bytes through QSaveFile, which fills a temporary file and renames it over fileName
 * only on commit; every failure raises.
 */
#include "platform/SaveFile.h"

#include "platform/Exceptions.h"

#include <QSaveFile>

void SaveFileAtomically(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFilerError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    throw EWriteError(QStringLiteral("Stream write error"));
  }
  if (!file.commit()) throw EWriteError(QStringLiteral("Stream write error"));
}
