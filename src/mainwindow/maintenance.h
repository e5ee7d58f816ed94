#pragma once
// The database maintenance of the main window: its rules (plain functions over the data
// database, each one transaction of bound statements) and the ten commands that ask, refuse,
// pick and show the busy state around them ("m_copress" to "m_cancal").

#include "core/result.h"

#include <QDate>
#include <QSqlDatabase>
#include <functional>
#include <optional>

// SQLite's VACUUM on the open file; the connection stays open.
Result CompactDatabase(QSqlDatabase db);
// Every row of one of the program's own tables (a name written in the code, never one from outside).
Result DeleteAllRowsOf(QSqlDatabase db, const char* table);
// The quotes of every security on that day.
Result DeleteQuotesOfDay(QSqlDatabase db, const QDate& day);
// The quotes of one security; the security and its other rows stay.
Result DeleteSecurityQuotes(QSqlDatabase db, qint32 rnTitolo);

// The daily percentage change of a close c from the previous calendar day's close p (three
// days back from a Monday, one otherwise), in single precision: (c / p - 1) x 100, or nothing
// when either close is missing or 0.
std::optional<float> DifferenceFromPrevious(float close, std::optional<float> previousClose);
// Recomputes Differenza of every quote in one pass over Valori by security and date; a quote
// with no change to compute keeps its stored value. `progress` hears 0 to 99 as rows go.
Result RecomputeAllDifferences(QSqlDatabase db, const std::function<void(int percent)>& progress = {});

// Registers the ten commands under their menu entries' names.
void RegisterMaintenanceCommands();
