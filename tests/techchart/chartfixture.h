#pragma once
// A security with weekday quotes written straight into a fresh data database, for the chart's
// drawing and window tests.

#include "core/database.h"
#include "core/mmanager.h"
#include "core/securityparams.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cmath>

// Security rn with one quote a weekday from `first` to `last`: a slow wave around `level`, so the
// averages cross and the trading systems give signals, with a volume of 100,000 and more.
inline void AddChartSecurity(qint32 rn, const QString& nome, const QDate& first, const QDate& last,
                             double level = 50, const QString& preferred = QStringLiteral("RSI")) {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, PreferenzaTS, AttivazioneTSPr, "
                            "AttivazioneTSSec, AllarmeSL, AllarmeTP) VALUES (?, ?, 'TITOLO', 'Prova', ?, -1, -1, -1, 0)"),
             {rn, nome, preferred});
    Transaction transaction(DataDatabase());
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, "
                             "Differenza) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    int k = 0;
    double previous = level;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        const double close = level + level / 5 * std::sin(k / 15.0) + (k % 3) * 0.1;
        const double open = close + ((k % 2) ? 0.3 : -0.3);
        q.addBindValue(rn);
        q.addBindValue(d.toString(Qt::ISODate));
        q.addBindValue(open);
        q.addBindValue(std::min(open, close) - 0.5);
        q.addBindValue(std::max(open, close) + 0.5);
        q.addBindValue(close);
        q.addBindValue(100000.0 + (k % 7) * 20000);
        q.addBindValue(close / previous * 100 - 100);
        if (!q.exec())
            QFAIL(qPrintable(q.lastError().text()));
        previous = close;
        ++k;
    }
    QVERIFY(transaction.commit().ok());
}

// Security rn quoted on the weekdays from `first` to `last` as a penny stock trades: closes
// swinging between `low` and `high` on a tick of `tick`, opens a tick away, lows and highs a tick
// beyond, never below one tick; with `low` equal to `high` every price of every day is that one.
inline void AddPennySecurity(qint32 rn, const QString& nome, const QDate& first, const QDate& last, double low,
                             double high, double tick) {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, AllarmeSL, AllarmeTP, AttivazioneMM1, "
                       "AttivazioneMM2, AttivazioneMM3) VALUES (?, ?, 'TITOLO', 'Prova', -1, -1, 0, 0, 0)"),
        {rn, nome});
    Transaction transaction(DataDatabase());
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const auto onTick = [tick](double v) { return std::max(tick, std::round(v / tick) * tick); };
    int k = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        const double close = onTick(low + (high - low) * (0.5 + 0.5 * std::sin(k / 9.0)));
        const double swing = low == high ? 0 : tick;
        const double open = onTick(close + ((k % 2) ? swing : -swing));
        q.addBindValue(rn);
        q.addBindValue(d.toString(Qt::ISODate));
        q.addBindValue(open);
        q.addBindValue(std::max(tick, std::min(open, close) - swing));
        q.addBindValue(std::max(open, close) + swing);
        q.addBindValue(close);
        q.addBindValue(5000000.0 + (k % 7) * 700000);
        if (!q.exec())
            QFAIL(qPrintable(q.lastError().text()));
        ++k;
    }
    QVERIFY(transaction.commit().ok());
}

// Makes `rn` the current security and reads its parameters, as the chart's opener does. False, with
// the reason in the test's output, when they could not be read: the test then stops there
// (QVERIFY), not on what stale parameters drew.
[[nodiscard]] inline bool UseSecurity(qint32 rn) {
    MManager::CurrentSecurityRN = rn;
    const Result read = LoadSecurityParams();
    if (!read)
        qWarning("the parameters of security %d could not be read: %s", int(rn), qPrintable(read.error()));
    return read.ok();
}
