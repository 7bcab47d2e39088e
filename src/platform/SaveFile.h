#pragma once
// Replacing a file only when the whole new content was written: the content goes to a
// temporary file beside it that takes the file's place at the end, so a failure leaves the
// existing file as it was.

#include <QByteArray>
#include <QString>

// Raises EFilerError ("Cannot create file ...") when the file cannot be created and
// EWriteError ("Stream write error") when writing or replacing fails.
void SaveFileAtomically(const QString& fileName, const QByteArray& bytes);
