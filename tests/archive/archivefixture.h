#pragma once
// A data folder with the archive library registered, a stand-in date picker, and helpers that
// write the rows the chooser lists.

#include "archive/registerarchive.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "support/testsql.h"
#include "support/testsupport.h"

#include <QDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

// Answers the date picker at once: the date set here, or a cancel when it is invalid.
class DatePickerStandIn : public QDialog {
public:
    static inline QDate answer;
    static inline int shown = 0;
    static inline qint16 codeSeen = 0;
    static inline QVariant targetSeen;
    explicit DatePickerStandIn(QWidget* parent) : QDialog(parent) {}

protected:
    void showEvent(QShowEvent* e) override {
        ++shown;
        codeSeen = MManager::CalendarCallerCode;
        targetSeen = MManager::CalendarTarget;
        QTimer::singleShot(0, this, [this] {
            if (answer.isValid()) {
                MManager::CalendarTarget = answer;
                accept();
            } else {
                MManager::CalendarTarget = QVariant();
                reject();
            }
        });
        QDialog::showEvent(e);
    }
};

inline void sql(const QString& statement, const QVariantList& values = {}) { TestSql(statement, values); }

inline void addSecurity(qint32 rn, const QString& nome, const QString& tipo, const QVariant& paniere,
                        int flagTrading = 0) {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, FlagTrading) VALUES (?, ?, ?, ?, ?)"),
        {rn, nome, tipo, paniere, flagTrading});
}

inline void addMember(qint32 portfolio, qint32 np, qint32 security) {
    sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (?, ?, ?)"),
        {portfolio, np, security});
}

// Every value of the rows a statement selects, row by row.
inline QList<QVariantList> rows(const QString& statement) {
    QList<QVariantList> out;
    QSqlQuery q(DataDatabase());
    if (!q.exec(statement))
        return out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

struct ArchiveFixture {
    TestHome home;
    ArchiveFixture() {
        if (!home.openDatabases())
            qFatal("databases");
        DiscardSecurityChooser();
        WindowRegistry::clear();
        RegisterArchive();
        WindowRegistry::registerWindow(QLatin1String(Names::DatePicker),
                                       [](QWidget* p) { return new DatePickerStandIn(p); });
        DatePickerStandIn::answer = QDate();
        DatePickerStandIn::shown = 0;
        DatePickerStandIn::codeSeen = 0;
    }
    ~ArchiveFixture() {
        DiscardSecurityChooser();
        WindowRegistry::clear();
    }
};
