#pragma once
// The wizard's ASCII export: the quotes of one security, or of its whole basket, written in the
// field sequence, date format and reference ticker chosen on the wizard.

#include "core/result.h"
#include "import/wizardascii.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

// The fields a line holds: the field lists up to the first blank one.
int ExportFieldCount(const WizardAsciiSettings& s);

// One exported quote with what its line may name of its security.
struct AsciiExportRow {
    QString nome, ticker; // trimmed; the ticker of the reference column
    QDate data;
    double apertura = 0, massimo = 0, minimo = 0, chiusura = 0, volume = 0;
};
// The header line (the fields' tokens) and a quote line, without the line end.
QString AsciiExportHeader(const WizardAsciiSettings& s);
QString AsciiExportLine(const WizardAsciiSettings& s, const AsciiExportRow& row);

// What an export writes: one security, or the whole basket of that security.
struct AsciiExportScope {
    qint32 rnTitolo = 0;
    bool wholeBasket = false;
};
// The file name proposed for the export: the basket (trimmed), or the first quote's reference
// ticker, as one plain file name followed by ".prn"; empty when the scope has no quote or no usable
// name.
// `hasRows` says whether there is anything to export; `failure`, when given, why the quotes could
// not be read (empty when they were).
QString ProposedExportName(const WizardAsciiSettings& s, const AsciiExportScope& scope, bool* hasRows,
                           QString* failure = nullptr);

// Writes the file (Windows-1252, CRLF; the header once, before the first quote): the basket's
// securities in name order, each in date order. An old file is replaced only when the new one is
// written whole. `showStatus` is told the security being written.
Result WriteAsciiExport(const QString& path, const WizardAsciiSettings& s, const AsciiExportScope& scope,
                        const std::function<void(const QString&)>& showStatus = {});

// The whole export: the pick through the security chooser, the save dialog starting in the
// program's "Export/Ascii/" folder, the file, the status texts and the busy pointer.
void ExportAscii(const WizardAsciiSettings& s, bool wholeBasket, QWidget* parent);
