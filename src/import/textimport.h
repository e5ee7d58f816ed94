#pragma once
// What the imports of text quote files share: reading a file's lines, the change of a value
// from the previous one, and the command around them (file dialog, busy state, one transaction,
// the report at the end, the alarm tests).

#include "core/quotestore.h"
#include "core/result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The lines of a text file written on Windows (Windows-1252, CRLF or LF), line ends removed;
// nullopt when it is no regular file, cannot be read or is too large to be a quote file.
std::optional<QStringList> ReadTextFileLines(const QString& path);

// The daily change (DailyPercentChange) of `value`, as stored in single precision, from
// `previous`; 0 when either is 0 or the change lies beyond single precision's range.
double ChangeFrom(float previous, double value);

// The text imports find and create their securities by Ticker4.
inline constexpr int kTextImportTicker = 4;

// The security whose Ticker4 is `ticker`, created with the other three texts when missing (the
// security chooser dropped first, so that it shows the new one), with its stored rows preloaded
// into `store`; 0 with the reason in `rn`'s failure when it can be neither found nor created.
struct ImportedSecurity {
    QString nome, tipo, paniere, ticker;
};
Result OpenImportedSecurity(QuoteStore& store, const ImportedSecurity& security, qint32* rn);

// Why a file that gives no quote line is refused: nothing is created for it.
QString NoQuoteLinesReason();
// The part of an import's message that names the refused files, "<name>: <reason>" a line; empty
// when there are none.
QString RefusedFilesText(const QStringList& refused);

// A line of a file refused for what it holds, as the import's message names it:
// "<fileName>, riga <lineNumber>: <reason>".
QString RefusedLineText(const QString& fileName, qsizetype lineNumber, const QString& reason);

// The quote a line of a file gives, or nothing for a line that gives none. A line whose value
// cannot be stored gives the reason in `refused` and is not written.
struct LineQuote {
    QDate day;
    QuoteValues values;
    QString refused;
};
using QuoteOfLine = std::function<std::optional<LineQuote>(const QString& line)>;

// The lines of a file of one security, from `firstLine` on, stored in a savepoint of their own.
// The security is opened (OpenImportedSecurity) at the first line that gives a quote, so a file
// that gives none creates nothing: it is added to `refused` as "<fileName>: <NoQuoteLinesReason>".
// A refused line is added to `refused` (RefusedLineText) and the file goes on.
// A database error rolls the file back and is the failure returned.
Result ImportSecurityLines(QuoteStore& store, const ImportedSecurity& security, const QStringList& lines,
                           qsizetype firstLine, const QString& fileName, QStringList& refused,
                           const std::function<void(double fraction)>& progress, const QuoteOfLine& quoteOf);

// Whether the chosen files fit the file dialog's name buffer of `limit` characters: their folder
// and every name, each after one separator. The text imports' dialog holds 30,720, the wizard's 10,112.
inline constexpr qsizetype kTextImportNameBuffer = 30720;
inline constexpr qsizetype kWizardNameBuffer = 10112;
bool SelectionFits(const QStringList& paths, qsizetype limit);
// The refusal of a selection that does not fit, naming what was chosen ("Titoli", "Fondi").
QString TooManySelectedText(const QString& what);

// Told how much of the current file is done (0 to 1).
using ImportProgress = std::function<void(double fraction)>;

// One file of a command: writes into `store` inside a savepoint of its own. A file that is not
// imported for what it holds (unreadable, no key) is appended to `refused` as "<name>: <reason>",
// a line refused for its values as RefusedLineText, and the import goes on; a failure (a database error) ends the command and is reported.
using ImportOneFile = std::function<Result(QuoteStore& store, const QString& path, QStringList& refused,
                                           const ImportProgress& progress)>;

struct TextImportCommand {
    QString dialogTitle;
    QString filter;
    bool severalFiles = true;
    bool keepFolder = true;     // ChosenFolder becomes the chosen files' folder
    QString loadingStatus;      // shown with a pause once the files are chosen
    QString fileStatus;         // followed by each file's name
    QString tooManyFiles;       // the selection does not fit the dialog's name buffer
    bool alarmTestsWhenCancelled = false;
    ImportOneFile importFile;
};

// Runs the command: asks for the files (a cancel ends quietly), imports them one by one under
// the busy state in one transaction, reports what was refused or failed, runs the alarm tests
// when the download options ask for them and ends with "Fine Elaborazione ...". An import whose
// transaction did not begin or whose commit failed stored nothing: it runs no alarm test, and its
// one message says so (for another copy's lock, naming every chosen file).
void RunTextImportCommand(const TextImportCommand& command);

// The alarm tests that follow an import (each when the alarms library has registered it), with
// their status texts and progress; the caller decides whether they are due. Without `fromZero`
// the progress stays where the caller left it until the first test is done. A test that stops on
// an alarm it cannot store ends the run: one message says so and names the test left out.
void RunImportAlarmTests(bool fromZero = true);

// The one message of an import stopped because another copy of the program holds the data file:
// what stopped ("l'aggiornamento si è fermato"), then the heading and the list of what was not
// imported.
QString StoppedForLockText(const QString& stopped, const QString& heading, const QStringList& names);
// Added to the message of an import that stored nothing while the alarm tests were due.
QString AlarmTestsNotRunText();
