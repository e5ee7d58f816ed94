#pragma once
// The page converter: the newspaper pages arrive as HTML and the page parsers read text laid out
// in fixed columns. Runs inside the program, synchronously: when it returns, every text is whole.

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of a fetched page (the wrapper quote and line end of the download dropped; decoded by
// its declared charset, else as Windows-1252): Windows-1252 lines ending in CR LF. Tags, scripts,
// styles and comments go; entities are decoded ("&nbsp;" is a blank); each block and each table
// row is one line, white space collapsed, and no line is empty. The cells of a table start at the
// same column in every row (the widest cell of a column plus one blank), so a column's title
// starts where its values start; an empty cell after the first and before the last value is
// written "-", so the values after it keep their field. Malformed HTML gives whatever text it holds.
QByteArray HtmlToText(const QByteArray& page);

// Converts each file of `folder` (sub-folders aside) whose name matches `pattern` ("*" and "?",
// without regard to case) into its base name + ".TXT" beside it, replacing an earlier one whole.
// A file that cannot be read or written is passed over; the failure then names each of them, and
// `passedOver`, when given, receives the text name of each, whose earlier text is no page of today.
Result ConvertPages(const QString& folder, const QString& pattern, QStringList* passedOver = nullptr);
