#pragma once
// Writing and reading rows of the data database in a test: a statement with its bound values
// (a failure fails the test), and every value of the rows a query selects.

#include "core/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

inline void sql(const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q(DataDatabase());
    q.prepare(statement);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        QFAIL(qPrintable(q.lastError().text() + QStringLiteral(": ") + statement));
}

// Every value of the rows an executed query holds, row by row.
inline QList<QVariantList> RowsOf(QSqlQuery& q) {
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

// Every value of the rows a statement selects, row by row.
inline QList<QVariantList> rows(const QString& statement) {
    QSqlQuery q(DataDatabase());
    return q.exec(statement) ? RowsOf(q) : QList<QVariantList>();
}

// Portfolio 1 "Pensione" holding security 10 "Alfa", bought on 1 June 2026, which has 60 days of
// quotes from 1 September 2026.
inline void AddPortfolioHoldingAlfa() {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (10, 'Alfa', 'TITOLO', 'Mib 30')"));
    sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome, Gestore, PercAzionari) VALUES (1, 'Pensione', 'Banca', 10)"));
    sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (1, 1, 10)"));
    sql(QStringLiteral("INSERT INTO Operazioni (RN, Data, RNPortafoglio, RNTitolo, Tipo, Descrizione, Importo, Quote, "
                       "ValQuota, DtQuota, RNOperazione) VALUES (1, ?, 1, 10, 'A', 'ACQUISTO QUOTE', 100, 10, 10, ?, 0)"),
        {DbDate(QDate(2026, 6, 1)), DbDate(QDate(2026, 6, 1))});
    for (int i = 0; i < 60; ++i)
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                           "VALUES (10, ?, ?, ?, ?, ?, 1000)"),
            {DbDate(QDate(2026, 9, 1).addDays(i)), 10 + i % 7, 9 + i % 7, 12 + i % 7, 11 + i % 7});
}
