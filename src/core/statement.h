#pragma once
// Running one SQL statement and saying why it failed, the same way everywhere.

#include "core/result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlError;

// What a failure of the database engine says to the user, in the program's words, never the
// engine's: from its result code (extended or primary) and, for a refused constraint, the fields its
// own message names (`engineText`); a trigger's refusal is the trigger's own text. A read or write of the file that failed for the disk names the
// system's reason when `systemErrno` gives it. A refusal by another copy's lock is LockRefusalText
// (core/lockwait.h); a failure without an engine code (the driver's own) says the operation failed.
QString EngineFailureText(int code, const QString& engineText = QString(), int systemErrno = 0);
// The file's refusal of a second quote of a security on one day, in the user's words.
QString DayQuotedAlreadyText();
// True for a text of EngineFailureText that blames the file rather than the row (another copy's
// lock, a file that cannot be written, a full disk, a failed read or write): the same row may be
// stored once the file is free again.
bool IsFileFailureText(const QString& text);
// A failed statement's description (EngineFailureText); the engine's and the driver's own words go
// to the log.
QString StatementErrorText(const QSqlError& error);
// Runs a prepared statement, first binding `values` (when given) in their order: success, or the
// engine's error.
Result RunStatement(QSqlQuery& query, const QVariantList& values = {});
// Prepares `sql` on `db` and runs it so.
Result RunStatement(QSqlDatabase db, const QString& sql, const QVariantList& values = {});

// A write of one record by its key that changed no row: the record is no longer in the file (another
// copy deleted it), and nothing was stored. The failure's text, for a caller that shows it as it is.
QString RecordGoneFailure();
bool IsRecordGone(const Result& result);
// What the window says then: the record ("il titolo ALFA") and what was not stored ("le note di
// trading non sono state memorizzate").
QString RecordGoneText(const QString& record, const QString& notStored);
// A row written for a security or a portfolio the archive no longer holds (another copy, or a
// command of this one, deleted it): the data file refuses it inside the write itself, and nothing is
// stored. The refusal's text as the engine gives it, and which record it names. A refusal for a
// security gone is news to the security chooser too (ChooserSecurityGone, core/chooser.h).
enum class GoneOwner { None, Security, Portfolio };
QString SecurityGoneFailure();
QString PortfolioGoneFailure();
GoneOwner GoneOwnerOf(const Result& result);
// Where a window whose security was deleted now stands, in SecurityGoneText: "... <WindowShowsNow><now>".
inline constexpr char WindowShowsNow[] = "la finestra mostra ora ";
// A window whose security was deleted shows another: "<gone> non è più nell'archivio: la finestra mostra
// ora <now>." (empty `now`: none is left to show), with what became of values typed for it first when
// `notStored` says it ("...: le modifiche non sono state memorizzate; la finestra mostra ora <now>.").
// The chooser learns it then (ChooserSecurityGone).
QString SecurityGoneText(const QString& gone, const QString& now, const QString& notStored = QString());
// Runs a prepared UPDATE of one record by its key, first binding `values` (when given): success only
// when it changed a row, else RecordGoneFailure; or the engine's error.
Result RunRecordUpdate(QSqlQuery& query, const QVariantList& values = {});
