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
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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

    // What a killed write leaves: its partial file goes at the next write of that file, or at the
    // next start once it has lain there an hour; a write still going on and the user's own files stay.
    void leftoversOfKilledWritesAreRemoved() {
        TestHome home;
        const QString app = home.path();
        for (const char* folder : {"Export/Html", "Export/Txt", "Modelli", "Temp"})
            QVERIFY(CreatePrivateFolder(app + QLatin1String(folder)));
        const QString report = app + QStringLiteral("Export/Html/Fondi_20261211.htm");
        writeLines(report + QStringLiteral(".tmp"), "half");
        QVERIFY(ReplaceFile(report, "whole").ok());
        QVERIFY(!QFileInfo::exists(report + QStringLiteral(".tmp")));
        QCOMPARE(QFileInfo(report).permissions() & 0x0077, QFileDevice::Permissions{});

        const QStringList stale{"Velantis.INI.a1B2c3", "Velantis.INI.tmp", "Export/Html/Fondi_20261211.htm.Xy12Ab",
                                "Export/Txt/Fondi_20261211.txt.tmp", "Modelli/Mio.mgr.tmp", "Temp/B_UNO.TXT.q9W8e7"};
        const QStringList kept{"Export/Html/Altro.htm.tmp" /* written right now */, "Export/Html/leggimi.doc",
                               "Export/Txt/note.txt.backup.old", "VlxDati.mdb.tmp", "Modelli/Mio.mgr"};
        for (const QString& name : stale + kept)
            writeLines(app + name, "x");
        for (const QString& name : stale + kept.mid(1)) {
            QFile f(app + name);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600), QFileDevice::FileModificationTime));
        }
        MManager::RemoveLeftoverWrites(app);
        for (const QString& name : stale)
            QVERIFY2(!QFileInfo::exists(app + name), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFileInfo::exists(app + name), qPrintable(name));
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
