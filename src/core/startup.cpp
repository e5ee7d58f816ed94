#include "core/startup.h"
#include "core/database.h"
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
#include <QStandardPaths>
#include <QWidget>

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

bool InstallAppFolder(const QString& appFolder, QString* error) {
    QDir dir(appFolder);
    if (!dir.exists() && !QDir().mkpath(appFolder)) {
        if (error)
            *error = QStringLiteral("Impossibile creare la cartella %1").arg(appFolder);
        return false;
    }
    // The delivered settings and an empty page table, whenever they are missing.
    if (!QFileInfo::exists(IniSettingsPath(appFolder)))
        InstallDataFile(IniSettingsPath(appFolder), DefaultIniSettingsFile());
    if (!QFileInfo::exists(appFolder + QStringLiteral("Dwnlpage.cfg")))
        InstallDataFile(appFolder + QStringLiteral("Dwnlpage.cfg"), EmptyPageTableFile());
    if (!QFileInfo::exists(appFolder + QStringLiteral("ding.wav"))) {
        QFile sound(QStringLiteral(":/sounds/ding.wav"));
        if (sound.open(QIODevice::ReadOnly))
            InstallDataFile(appFolder + QStringLiteral("ding.wav"), sound.readAll());
    }
    const QString data = appFolder + QStringLiteral("VlxDati.mdb");
    const QString config = appFolder + QStringLiteral("Velantis.mdb");
    if (QFileInfo::exists(data) || QFileInfo::exists(config))
        return true;
    return CreateDataDatabase(data, error) &&
           CreateConfigDatabase(config, ConfiguredDatabasePassword(), ConfiguredFirstPassword(), error);
}

namespace {
void showOpenFailure(const QString& description, const QString& path) {
    Dialogs::Message m;
    m.title = QStringLiteral("Applicazione Velantis ...");
    m.icon = Dialogs::Icon::Exclamation;
    m.text = QStringLiteral("Errore: ") + description + QStringLiteral(" Non trovo il Data Base ") + path;
    Seams::dialogs().messageBox(m);
}

QString joinedCommandLine() {
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args.join(QLatin1Char(' '));
}

bool createDownloadFolder(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return false;
    // Downloaded pages are the user's business only.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}
} // namespace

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
    InstallAppFolder(AppFolder);
    DownloadFolder = AppFolder + QStringLiteral("Temp/");
    createDownloadFolder(DownloadFolder);
    DataDatabasePath = AppFolder + QStringLiteral("VlxDati.mdb");
    ConfigDatabasePath = AppFolder + QStringLiteral("Velantis.mdb");

    // 7: the settings file.
    ReadIniSettings();

    // 8-9: both databases, or a message and no window.
    const DbOpenResult data = OpenDataDatabase(DataDatabasePath);
    if (!data.ok) {
        showOpenFailure(data.errorText, DataDatabasePath);
        return false;
    }
    const DbOpenResult config = OpenConfigDatabase(ConfigDatabasePath, DatabasePassword);
    if (!config.ok) {
        showOpenFailure(config.errorText, ConfigDatabasePath);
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
    if (!CommandLineUnlocks(CommandLineText, AccessPassword) && !ShowPasswordDialog())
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
