#pragma once
// A data folder with the archive library registered, a stand-in date picker, and helpers that
// write the rows the chooser lists.

#include "archive/registerarchive.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "support/datarows.h"
#include "support/gridcheck.h"
#include "support/lockholder.h"
#include "support/testsupport.h"

#include <QDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

inline void addSecurity(qint32 rn, const QString& nome, const QString& tipo, const QVariant& paniere,
                        int flagTrading = 0) {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, FlagTrading) VALUES (?, ?, ?, ?, ?)"),
        {rn, nome, tipo, paniere, flagTrading});
}

inline void addChooserPortfolio(qint32 rn, const QString& nome) {
    sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (?, ?)"), {rn, nome});
}

inline void addMember(qint32 portfolio, qint32 np, qint32 security) {
    sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (?, ?, ?)"),
        {portfolio, np, security});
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

// A click on the widget, delivered by the window system to the window that holds it.
inline void ClickThrough(QWidget* widget) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
}

// Shows the window active, for input through its window; false when it did not become active.
inline bool ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

// The program's frame, standing as the main window while it lives: a child window opens in it as
// the frame's commands open it (Ctrl+G the archive), and clicks reach it through the frame's window.
struct ProgramFrame {
    FrameMainForm main;
    ProgramFrame() {
        MManager::MainForm = &main;
        main.frame.activateWindow();
    }
    ~ProgramFrame() {
        WindowRegistry::clear();
        MManager::MainForm = nullptr;
    }
};

// The registered window opened while another copy holds the whole data file, with the busy time cut
// to a second and its message answered: what ExecRegisteredWindow gave (-2: the lock was not taken).
inline int OpenWhileFileHeld(TestHome& home, const QString& name) {
    SetLockWaitTime(DataDatabase(), 1000);
    LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
    if (!other.tookTheLock())
        return -2;
    home.dialogs().expectMessage(QMessageBox::Ok);
    return ExecRegisteredWindow(name);
}
