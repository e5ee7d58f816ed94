#pragma once
// A name taken from data (a ticker, a basket, a portfolio name) made into one plain file name
// before it becomes part of a path.

#include <QString>

// `text` with every path separator, control character and character that Windows refuses in a
// name (: * ? " < > |) replaced by "_", blanks trimmed and leading dots dropped, so the result
// names one file inside the folder it is put in. Empty when nothing is left.
QString PlainFileName(const QString& text);
