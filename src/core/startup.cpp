#include "core/startup.h"
#include "core/database.h"
#include "core/exportfolders.h"
#include "core/files.h"
#include "core/frmsplash.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/optionrows.h"
#include "core/password.h"
#include "core/pagetable.h"
#include "core/secrets.h"
#include "core/securityparams.h"
#include "core/seams.h"
#include "core/settingsfile.h"
#include "core/windowregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QThread>
#include <QStandardPaths>
#include <QWidget>

#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MManager {

QString ResolveAppFolder() {
    QString folder = qEnvironmentVariable("VELANTIS_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

namespace {
QByteArray DeliveredSound() {
    QFile f(QStringLiteral(":/sounds/ding.wav"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Written before the first file of an install and removed after its last: a folder holding it
// was left by a start that did not finish, and the next start completes it.
const char kInstallMarker[] = ".installazione-incompleta";

Result installFiles(const QString& appFolder, const InstallProgress& afterStep) {
    const QString marker = appFolder + QLatin1String(kInstallMarker);
    const QString data = appFolder + QStringLiteral("VlxDati.mdb");
    const QString config = appFolder + QStringLiteral("Velantis.mdb");
    const bool interrupted = QFileInfo::exists(marker);
    // A completed install is never done again: a missing database is reported, not replaced.
    if (!interrupted && (QFileInfo::exists(data) || QFileInfo::exists(config)))
        return Result::success();
    if (!interrupted) {
        QFile f(marker);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return Result::failure(
                QStringLiteral("Impossibile scrivere nella cartella %1: %2").arg(appFolder, f.errorString()));
    }
    const auto stopped = [&](const QString& written) {
        return afterStep && !afterStep(written);
    };
    // Each file appears under its name only when whole, so one that is there stays.
    const QString ini = IniSettingsPath(appFolder);
    const QString pages = appFolder + QStringLiteral("Dwnlpage.cfg");
    const QString sound = appFolder + QStringLiteral("ding.wav"); // the alarm window's sound
    const std::pair<QString, std::function<Result()>> steps[] = {
        {ini, [&] { return WriteNewFile(ini, DefaultIniSettingsFile()); }},
        {pages, [&] { return WriteNewFile(pages, EmptyPageTableFile()); }},
        {sound, [&] { return WriteNewFile(sound, DeliveredSound()); }},
        {data, [&] { return CreateDataDatabase(data); }},
        {config,
         [&] { return CreateConfigDatabase(config, ConfiguredDatabasePassword(), ConfiguredFirstPassword()); }},
    };
    for (const auto& [path, write] : steps) {
        if (QFileInfo::exists(path))
            continue;
        if (const Result r = write(); !r)
            return r;
        if (stopped(QFileInfo(path).fileName()))
            return Result::failure(QStringLiteral("Installazione interrotta."));
    }
    if (QFile done(marker); !done.remove())
        return Result::failure(
            QStringLiteral("Impossibile scrivere nella cartella %1: %2").arg(appFolder, done.errorString()));
    return Result::success();
}
} // namespace

InstallLock::~InstallLock() {
    if (fd_ < 0)
        return;
    // Removed while still held: a copy waiting on this file finds it gone and takes a new one.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
}

Result InstallLock::take(const QString& appFolder, int waitMs) {
    path_ = appFolder + QStringLiteral(".installazione.lock");
    const QByteArray native = QFile::encodeName(path_);
    const auto failure = [&](const QString& reason) {
        return Result::failure(QStringLiteral("Impossibile scrivere nella cartella %1: %2").arg(appFolder, reason));
    };
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return failure(qt_error_string(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The file may have been removed by the copy that held it: only the one under the name counts.
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 && held.st_ino == named.st_ino &&
                held.st_dev == named.st_dev) {
                fd_ = fd;
                return Result::success();
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR)
            return failure(qt_error_string(error));
        if (waited.elapsed() >= waitMs)
            return failure(QStringLiteral("un'altra copia del programma la sta preparando"));
        QThread::msleep(50);
    }
}

bool InstallAppFolder(const QString& appFolder, QString* error, const InstallProgress& afterStep) {
    Result r = CreatePrivateFolder(appFolder);
    if (r) {
        InstallLock lock;
        r = lock.take(appFolder, 30000);
        if (r)
            r = installFiles(appFolder, afterStep);
    }
    if (!r && error)
        *error = r.error();
    return r.ok();
}

namespace {
// Before the caption exists, start-up's messages carry the application's name.
void showStartFailure(const QString& text) {
    Dialogs::Message m;
    m.title = QStringLiteral("Applicazione Velantis ...");
    m.icon = Dialogs::Icon::Exclamation;
    m.text = text;
    Seams::dialogs().messageBox(m);
}

// A file another copy held beyond the busy time is there: it is named as in use, not as missing.
void showOpenFailure(const DbOpenResult& opened, const QString& path) {
    if (opened.locked)
        showStartFailure(QStringLiteral("Errore: un'altra copia del programma sta usando il Data Base ") + path +
                         QStringLiteral(".\nAttendere che abbia finito, poi riavviare il programma."));
    else
        showStartFailure(QStringLiteral("Errore: ") + opened.errorText + QStringLiteral(" Non trovo il Data Base ") +
                         path);
}

QString joinedCommandLine() {
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args.join(QLatin1Char(' '));
}

// Downloaded pages are the user's business only. A link put in the folder's place is the user's
// choice: it is used as it is, and its target is left alone.
void createDownloadFolder(const QString& folder) {
    const QFileInfo info(folder.chopped(1));
    if (info.isSymLink())
        return;
    if (info.isDir())
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    else
        (void)CreatePrivateFolder(folder);
}
} // namespace

void RemoveLeftoverWrites(const QString& appFolder) {
    // The folders the program writes files in; what is removed is told by the partial file's name.
    for (const char* folder : {"", "Temp/", "Export/Txt/", "Export/Html/", "Export/Ascii/", "Export/Bitmap/",
                               "Modelli/", "Template/", "Documenti/"})
        RemoveLeftoverPartials(appFolder + QLatin1String(folder));
}

void ReadOptionRows() {
    if (const auto row = ReadTradingSystemsRow()) {
        Download = row->download;
        AccessPassword = row->accessPasswordHash;
    }
    if (const auto row = ReadHelpLevels())
        HelpLevels = row->flags;
    if (const auto row = ReadMetaStockOptions())
        MetaStock = *row;
}

bool Main() {
    // 1-3: command line, the configuration database's password, start values.
    ResetState();
    CommandLineText = joinedCommandLine();
    DatabasePassword = ConfiguredDatabasePassword();

    // 4-6: folders and paths; the first start fills the data folder.
    AppFolder = ResolveAppFolder();
    if (QString error; !InstallAppFolder(AppFolder, &error)) {
        showStartFailure(QStringLiteral("Errore: ") + error);
        return false;
    }
    DownloadFolder = AppFolder + QStringLiteral("Temp/");
    createDownloadFolder(DownloadFolder);
    // The optimiser's run logs; a run without the folder goes on without its log.
    if (!QFileInfo::exists(AppFolder + QStringLiteral("LogGenetico")))
        (void)CreatePrivateFolder(AppFolder + QStringLiteral("LogGenetico/"));
    // The notes export's templates and report folders; an export without them names what is missing.
    (void)InstallExportFolders(AppFolder);
    RemoveLeftoverWrites(AppFolder);
    DataDatabasePath = AppFolder + QStringLiteral("VlxDati.mdb");
    ConfigDatabasePath = AppFolder + QStringLiteral("Velantis.mdb");

    // 7: the settings file.
    ReadIniSettings();

    // 8-9: both databases, or a message and no window.
    const DbOpenResult data = OpenDataDatabase(DataDatabasePath);
    if (!data.ok) {
        showOpenFailure(data, DataDatabasePath);
        return false;
    }
    const DbOpenResult config = OpenConfigDatabase(ConfigDatabasePath, DatabasePassword);
    if (!config.ok) {
        showOpenFailure(config, ConfigDatabasePath);
        CloseDatabases();
        return false;
    }

    // 10-11: the one-row option tables.
    ReadOptionRows();
    ChosenFolder = MetaStock.DirMs;

    // 12: the download page table.
    ReadPageTable(AppFolder + QStringLiteral("Dwnlpage.cfg"));

    // 13: the caption.
    MainCaption = QStringLiteral("Velantis  v7");

    // 14: the splash. The wait handles no input, so the window is painted before it.
    {
        frmSplash splash;
        splash.showPainted();
        Seams::clock().pause(5000);
    }

    // 15: the access password, unless the command line carries it. Annulla has
    // closed both databases; the program ends without writing anything.
    if (CommandLineUnlocks(CommandLineText, AccessPassword))
        UpgradeAccessPasswordHash(CommandLineText, AccessPassword);
    else if (!ShowPasswordDialog())
        return false;

    // 16: the main window.
    QWidget* main = WindowRegistry::createWindow(QStringLiteral("frmMain"));
    if (main) {
        MainForm = dynamic_cast<MainFormHost*>(main);
        main->show();
        main->setWindowTitle(MainCaption);
    }

    // 17: the MetaStock readers size their own buffers; only the capacity is kept.
    MetaStockBufferCapacity = 2500;
    return true;
}

} // namespace MManager
