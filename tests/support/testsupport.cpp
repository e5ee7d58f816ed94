#include "support/testsupport.h"

#include "core/database.h"
#include "core/mmanager.h"
#include "core/secrets.h"
#include "core/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::next(const QString& what) {
    if (queue_.isEmpty()) {
        unexpected.append(what);
        return std::nullopt;
    }
    return queue_.takeFirst();
}

QMessageBox::StandardButton ScriptedDialogs::messageBox(const Message& message) {
    shown.append(message);
    const auto a = next(QStringLiteral("message box: ") + message.text);
    if (!a) {
        if (message.buttons & QMessageBox::Cancel)
            return QMessageBox::Cancel;
        if (message.buttons & QMessageBox::No)
            return QMessageBox::No;
        return QMessageBox::Ok;
    }
    return a->button;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText) {
    const auto a = next(QStringLiteral("input box: ") + prompt);
    return a ? a->text : std::nullopt;
}

QStringList ScriptedDialogs::openFiles(const QString& title, const QString&, const QString&, bool) {
    const auto a = next(QStringLiteral("open files: ") + title);
    return a ? a->files : QStringList{};
}

QString ScriptedDialogs::saveFile(const QString& title, const QString&, const QString&) {
    const auto a = next(QStringLiteral("save file: ") + title);
    return a && !a->files.isEmpty() ? a->files.first() : QString();
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor&, const QString& title) {
    const auto a = next(QStringLiteral("colour: ") + title);
    return a ? a->color : std::nullopt;
}

bool ScriptedDialogs::printerSetup(QPrinter*) {
    const auto a = next(QStringLiteral("printer set-up"));
    return a && a->accept;
}

TestHome::TestHome() {
    previousHome_ = qgetenv("VELANTIS_HOME");
    qputenv("VELANTIS_HOME", dir_.path().toLocal8Bit());
    MManager::ResetState();
    auto d = std::make_unique<ScriptedDialogs>();
    auto c = std::make_unique<ScriptedClock>();
    auto s = std::make_unique<RecordingShell>();
    auto p = std::make_unique<SilentSoundPlayer>();
    dialogs_ = d.get();
    clock_ = c.get();
    shell_ = s.get();
    sound_ = p.get();
    Seams::setDialogs(std::move(d));
    Seams::setClock(std::move(c));
    Seams::setShell(std::move(s));
    Seams::setSoundPlayer(std::move(p));
}

TestHome::~TestHome() {
    CloseDatabases();
    MManager::ResetState();
    if (previousHome_.isNull())
        qunsetenv("VELANTIS_HOME");
    else
        qputenv("VELANTIS_HOME", previousHome_);
}

QString TestHome::path() const { return dir_.path() + QLatin1Char('/'); }

namespace {
// A first install hashes its secrets slowly on purpose; a test's home gets a copy of one
// install made once per run, unless the test placed a database of its own.
bool installAppFolderOnce(const QString& appFolder, QString* error) {
    static QTemporaryDir model;
    static QString madeFor;
    const QString secrets = ConfiguredDatabasePassword() + QLatin1Char('\n') + ConfiguredFirstPassword();
    const bool ownDatabase = QFileInfo::exists(appFolder + QStringLiteral("VlxDati.mdb")) ||
                             QFileInfo::exists(appFolder + QStringLiteral("Velantis.mdb"));
    if (ownDatabase || !model.isValid() || (!madeFor.isNull() && madeFor != secrets))
        return MManager::InstallAppFolder(appFolder, error);
    if (madeFor.isNull()) {
        if (!MManager::InstallAppFolder(model.path() + QLatin1Char('/'), error))
            return false;
        madeFor = secrets;
    }
    if (!QDir().mkpath(appFolder))
        return MManager::InstallAppFolder(appFolder, error);
    const QFileInfoList files = QDir(model.path()).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files) {
        const QString target = appFolder + f.fileName();
        if (!QFileInfo::exists(target) && !QFile::copy(f.filePath(), target))
            return MManager::InstallAppFolder(appFolder, error);
    }
    return true;
}
} // namespace

bool TestHome::openDatabases(QString* error) {
    using namespace MManager;
    AppFolder = path();
    DownloadFolder = AppFolder + QStringLiteral("Temp/");
    DataDatabasePath = AppFolder + QStringLiteral("VlxDati.mdb");
    ConfigDatabasePath = AppFolder + QStringLiteral("Velantis.mdb");
    DatabasePassword = ConfiguredDatabasePassword();
    MainCaption = QStringLiteral("Velantis  v7");
    if (!installAppFolderOnce(AppFolder, error))
        return false;
    const DbOpenResult d = OpenDataDatabase(DataDatabasePath);
    const DbOpenResult c = d.ok ? OpenConfigDatabase(ConfigDatabasePath, DatabasePassword) : DbOpenResult{};
    if (!d.ok || !c.ok) {
        if (error)
            *error = d.ok ? c.errorText : d.errorText;
        return false;
    }
    QSqlQuery q(ConfigDatabase());
    q.exec(QStringLiteral("UPDATE Preferenze SET FlagLivello1 = 0, FlagLivello2 = 0, FlagLivello3 = 0"));
    ReadOptionRows();
    ChosenFolder = MetaStock.DirMs;
    return true;
}

void WhenModalShows(std::function<void(QWidget*)> act, int timeoutMs) {
    auto* timer = new QTimer;
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act, timeoutMs]() {
        QWidget* w = QApplication::activeModalWidget();
        *waited += 10;
        if (w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            act(w);
            return;
        }
        if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            qWarning("WhenModalShows: no modal window appeared");
        }
    });
    timer->start(10);
}

void IsolateUserSettings() {
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

void AnswerPasswordPrompt() {
    WhenModalShows([](QWidget* w) {
        if (auto* box = w->findChild<QLineEdit*>(QStringLiteral("text_1")))
            box->setText(ConfiguredFirstPassword());
        if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("ok")))
            ok->click();
    });
}

QString SourceDir() { return qEnvironmentVariable("VELANTIS_SOURCE_DIR"); }

QString SharedDir() {
    QString d = qEnvironmentVariable("VELANTIS_SHARED_DIR");
    if (d.isEmpty() || !QDir(d).exists())
        return {};
    return QDir::cleanPath(d);
}
