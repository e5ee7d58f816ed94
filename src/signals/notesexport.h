#pragma once
// The trading notes export: the notes and signals of the signals grid's securities written into a
// TXT report and two HTML reports (one for the user's own pages, one to publish) under
// AppFolder + "Export/". Rules only: the window hands over its rows, the caller shows the failure.

#include "core/result.h"
#include "signals/exportrow.h"

#include <QDate>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The fields of a security's "Titoli" row that the export writes; a Null field reads as empty text.
struct ExportedSecurity {
    QString Tipo, Paniere, Nome, Ticker1;
    QString OperativitaBreve, NoteBreve, OperativitaLungo, NoteLungo;
};

// The three reports of one portfolio and day.
struct NotesReportPaths {
    QString txt, html, published;
};
// AppFolder + "Export/Txt/" + name + "_" + yyyymmdd + ".txt", and in "Export/Html/" the same name
// with ".htm" and "_N.htm". The portfolio name is made one plain file name first, so no name can
// put a report outside its folder; an empty one gives "_yyyymmdd".
NotesReportPaths TradingNotesReportPaths(const QString& appFolder, const QString& portfolioName,
                                         const QDate& today);

// The lines of an HTML template, each without its CR LF or LF; a failure names the file.
struct TemplateCopy {
    QStringList lines;
    Result result;
};
TemplateCopy CopyHtmlTemplate(const QString& path);
// The template copied before a security of this stored type: "THtml1.txt" for "FONDO",
// "THtml2.txt" for "INDICE", "THtml3.txt" for "TITOLO" and "VALUTA" (in any case); none otherwise.
std::optional<QString> HtmlTemplateForType(const QString& tipo);

// The six lines of a security in the TXT report.
QStringList TxtNotesBlock(const ExportedSecurity& security);

// Rows of the two HTML reports: one line per item, each with its leading blanks; a value is written
// as text (markup characters and quotes escaped), keeping its own line breaks (the writer ends every
// line with CR LF). The date is "dd/mm" with the locale's date separator.
QStringList WriteHtmlNotesRow(const ExportedSecurity& security, const SignalsExportRow& row, const QDate& today,
                              const QLocale& locale = QLocale());
QStringList WritePublishedNotesRow(const ExportedSecurity& security, const SignalsExportRow& row,
                                   const QDate& today, const QLocale& locale = QLocale());

// The chart cell's line of the HTML report (after its 54 blanks) for one term: the chart link when
// the operativity word is not blank and the type is one of the four, the empty paragraph when the
// word is blank, no line for another type.
std::optional<QString> ChartLinkLine(const QString& tipo, const QString& ticker1, const QString& operativita,
                                     bool longTerm);
// The picture line (after its 54 blanks) of grid column 33 to 37 showing picture slot `slot`.
QString SignalPictureLine(int column, int slot);

// Writes the three reports of the grid's rows (in grid order) for the active portfolio: each whole
// or not at all. A missing folder or template, an unreadable archive or a report that cannot be
// written leaves every report as it was and names the file; a failing final commit is reported and
// the reports committed before it stay. Leaves MManager::CurrentSecurityRN at the last row's RN.
Result TradingNotesExport(const std::vector<SignalsExportRow>& rows, QSqlDatabase db, const QDate& today,
                          const QString& appFolder, const QLocale& locale = QLocale());
