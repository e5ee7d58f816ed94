// The files start-up reads from the data folder, when they are not what they should be: a named
// pipe, a link to a device, a folder or a file far too large is refused with a message naming
// it, nothing waits on it, and nothing is written in its place.

#include "core/files.h"
#include "core/mmanager.h"
#include "core/pagetable.h"
#include "core/settingsfile.h"
#include "core/startup.h"
#include "mainwindow/frmmain.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void writeLines(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Puts a thing of the given kind at `path`; the reason the readers must give for it.
QString makeObstacle(const QString& path, const QString& kind, qint64 limit) {
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("pipe")) {
        if (::mkfifo(native.constData(), 0600) != 0)
            return {};
        return QStringLiteral("il percorso è una pipe con nome, non un file regolare");
    }
    if (kind == QLatin1String("device")) {
        if (!QFile::link(QStringLiteral("/dev/zero"), path))
            return {};
        return QStringLiteral("il percorso è un dispositivo, non un file regolare");
    }
    if (kind == QLatin1String("folder")) {
        if (!QDir().mkdir(path))
            return {};
        return QStringLiteral("il percorso è una cartella, non un file");
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(limit + 1, '\n')) != limit + 1)
        return {};
    return QStringLiteral("il file supera la dimensione massima di %1 byte").arg(limit);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The partial files of writes of `path` beside it, with their full paths.
QStringList partialsBeside(const QString& path) {
    const QFileInfo info(path);
    const QRegularExpression partial(u'^' + QRegularExpression::escape(u'.' + info.fileName() + u'.') +
                                     QStringLiteral("[A-Za-z0-9]{8}\\.tmp$"));
    QStringList out;
    for (const QString& name : QDir(info.path()).entryList(QDir::Files | QDir::Hidden))
        if (partial.match(name).hasMatch())
            out << info.path() + u'/' + name;
    return out;
}

// Runs `work` in a child process that then ends at once, as a killed copy of the program does: no
// destructor runs, so what it wrote stays as it was, and its locks go with it.
void inKilledCopy(const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What the folder holds, with each entry's kind and size, so that any write shows.
QStringList snapshot(const QString& folder) {
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                         QDir::NoDotAndDotDot, QDir::Name)) {
        struct stat st {};
        ::lstat(QFile::encodeName(f.filePath()).constData(), &st);
        out << QStringLiteral("%1 %2 %3").arg(f.fileName()).arg(st.st_mode).arg(qint64(st.st_size));
    }
    return out;
}
} // namespace

class TestStartFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { IsolateUserSettings(); }

    void readersRefuseWhatIsNotAFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        for (const char* file : {"Velantis.INI", "Dwnlpage.cfg"})
            for (const char* kind : {"pipe", "device", "folder", "oversized"})
                QTest::addRow("%s, %s", file, kind) << QString::fromLatin1(file) << QString::fromLatin1(kind);
    }
    void readersRefuseWhatIsNotAFile() {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        TestHome home;
        MManager::AppFolder = home.path();
        const bool settings = file == QLatin1String("Velantis.INI");
        const QString path = home.path() + file;
        const QString reason = makeObstacle(path, kind, settings ? MaxIniSettingsBytes : MaxPageTableBytes);
        QVERIFY(!reason.isEmpty());
        const QStringList before = snapshot(home.path());

        home.dialogs().expectMessage(QMessageBox::Ok);
        MManager::PageTable.set(3, {QStringLiteral("stale"), QStringLiteral("stale")});
        if (settings)
            MManager::ReadIniSettings();
        else
            MManager::ReadPageTable(path);
        QCOMPARE(home.dialogs().shown.size(), 1);
        const Dialogs::Message& m = home.dialogs().shown.first();
        QCOMPARE(m.icon, Dialogs::Icon::Exclamation);
        QVERIFY2(m.text.contains(path) && m.text.contains(reason), qPrintable(m.text));
        if (settings)
            QCOMPARE(MManager::EuroRate, 1936.27f); // the delivered defaults
        else
            QCOMPARE(MManager::PageTable, PageTableSlots());
        QCOMPARE(snapshot(home.path()), before);

        // Nor is something that is not a file replaced by the settings written at exit.
        if (settings && kind != QLatin1String("oversized")) {
            QVERIFY(!MManager::WriteIniSettings().ok());
            QCOMPARE(snapshot(home.path()), before);
        }
        VERIFY_DIALOGS_DONE(home);
    }

    // Start-up with both files named pipes: two messages, then the frame, with nothing hanging.
    void startUpGoesOnPastPipes() {
        TestHome home;
        RegisterMainWindow();
        QVERIFY(MManager::InstallAppFolder(home.path()));
        for (const QString& name : {QStringLiteral("Velantis.INI"), QStringLiteral("Dwnlpage.cfg")}) {
            QVERIFY(QFile::remove(home.path() + name));
            QCOMPARE(::mkfifo(QFile::encodeName(home.path() + name).constData(), 0600), 0);
        }
        home.dialogs().expectMessage(QMessageBox::Ok);
        home.dialogs().expectMessage(QMessageBox::Ok);
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        QVERIFY(MManager::MainForm && MManager::MainForm->widget()->isVisible());
        QCOMPARE(home.dialogs().shown.size(), 2);
        delete MManager::MainForm->widget();
        VERIFY_DIALOGS_DONE(home);
    }

    // What a killed write leaves goes at the next start, at once: no copy holds its lock. A write
    // still going on stays however old it looks, and so does every file of the user's, whatever
    // its name.
    void startRemovesOnlyLeftoversOfKilledWrites() {
        TestHome home;
        const QString app = home.path();
        for (const char* folder : {"Export/Html", "Export/Txt", "Modelli", "Temp", "Template"})
            QVERIFY(CreatePrivateFolder(app + QLatin1String(folder)));
        const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-2 * 3600);
        const auto age = [&](const QString& path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
        };

        const QStringList users{"Velantis.ini.backup", "Velantis.INI.before", "Velantis.ini.bak001",
                                "Velantis.INI.tmp", "Velantis.INI.a1B2c3", ".Velantis.INI.bak.tmp",
                                ".Velantis.INI.a1B2c3d4.TMP", ".Velantis.INI.a1B2c3d4.tmp-wal2", "VlxDati.mdb.tmp",
                                "VlxDati.mdb-journal", "Export/Txt/report.txt.backup", "Export/Html/leggimi.doc",
                                "Modelli/mio.mgr.copia1", "Temp/B_UNO.TXT.q9W8e7"};
        for (const QString& name : users) {
            writeLines(app + name, "mine");
            age(app + name);
        }
        // Writes stopped after their bytes by a kill, a moment ago.
        const QStringList killed{"Velantis.INI", "Export/Html/Fondi_20261211.htm", "Modelli/Mio.mgr",
                                 "Temp/B_UNO.TXT", "Template/THtml1.txt"};
        for (const QString& name : killed) {
            inKilledCopy([&] {
                auto* w = new ReplacedFile(app + name); // never deleted: the copy is killed
                return w->open() && w->write("half") && w->finish();
            });
            QCOMPARE(partialsBeside(app + name).size(), 1);
        }
        // A write going on in this copy, its partial file untouched for two hours.
        ReplacedFile running(app + QStringLiteral("Export/Html/Altro.htm"));
        QVERIFY(running.open() && running.write("whole"));
        QCOMPARE(partialsBeside(running.path()).size(), 1);
        age(partialsBeside(running.path()).first());

        MManager::RemoveLeftoverWrites(app);
        for (const QString& name : users)
            QVERIFY2(readFile(app + name) == "mine", qPrintable(name));
        for (const QString& name : killed)
            QVERIFY2(partialsBeside(app + name).isEmpty(), qPrintable(name));
        QCOMPARE(partialsBeside(running.path()).size(), 1);
        QVERIFY(running.commit());
        QCOMPARE(readFile(running.path()), QByteArray("whole"));
        QCOMPARE(QFileInfo(running.path()).permissions() & 0x0077, QFileDevice::Permissions{});
        QVERIFY(partialsBeside(running.path()).isEmpty());
    }

    // A killed compaction's copy goes with the side files the database engine left beside it, and
    // so does a side file whose copy is gone; a compaction going on keeps both. The database's own
    // journal stays.
    void startRemovesSideFilesWithTheirPartial_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("partialLeft");
        QTest::addColumn<QStringList>("sideFiles");
        QTest::newRow("killed, its journal") << false << true << QStringList{"-journal"};
        QTest::newRow("killed, its log and index") << false << true << QStringList{"-wal", "-shm"};
        QTest::newRow("a journal alone") << false << false << QStringList{"-journal"};
        QTest::newRow("running, its journal") << true << true << QStringList{"-journal"};
    }
    void startRemovesSideFilesWithTheirPartial() {
        QFETCH(bool, running);
        QFETCH(bool, partialLeft);
        QFETCH(QStringList, sideFiles);
        TestHome home;
        const QString data = home.path() + QStringLiteral("VlxDati.mdb");
        writeLines(data, "the database");
        writeLines(data + QStringLiteral("-journal"), "its own journal");
        std::unique_ptr<PartialFile> live;
        if (running) {
            live = std::make_unique<PartialFile>(data);
            QCOMPARE(live->create(), 0);
        } else {
            inKilledCopy([&] { return (new PartialFile(data))->create() == 0; });
        }
        const QStringList partial = partialsBeside(data);
        QCOMPARE(partial.size(), 1);
        for (const QString& suffix : sideFiles)
            writeLines(partial.first() + suffix, "pages");
        if (!partialLeft)
            QVERIFY(QFile::remove(partial.first()));

        MManager::RemoveLeftoverWrites(home.path());
        QCOMPARE(QFileInfo::exists(partial.first()), running);
        for (const QString& suffix : sideFiles)
            QVERIFY2(QFileInfo::exists(partial.first() + suffix) == running, qPrintable(suffix));
        QCOMPARE(readFile(data), QByteArray("the database"));
        QCOMPARE(readFile(data + QStringLiteral("-journal")), QByteArray("its own journal"));
        // Its end takes the side files with it.
        live.reset();
        for (const QString& suffix : sideFiles)
            QVERIFY(!QFileInfo::exists(partial.first() + suffix));
        QVERIFY(!QFileInfo::exists(partial.first()));
    }

    // A file whose name is as long as the folder allows is written whole, new and replaced; a killed
    // write of it is still told apart by its partial file, which leaves room for a journal's name.
    void longestNamesAreWrittenWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("250 bytes") << QString(250, QLatin1Char('n'));
        QTest::newRow("255 bytes") << QString(255, QLatin1Char('n'));
        QTest::newRow("254 bytes, two a letter") << QString(127, QChar(0xE0));
        const char32_t chart = 0x1F4C8;
        QTest::newRow("252 bytes, four a letter") << QString::fromUcs4(&chart, 1).repeated(63);
    }
    void longestNamesAreWrittenWhole() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const Result created = WriteNewFile(path, "nuovo");
        QVERIFY2(created.ok(), qPrintable(created.error()));
        QCOMPARE(readFile(path), QByteArray("nuovo"));
        const Result replaced = ReplaceFile(path, "sostituito");
        QVERIFY2(replaced.ok(), qPrintable(replaced.error()));
        QCOMPARE(readFile(path), QByteArray("sostituito"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});

        inKilledCopy([&] {
            auto* w = new ReplacedFile(path); // never deleted: the copy is killed
            return w->open() && w->write("mezzo") && w->finish();
        });
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(left.size(), 2);
        QVERIFY2(QFile::encodeName(left.first()).size() + 8 <= 255, qPrintable(left.first()));
        RemoveLeftoverPartials(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QCOMPARE(readFile(path), QByteArray("sostituito"));
    }

    // Two writers of one file (two copies closing on one data folder), their steps interleaved in
    // every order: each writes a partial file of its own, both succeed, and the file holds the whole
    // content of the one that renamed last, with no partial file left.
    void twoWritersOfOneFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Velantis.INI"));
        const QByteArray content[2] = {QByteArray(5000, 'a') + "fine A\r\n", QByteArray(3000, 'b') + "fine B\r\n"};
        // Open; write; sync and close; rename.
        const auto step = [&](ReplacedFile& w, int n, const QByteArray& bytes) {
            switch (n) {
            case 0: return w.open();
            case 1: return w.write(bytes);
            case 2: return w.finish();
            default: return w.commit();
            }
        };
        for (unsigned order = 0; order < 1u << 8; ++order) {
            if (std::popcount(order) != 4)
                continue;
            writeLines(path, "earlier");
            ReplacedFile a(path), b(path);
            ReplacedFile* writers[2] = {&a, &b};
            int done[2] = {0, 0};
            int renamedLast = -1;
            QString steps;
            for (int i = 0; i < 8; ++i) {
                const int who = (order >> i) & 1;
                steps += QLatin1Char(who ? 'B' : 'A');
                const Result r = step(*writers[who], done[who]++, content[who]);
                QVERIFY2(r.ok(), qPrintable(steps + QLatin1Char(' ') + r.error()));
                if (done[who] == 4)
                    renamedLast = who;
            }
            QVERIFY2(readFile(path) == content[renamedLast], qPrintable(steps));
            QVERIFY2(partialsBeside(path).isEmpty(), qPrintable(steps));
        }
    }

    // A file replaced through a link: the file the link names gets the new text, the link stays.
    void replacingFollowsALink() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("vero.ini"));
        const QString link = dir.filePath(QStringLiteral("Velantis.INI"));
        writeLines(target, "old");
        QVERIFY(QFile::link(target, link));
        QVERIFY(ReplaceFile(link, "new").ok());
        QVERIFY(QFileInfo(link).isSymLink());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
    }

    // The bounded read itself: a file exactly at the limit is read whole.
    void readAtTheLimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
        f.close();
        const RegularFileRead whole = ReadRegularFile(path, 100);
        QVERIFY(whole.result);
        QCOMPARE(whole.bytes, QByteArray(100, 'x'));
        const RegularFileRead over = ReadRegularFile(path, 99);
        QVERIFY(!over.result);
        QCOMPARE(over.result.error(),
                 QStringLiteral("Impossibile leggere il file %1: il file supera la dimensione massima di 99 byte")
                     .arg(path));
        QVERIFY(over.bytes.isEmpty());
    }
};

QTEST_MAIN(TestStartFiles)
#include "tst_startfiles.moc"
