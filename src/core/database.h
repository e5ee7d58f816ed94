#pragma once
// The two database sessions. Every part of the program reaches them through
// these functions each time and keeps no copy of its own, because the
// compaction command replaces both connections.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

inline constexpr char kDataConnection[] = "DataDatabase";
inline constexpr char kConfigConnection[] = "ConfigDatabase";

QSqlDatabase DataDatabase();
QSqlDatabase ConfigDatabase();

struct DbOpenResult {
    bool ok = false;
    QString errorText; // the engine's description of what went wrong
};

// Opens (shared, read-write) and checks that the file is one of ours.
DbOpenResult OpenDataDatabase(const QString& path);
// Also refuses a file whose stored password hash does not match `password`.
DbOpenResult OpenConfigDatabase(const QString& path, const QString& password);
void CloseDatabases();

// Creates a new file with the whole schema and its seed rows, readable by the owner only.
bool CreateDataDatabase(const QString& path, QString* error = nullptr);
bool CreateConfigDatabase(const QString& path, const QString& databasePassword,
                          const QString& firstAccessPassword, QString* error = nullptr);

// Runs a script of statements separated by ";" at line ends (quotes respected).
bool RunSqlScript(QSqlDatabase db, const QString& script, QString* error = nullptr);

// Dates are stored as "yyyy-MM-dd" text.
QString DbDate(const QDate& date);
QDate DateFromDb(const QVariant& value);

// Values the old engine kept in single precision are rounded through float before storing.
inline double SingleValue(double v) { return static_cast<double>(static_cast<float>(v)); }
