// Start-up: first start (whole, private, completed after an interruption), the databases it
// refuses, the caption and the option rows; and the loading of a security's parameters.

#include "core/database.h"
#include "core/mmanager.h"
#include "core/secrets.h"
#include "core/securityparams.h"
#include "core/startup.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "support/lockholder.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The folder's files with their sizes, hidden ones too.
QStringList filesWithSizes(const QString& folder) {
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        out << f.fileName() + QLatin1Char(' ') + QString::number(f.size());
    return out;
}
} // namespace

// Runs `act` as the first widget is shown.
class ShowOnce : public QObject {
public:
    explicit ShowOnce(std::function<void()> act) : act_(std::move(act)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (act_ && e->type() == QEvent::Show && o->isWidgetType()) {
            qApp->removeEventFilter(this);
            std::exchange(act_, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> act_;
};

class TestStartup : public QObject {
    Q_OBJECT

    // Start-up ends with one warning and no window; `text` receives the warning's text.
    static void expectStartRefused(TestHome& home, QString* text) {
        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!MManager::Main());
        QCOMPARE(home.dialogs().shown.size(), 1);
        const Dialogs::Message& m = home.dialogs().shown.first();
        QCOMPARE(m.title, QStringLiteral("Applicazione Velantis ..."));
        QCOMPARE(m.icon, Dialogs::Icon::Exclamation);
        *text = m.text;
        QVERIFY(!MManager::MainForm);
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                             [](QWidget* w) { return w->isVisible(); }));
        VERIFY_DIALOGS_DONE(home);
    }
    // `cause`, when given, is what the message must say between "Errore: " and the path.
    static void expectOpenFailure(TestHome& home, const QString& file, const QString& cause = {}) {
        QString text;
        expectStartRefused(home, &text);
        QVERIFY2(text.startsWith(QStringLiteral("Errore: ") + cause), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(" Non trovo il Data Base ") + home.path() + file), qPrintable(text));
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
        QVERIFY(QFileInfo(home.path() + QStringLiteral("Documenti/index.htm")).isFile());
        // Everything the first start made is the user's only; no trace of the install is left.
        QCOMPARE(modeOf(home.path()), 0700);
        QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList made;
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            made << f.fileName();
            QVERIFY2(f.isDir() || f.isFile(), qPrintable(f.filePath()));
            QCOMPARE(modeOf(f.filePath()), f.isDir() ? 0700 : 0600);
        }
        made.sort();
        QCOMPARE(made, QStringList({"Bitmap", "Documenti", "Dwnlpage.cfg", "Export", "Html", "LogGenetico",
                                    "Modelli", "THtml1.txt", "THtml2.txt", "THtml3.txt", "THtml4.txt", "Temp",
                                    "Template", "Txt",
                                    "Velantis.INI", "Velantis.mdb", "VelantisV7.pdf", "VlxDati.mdb", "ding.wav",
                                    "index.htm"}));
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

    // A tip text an earlier version delivered wrong is mended at the next start, as a new file has
    // it; one the file holds otherwise is left as it is.
    void wrongDeliveredTipIsMendedAtStart() {
        TestHome home;
        RegisterMainWindow();
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        delete MManager::MainForm->widget();
        const auto tip = [] {
            QSqlQuery q(ConfigDatabase());
            q.exec(QStringLiteral("SELECT Messaggio FROM ToolTip WHERE IDComando = '06.03.27.00'"));
            return q.next() ? q.value(0).toString() : QString();
        };
        const QString delivered = tip();
        QVERIFY(delivered.contains(QStringLiteral("La data di fine resta com'è")));
        QCOMPARE(DeliveredTipText(QStringLiteral("06.03.27.00")), delivered);
        for (const QString& held : {QStringLiteral("Applica al grafico le impostazioni del modello scelto (periodo, "
                                                   "tipo di rappresentazione, colori e caselle di visualizzazione) e "
                                                   "lo ridisegna. Il titolo, le date e l'indicatore restano come sono."),
                                    QStringLiteral("Un testo di altra origine.")}) {
            QSqlQuery q(ConfigDatabase());
            q.prepare(QStringLiteral("UPDATE ToolTip SET Messaggio = ? WHERE IDComando = '06.03.27.00'"));
            q.addBindValue(held);
            QVERIFY(q.exec());
            CloseDatabases();
            AnswerPasswordPrompt();
            QVERIFY(MManager::Main());
            delete MManager::MainForm->widget();
            QCOMPARE(tip(), held.startsWith(QStringLiteral("Un testo")) ? held : delivered);
        }
    }

    // A folder whose install completed is never installed again: a database missing from it is
    // reported, not replaced by an empty one, and nothing else is written either.
    void missingDatabaseIsReported_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("data") << "VlxDati.mdb";
        QTest::newRow("configuration") << "Velantis.mdb";
    }
    void missingDatabaseIsReported() {
        QFETCH(QString, file);
        TestHome home;
        QVERIFY(MManager::InstallAppFolder(home.path()));
        QVERIFY(QFile::remove(home.path() + file));
        const QStringList before = filesWithSizes(home.path());
        expectOpenFailure(home, file, QStringLiteral("Il file non esiste. "));
        QCOMPARE(filesWithSizes(home.path()), before);
    }

    // Another copy holds the whole data file (it is writing its pages) as the program starts. Held
    // two seconds, the start waits for it with its event loop running, then opens the frame; held
    // beyond the busy time, it says that another copy is using the file, which is there, not that
    // the file is missing, and opens no window.
    void startWaitsForAnotherCopyAtWork_data() {
        QTest::addColumn<int>("holdMs");
        QTest::newRow("released within the busy time") << 2000;
        QTest::newRow("held beyond it") << 60000;
    }
    void startWaitsForAnotherCopyAtWork() {
        QFETCH(int, holdMs);
        const bool opens = holdMs < 5000;
        TestHome home;
        RegisterMainWindow();
        QVERIFY(MManager::InstallAppFolder(home.path()));
        const QString path = home.path() + QStringLiteral("VlxDati.mdb");
        LockHolder other(path, holdMs, "BEGIN EXCLUSIVE");
        QVERIFY(other.tookTheLock());
        QElapsedTimer took;
        took.start();
        EventLoopWatch watch;
        // The wait is over once the databases are open and the splash shows; what follows is the
        // windows' making, which is no wait for the file.
        ShowOnce splashShown([&watch] { watch.stop(); });
        if (opens) {
            AnswerPasswordPrompt();
            QVERIFY(MManager::Main());
            QVERIFY(MManager::MainForm);
            delete MManager::MainForm->widget();
        } else {
            QString text;
            expectStartRefused(home, &text);
            QVERIFY2(text.startsWith(QStringLiteral("Errore: un'altra copia del programma sta usando il Data Base ") +
                                     path + QLatin1Char('.')),
                     qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("Non trovo")));
        }
        watch.stop();
        QVERIFY2(took.elapsed() >= (opens ? 1500 : 4500), qPrintable(QString::number(took.elapsed())));
        QVERIFY2(watch.longestWaitMs() <= 200, qPrintable(QString::number(watch.longestWaitMs())));
        // The watch drops what it posted and nothing delivered: a start that slept through the
        // wait would deliver next to none of the stamps of its seconds of waiting.
        QVERIFY2(watch.delivered() >= 20, qPrintable(QString::number(watch.delivered())));
        QVERIFY(!MManager::Busy);
        VERIFY_DIALOGS_DONE(home);
    }

    // What a first start killed after each file it writes leaves behind, or a partial database it
    // was building: the next start completes the folder and opens the frame.
    void interruptedFirstStartIsCompleted_data() {
        QTest::addColumn<QString>("stopAfter"); // the last file written; empty: none after the marker
        QTest::addColumn<QString>("partial");   // a half-built file left beside them
        QTest::newRow("only the marker") << "" << "";
        QTest::newRow("after the settings file") << "Velantis.INI" << "";
        QTest::newRow("after the page table") << "Dwnlpage.cfg" << "";
        QTest::newRow("after the alarm sound") << "ding.wav" << "";
        QTest::newRow("while building the data database") << "ding.wav" << "VlxDati.mdb";
        QTest::newRow("after the data database") << "VlxDati.mdb" << "";
        QTest::newRow("while building the configuration") << "VlxDati.mdb" << "Velantis.mdb";
        QTest::newRow("before the marker is removed") << "Velantis.mdb" << "";
    }
    void interruptedFirstStartIsCompleted() {
        QFETCH(QString, stopAfter);
        QFETCH(QString, partial);
        TestHome home;
        RegisterMainWindow();
        QVERIFY(QDir(home.path()).removeRecursively());
        QVERIFY(!MManager::InstallAppFolder(home.path(), nullptr, [&](const QString& name) {
            return !stopAfter.isEmpty() && name != stopAfter;
        }));
        if (stopAfter.isEmpty()) // killed before the first file was done: only the marker is there
            for (const QString& name : QDir(home.path()).entryList(QDir::Files))
                QVERIFY(QFile::remove(home.path() + name));
        if (!partial.isEmpty()) {
            writeFile(home.path() + partial + QStringLiteral(".tmp"), QByteArray("SQLite format 3\0", 16));
            writeFile(home.path() + partial + QStringLiteral(".tmp-journal"), QByteArray(512, 'j'));
        }
        QVERIFY(QFileInfo::exists(home.path() + QStringLiteral(".installazione-incompleta")));

        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        QVERIFY(MManager::MainForm);
        QVERIFY(MManager::MainForm->widget()->isVisible());
        QStringList files = QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(files, QStringList({"ding.wav", "Dwnlpage.cfg", "Velantis.INI", "Velantis.mdb", "VlxDati.mdb"}));
        delete MManager::MainForm->widget();
        VERIFY_DIALOGS_DONE(home);
    }

    // A data folder that cannot be made or written: start-up says why, and opens nothing.
    void folderThatCannotBeMadeIsReported() {
        TestHome home;
        writeFile(home.path() + QStringLiteral("file"), "x");
        const QString folder = home.path() + QStringLiteral("file/Velantis");
        qputenv("VELANTIS_HOME", QFile::encodeName(folder));
        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!MManager::Main());
        QCOMPARE(home.dialogs().shown.size(), 1);
        const Dialogs::Message& m = home.dialogs().shown.first();
        QCOMPARE(m.icon, Dialogs::Icon::Exclamation);
        QCOMPARE(m.text, QStringLiteral("Errore: Impossibile creare la cartella %1: %2")
                             .arg(folder, qt_error_string(ENOTDIR)));
        QVERIFY(!DataDatabase().isOpen());
        VERIFY_DIALOGS_DONE(home);
    }

    // The lock of a folder being prepared: a lock held by another copy is named so; a lock that
    // cannot be made says what the system says, with the folder; a released lock leaves no file.
    void installLockNamesItsCause() {
        TestHome home;
        const QString lock = home.path() + QStringLiteral(".installazione.lock");
        const QByteArray native = QFile::encodeName(lock);
        const int other = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX), 0);
        {
            MManager::InstallLock second;
            const Result r = second.take(home.path(), 0);
            QVERIFY(!r.ok());
            QCOMPARE(r.error(), QStringLiteral("Impossibile scrivere nella cartella %1: un'altra copia del "
                                               "programma la sta preparando")
                                    .arg(home.path()));
        }
        ::close(other); // a copy that ends leaves its lock file; the next one takes it over
        {
            MManager::InstallLock next;
            QVERIFY(next.take(home.path(), 0).ok());
        }
        QVERIFY(!QFileInfo::exists(lock));

        QVERIFY(QDir().mkdir(lock));
        QString error;
        QVERIFY(!MManager::InstallAppFolder(home.path(), &error));
        QCOMPARE(error, QStringLiteral("Impossibile scrivere nella cartella %1: %2")
                            .arg(home.path(), qt_error_string(EISDIR)));
        VERIFY_DIALOGS_DONE(home);
    }

    // Something other than a file in a database's place is named as what it is.
    void specialFileInPlaceOfADatabase_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("folder") << "folder" << "Il percorso è una cartella, non un file.";
        QTest::newRow("named pipe") << "pipe" << "Il percorso è una pipe con nome, non un file regolare.";
    }
    void specialFileInPlaceOfADatabase() {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        TestHome home;
        QVERIFY(MManager::InstallAppFolder(home.path()));
        const QString path = home.path() + QStringLiteral("VlxDati.mdb");
        QVERIFY(QFile::remove(path));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        expectOpenFailure(home, QStringLiteral("VlxDati.mdb"), cause);
    }

    // A download folder that is a link is the user's choice: used, and its target left alone.
    void downloadFolderLinkKeepsItsTargetsMode() {
        TestHome home;
        RegisterMainWindow();
        QTemporaryDir elsewhere;
        QVERIFY(QFile::setPermissions(elsewhere.path(), QFileDevice::Permissions(0x7755)));
        QVERIFY(QFile::link(elsewhere.path(), home.path() + QStringLiteral("Temp")));
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        QVERIFY(QFileInfo(home.path() + QStringLiteral("Temp")).isSymLink());
        QCOMPARE(modeOf(elsewhere.path()), 0755);
        delete MManager::MainForm->widget();
    }

    void foreignFileIsReported() {
        TestHome home;
        QVERIFY(MManager::InstallAppFolder(home.path()));
        QFile f(home.path() + QStringLiteral("VlxDati.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(4096, 'x'));
        f.close();
        expectOpenFailure(home, QStringLiteral("VlxDati.mdb"), QStringLiteral("il file non è un DataBase, o è danneggiato "));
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
        expectOpenFailure(home, QStringLiteral("Velantis.mdb"),
                          QStringLiteral("il DataBase non contiene la tabella TradingSystems "));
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
        Result read = LoadSecurityParams();
        QVERIFY2(read.ok(), qPrintable(read.error()));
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
        read = LoadSecurityParams();
        QVERIFY2(read.ok(), qPrintable(read.error()));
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
            // No such row (none current, or a security deleted): a refusal that says so, and nothing
            // changed, so another security's parameters are never taken for these.
            read = LoadSecurityParams();
            QVERIFY(IsSecurityNotStored(read));
            QCOMPARE(read.error(), QStringLiteral("il titolo non è più nell'archivio"));
            QVERIFY(MManager::SecurityParams == before);
        }
        QCOMPARE(MManager::CumulativeEquityFlag, qint16(1));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
