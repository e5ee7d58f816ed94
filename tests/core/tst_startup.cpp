// Start-up: first start, the databases it refuses, the caption and the option rows;
// and the loading of a security's parameters.

#include "core/database.h"
#include "core/mmanager.h"
#include "core/secrets.h"
#include "core/securityparams.h"
#include "core/startup.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT

    static void expectOpenFailure(TestHome& home, const QString& file) {
        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!MManager::Main());
        QCOMPARE(home.dialogs().shown.size(), 1);
        const Dialogs::Message& m = home.dialogs().shown.first();
        QCOMPARE(m.title, QStringLiteral("Applicazione Velantis ..."));
        QCOMPARE(m.icon, Dialogs::Icon::Exclamation);
        QVERIFY2(m.text.startsWith(QStringLiteral("Errore: ")), qPrintable(m.text));
        QVERIFY2(m.text.endsWith(QStringLiteral(" Non trovo il Data Base ") + home.path() + file), qPrintable(m.text));
        QVERIFY(!MManager::MainForm);
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                             [](QWidget* w) { return w->isVisible(); }));
        VERIFY_DIALOGS_DONE(home);
    }

    // Start-up asks for the access password: type the delivered one at the prompt.
private Q_SLOTS:
    void initTestCase() {
        IsolateUserSettings();
    }

    void firstStartCreatesTheFolderAndShowsTheFrame() {
        TestHome home;
        RegisterMainWindow();
        QVERIFY(QDir(home.path()).removeRecursively()); // no data folder yet
        QVERIFY(!QFileInfo::exists(home.path()));
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("VlxDati.mdb")));
        QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("Velantis.mdb")));
        QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("Velantis.INI")));
        QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("Dwnlpage.cfg")));
        QVERIFY(QFileInfo(home.path() + QStringLiteral("Temp")).isDir());
        QCOMPARE(QFileInfo(home.path() + QStringLiteral("Temp")).permissions() & 0x0077, QFileDevice::Permissions{});
        QCOMPARE(QFileInfo(home.path() + QStringLiteral("VlxDati.mdb")).permissions() & 0x0077,
                 QFileDevice::Permissions{});
        QCOMPARE(MManager::MainCaption, QStringLiteral("Velantis  v7"));
        QCOMPARE(MManager::AppFolder, home.path());
        QCOMPARE(MManager::MetaStockBufferCapacity, 2500);
        QVERIFY(MManager::MainForm);
        QWidget* w = MManager::MainForm->widget();
        QCOMPARE(w->windowTitle(), QStringLiteral("Velantis  v7"));
        QVERIFY(w->isVisible());
        QCOMPARE(MManager::MainForm->statusText(), QStringLiteral("Nessun Portafoglio Attivo."));
        // The access password is stored as a hash of the delivered word, never in the clear.
        QVERIFY(VerifySecret(ConfiguredFirstPassword(), MManager::AccessPassword));
        QSqlQuery q(ConfigDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT \"Default\" FROM TradingSystems")) && q.next());
        QVERIFY(!q.value(0).toString().contains(ConfiguredFirstPassword()));
        delete w;
        VERIFY_DIALOGS_DONE(home);
    }

    void secondStartKeepsTheData() {
        TestHome home;
        RegisterMainWindow();
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        delete MManager::MainForm->widget();
        QSqlQuery(DataDatabase()).exec(QStringLiteral("INSERT INTO Titoli (Nome) VALUES ('Alfa')"));
        CloseDatabases();
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Titoli")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        delete MManager::MainForm->widget();
    }

    void missingDataDatabaseIsReported() {
        TestHome home;
        QVERIFY(MManager::InstallAppFolder(home.path()));
        QVERIFY(QFile::remove(home.path() + QStringLiteral("VlxDati.mdb")));
        expectOpenFailure(home, QStringLiteral("VlxDati.mdb"));
        // Not silently replaced by an empty archive.
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("VlxDati.mdb")));
    }

    void foreignFileIsReported() {
        TestHome home;
        QVERIFY(MManager::InstallAppFolder(home.path()));
        QFile f(home.path() + QStringLiteral("VlxDati.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(4096, 'x'));
        f.close();
        expectOpenFailure(home, QStringLiteral("VlxDati.mdb"));
    }

    void sqliteFileWithoutOurTablesIsReported() {
        TestHome home;
        QVERIFY(MManager::InstallAppFolder(home.path()));
        const QString path = home.path() + QStringLiteral("Velantis.mdb");
        QVERIFY(QFile::remove(path));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Altro (x)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        expectOpenFailure(home, QStringLiteral("Velantis.mdb"));
    }

    void wrongDatabasePasswordIsRefused() {
        TestHome home;
        QVERIFY(MManager::InstallAppFolder(home.path()));
        qputenv("VELANTIS_DB_PASSWORD", "un'altra-cosa");
        expectOpenFailure(home, QStringLiteral("Velantis.mdb"));
        qunsetenv("VELANTIS_DB_PASSWORD");
    }

    void optionRowsAreCopied() {
        TestHome home;
        RegisterMainWindow();
        QVERIFY(MManager::InstallAppFolder(home.path()));
        {
            QVERIFY(OpenConfigDatabase(home.path() + QStringLiteral("Velantis.mdb"), ConfiguredDatabasePassword()).ok);
            QSqlQuery q(ConfigDatabase());
            QVERIFY(q.exec(QStringLiteral("UPDATE Preferenze SET DirMs = '/dati/ms', FlagLivello2 = 0, FlagCreaNuovi = 1")));
            QVERIFY(q.exec(QStringLiteral("UPDATE TradingSystems SET MinutiIntAgg = 15, DwnldYahooDAX = 1, SocFondi3 = 'Fideuram'")));
            CloseDatabases();
        }
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        QCOMPARE(MManager::MetaStock.DirMs, QStringLiteral("/dati/ms"));
        QCOMPARE(MManager::ChosenFolder, QStringLiteral("/dati/ms"));
        QVERIFY(!MManager::HelpLevels.FlagLivello2);
        QVERIFY(MManager::HelpLevels.FlagLivello1);
        QVERIFY(MManager::MetaStock.FlagCreaNuovi);
        QCOMPARE(MManager::Download.MinutiIntAgg, qint16(15));
        QVERIFY(MManager::Download.DwnldYahooDAX);
        QCOMPARE(MManager::Download.SocFondi3, QStringLiteral("Fideuram"));
        delete MManager::MainForm->widget();
    }

    void securityParams() {
        TestHome home;
        QVERIFY(home.openDatabases());
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO Titoli (RN, Nome, Paniere, Ticker1, GGBaseRSI, GGMediaM1, GGMediaM2, GGMediaM3, "
            "TSCommissInPerc, TipoTSPr, AttivazioneMM3, NSTDDEVBollinger) "
            "VALUES (1, 'Alfa', 'MIB', 'ALF', 14, 2.5, 3.5, 40000, 0.19, -1, -1, 2.5)")));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO Titoli (RN, Nome, Paniere, Ticker1, GGBaseRSI, TSCommissInPerc, TipoTSPr) "
            "VALUES (2, NULL, 'STAR', NULL, NULL, NULL, 1)")));

        MManager::CumulativeEquityFlag = 1;
        MManager::SecurityParams.GGMediaM3 = 77;
        MManager::CurrentSecurityRN = 1;
        LoadSecurityParams();
        const SecurityParamsRecord& p = MManager::SecurityParams;
        QCOMPARE(p.Nome, QStringLiteral("Alfa"));
        QCOMPARE(p.Ticker1, QStringLiteral("ALF"));
        QCOMPARE(p.GGMediaM1, qint16(2)); // halves to even
        QCOMPARE(p.GGMediaM2, qint16(4));
        QCOMPARE(p.GGMediaM3, qint16(77)); // out of the 16-bit range: kept
        QCOMPARE(p.TipoTSPr, qint16(-1));
        QVERIFY(p.AttivazioneMM3);
        QCOMPARE(p.TSCommissInPerc, 0.19f);
        QCOMPARE(p.NSTDDEVBollinger, 2.5f);

        MManager::CurrentSecurityRN = 2;
        LoadSecurityParams();
        QCOMPARE(p.Nome, QString());    // Null name: empty text
        QCOMPARE(p.Ticker1, QString());
        QCOMPARE(p.Paniere, QStringLiteral("STAR"));
        QCOMPARE(p.GGBaseRSI, qint16(14));          // Null: the previous security's value stays
        QCOMPARE(p.TSCommissInPerc, 0.19f);
        QCOMPARE(p.TipoTSPr, qint16(1));
        QVERIFY(p.GGMediaM1 > 0);                   // defaults of a new row

        const SecurityParamsRecord before = p;
        for (qint32 rn : {0, 99}) {
            MManager::CurrentSecurityRN = rn;
            LoadSecurityParams();
            QVERIFY(MManager::SecurityParams == before);
        }
        QCOMPARE(MManager::CumulativeEquityFlag, qint16(1));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
