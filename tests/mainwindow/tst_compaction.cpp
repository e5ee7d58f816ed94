// The compaction of the data file: after the deletions that run it, its failures and what they
// say, what another copy of the program commits meanwhile kept, and the window while it waits for
// another copy's lock.

#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "maintenancefixture.h"
#include "support/datarows.h"
#include "support/filesizelimit.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <linux/capability.h>
#include <optional>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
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

// A connection to the data file whose files let the test act at the first write of a compacted
// copy: the copy's read of the data file is still open then. Only the connection made here goes
// through it; every other one keeps the system's own.
class CopyWriteHook {
public:
    explicit CopyWriteHook(const QString& path) {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "velantis_copy_write_hook";
        vfs_.pNext = nullptr;
        vfs_.xOpen = &CopyWriteHook::open;
        sqlite3_vfs_register(&vfs_, 1);
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("compacting"));
        db_.setDatabaseName(path);
        db_.open();
        sqlite3_vfs_register(real_, 1);
    }
    ~CopyWriteHook() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("compacting"));
        sqlite3_vfs_unregister(&vfs_);
        onWrite_ = nullptr;
    }
    CopyWriteHook(const CopyWriteHook&) = delete;
    CopyWriteHook& operator=(const CopyWriteHook&) = delete;

    QSqlDatabase db() const { return db_; }
    // Runs `act` at the next first write of a compacted copy, on the thread that writes it.
    void atNextCopyWrite(std::function<void()> act) { onWrite_ = std::move(act); }

private:
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out) {
        const int rc = real_->xOpen(real_, name, file, flags, out);
        // The compacted copy is a partial file beside the database.
        if (rc == SQLITE_OK && name && QByteArray(name).endsWith(".tmp") && file->pMethods) {
            realMethods_ = file->pMethods;
            methods_ = *realMethods_;
            methods_.xWrite = &CopyWriteHook::write;
            file->pMethods = &methods_;
        }
        return rc;
    }
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        if (onWrite_) {
            const std::function<void()> act = std::move(onWrite_);
            onWrite_ = nullptr;
            act();
        }
        return realMethods_->xWrite(file, data, amount, offset);
    }

    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline const sqlite3_io_methods* realMethods_ = nullptr;
    static inline sqlite3_io_methods methods_{};
    static inline std::function<void()> onWrite_;
    QSqlDatabase db_;
};

// Another copy of the program: a connection of its own to the data file, opened on the thread
// that uses it.
sqlite3* openOtherCopy() {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(MManager::DataDatabasePath).constData(), &db);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// The rows of Allarmi another copy stored with this security number, as their values.
QList<int> storedValues(int rnTitolo) {
    QList<int> values;
    QSqlQuery q(DataDatabase());
    q.exec(QStringLiteral("SELECT Valore FROM Allarmi WHERE RNTitolo = %1 ORDER BY Valore").arg(rnTitolo));
    while (q.next())
        values << q.value(0).toInt();
    return values;
}

const QString kOvertaken =
    QStringLiteral("un'altra copia del programma continua a modificare il DataBase durante la compattazione.");
} // namespace

class TestCompaction : public MaintenanceTest {
    Q_OBJECT

private Q_SLOTS:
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
    // file another copy holds, a read-only file, a full disk) is named in the program's words, never
    // the engine's, with that nothing was changed, and the database and its folder are as they were.
    void compactionFailureSaysWhy_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("cause");
        QTest::newRow("held") << "BEGIN EXCLUSIVE" << LockRefusalText();
        QTest::newRow("held for writing") << "BEGIN IMMEDIATE" << LockRefusalText();
        QTest::newRow("read-only") << "read-only" << "il file del DataBase non può essere scritto (sola lettura)";
        QTest::newRow("full") << "full" << "il file del DataBase ha raggiunto la dimensione massima che il sistema consente";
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

