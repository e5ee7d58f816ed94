#pragma once
// Windows-1252, the encoding of the files written on Windows that the program reads and writes
// (the settings file, the download page table, MetaStock folders).

#include <QByteArray>
#include <QString>

// Every byte becomes one character; 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page leaves
// unassigned, become the control characters of the same number, so no byte is lost.
QString FromWindows1252(const QByteArray& bytes);
// A character the code page cannot hold becomes the byte 0x1A. Empty when no encoder is available.
QByteArray ToWindows1252(const QString& text);
