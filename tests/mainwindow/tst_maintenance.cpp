// The database maintenance commands (refusals, questions, exactly which rows go, compaction,
// the recompute of the daily changes) and the print commands (printer set-up, the message of a
// closed window, a window printed to a PDF file as drawn text filling the page, the PDF file asked
// for without a printer, a failed print reported, a line chart recoloured for paper and back).

#include "archive/datagridview.h"
#include "archive/f_grid.h"
#include "core/cascades.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/printing.h"
#include "core/sqlitestore.h"
#include "core/windowregistry.h"
#include "import/metastockimport.h"
#include "import/metastockwriter.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "mainwindow/menutree.h"
#include "mainwindow/printcommands.h"
#include "support/chooserstandin.h"
#include "support/datarows.h"
#include "support/filesizelimit.h"
#include "support/pdfpage.h"
#include "support/lockholder.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPointer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <future>
#include <linux/capability.h>
#include <optional>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
const char* const kDataTables[] = {"Allarmi", "DatiGenetico", "ElementiGrafici", "Operazioni", "Portafogli",
                                   "SLeTP",   "Titoli",       "TitoliPortafoglio", "Valori"};
const QString kCloseWindows = QStringLiteral("Chiudere tutte le Finestre prima effettuare operazioni sul DataBase ...");
const QDate kDay1(2026, 12, 7), kDay2(2026, 12, 8);

int count(const QString& table, const QString& where = QString()) {
    QSqlQuery q(DataDatabase());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    return q.next() ? q.value(0).toInt() : -1;
}