    // Another copy of the program commits while the compaction runs: every row it was told it
    // stored is there afterwards, in 20 compactions each, when its COMMIT waits for the compaction's
    // read of the file and lands as that read ends, and when it commits every 50 ms throughout
    // (the copy's read then lasts 60 ms, so that a commit may wait for it). In the latter, each
    // compaction waits between its copy and its copy back for a commit of the other copy, so that
    // one lands inside every compaction however the machine is shared. A compaction overtaken
    // every time gives up, changing nothing.
    void compactionKeepsEveryCommitOfAnotherCopy_data() {
        QTest::addColumn<bool>("steady");
        QTest::newRow("a commit queued behind the copy's read") << false;
        QTest::newRow("a commit every 50 ms") << true;
    }
    void compactionKeepsEveryCommitOfAnotherCopy() {
        QFETCH(bool, steady);
        constexpr int kRounds = 20;
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome) VALUES (1000, 'Allarmato')")); // the other copy's alarms' security
        CopyWriteHook compacting(MManager::DataDatabasePath);
        QVERIFY(compacting.db().isOpen());
        QList<int> committed; // the values the other copy was told it stored
        if (!steady) {
            for (int round = 0; round < kRounds; ++round) {
                std::promise<void> ready, go;
                std::atomic<bool> queued{false};
                int commit = -1;
                std::thread other([&] {
                    sqlite3* db = openOtherCopy();
                    sqlite3_exec(db, QByteArray("BEGIN IMMEDIATE; INSERT INTO Allarmi (RNTitolo, Valore) VALUES (1000, " +
                                                QByteArray::number(round) + ")").constData(),
                                 nullptr, nullptr, nullptr);
                    ready.set_value();
                    go.get_future().wait();
                    // The COMMIT waits for the compaction's read, and says so.
                    sqlite3_busy_handler(
                        db,
                        [](void* q, int tries) {
                            static_cast<std::atomic<bool>*>(q)->store(true);
                            std::this_thread::sleep_for(1ms);
                            return tries < 5000 ? 1 : 0;
                        },
                        &queued);
                    commit = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                    sqlite3_close(db);
                });
                ready.get_future().wait();
                bool went = false, waited = false;
                compacting.atNextCopyWrite([&] {
                    went = true;
                    go.set_value();
                    QElapsedTimer t;
                    t.start();
                    while (!queued && t.elapsed() < 2000)
                        std::this_thread::sleep_for(1ms);
                    waited = queued;
                });
                const Result compacted = CompactDatabase(compacting.db());
                compacting.atNextCopyWrite({});
                if (!went)
                    go.set_value();
                other.join();
                QVERIFY2(went && waited, "the other copy's COMMIT did not wait for the copy's read");
                QCOMPARE(commit, SQLITE_OK);
                QVERIFY2(compacted.ok(), qPrintable(compacted.error()));
                committed << round;
                QCOMPARE(storedValues(1000), committed);
            }
        } else {
            std::atomic<bool> stop{false};
            std::atomic<int> landed{0}; // the other copy's commits so far
            std::thread other([&stop, &committed, &landed] {
                sqlite3* db = openOtherCopy();
                for (int n = 0; !stop; ++n) {
                    const QByteArray insert =
                        "BEGIN IMMEDIATE; INSERT INTO Allarmi (RNTitolo, Valore) VALUES (1000, " + QByteArray::number(n) + ")";
                    if (sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
                        committed << n;
                        ++landed;
                    } else {
                        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                    }
                    std::this_thread::sleep_for(50ms);
                }
                sqlite3_close(db);
            });
            QList<Result> results;
            int roundsWithACommit = 0;
            for (int round = 0; round < kRounds; ++round) {
                const int before = landed;
                bool waited = false, seen = false;
                compacting.atNextCopyWrite([] { std::this_thread::sleep_for(60ms); });
                results << CompactDatabase(compacting.db(), [&](int permille) {
                    // The copy is made and its read has ended; the copy back has not begun.
                    if (permille != 500 || waited)
                        return;
                    waited = true;
                    QElapsedTimer t;
                    t.start();
                    while (landed == before && t.elapsed() < 10000) // only against a hang
                        std::this_thread::sleep_for(1ms);
                    seen = landed > before;
                });
                if (!seen)
                    break;
                ++roundsWithACommit;
            }
            compacting.atNextCopyWrite({});
            stop = true;
            other.join();
            QCOMPARE(storedValues(1000), committed);
            for (const Result& r : results)
                QVERIFY2(r.ok() || r.error() == kOvertaken, qPrintable(r.error()));
            QCOMPARE(roundsWithACommit, kRounds);
        }
        QCOMPARE(count(QStringLiteral("Valori")), 10);
        QCOMPARE(integrity(), QStringLiteral("ok"));
    }

    // Another copy holds the write lock when the compaction has made its copy: the copy back waits
    // for it. The bar showed how far the copy had come, then turns busy while the wait cannot tell
    // how long it lasts, rather than standing at that value; from the wait's start until the other
    // copy lets go the status says that the compaction waits for the data file, however late the
    // worker wakes between its tries; then the compaction ends and the status is as before. The
    // other copy lets go once the window has shown the wait for a number of its turns.
    void compactionWaitSaysSoAndShowsTheBusyBar() {
        leaveFreePages();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        auto* bar = main_->findChild<QProgressBar*>(QStringLiteral("pbar1"));
        std::atomic<bool> held{false}, release{false};
        std::promise<void> locked;
        const QByteArray path = QFile::encodeName(MManager::DataDatabasePath);
        std::thread other([&held, &release, &locked, &path] {
            sqlite3* db = nullptr;
            sqlite3_open(path.constData(), &db);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            held = true;
            locked.set_value();
            QElapsedTimer t;
            t.start();
            while (!release && t.elapsed() < 60000) // only against a hang
                std::this_thread::sleep_for(1ms);
            held = false;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        locked.get_future().wait();
        // The bar and the status each time the window runs its events, while the other copy holds
        // the lock.
        struct Seen {
            bool busy;
            int value, maximum;
            QString status;
        };
        QList<Seen> whileHeld;
        constexpr int kTurnsShowingTheWait = 10;
        int turnsShowingTheWait = 0;
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, this, [&] {
            if (!MManager::Busy || !held)
                return;
            whileHeld << Seen{bar->maximum() == 0, bar->value(), bar->maximum(), main_->statusText()};
            const Seen& now = whileHeld.last();
            if (turnsShowingTheWait > 0 || (now.busy && now.status == WaitingForLockText()))
                release = ++turnsShowingTheWait > kTurnsShowingTheWait;
        });
        const QString idle = main_->statusText();
        look.start();
        run("m_copress");
        look.stop();
        release = true;
        other.join();
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(freePages(), 0);
        QVERIFY2(turnsShowingTheWait > kTurnsShowingTheWait,
                 qPrintable(QStringLiteral("the wait shown at %1 turns").arg(turnsShowingTheWait)));
        // The bar showed the copy made, at half its length.
        QVERIFY(std::any_of(whileHeld.cbegin(), whileHeld.cend(),
                            [](const Seen& s) { return !s.busy && s.value * 2 >= s.maximum; }));
        // Once shown, the wait is shown at every turn until the other copy lets go.
        const auto waitShown = std::find_if(whileHeld.cbegin(), whileHeld.cend(),
                                            [](const Seen& s) { return s.status == WaitingForLockText(); });
        QStringList notWaiting;
        for (auto s = waitShown; s != whileHeld.cend(); ++s)
            if (s->status != WaitingForLockText())
                notWaiting << QStringLiteral("turn %1 of %2: %3")
                                  .arg(s - whileHeld.cbegin())
                                  .arg(whileHeld.size())
                                  .arg(s->status);
        QVERIFY2(notWaiting.isEmpty(), qPrintable(notWaiting.join(QLatin1String("; "))));
        QVERIFY2(whileHeld.last().busy, qPrintable(QStringLiteral("the bar stood at %1").arg(whileHeld.last().value)));
        QCOMPARE(main_->statusText(), idle);
    }
};

QTEST_MAIN(TestCompaction)
#include "tst_compaction.moc"
