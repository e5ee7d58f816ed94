#pragma once
// A data folder for the alarm tests, a sink that records the alarms raised, and writers of the
// rows the tests read: securities with their switches, quotes, levels and trendlines.

#include "alarms/alarmtests.h"
#include "core/database.h"
#include "core/mmanager.h"
#include "core/windowregistry.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QTest>

struct RaisedAlarm {
    QString text, caption;
    qint16 kind;
};

struct Switches {
    QVariant sl = -1, tp = -1, up = -1, down = -1;
};

inline void addSecurity(qint32 rn, const QString& nome, Switches s = {}) {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, AllarmeSL, AllarmeTP, AllarmePerfUp, "
                       "AllarmePerfDown) VALUES (?, ?, 'TITOLO', 'MIB', ?, ?, ?, ?)"),
        {rn, nome, s.sl, s.tp, s.up, s.down});
}

// The security's row alone deleted, its rows left behind, as a file of earlier versions may hold them.
inline void orphanRowsOf(qint32 rn) {
    sql(QStringLiteral("DELETE FROM Titoli WHERE RN = ?"), {rn});
}

inline void addQuote(qint32 security, const QDate& day, const QVariant& close) {
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (?, ?, ?)"),
        {security, DbDate(day), close});
}

// Closes on consecutive days from `first`.
inline void addCloses(qint32 security, const QDate& first, const QList<double>& closes) {
    for (int i = 0; i < closes.size(); ++i)
        addQuote(security, first.addDays(i), closes[i]);
}

inline void addLevel(qint32 security, const QVariant& tipo, const QVariant& valore, const QVariant& note,
                     int attivo = -1, int scattato = 0) {
    sql(QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Note, Attivo, Scattato) VALUES (?, ?, ?, ?, ?, ?)"),
        {security, tipo, valore, note, attivo, scattato});
}

inline qint32 addTrendline(qint32 security, const QDate& p1, double v1, const QDate& p2, double v2,
                           const QString& testo = QStringLiteral("TRENDLINE")) {
    sql(QStringLiteral("INSERT INTO ElementiGrafici (RNTitolo, Tipo, DataP1, ValoreP1, DataP2, ValoreP2, Testo) "
                       "VALUES (?, 'TL', ?, ?, ?, ?, ?)"),
        {security, DbDate(p1), v1, DbDate(p2), v2, testo});
    return rows(QStringLiteral("SELECT MAX(RN) FROM ElementiGrafici")).value(0).value(0).toInt();
}

inline QString testoOf(qint32 entity) {
    return rows(QStringLiteral("SELECT Testo FROM ElementiGrafici WHERE RN = %1").arg(entity)).value(0).value(0).toString();
}

struct AlarmsFixture {
    TestHome home;
    QList<RaisedAlarm> raised;
    AlarmsFixture() {
        if (!home.openDatabases())
            qFatal("databases");
        WindowRegistry::clear();
        SetAlarmSink([this](const QString& text, const QString& caption, qint16 kind) {
            raised.append({text, caption, kind});
        });
    }
    ~AlarmsFixture() {
        SetAlarmSink({});
        WindowRegistry::clear();
    }
};

// A window shown and made active, as the user has it in front.
inline bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}
