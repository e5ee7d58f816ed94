#pragma once
// What the maintenance tests share: a data file of five securities with a row in every table
// that refers to a security, its rows told table by table, free pages left in it, and the main
// window over it with the maintenance and print commands registered.

#include "core/database.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "mainwindow/printcommands.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>
#include <QObject>
#include <QTimer>
#include <memory>

const char* const kDataTables[] = {"Allarmi", "DatiGenetico", "ElementiGrafici", "Operazioni", "Portafogli",
                                   "SLeTP",   "Titoli",       "TitoliPortafoglio", "Valori"};
const QDate kDay1(2026, 12, 7), kDay2(2026, 12, 8);

inline int count(const QString& table, const QString& where = QString()) {
    QSqlQuery q(DataDatabase());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    return q.next() ? q.value(0).toInt() : -1;
}

// Rows per table, and per table the securities that still have rows.
inline QString snapshot() {
    QStringList out;
    for (const char* table : kDataTables) {
        const QString t = QLatin1String(table);
        QString line = t + QStringLiteral("=%1").arg(count(t));
        if (t != QLatin1String("Portafogli")) {
            QSqlQuery q(DataDatabase());
            q.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY 1")
                       .arg(t == QLatin1String("Titoli") ? QStringLiteral("RN") : QStringLiteral("RNTitolo"), t));
            QStringList rns;
            while (q.next())
                rns << q.value(0).toString();
            line += QLatin1Char('[') + rns.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        out << line;
    }
    return out.join(QLatin1Char(' '));
}

inline QString configDump() {
    QStringList out;
    for (const char* table : {"ToolTip", "TradingSystems", "Preferenze", "Protezione"}) {
        QSqlQuery q(ConfigDatabase());
        q.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(table));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i).toString();
    }
    return out.join(QLatin1Char('|'));
}

// Security `rn` with a row in every table that refers to a security, two quotes, and a place in
// portfolio 1; a Null `paniere` is stored as Null.
inline void addFilledSecurity(int rn, const QString& nome, const QString& tipo, const QVariant& paniere) {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (?, ?, ?, ?)"), {rn, nome, tipo, paniere});
    for (const QDate& d : {kDay1, kDay2})
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (?, ?, ?)"), {rn, DbDate(d), 10});
    for (const char* t : {"ElementiGrafici", "DatiGenetico", "SLeTP", "Allarmi", "Operazioni"})
        sql(QStringLiteral("INSERT INTO %1 (RNTitolo) VALUES (?)").arg(QLatin1String(t)), {rn});
    sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (1, ?, ?)"), {rn, rn});
}

// Securities 1 "Dell'Orto", 2 "dell'orto" (an index), 3 "Dell'Ortolano", 4 with no basket and
// 5 with an empty basket; each with a row in every table that refers to a security, two quotes,
// and one portfolio.
inline void fillFixture() {
    const QList<QPair<QString, QVariant>> securities = {{QStringLiteral("Alfa"), QStringLiteral("Dell'Orto")},
                                                        {QStringLiteral("Beta"), QStringLiteral("dell'orto")},
                                                        {QStringLiteral("Gamma"), QStringLiteral("Dell'Ortolano")},
                                                        {QStringLiteral("Delta"), QVariant()},
                                                        {QStringLiteral("Epsilon"), QStringLiteral("")}};
    sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (1, 'Pensione')"));
    for (int rn = 1; rn <= int(securities.size()); ++rn)
        addFilledSecurity(rn, securities[rn - 1].first,
                          rn == 2 ? QStringLiteral("INDICE") : QStringLiteral("TITOLO"), securities[rn - 1].second);
}

// The snapshot of a fixture whose securities `kept` are left, each with its rows, and portfolio 1.
inline QString snapshotKeeping(const QList<int>& kept) {
    QStringList rns;
    for (int rn : kept)
        rns << QString::number(rn);
    const QString list = QLatin1Char('[') + rns.join(QLatin1Char(',')) + QLatin1Char(']');
    const QString one = QString::number(kept.size()) + list;
    return QStringLiteral("Allarmi=%1 DatiGenetico=%1 ElementiGrafici=%1 Operazioni=%1 Portafogli=1 SLeTP=%1 "
                          "Titoli=%1 TitoliPortafoglio=%1 Valori=%2")
        .arg(one, QString::number(2 * kept.size()) + list);
}

const QString kFull = QStringLiteral(
    "Allarmi=5[1,2,3,4,5] DatiGenetico=5[1,2,3,4,5] ElementiGrafici=5[1,2,3,4,5] Operazioni=5[1,2,3,4,5] "
    "Portafogli=1 SLeTP=5[1,2,3,4,5] Titoli=5[1,2,3,4,5] TitoliPortafoglio=5[1,2,3,4,5] Valori=10[1,2,3,4,5]");

inline qint64 fileSize() {
    return QFileInfo(MManager::DataDatabasePath).size();
}

inline int freePages() {
    QSqlQuery q(DataDatabase());
    return q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next() ? q.value(0).toInt() : -1;
}

inline QString integrity() {
    QSqlQuery q(DataDatabase());
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString() : QString();
}

// Quotes enough to make the file grow, then removed without compacting.
inline void leaveFreePages() {
    Transaction t(DataDatabase());
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome) VALUES (99, 'Provvisorio')"));
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("INSERT INTO Valori (RNTitolo, Data) VALUES (99, ?)"));
    for (int i = 0; i < 20000; ++i) {
        q.addBindValue(DbDate(QDate(1950, 1, 1).addDays(i)));
        QVERIFY(q.exec());
    }
    QVERIFY(t.commit().ok());
    sql(QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 99"));
    sql(QStringLiteral("DELETE FROM Titoli WHERE RN = 99"));
}

// The date picker answering a day, or cancelling for an invalid one.
inline void registerDatePicker(const QDate& answer, qint16* codeSeen) {
    WindowRegistry::registerWindow(QLatin1String(Names::DatePicker), [answer, codeSeen](QWidget* parent) {
        auto* d = new QDialog(parent);
        QTimer::singleShot(0, d, [d, answer, codeSeen] {
            *codeSeen = MManager::CalendarCallerCode;
            MManager::CalendarTarget = answer.isValid() ? QVariant(answer) : QVariant();
            answer.isValid() ? d->accept() : d->reject();
        });
        return d;
    });
}

// The frame of a maintenance test: each test function starts in a fresh home holding the
// fixture, with the main window over it.
class MaintenanceTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<TestHome> home_;
    frmMain* main_ = nullptr;

    void run(const char* entry) { main_->Click(QLatin1String(entry)); }

private Q_SLOTS:
    void initTestCase() { IsolateUserSettings(); }
    void init() {
        home_ = std::make_unique<TestHome>();
        QString error;
        QVERIFY2(home_->openDatabases(&error), qPrintable(error));
        MManager::MainCaption = QStringLiteral("Velantis");
        RegisterMaintenanceCommands();
        RegisterPrintCommands();
        main_ = new frmMain;
        MManager::MainForm = main_;
        fillFixture();
    }
    void cleanup() {
        delete main_; // none when the test closed it
        main_ = nullptr;
        home_.reset();
    }
};
