#pragma once
// Reading a file that came from outside in one call.

#include <QByteArray>
#include <QString>

// Reads up to `maxBytes` of the file at `path` into `out`. Only a regular file is read: a pipe,
// device or folder under that name would block or never end, and counts as missing (false).
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* out);
