#pragma once
// Writing quotes and importer-created securities into the data database.

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

// The values of one quote. A field left empty keeps the stored value when the day
// already has a row, and is 0 in a new row (a writer that keeps a stored volume
// when its source has none leaves Volume empty).
struct QuoteValues {
    std::optional<double> Apertura, Minimo, Massimo, Chiusura, Volume, Differenza;
};

// One row per security and day: adds the day's row or changes the existing one.
// Holds its prepared statement, so an import loop reuses it for every row.
class QuoteStore {
public:
    explicit QuoteStore(QSqlDatabase db);
    bool store(qint32 rnTitolo, const QDate& day, const QuoteValues& values);
    QString lastError() const { return error_; }

private:
    QSqlQuery upsert_;
    QString error_;
};

struct StoredQuote {
    double Apertura = 0, Minimo = 0, Massimo = 0, Chiusura = 0, Volume = 0, Differenza = 0;
};
// The stored quote of a security on a day, if any.
std::optional<StoredQuote> FindQuote(QSqlDatabase db, qint32 rnTitolo, const QDate& day);

// The security whose Ticker<n> (1 to 6) equals `ticker`, or 0.
qint32 FindSecurityByTicker(QSqlDatabase db, int tickerIndex, const QString& ticker);
// Adds a security as an importer does (name, kind, basket and one ticker; every
// other field takes the database default) and returns its RN, or 0 on failure.
qint32 AddImportedSecurity(QSqlDatabase db, const QString& nome, const QString& tipo, const QString& paniere,
                           int tickerIndex, const QString& ticker);