// Rows per table, and per table the securities that still have rows.
QString snapshot() {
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

QString configDump() {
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

// Securities 1 "Dell'Orto", 2 "dell'orto" (an index), 3 "Dell'Ortolano", 4 with no basket and
// 5 with an empty basket; each with a row in every table that refers to a security, two quotes,
// and one portfolio.
void fillFixture() {
    const QList<QPair<QString, QVariant>> securities = {{QStringLiteral("Alfa"), QStringLiteral("Dell'Orto")},
                                                        {QStringLiteral("Beta"), QStringLiteral("dell'orto")},
                                                        {QStringLiteral("Gamma"), QStringLiteral("Dell'Ortolano")},
                                                        {QStringLiteral("Delta"), QVariant()},
                                                        {QStringLiteral("Epsilon"), QStringLiteral("")}};
    sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (1, 'Pensione')"));
    for (int rn = 1; rn <= int(securities.size()); ++rn) {
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (?, ?, ?, ?)"),
            {rn, securities[rn - 1].first, rn == 2 ? QStringLiteral("INDICE") : QStringLiteral("TITOLO"),
             securities[rn - 1].second});
        for (const QDate& d : {kDay1, kDay2})
            sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (?, ?, ?)"), {rn, DbDate(d), 10});
        for (const char* t : {"ElementiGrafici", "DatiGenetico", "SLeTP", "Allarmi", "Operazioni"})
            sql(QStringLiteral("INSERT INTO %1 (RNTitolo) VALUES (?)").arg(QLatin1String(t)), {rn});
        sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (1, ?, ?)"), {rn, rn});
    }
}

const QString kFull = QStringLiteral(
    "Allarmi=5[1,2,3,4,5] DatiGenetico=5[1,2,3,4,5] ElementiGrafici=5[1,2,3,4,5] Operazioni=5[1,2,3,4,5] "
    "Portafogli=1 SLeTP=5[1,2,3,4,5] Titoli=5[1,2,3,4,5] TitoliPortafoglio=5[1,2,3,4,5] Valori=10[1,2,3,4,5]");

// The date picker answering a day, or cancelling for an invalid one.
void registerDatePicker(const QDate& answer, qint16* codeSeen) {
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

// While it lives, this thread and those it starts meet file permissions as any user does, the
// super-user too: a read-only file is read-only.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ::syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutPermissionOverride() { ::syscall(SYS_capset, &header_, saved_); }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
};

// An analysis window stand-in: a caption, a box with the focus and its text cursor, a grey
// backdrop up to its edges.
struct AnalysisStandIn {
    QWidget window;
    QLineEdit* box = nullptr;
    explicit AnalysisStandIn(const QSize& size) {
        window.setObjectName(QStringLiteral("f_anap"));
        window.setWindowTitle(QStringLiteral("Analisi Statistica del Portafoglio"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Rendimento Medio Annuo del Portafoglio")));
        box = new QLineEdit(QStringLiteral("12/03/2024"));
        layout->addWidget(box);
        layout->addStretch();
        window.resize(size);
        window.show();
        window.activateWindow();
        box->setFocus();
        MManager::PortfolioStatsWindowOpen = 1;
    }
};

// A stand-in line chart: paints its background colour and remembers every palette it was given.
class ChartStandIn : public QWidget, public PrintableChart {
public:
    QList<ChartPalette> applied;
    QList<QColor> paintedWith;
    ChartPalette current;
    void applyChartPalette(const ChartPalette& palette) override {
        applied << palette;
        current = palette;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        paintedWith << current.background;
        QPainter(this).fillRect(rect(), current.background);
    }
};
} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home_;
    frmMain* main_ = nullptr;

    void run(const char* entry) { main_->Click(QLatin1String(entry)); }

    qint64 fileSize() { return QFileInfo(MManager::DataDatabasePath).size(); }

    int freePages() {
        QSqlQuery q(DataDatabase());
        return q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next() ? q.value(0).toInt() : -1;
    }

    QString integrity() {
        QSqlQuery q(DataDatabase());
        return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString() : QString();
    }

    // Quotes enough to make the file grow, then removed without compacting.
    void leaveFreePages() {
        Transaction t(DataDatabase());
        QSqlQuery q(DataDatabase());
        q.prepare(QStringLiteral("INSERT INTO Valori (RNTitolo, Data) VALUES (99, ?)"));
        for (int i = 0; i < 20000; ++i) {
            q.addBindValue(DbDate(QDate(1950, 1, 1).addDays(i)));
            QVERIFY(q.exec());
        }
        QVERIFY(t.commit().ok());
        sql(QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 99"));
    }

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

    void entriesEnabled() {
        for (const char* e : {"m_setup", "m_panpse", "m_panap", "m_panapp", "m_grafse", "m_panaf", "m_panafp",
                              "m_pgra1", "m_pgra2", "m_pgra3", "m_copress", "m_delgrat", "m_delvalgg", "m_delvalt",
                              "m_delval", "m_elimp", "m_svuota", "m_diff", "m_cancsltp", "m_cancal"})
            QVERIFY2(main_->menuAction(QLatin1String(e))->isEnabled(), e);
    }

    void refusalsWhileDataWindowOpen_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("m_copress") << "m_copress" << "Chiudere tutte le Finestre prima di Compattare ...";
        QTest::newRow("m_delvalgg") << "m_delvalgg" << kCloseWindows;
        QTest::newRow("m_delval") << "m_delval" << kCloseWindows;
        QTest::newRow("m_svuota") << "m_svuota" << kCloseWindows;
    }
    void refusalsWhileDataWindowOpen() {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        MManager::ChildWindowOpen = true;
        const qint64 size = fileSize();
        home_->dialogs().expectMessage(QMessageBox::Ok);
        main_->Click(entry);
        QCOMPARE(home_->dialogs().shown.size(), 1);
        const Dialogs::Message& shown = home_->dialogs().shown.first();
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.title, QStringLiteral("Velantis"));
        QCOMPARE(shown.icon, Dialogs::Icon::Critical);
        QCOMPARE(snapshot(), kFull);
        QCOMPARE(fileSize(), size);
    }

    // The other six run while a data window is open: they ask their question, and No keeps all.
    void questionsAndTheirDefaults_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("defaultButton");
        const int no = QMessageBox::No;
        QTest::newRow("m_delgrat") << "m_delgrat" << "Verranno eliminate tutte le Entità Grafiche dei Titoli.  Continuare ?" << no;
        QTest::newRow("m_delvalt") << "m_delvalt" << "Verrà eliminata tutta la Serie Storica del Titoli selezionato.  Continuare ?" << no;
        QTest::newRow("m_elimp") << "m_elimp" << "Verranno eliminati tutti i Titoli con i relativi Dati, Entità Grafiche, Parametri ed Impostazioni, Continuare ?" << no;
        QTest::newRow("m_diff") << "m_diff" << "Il Calcolo di tutte le Differenze tra i Valori potrebbe impiegarci diversi secondi, Continuare ?" << int(QMessageBox::Yes);
        QTest::newRow("m_cancsltp") << "m_cancsltp" << "Vuoi cancellare tutti gli Stop Loss e Take Profit impostati ?" << no;
        QTest::newRow("m_cancal") << "m_cancal" << "Vuoi cancellare tutti gli Allarmi scattati ?" << no;
    }
    void questionsAndTheirDefaults() {
        QFETCH(QString, entry);
        QFETCH(QString, question);
        QFETCH(int, defaultButton);
        MManager::ChildWindowOpen = true;
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)}); // m_diff has work
        home_->dialogs().expectMessage(QMessageBox::No);
        main_->Click(entry);
        QCOMPARE(home_->dialogs().shown.size(), 1);
        QCOMPARE(home_->dialogs().shown.first().text, question);
        QCOMPARE(home_->dialogs().shown.first().title, QStringLiteral("Sei Sicuro ???"));
        QCOMPARE(int(home_->dialogs().shown.first().defaultButton), defaultButton);
        QCOMPARE(snapshot(), kFull);
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("Differenza <> 0")), 0);
    }

    void deletions_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint32>("chosen");   // the chooser's answer (0 = Annulla)
        QTest::addColumn<QDate>("picked");    // the date picker's (invalid = cancelled)
        QTest::addColumn<QString>("after");
        const QDate none;
        QTest::newRow("m_delgrat") << "m_delgrat" << 0 << none
            << QString(kFull).replace(QStringLiteral("ElementiGrafici=5[1,2,3,4,5]"), QStringLiteral("ElementiGrafici=0[]"));
        QTest::newRow("m_delvalgg") << "m_delvalgg" << 0 << kDay2
            << QString(kFull).replace(QStringLiteral("Valori=10"), QStringLiteral("Valori=5"));
        QTest::newRow("m_delvalgg cancelled") << "m_delvalgg" << 0 << none << kFull;
        QTest::newRow("m_delvalt") << "m_delvalt" << 3 << none
            << QString(kFull).replace(QStringLiteral("Valori=10[1,2,3,4,5]"), QStringLiteral("Valori=8[1,2,4,5]"));
        QTest::newRow("m_delvalt cancelled") << "m_delvalt" << 0 << none << kFull;
        QTest::newRow("m_delval") << "m_delval" << 0 << none
            << QString(kFull).replace(QStringLiteral("Valori=10[1,2,3,4,5]"), QStringLiteral("Valori=0[]"));
        QTest::newRow("m_elimp Dell'Orto, any case, any kind") << "m_elimp" << 2 << none << QStringLiteral(
            "Allarmi=3[3,4,5] DatiGenetico=3[3,4,5] ElementiGrafici=3[3,4,5] Operazioni=3[3,4,5] Portafogli=1 "
            "SLeTP=3[3,4,5] Titoli=3[3,4,5] TitoliPortafoglio=3[3,4,5] Valori=6[3,4,5]");
        QTest::newRow("m_elimp no basket is the empty basket") << "m_elimp" << 4 << none << QStringLiteral(
            "Allarmi=4[1,2,3,4] DatiGenetico=4[1,2,3,4] ElementiGrafici=4[1,2,3,4] Operazioni=4[1,2,3,4] Portafogli=1 "
            "SLeTP=4[1,2,3,4] Titoli=4[1,2,3,4] TitoliPortafoglio=4[1,2,3,4] Valori=8[1,2,3,4]");
        QTest::newRow("m_elimp cancelled") << "m_elimp" << 0 << none << kFull;
        QTest::newRow("m_svuota") << "m_svuota" << 0 << none << QStringLiteral(
            "Allarmi=0[] DatiGenetico=0[] ElementiGrafici=0[] Operazioni=0[] Portafogli=0 SLeTP=0[] Titoli=0[] "
            "TitoliPortafoglio=0[] Valori=0[]");
        QTest::newRow("m_cancsltp") << "m_cancsltp" << 0 << none
            << QString(kFull).replace(QStringLiteral("SLeTP=5[1,2,3,4,5]"), QStringLiteral("SLeTP=0[]"));
        QTest::newRow("m_cancal") << "m_cancal" << 0 << none
            << QString(kFull).replace(QStringLiteral("Allarmi=5[1,2,3,4,5]"), QStringLiteral("Allarmi=0[]"));
    }
    void deletions() {
        QFETCH(QString, entry);
        QFETCH(qint32, chosen);
        QFETCH(QDate, picked);
        QFETCH(QString, after);
        qint16 calendarCode = 0;
        RegisterAnsweringChooser(chosen);
        registerDatePicker(picked, &calendarCode);
        QVERIFY(LoadSecurityChooser());
        MManager::CurrentSecurityRN = 0;
        const QString config = configDump();
        home_->dialogs().expectMessage(QMessageBox::Yes);
        main_->Click(entry);
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(snapshot(), after);
        QCOMPARE(configDump(), config);
        if (entry == QLatin1String("m_delvalgg"))
            QCOMPARE(calendarCode, qint16(3));
        // What deleted something dropped the chooser, so that its next use lists what is left.
        const bool deleting = after != kFull && !entry.startsWith(QLatin1String("m_canc"));
        QCOMPARE(MManager::ChooserLoaded, !deleting);
        QVERIFY(DataDatabase().isOpen() && ConfigDatabase().isOpen());
        QCOMPARE(MManager::Busy, false);
    }

    // The chooser of a basket deletion only names the basket: the security current before stays
    // current, unless the basket took it too.
    void basketDeletionLeavesNoDeletedSecurityCurrent_data() {
        QTest::addColumn<qint32>("current");
        QTest::addColumn<qint32>("after");
        QTest::newRow("another basket's") << 3 << 3;
        QTest::newRow("in the basket") << 1 << 0;
    }
    void basketDeletionLeavesNoDeletedSecurityCurrent() {
        QFETCH(qint32, current);
        QFETCH(qint32, after);
        RegisterAnsweringChooser(2);
        QVERIFY(LoadSecurityChooser());
        MManager::CurrentSecurityRN = current;
        home_->dialogs().expectMessage(QMessageBox::Yes);
        main_->Click(QStringLiteral("m_elimp"));
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(count(QStringLiteral("Titoli"), QStringLiteral("RN IN (1, 2)")), 0);
        QCOMPARE(MManager::CurrentSecurityRN, after);
    }

    void basketCascadeNamesEachSecurity() {
        // The basket is bound: its apostrophe is part of the name, and "Dell'Ortolano" stays.
        QStringList named;
        QVERIFY(DeleteBasketCascade(DataDatabase(), QStringLiteral(" DELL'ORTO "),
                                    [&named](const QString& nome, int done, int of) {
                                        named << QStringLiteral("%1 %2/%3").arg(nome).arg(done).arg(of);
                                    })
                    .ok());
        QCOMPARE(named, (QStringList{QStringLiteral("Alfa 0/2"), QStringLiteral("Beta 1/2")}));
        QCOMPARE(count(QStringLiteral("Titoli")), 3);
    }

    void emptyingCompactsTheFileAndNothingElse() {
        leaveFreePages();
        const QString config = configDump();
        const qint64 configSize = QFileInfo(MManager::ConfigDatabasePath).size();
        const qint64 before = fileSize();
        home_->dialogs().expectMessage(QMessageBox::Yes);
        run("m_svuota");
        QVERIFY2(fileSize() < before / 2, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(fileSize())));
        QCOMPARE(configDump(), config);
        QCOMPARE(QFileInfo(MManager::ConfigDatabasePath).size(), configSize);
        QVERIFY(DataDatabase().isOpen() && ConfigDatabase().isOpen());
        sql(QStringLiteral("INSERT INTO Titoli (Nome) VALUES ('Dopo')")); // the connection still works
    }

    void compactionTipCancelledLeavesTheDeletion() {
        leaveFreePages();
        const qint64 before = fileSize();
        home_->dialogs().expectMessage(QMessageBox::Yes);
        CancelOnlyTip("02.01.00.00");
        run("m_delval");
        QCOMPARE(count(QStringLiteral("Valori")), 0);
        QCOMPARE(fileSize(), before);
    }

    // A compaction that cannot run says why. A missing file is named as such; any other cause (a
    // file another copy holds, a read-only file, a full disk) is named with the engine's words and
    // that nothing was changed, and the database and its folder are as they were.
    void compactionFailureSaysWhy_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("cause");
        QTest::newRow("held") << "BEGIN EXCLUSIVE" << LockRefusalText();
        QTest::newRow("held for writing") << "BEGIN IMMEDIATE" << LockRefusalText();
        QTest::newRow("read-only") << "read-only" << "attempt to write a readonly database";
        QTest::newRow("full") << "full" << QStringLiteral("disk I/O error (%1)").arg(qt_error_string(EFBIG));
        QTest::newRow("missing") << "missing" << QStringLiteral("il file %1 non esiste.");
    }
    void compactionFailureSaysWhy() {
        QFETCH(QString, obstacle);
        QFETCH(QString, cause);
        leaveFreePages();
        const QString path = MManager::DataDatabasePath;
        const QStringList folder = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // The program waits some seconds for another holder to let go; the test need not.
        SetLockWaitTime(DataDatabase(), 50);
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        std::optional<FileSizeLimit> full;
        std::optional<WithoutPermissionOverride> asAnyUser;
        const QFile::Permissions writable = QFileInfo(path).permissions();
        if (obstacle.startsWith(QLatin1String("BEGIN"))) {
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(obstacle));
        } else if (obstacle == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
            asAnyUser.emplace();
            if (QFile probe(path); probe.open(QIODevice::ReadWrite)) {
                asAnyUser.reset();
                QFile::setPermissions(path, writable);
                QSKIP("this user can write into a read-only file");
            }
        } else if (obstacle == QLatin1String("full")) {
            full.emplace(4 * 4096); // less than the compacted copy
        } else {
            QVERIFY(QFile::remove(path));
            cause = cause.arg(path);
        }
        home_->dialogs().expectMessage(QMessageBox::Ok);
        run("m_copress");
        full.reset();
        asAnyUser.reset();
        QFile::setPermissions(path, writable);
        if (other.isOpen())
            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        QCOMPARE(home_->dialogs().shown.size(), 1);
        const Dialogs::Message& m = home_->dialogs().shown.first();
        QCOMPARE(m.text, QStringLiteral("Errore: ") + cause +
                             (obstacle == QLatin1String("missing")
                                  ? QStringLiteral(" Non trovo il Data Base ") + path
                                  : QStringLiteral("\nNessuna modifica è stata apportata al DataBase.")));
        QCOMPARE(m.title, QStringLiteral("Applicazione Velantis ..."));
        QCOMPARE(m.icon, Dialogs::Icon::Exclamation);
        QCOMPARE(MManager::Busy, false);
        if (obstacle == QLatin1String("missing"))
            return;
        QCOMPARE(snapshot(), kFull);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), folder);
        QVERIFY(freePages() > 0);
        QCOMPARE(integrity(), QStringLiteral("ok"));
    }

    // Another copy of the program commits between the compaction's copy and its copy back: the
    // compaction starts again, and what the other copy wrote is all there. When the other copy
    // commits every time, the compaction gives up and changes nothing. The copy back's last step,
    // and the removal of the copy after it, whose length is unknown, are told as a busy bar (-1).
    void compactionKeepsWhatAnotherCopyCommits_data() {
        QTest::addColumn<int>("commits");
        QTest::newRow("once") << 1;
        QTest::newRow("every time") << 1000;
    }
    void compactionKeepsWhatAnotherCopyCommits() {
        QFETCH(int, commits);
        leaveFreePages();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(MManager::DataDatabasePath).constData(), &other), SQLITE_OK);
        int made = 0;
        QList<int> reported;
        const Result compacted = CompactDatabase(DataDatabase(), [&](int percent) {
            reported << percent;
            if (percent != 500 || made == commits)
                return;
            ++made;
            QCOMPARE(sqlite3_exec(other,
                                  "BEGIN IMMEDIATE; INSERT INTO Allarmi (RNTitolo) WITH RECURSIVE n(i) AS "
                                  "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) SELECT 1 FROM n; COMMIT",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        });
        sqlite3_close(other);
        QCOMPARE(count(QStringLiteral("Allarmi")), 5 + 500 * made);
        QCOMPARE(count(QStringLiteral("Valori")), 10);
        QCOMPARE(integrity(), QStringLiteral("ok"));
        if (commits == 1) {
            QVERIFY2(compacted.ok(), qPrintable(compacted.error()));
            QCOMPARE(made, 1);
            QCOMPARE(freePages(), 0);
            QCOMPARE(reported.last(), -1);
            QVERIFY(reported.lastIndexOf(-1) > reported.lastIndexOf(500));
        } else {
            QVERIFY(!compacted.ok());
            QCOMPARE(compacted.error(),
                     QStringLiteral("un'altra copia del programma continua a modificare il DataBase durante la compattazione."));
            QVERIFY(made > 1);
            QVERIFY(freePages() > 0);
            QVERIFY(!reported.contains(-1));
        }
        QCOMPARE(QDir(QFileInfo(MManager::DataDatabasePath).path())
                     .entryList({QStringLiteral(".VlxDati.mdb.*")}, QDir::Files | QDir::Hidden),
                 QStringList{});
    }

    void recomputeDifferences_data() {
        // Quotes as (security, date, close, stored change); the changes expected afterwards.
        using Quote = std::tuple<int, QDate, double, double>;
        QTest::addColumn<QList<Quote>>("quotes");
        QTest::addColumn<QList<double>>("expected");
        const QDate thu(2026, 12, 3), fri(2026, 12, 4), mon(2026, 12, 7), tue(2026, 12, 8), wed(2026, 12, 9);
        QTest::newRow("Monday after Friday") << QList<Quote>{{1, fri, 10, 1}, {1, mon, 11, 99}} << QList<double>{1, 10};
        QTest::newRow("Monday after a missing Friday") << QList<Quote>{{1, thu, 10, 1}, {1, mon, 11, 5}} << QList<double>{1, 5};
        QTest::newRow("Tuesday after a holiday") << QList<Quote>{{1, fri, 10, 1}, {1, tue, 12, 7}} << QList<double>{1, 7};
        QTest::newRow("weekday after weekday") << QList<Quote>{{1, tue, 8, 0}, {1, wed, 6, 0}} << QList<double>{0, -25};
        QTest::newRow("equal closes store 0") << QList<Quote>{{1, tue, 10, 0}, {1, wed, 10, 3}} << QList<double>{0, 0};
        QTest::newRow("a close of 0, and after it")
            << QList<Quote>{{1, mon, 10, 0}, {1, tue, 0, 4}, {1, wed, 5, 6}} << QList<double>{0, 4, 6};
        QTest::newRow("first quote") << QList<Quote>{{1, wed, 10, 8}} << QList<double>{8};
        QTest::newRow("another security's day before")
            << QList<Quote>{{1, tue, 10, 0}, {2, wed, 20, 2}} << QList<double>{0, 2};
        QTest::newRow("empty table") << QList<Quote>{} << QList<double>{};
        // A change beyond single precision's range is never stored as infinite: the row keeps its own.
        QTest::newRow("after a close of 1e-40") << QList<Quote>{{1, tue, 1e-40, 0}, {1, wed, 10, 5}} << QList<double>{0, 5};
        QTest::newRow("a close near the range's end")
            << QList<Quote>{{1, tue, 0.5, 0}, {1, wed, 3.4e38, 5}} << QList<double>{0, 5};
    }
    void recomputeDifferences() {
        using Quote = std::tuple<int, QDate, double, double>;
        QFETCH(QList<Quote>, quotes);
        QFETCH(QList<double>, expected);
        sql(QStringLiteral("DELETE FROM Valori"));
        for (const auto& [rn, day, close, stored] : quotes)
            sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura, Differenza) VALUES (?, ?, ?, ?)"),
                {rn, DbDate(day), close, stored});
        QList<int> progress;
        QVERIFY(RecomputeAllDifferences(DataDatabase(), [&](int p) { progress << p; }).ok());
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT Differenza FROM Valori ORDER BY Data, RNTitolo")));
        QList<double> got;
        while (q.next())
            got << q.value(0).toDouble();
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got[i] - expected[i]) < 1e-4, qPrintable(QStringLiteral("%1: %2").arg(i).arg(got[i])));
        for (int p : progress)
            QVERIFY(p >= 0 && p <= 999);
    }

    void differenceIsTheImportsNumberInSinglePrecision() {
        // Computed in float, 10.1 / 9.9 would end in other digits than the import's change; computed
        // as (c / p - 1) x 100, 39.04 after 39.07 and 78.11 after 78.14 would end one float away.
        for (const auto& [c, p] : {std::pair{10.1f, 9.9f}, {11.3f, 10.0f}, {0.987f, 1.234f}, {1234.56f, 1234.55f},
                                   {39.04f, 39.07f}, {78.11f, 78.14f}})
            QCOMPARE(double(*DifferenceFromPrevious(c, p)), StoredDifference(double(c) / double(p) * 100.0 - 100.0));
        QVERIFY(double(*DifferenceFromPrevious(10.1f, 9.9f)) != double((10.1f / 9.9f - 1.0f) * 100.0f));
    }

    // Weekday quotes imported from a MetaStock folder hold the changes a recompute gives them,
    // to the bit: the recompute writes nothing, and an import after it finds nothing changed. The
    // values typed again as the quote editor's cells offer them store the same numbers and changes
    // (a shown volume of "1,000" could be typed as 1 or 1000, and is refused).
    void importAndRecomputeAgree() {
        sql(QStringLiteral("DELETE FROM Valori"));
        const QString folder = home_->path() + QStringLiteral("ms");
        QVERIFY(QDir().mkpath(folder));
        QList<msw::Entry> entries;
        for (int s = 1; s <= 3; ++s) {
            QList<msw::Quote> quotes;
            float close = 10.0f * float(s) + 0.37f;
            for (QDate d(2020, 1, 2); quotes.size() < 400; d = d.addDays(1)) {
                if (d.dayOfWeek() > 5)
                    continue;
                close = float(qRound(close * (1.0f + float((quotes.size() * 37 + s) % 41 - 20) / 1000.0f) * 100)) / 100;
                // Prices in cents, as a data vendor gives them.
                const int cents = qRound(close * 100);
                quotes.append({d, close, float(cents + 10) / 100, float(cents - 10) / 100, close, 1000, 0});
            }
            // Two pairs whose change lies halfway between two floats.
            if (s == 1) {
                const int halfway[] = {3907, 3904, 7814, 7811};
                for (int i = 0; i < 4; ++i)
                    quotes[100 + i] = {quotes[100 + i].date, float(halfway[i]) / 100, float(halfway[i] + 10) / 100,
                                       float(halfway[i] - 10) / 100, float(halfway[i]) / 100, 1234567, 0};
            }
            entries.append({quint8(s), 7, "TITOLO " + QByteArray::number(s), "T" + QByteArray::number(s), 'D'});
            QVERIFY(msw::writeFile(folder + QStringLiteral("/F%1.DAT").arg(s), msw::dataFileBytes(7, quotes)));
        }
        QVERIFY(msw::writeMaster(folder, entries));
        MetaStockImportOptions options;
        options.createNew = true;
        QVERIFY(ImportMetaStockFolder(folder, options, {}).result.ok());
        QCOMPARE(count(QStringLiteral("Valori")), 1200);
        QVERIFY(count(QStringLiteral("Valori"), QStringLiteral("Differenza <> 0")) > 1100);

        qint64 written = -1;
        QVERIFY(RecomputeAllDifferences(DataDatabase(), {}, &written).ok());
        QCOMPARE(written, qint64(0));
        sqlite3* db = SqliteHandle(DataDatabase());
        const qint64 changesBefore = sqlite3_total_changes64(db);
        QVERIFY(ImportMetaStockFolder(folder, options, {}).result.ok());
        QCOMPARE(sqlite3_total_changes64(db), changesBefore);

        // Every price and volume of the halfway quotes and their neighbours typed again as shown.
        const QString allQuotes = QStringLiteral("SELECT * FROM Valori ORDER BY ID");
        const QList<QVariantList> imported = rows(allQuotes);
        {
            f_grid editor;
            const QVariant rn = rows(QStringLiteral("SELECT RN FROM Titoli WHERE Nome = 'TITOLO 1'")).value(0).value(0);
            QVERIFY(editor.moveToSecurity(rn.toInt()));
            DataGridModel* m = editor.grid->model();
            const int first = m->columnOf(QStringLiteral("Chiusura")), last = m->columnOf(QStringLiteral("Volume"));
            for (int row = 99; row <= 104; ++row) {
                for (int column = first; column <= last; ++column) {
                    if (m->flags(m->index(row, column)) & Qt::ItemIsEditable)
                        QVERIFY(m->setData(m->index(row, column), m->data(m->index(row, column), Qt::EditRole)));
                }
                QVERIFY(m->rowChanged(row));
                editor.grid->grdDataGrid->setCurrentIndex(m->index(row, first));
                QVERIFY(editor.grid->commitPending());
            }
        }
        QCOMPARE(rows(allQuotes), imported);
        QVERIFY(RecomputeAllDifferences(DataDatabase(), {}, &written).ok());
        QCOMPARE(written, qint64(0));
        const qint64 changesAfterEdits = sqlite3_total_changes64(db);
        QVERIFY(ImportMetaStockFolder(folder, options, {}).result.ok());
        QCOMPARE(sqlite3_total_changes64(db), changesAfterEdits);
    }

    // A command that fails shows the engine's words and that nothing was changed; its
    // transaction left every row where it was.
    void failingCommandsSayTheirError_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("trigger"); // the statement the engine refuses
        QTest::addColumn<qint32>("chosen");
        QTest::newRow("m_delgrat") << "m_delgrat" << "BEFORE DELETE ON ElementiGrafici" << 0;
        QTest::newRow("m_delvalgg") << "m_delvalgg" << "BEFORE DELETE ON Valori" << 0;
        QTest::newRow("m_delvalt") << "m_delvalt" << "BEFORE DELETE ON Valori" << 3;
        QTest::newRow("m_delval") << "m_delval" << "BEFORE DELETE ON Valori" << 0;
        QTest::newRow("m_elimp, the last security's operations") << "m_elimp" << "BEFORE DELETE ON Operazioni WHEN old.RNTitolo = 2" << 1;
        QTest::newRow("m_svuota, the last table") << "m_svuota" << "BEFORE DELETE ON Valori" << 0;
        QTest::newRow("m_diff") << "m_diff" << "BEFORE UPDATE ON Valori" << 0;
        QTest::newRow("m_cancsltp") << "m_cancsltp" << "BEFORE DELETE ON SLeTP" << 0;
        QTest::newRow("m_cancal") << "m_cancal" << "BEFORE DELETE ON Allarmi" << 0;
    }
    void failingCommandsSayTheirError() {
        QFETCH(QString, entry);
        QFETCH(QString, trigger);
        QFETCH(qint32, chosen);
        qint16 calendarCode = 0;
        RegisterAnsweringChooser(chosen);
        registerDatePicker(kDay2, &calendarCode);
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)}); // m_diff has work
        leaveFreePages();
        sql(QStringLiteral("CREATE TRIGGER rifiuto ") + trigger + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'riga protetta'); END"));
        const qint64 size = fileSize();
        home_->dialogs().expectMessage(QMessageBox::Yes);
        home_->dialogs().expectMessage(QMessageBox::Ok);
        main_->Click(entry);
        VERIFY_DIALOGS_DONE(*home_);
        const Dialogs::Message& shown = home_->dialogs().shown.last();
        QVERIFY2(shown.text.startsWith(QStringLiteral("Errore: riga protetta")), qPrintable(shown.text));
        QVERIFY2(shown.text.endsWith(QStringLiteral("\nNessuna modifica è stata apportata al DataBase.")), qPrintable(shown.text));
        QCOMPARE(shown.icon, Dialogs::Icon::Critical);
        QCOMPARE(snapshot(), kFull);
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("Differenza <> 0")), 0);
        QCOMPARE(fileSize(), size); // nothing deleted, nothing compacted
        QCOMPARE(MManager::Busy, false);
        QCOMPARE(main_->progress(), 0);
    }

    // A command asked while a maintenance command runs, by its key, its menu entry or its toolbar
    // button, is refused then and there: nothing opens during the run or after it, and the running
    // command ends as it would have. A close of the main window asked meanwhile is carried out
    // once the command has ended.
    void commandsAskedMidRunAreRefused_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint32>("chosen");
        QTest::addColumn<QString>("check"); // a count that tells the command's work was done
        QTest::addColumn<int>("expected");
        QTest::newRow("m_copress") << "m_copress" << 0 << "SELECT COUNT(*) FROM Valori" << 10;
        QTest::newRow("m_delgrat") << "m_delgrat" << 0 << "SELECT COUNT(*) FROM ElementiGrafici" << 0;
        QTest::newRow("m_delvalgg") << "m_delvalgg" << 0 << "SELECT COUNT(*) FROM Valori" << 5;
        QTest::newRow("m_delvalt") << "m_delvalt" << 3 << "SELECT COUNT(*) FROM Valori" << 8;
        QTest::newRow("m_delval") << "m_delval" << 0 << "SELECT COUNT(*) FROM Valori" << 0;
        QTest::newRow("m_elimp") << "m_elimp" << 2 << "SELECT COUNT(*) FROM Titoli" << 3;
        QTest::newRow("m_svuota") << "m_svuota" << 0 << "SELECT COUNT(*) FROM Titoli" << 0;
        QTest::newRow("m_diff") << "m_diff" << 0 << "SELECT COUNT(*) FROM Valori WHERE abs(Differenza - 10) < 0.0001" << 5;
    }
    void commandsAskedMidRunAreRefused() {
        QFETCH(QString, entry);
        QFETCH(qint32, chosen);
        QFETCH(QString, check);
        QFETCH(int, expected);
        qint16 calendarCode = 0;
        RegisterAnsweringChooser(chosen);
        registerDatePicker(kDay2, &calendarCode);
        QStringList started;
        WindowRegistry::registerWindow(QStringLiteral("f_grid"), [&started](QWidget* parent) {
            started << QStringLiteral("f_grid");
            return new QDialog(parent);
        });
        WindowRegistry::registerCommand(QStringLiteral("m_allinea"), [&started] { started << QStringLiteral("m_allinea"); });
        main_->RefreshCommands();
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)}); // m_diff has work
        leaveFreePages();
        const qint64 size = fileSize();
        main_->show();
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_));
        QPointer<frmMain> window(main_);

        // Asked at the first moment the command lets the events run inside its busy state.
        bool asked = false;
        QTimer midRun;
        midRun.setInterval(0);
        connect(&midRun, &QTimer::timeout, this, [&] {
            if (!MManager::Busy || asked)
                return;
            asked = true;
            QTest::keyClick(main_, Qt::Key_E, Qt::ControlModifier); // the quote editor's key
            main_->menuAction(QStringLiteral("m_grid"))->trigger();
            main_->menuAction(QStringLiteral("m_allinea"))->trigger();
            main_->toolbarButton(QStringLiteral("allinea"))->trigger();
            QMenuBar* bar = main_->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main_->menuBar()->actions().first()).center());
            main_->close();
        });
        midRun.start();
        if (entry != QLatin1String("m_copress"))
            home_->dialogs().expectMessage(QMessageBox::Yes);
        main_->Click(entry);
        midRun.stop();
        QVERIFY(asked);
        QVERIFY2(window, "closed under the running command");
        VERIFY_DIALOGS_DONE(*home_); // no command tip either
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(check) && q.next());
        QCOMPARE(q.value(0).toInt(), expected);
        if (entry == QLatin1String("m_copress") || entry == QLatin1String("m_delval") || entry == QLatin1String("m_svuota"))
            QVERIFY(fileSize() < size);
        QVERIFY(!QApplication::activePopupWidget());

        // The close is carried out now; nothing else runs after the command.
        QTRY_VERIFY(!window);
        main_ = nullptr;
        QCOMPARE(started, QStringList());
        QVERIFY(!DataDatabase().isOpen());
    }

    // A command's long statements (its last commit, a write of the recompute's pass, a basket's
    // deletion of one security's rows, each made to last a second here) run off the window's thread: a key and a click that reach the
    // window meanwhile are refused then, not held to run once the command is over, so nothing
    // reaches a widget during the command and nothing opens after it; and the bar is busy, since
    // the statement cannot tell how far it is. One pair comes as the statement begins, one as it
    // ends (for the commit, just before the command's busy state does).
    void inputDuringALongStatementIsRefused_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint32>("chosen");
        QTest::addColumn<QString>("trigger"); // the statement held; none for the commit
        QTest::newRow("recompute's commit") << "m_diff" << 0 << QString();
        QTest::newRow("recompute's pass") << "m_diff" << 0 << "BEFORE UPDATE ON Valori WHEN old.RNTitolo = 1";
        QTest::newRow("basket deletion's commit") << "m_elimp" << 2 << QString();
        QTest::newRow("basket deletion's statement")
            << "m_elimp" << 2
            << QStringLiteral("BEFORE DELETE ON Valori WHEN old.RNTitolo = 1 AND old.Data = '%1'").arg(DbDate(kDay1));
    }
    void inputDuringALongStatementIsRefused() {
        QFETCH(QString, entry);
        QFETCH(qint32, chosen);
        QFETCH(QString, trigger);
        const bool commit = trigger.isEmpty();
        RegisterAnsweringChooser(chosen);
        QStringList started;
        WindowRegistry::registerCommand(QStringLiteral("m_allinea"), [&started] { started << QStringLiteral("m_allinea"); });
        main_->RefreshCommands();
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)}); // m_diff has work
        main_->show();
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_));
        QWidget* button = nullptr;
        for (QToolButton* b : main_->toolBar()->findChildren<QToolButton*>())
            if (b->defaultAction() == main_->toolbarButton(QStringLiteral("allinea")))
                button = b;
        QVERIFY(button);

        // Input as the window system gives it to the main window: Ctrl+M (the MetaStock update) and
        // a click on the toolbar's button for it.
        QWindow* window = main_->windowHandle();
        const QPoint onButton = button->mapTo(main_, button->rect().center());
        std::atomic<int> sent{0};
        const auto press = [&] {
            QVERIFY(MManager::Busy);
            QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier);
            QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
            ++sent;
        };
        // What reaches a widget while the command runs: this filter, installed before the
        // command's guard, hears only what the guard lets through.
        struct Delivered : QObject {
            QStringList seen;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (MManager::Busy && (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress ||
                                       e->type() == QEvent::Shortcut))
                    seen << QString::fromLatin1(o->metaObject()->className());
                return false;
            }
        } delivered;
        qApp->installEventFilter(&delivered);
        // The bar as it is painted while the statement runs: busy, or a value.
        auto* bar = main_->findChild<QProgressBar*>(QStringLiteral("pbar1"));
        struct Painted : QObject {
            std::atomic<bool> holding{false};
            QList<bool> busy;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (holding && e->type() == QEvent::Paint)
                    busy << (static_cast<QProgressBar*>(o)->maximum() == 0);
                return false;
            }
        } painted;
        bar->installEventFilter(&painted);
        // The hook runs on the thread of the statement: it asks the window's thread for the input,
        // then holds the statement for a second, as a slow disk would; by then the window has
        // answered the input. The commit is held by the engine's commit hook, a statement by a
        // trigger on its first row.
        struct Hook {
            std::function<void()> post;
            const std::atomic<int>* sent;
            Painted* painted;
            std::thread::id thread;
            int answeredMeanwhile = -1;
            void hold() {
                thread = std::this_thread::get_id();
                painted->holding = true;
                post();
                std::this_thread::sleep_for(std::chrono::seconds(1));
                answeredMeanwhile = *sent;
                painted->holding = false;
                post();
            }
        } hook{[&] { QMetaObject::invokeMethod(main_, press, Qt::QueuedConnection); }, &sent, &painted, {}};
        sqlite3* db = SqliteHandle(DataDatabase());
        if (commit) {
            sqlite3_commit_hook(
                db,
                [](void* h) {
                    static_cast<Hook*>(h)->hold();
                    return 0;
                },
                &hook);
        } else {
            sqlite3_create_function(
                db, "attesa", 0, SQLITE_UTF8, &hook,
                [](sqlite3_context* c, int, sqlite3_value**) { static_cast<Hook*>(sqlite3_user_data(c))->hold(); },
                nullptr, nullptr);
            sql(QStringLiteral("CREATE TEMP TRIGGER lento ") + trigger + QStringLiteral(" BEGIN SELECT attesa(); END"));
        }
        home_->dialogs().expectMessage(QMessageBox::Yes);
        main_->Click(entry);
        sqlite3_commit_hook(db, nullptr, nullptr);
        bar->removeEventFilter(&painted);
        qApp->removeEventFilter(&delivered);
        if (!commit)
            sql(QStringLiteral("DROP TRIGGER lento"));
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(sent.load(), 2);
        QVERIFY(hook.thread != std::this_thread::get_id());
        QCOMPARE(hook.answeredMeanwhile, 1);
        QCOMPARE(delivered.seen, QStringList());
        QVERIFY(!painted.busy.isEmpty());
        QVERIFY2(painted.busy.last(), "the bar stood at a value while the statement ran");
        QTest::qWait(100); // anything held would run now
        QCOMPARE(started, QStringList());
        QVERIFY(!QApplication::activePopupWidget());
        if (entry == QLatin1String("m_diff"))
            QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("abs(Differenza - 10) < 0.0001")), 5);
        else
            QCOMPARE(count(QStringLiteral("Titoli")), 3);
    }

    // Another connection holds the write lock for two seconds: the recompute waits for it, as the
    // other maintenance commands do, with the window's event loop running, and completes.
    void recomputeWaitsForALock() {
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)});
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        LockHolder other(MManager::DataDatabasePath, 2000);
        QVERIFY(other.tookTheLock());
        home_->dialogs().expectMessage(QMessageBox::Yes);
        QElapsedTimer took;
        took.start();
        EventLoopWatch watch;
        run("m_diff");
        watch.stop();
        VERIFY_DIALOGS_DONE(*home_); // no error
        QVERIFY2(took.elapsed() >= 1500, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(watch.longestWaitMs() <= 200, qPrintable(QString::number(watch.longestWaitMs())));
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("abs(Differenza - 10) < 0.0001")), 5);
        QCOMPARE(main_->statusText(), QStringLiteral("Nessun Portafoglio Attivo."));
    }

    // Another copy holds the write lock when the compaction has made its copy: the copy back waits
    // for it. The bar showed how far the copy had come, then turns busy while the wait cannot tell
    // how long it lasts, rather than standing at that value; then the compaction ends.
    void compactionWaitShowsTheBusyBar() {
        leaveFreePages();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        auto* bar = main_->findChild<QProgressBar*>(QStringLiteral("pbar1"));
        std::atomic<bool> held{false};
        std::promise<void> locked;
        std::thread other([&held, &locked, path = QFile::encodeName(MManager::DataDatabasePath)] {
            sqlite3* db = nullptr;
            sqlite3_open(path.constData(), &db);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            held = true;
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            held = false;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        locked.get_future().wait();
        // The bar each time the window runs its events, while the other copy holds the lock.
        struct Seen {
            bool busy;
            int value;
        };
        QList<Seen> whileHeld;
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, this, [&] {
            if (MManager::Busy && held)
                whileHeld << Seen{bar->maximum() == 0, bar->value()};
        });
        look.start();
        run("m_copress");
        look.stop();
        other.join();
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(freePages(), 0);
        QVERIFY(!whileHeld.isEmpty());
        QVERIFY(std::any_of(whileHeld.begin(), whileHeld.end(),
                            [&bar](const Seen& s) { return !s.busy && s.value >= bar->maximum() / 2; }));
        QVERIFY2(whileHeld.last().busy, qPrintable(QStringLiteral("the bar stood at %1").arg(whileHeld.last().value)));
    }

    // At a large archive the recompute tells how far it is every few thousand quotes, not every
    // hundredth of the archive: here 250,000 quotes, a hundredth of them 2,500.
    void recomputeTellsProgressInFineSteps() {
        constexpr int quotes = 250000;
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                           "SELECT i + 1 FROM n WHERE i < %1) SELECT 100 + i / 5000, date('1990-01-01', '+' || "
                           "(i % 5000) || ' days'), 10 + i % 7 FROM n")
                .arg(quotes - 1));
        QSet<int> told;
        QVERIFY(RecomputeAllDifferences(DataDatabase(), [&told](int permille) { told << permille; }).ok());
        QVERIFY2(told.size() >= quotes / 2048, qPrintable(QString::number(told.size())));
    }

    // The first status panel shows a long step whole in the frame as it first opens: the empty
    // second panel gives way, and comes back for a short text.
    void statusTextShowsWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("recompute") << "Ricalcolo di tutte le Differenze Percentuali ...";
        QTest::newRow("compaction") << "Compattazione del DataBase di Velantis in corso ...";
        QTest::newRow("basket") << "Eliminazione in corso.  Titolo: AZIONI ITALIA SPA";
    }
    void statusTextShowsWhole() {
        QFETCH(QString, text);
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        auto* first = main_->findChild<QLabel*>(QStringLiteral("sbPanel1"));
        auto* spare = main_->findChild<QLabel*>(QStringLiteral("sbPanel2"));
        const int idleWidth = spare->width();
        ShowStatus(text);
        QVERIFY2(first->width() >= first->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(first->width()).arg(first->sizeHint().width())));
        QVERIFY(first->geometry().right() < main_->findChild<QLabel*>(QStringLiteral("sbPanel3"))->geometry().left());
        ShowStatus(QStringLiteral("Nessun Portafoglio Attivo."));
        QTRY_COMPARE(spare->width(), idleWidth);
        QVERIFY(spare->isVisible());
    }

    void recomputeCommand() {
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)});
        home_->dialogs().expectMessage(QMessageBox::Yes);
        run("m_diff");
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("abs(Differenza - 10) < 0.0001")), 5);
        QCOMPARE(main_->panelText(1), QStringLiteral("Nessun Portafoglio Attivo."));
        QCOMPARE(main_->progress(), 0);
    }

    void closedWindowsGiveTheirMessage_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        const QString head = QStringLiteral("Stampa non possibile, la finestra ");
        const QString tail = QStringLiteral(" deve essere aperta.");
        QTest::newRow("m_panpse") << "m_panpse" << head + "del Sistema Esperto per l'Analisi del Portafoglio" + tail;
        QTest::newRow("m_panap") << "m_panap" << head + "dell'Analisi Statistica del Portafoglio" + tail;
        QTest::newRow("m_panapp") << "m_panapp" << head + "dell'Analisi della Composizione del Portafoglio" + tail;
        QTest::newRow("m_grafse") << "m_grafse" << head + "dell'Analisi Tecnica Avanzata del Titolo" + tail;
        QTest::newRow("m_panaf") << "m_panaf" << head + "dell'Analisi Statistica delle Quote di un Titolo" + tail;
        QTest::newRow("m_panafp") << "m_panafp" << head + "dell'Analisi delle Performance del Titolo" + tail;
        QTest::newRow("m_pgra1") << "m_pgra1" << head + "dello Studio Grafico 1" + tail;
        QTest::newRow("m_pgra2") << "m_pgra2" << head + "dello Studio Grafico 2" + tail;
        QTest::newRow("m_pgra3") << "m_pgra3" << head + "del Grafico Multiplo" + tail;
    }
    void closedWindowsGiveTheirMessage() {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        const QString pdf = home_->path() + QStringLiteral("stampa.pdf");
        main_->printer()->setOutputFileName(pdf);
        home_->dialogs().expectMessage(QMessageBox::Ok);
        main_->Click(entry);
        QCOMPARE(home_->dialogs().shown.size(), 1);
        QCOMPARE(home_->dialogs().shown.first().text, message);
        QCOMPARE(home_->dialogs().shown.first().title, QStringLiteral("Velantis"));
        QCOMPARE(home_->dialogs().shown.first().icon, Dialogs::Icon::Critical);
        QVERIFY(!QFile::exists(pdf));
    }

    void openWindowPrintsSharpAndFillsThePage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("wide window, landscape page") << QSize(600, 300) << QPageLayout::Landscape;
        QTest::newRow("tall window, portrait page") << QSize(300, 500) << QPageLayout::Portrait;
    }
    void openWindowPrintsSharpAndFillsThePage() {
        QFETCH(QSize, size);
        QFETCH(QPageLayout::Orientation, orientation);
        AnalysisStandIn analysis(size);
        QVERIFY(QTest::qWaitForWindowActive(&analysis.window));
        const QString pdf = home_->path() + QStringLiteral("stampa.pdf");
        QPrinter* printer = main_->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        const QPageLayout own = printer->pageLayout();
        run("m_panap");
        QVERIFY(home_->dialogs().shown.isEmpty());
        const PdfPage page = ReadPdfPage(pdf, 50);
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        QCOMPARE(page.pages, 1);
        // Drawn text, not a picture of it.
        QVERIFY2(page.text.contains(QStringLiteral("Rendimento Medio Annuo del Portafoglio")), qPrintable(page.text));
        QVERIFY(page.text.contains(QStringLiteral("12/03/2024")));
        QCOMPARE(page.picture.width() > page.picture.height(), orientation == QPageLayout::Landscape);
        const QString fill = CheckFillsPrintableArea(page, own, 50);
        QVERIFY2(fill.isEmpty(), qPrintable(fill));
        // The printer and the box are as they were.
        QVERIFY(printer->pageLayout().isEquivalentTo(own));
        QVERIFY(!analysis.box->isReadOnly());
        QVERIFY(analysis.box->hasFocus());
    }

    void placeOnPage_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QRectF>("page");
        QTest::addColumn<QRectF>("placed");
        QTest::newRow("wider than the page") << QSizeF(400, 100) << QRectF(10, 20, 200, 300) << QRectF(10, 145, 200, 50);
        QTest::newRow("taller than the page") << QSizeF(100, 400) << QRectF(0, 0, 300, 200) << QRectF(125, 0, 50, 200);
        QTest::newRow("small, grows") << QSizeF(10, 10) << QRectF(0, 0, 300, 200) << QRectF(50, 0, 200, 200);
        QTest::newRow("no window") << QSizeF(0, 10) << QRectF(0, 0, 300, 200) << QRectF(150, 100, 0, 0);
    }
    void placeOnPage() {
        QFETCH(QSizeF, window);
        QFETCH(QRectF, page);
        QFETCH(QRectF, placed);
        QCOMPARE(PlaceOnPage(window, page), placed);
    }

    void withoutPrinterAsksForPdfFile() {
        AnalysisStandIn analysis(QSize(500, 300));
        QPrinter* printer = main_->printer();
        printer->setPrinterName(QString()); // no printer installed
        QVERIFY(!PrinterHasOutput(*printer));
        // A cancel prints nothing and says nothing.
        home_->dialogs().expectFiles({});
        run("m_panap");
        VERIFY_DIALOGS_DONE(*home_);
        QVERIFY(home_->dialogs().shown.isEmpty());
        // A name without an extension gets ".pdf".
        const QString pdf = home_->path() + QStringLiteral("analisi");
        home_->dialogs().expectFiles({pdf});
        run("m_panap");
        VERIFY_DIALOGS_DONE(*home_);
        QVERIFY(home_->dialogs().shown.isEmpty());
        const PdfPage page = ReadPdfPage(pdf + QStringLiteral(".pdf"), 30);
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        QVERIFY(page.text.contains(QStringLiteral("Rendimento Medio Annuo del Portafoglio")));
        // The next print asks again.
        QVERIFY(!PrinterHasOutput(*printer));
    }

    void failedPrintSaysSo() {
        AnalysisStandIn analysis(QSize(500, 300));
        const QString pdf = home_->path() + QStringLiteral("manca/stampa.pdf");
        main_->printer()->setOutputFormat(QPrinter::PdfFormat);
        main_->printer()->setOutputFileName(pdf);
        home_->dialogs().expectMessage(QMessageBox::Ok);
        run("m_panap");
        QCOMPARE(home_->dialogs().shown.size(), 1);
        QCOMPARE(home_->dialogs().shown.first().text,
                 QStringLiteral("Errore: stampa non riuscita, impossibile scrivere il file ") +
                     QDir::toNativeSeparators(pdf));
        QCOMPARE(home_->dialogs().shown.first().icon, Dialogs::Icon::Critical);
        QVERIFY(!QFile::exists(pdf));
    }

    void lineChartPrintedOnPaperColoursAndGivenBack_data() {
        QTest::addColumn<bool>("printerWorks");
        QTest::newRow("printed") << true;
        QTest::newRow("printing fails") << false;
    }
    void lineChartPrintedOnPaperColoursAndGivenBack() {
        QFETCH(bool, printerWorks);
        MManager::ChartSettings.ChartStyleSettings.ColoreStitoloGrafico = {0, 0, 64};
        MManager::ChartSettings.ChartStyleSettings.ColoreStitoloLegenda = {0, 64, 0};
        MManager::ChartSettings.ChartStyleSettings.ColoreAsseX = {255, 255, 0};
        MManager::ChartSettings.ChartStyleSettings.ColoreAsseY = {0, 255, 255};
        const ChartPalette screen = ChartScreenPalette(MManager::ChartSettings.ChartStyleSettings);
        QCOMPARE(screen, (ChartPalette{QColor(0, 0, 64), QColor(0, 64, 0), QColor(255, 255, 0), QColor(0, 255, 255)}));
        QWidget window;
        window.setObjectName(QStringLiteral("f_graph2"));
        auto* chart = new ChartStandIn;
        chart->setParent(&window);
        chart->resize(300, 200);
        chart->applyChartPalette(screen);
        window.show();
        MManager::Study2WindowOpen = 1;
        main_->printer()->setOutputFormat(QPrinter::PdfFormat);
        main_->printer()->setOutputFileName(printerWorks ? home_->path() + QStringLiteral("grafico.pdf")
                                                         : home_->path() + QStringLiteral("manca/grafico.pdf"));
        chart->applied.clear();
        chart->paintedWith.clear();
        if (!printerWorks)
            home_->dialogs().expectMessage(QMessageBox::Ok);
        run("m_pgra2");
        QCOMPARE(chart->applied, (QList<ChartPalette>{ChartPrintPalette(), screen}));
        QCOMPARE(ChartPrintPalette(), (ChartPalette{Qt::white, Qt::white, Qt::black, Qt::black}));
        if (printerWorks)
            QCOMPARE(chart->paintedWith.value(0), QColor(Qt::white)); // the image printed is the paper one
        QCOMPARE(QFile::exists(home_->path() + QStringLiteral("grafico.pdf")), printerWorks);
        QCOMPARE(home_->dialogs().shown.size(), printerWorks ? 0 : 1); // a failed print says so
    }

    void printerSetupShowsTheOnePrinter() {
        QPrinter* printer = main_->printer();
        const QPageLayout layout = printer->pageLayout();
        home_->dialogs().expectPrinterSetup(false);
        run("m_setup");
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(main_->printer(), printer);
        QVERIFY(printer->pageLayout().isEquivalentTo(layout));
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
