#include "support/testsupport.h"

#include "core/database.h"
#include "core/frmttip.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/qtseams.h"
#include "core/secrets.h"
#include "core/startup.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>

namespace {
// Test data folders live in memory where the system offers it: a data folder is written statement
// by statement, and on a disk that other programs keep busy each commit waits for its flush.
QString scratchFolderTemplate() {
    static const QString root = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    }();
    return root + QStringLiteral("/velantis-test-XXXXXX");
}

// Fails the running test; outside one (before the first, after the last) it can only be said.
void failTest(const QString& message, const char* file = __FILE__, int line = __LINE__) {
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), file, line);
    else
        qCritical("%s", qPrintable(message));
}
} // namespace

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::next(const QString& what) {
    if (queue_.isEmpty()) {
        unexpectedDialog(what);
        return std::nullopt;
    }
    return queue_.takeFirst();
}

QString ScriptedDialogs::problems() const {
    QStringList found;
    for (const QString& what : unexpected)
        found << QStringLiteral("unexpected ") + what;
    if (!queue_.isEmpty())
        found << QStringLiteral("%1 scripted answer(s) never asked for").arg(queue_.size());
    return found.join(QStringLiteral("; "));
}

void ScriptedDialogs::showProgramDialogs() { program_ = std::make_unique<QtDialogs>(); }

QMessageBox::StandardButton ScriptedDialogs::messageBox(const Message& message) {
    shown.append(message);
    if (program_)
        return program_->messageBox(message);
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
    inputDefaults.append(defaultText);
    if (program_)
        return program_->inputBox(prompt, title, defaultText);
    const auto a = next(QStringLiteral("input box: ") + prompt);
    return a ? a->text : std::nullopt;
}

QStringList ScriptedDialogs::openFiles(const QString& title, const QString& folder, const QString& filter,
                                       bool multiSelect) {
    if (program_)
        return program_->openFiles(title, folder, filter, multiSelect);
    const auto a = next(QStringLiteral("open files: ") + title);
    return a ? a->files : QStringList{};
}

QString ScriptedDialogs::saveFileDialog(const QString& title, const QString& suggested, const QString& filter,
                                        const QString& defaultSuffix) {
    if (program_)
        return static_cast<QtDialogs*>(program_.get())->saveFileDialog(title, suggested, filter, defaultSuffix);
    for (;;) {
        const auto a = next(QStringLiteral("save file: ") + title);
        QString path = a && !a->files.isEmpty() ? a->files.first() : QString();
        if (path.isEmpty())
            return path;
        if (!defaultSuffix.isEmpty() && !QFileInfo(path).fileName().contains(QLatin1Char('.')))
            path += QLatin1Char('.') + defaultSuffix;
        if (!QFileInfo::exists(path) || messageBox(replaceQuestion(path, title)) == QMessageBox::Yes)
            return path;
    }
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor& initial, const QString& title) {
    if (program_)
        return program_->chooseColor(initial, title);
    const auto a = next(QStringLiteral("colour: ") + title);
    return a ? a->color : std::nullopt;
}

bool ScriptedDialogs::printerSetup(QPrinter* printer) {
    if (program_)
        return program_->printerSetup(printer);
    const auto a = next(QStringLiteral("printer set-up"));
    return a && a->accept;
}

// The pending WhenModalShows of the live home, in the order they were made. Only the first one
// looks for a window; each has a timer of its own, so that one acting inside a modal window's
// event loop lets the next answer a window opened from there.
class ModalWaiters {
public:
    void add(std::function<void(QWidget*)> act, int timeoutMs, std::source_location where) {
        auto w = std::make_unique<Waiter>();
        Waiter* raw = w.get();
        raw->act = std::move(act);
        raw->timeoutMs = timeoutMs;
        raw->where = where;
        raw->timer = new QTimer(&timers_);
        QObject::connect(raw->timer, &QTimer::timeout, [this, raw]() { tick(raw); });
        if (queue_.empty())
            raw->turn.start();
        queue_.push_back(std::move(w));
        raw->timer->start(10);
    }

    // The promises not kept: windows that did not show in time, and, unless the test has already
    // failed (an early return leaves waiters behind), the ones still waiting.
    QStringList problems(bool testFailed) const {
        QStringList found = timedOut_;
        if (!testFailed)
            for (const auto& w : queue_)
                found << QStringLiteral("the modal window awaited at %1 never showed").arg(place(w->where));
        return found;
    }

private:
    struct Waiter {
        std::function<void(QWidget*)> act;
        int timeoutMs = 0;
        std::source_location where;
        QTimer* timer = nullptr;
        QElapsedTimer turn;
    };

    static QString place(const std::source_location& where) {
        return QStringLiteral("%1:%2")
            .arg(QFileInfo(QString::fromUtf8(where.file_name())).fileName())
            .arg(where.line());
    }

    void tick(Waiter* w) {
        if (queue_.empty() || queue_.front().get() != w)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            const auto act = std::move(w->act);
            retireFirst();
            act(modal);
        } else if (w->turn.hasExpired(w->timeoutMs)) {
            timedOut_ << QStringLiteral("no modal window showed within %1 ms for the waiter at %2")
                             .arg(w->timeoutMs)
                             .arg(place(w->where));
            retireFirst();
        }
    }

    void retireFirst() {
        queue_.front()->timer->stop();
        queue_.front()->timer->deleteLater(); // its timeout may be what is running now
        queue_.pop_front();
        if (!queue_.empty())
            queue_.front()->turn.start();
    }

    QObject timers_; // deleting it stops every waiter at once
    std::deque<std::unique_ptr<Waiter>> queue_;
    QStringList timedOut_;
};

namespace {
TestHome* gLiveHome = nullptr;
ModalWaiters* gLiveWaiters = nullptr;

// Stand-ins for the time no home is alive: a test that forgot its home fails at once, with the
// dialog answered by its escape button, instead of waiting for a person or touching the desktop.
class RefusingDialogs : public ScriptedDialogs {
protected:
    void unexpectedDialog(const QString& what) override {
        failTest(QStringLiteral("a dialog with no TestHome alive: ") + what);
    }
};

class RefusingShell : public Shell {
public:
    bool openUrl(const QUrl& url) override {
        failTest(QStringLiteral("an address opened with no TestHome alive: ") + url.toString());
        return false;
    }
    bool startProgram(const QString& program, const QStringList&) override {
        failTest(QStringLiteral("a program started with no TestHome alive: ") + program);
        return false;
    }
};

class RefusingClock : public ScriptedClock {
public:
    QDate today() const override {
        failTest(QStringLiteral("the clock read with no TestHome alive"));
        return ScriptedClock::today();
    }
    QDateTime now() const override {
        failTest(QStringLiteral("the clock read with no TestHome alive"));
        return ScriptedClock::now();
    }
    void pause(int milliseconds) override {
        failTest(QStringLiteral("a pause with no TestHome alive"));
        ScriptedClock::pause(milliseconds);
    }
};

class RefusingHttpFetcher : public HttpFetcher {
public:
    Reply fetch(const QUrl& url, int, qint64) override {
        failTest(QStringLiteral("a page fetched with no TestHome alive: ") + url.toString());
        return Reply{Result::failure(QStringLiteral("no TestHome")), {}};
    }
};

class RefusingSoundPlayer : public SoundPlayer {
public:
    void playWav(const QString& path) override {
        failTest(QStringLiteral("a sound played with no TestHome alive: ") + path);
    }
    // Refused input beeps; the beep itself changes nothing a test could trip over.
    void beep() override {}
};

// One line per seam, as in TestHome's constructor.
void installRefusingSeams() {
    Seams::setDialogs(std::make_unique<RefusingDialogs>());
    Seams::setClock(std::make_unique<RefusingClock>());
    Seams::setShell(std::make_unique<RefusingShell>());
    Seams::setSoundPlayer(std::make_unique<RefusingSoundPlayer>());
    Seams::setHttpFetcher(std::make_unique<RefusingHttpFetcher>());
}

template <class Scripted, class Install>
Scripted* installScripted(Install install) {
    auto seam = std::make_unique<Scripted>();
    Scripted* raw = seam.get();
    install(std::move(seam));
    return raw;
}
} // namespace

// Before the first test, so core never makes the Qt seams in a test run.
Q_COREAPP_STARTUP_FUNCTION(installRefusingSeams)

namespace {
SecretHashCost gProgramHashCost = SecretHashCost::Interactive;

// Every data folder a test installs hashes two secrets, and every opening verifies one: at the
// program's own limits that is most of a test run's time.
void lowerSecretHashCost() { gProgramHashCost = SetSecretHashCost(SecretHashCost::Minimum); }
} // namespace
Q_COREAPP_STARTUP_FUNCTION(lowerSecretHashCost)

SecretHashCost ProgramSecretHashCost() { return gProgramHashCost; }

TestHome::TestHome() : dir_(scratchFolderTemplate()), modals_(std::make_unique<ModalWaiters>()) {
    if (gLiveHome)
        failTest(QStringLiteral("a second TestHome while one is alive"));
    gLiveHome = this;
    gLiveWaiters = modals_.get();
    previousHome_ = qgetenv("VELANTIS_HOME");
    qputenv("VELANTIS_HOME", dir_.path().toLocal8Bit());
    MManager::ResetState();
    WindowRegistry::clear();
    dialogs_ = installScripted<ScriptedDialogs>(Seams::setDialogs);
    clock_ = installScripted<ScriptedClock>(Seams::setClock);
    shell_ = installScripted<RecordingShell>(Seams::setShell);
    sound_ = installScripted<SilentSoundPlayer>(Seams::setSoundPlayer);
    http_ = installScripted<ScriptedHttpFetcher>(Seams::setHttpFetcher);
}

TestHome::~TestHome() {
    const bool failed = QTest::currentTestFailed();
    QStringList problems = modals_->problems(failed);
    if (!dialogs_->unexpected.isEmpty() || (!failed && !dialogs_->allAnswered()))
        problems.prepend(dialogs_->problems());
    if (!http_->unexpected.isEmpty())
        problems.append(QStringLiteral("pages nobody scripted: ") + http_->unexpected.join(QStringLiteral(", ")));
    if (!problems.isEmpty())
        failTest(problems.join(QStringLiteral("; ")));
    // A home made while this one was alive (a failed test) holds the process's state now: it is
    // that home's to end, and taking its seams away would leave it pointing at freed ones.
    if (gLiveHome != this) {
        modals_.reset();
        return;
    }
    gLiveWaiters = nullptr;
    modals_.reset();
    CloseDatabases();
    MManager::ResetState();
    WindowRegistry::clear();
    installRefusingSeams();
    gLiveHome = nullptr;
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
    static QTemporaryDir model(scratchFolderTemplate());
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

void WhenModalShows(std::function<void(QWidget*)> act, int timeoutMs, std::source_location where) {
    if (!gLiveWaiters) {
        failTest(QStringLiteral("WhenModalShows with no TestHome alive"), where.file_name(),
                 int(where.line()));
        return;
    }
    gLiveWaiters->add(std::move(act), timeoutMs, where);
}

void IsolateUserSettings() {
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

void AnswerPasswordPrompt(std::source_location where) {
    WhenModalShows(
        [](QWidget* w) {
            if (auto* box = w->findChild<QLineEdit*>(QStringLiteral("text_1")))
                box->setText(ConfiguredFirstPassword());
            if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("ok")))
                ok->click();
        },
        5000, where);
}

bool ShowsWholeCaption(const QWidget& window) {
    QFont title = window.font();
    title.setBold(true);
    return window.width() > QFontMetrics(title).horizontalAdvance(window.windowTitle()) + 100;
}

QStringList WidgetsInAnotherFamily(const QWidget& window) {
    const QString family = QFontInfo(QApplication::font()).family();
    QStringList others;
    QList<const QWidget*> widgets{&window};
    for (const QWidget* w : window.findChildren<QWidget*>())
        widgets << w;
    for (const QWidget* w : widgets) {
        const QFontInfo info(w->font());
        if (!info.fixedPitch() && info.family() != family)
            others << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
                          QStringLiteral(": ") + info.family();
    }
    return others;
}

bool HasFixedSizeForItsContents(const QWidget& window) {
    const QLayout* layout = window.layout();
    return window.minimumSize() == window.maximumSize() && layout &&
           window.height() >= layout->totalMinimumSize().height();
}

// Built in, so a test program started by hand from the build folder finds its fixtures too.
QString SourceDir() { return QStringLiteral(VELANTIS_TEST_SOURCE_DIR); }

QString SharedDir() {
    const QString d = QStringLiteral(VELANTIS_TEST_SOURCE_DIR "/../shared");
    if (!QDir(d).exists())
        return {};
    return QDir::cleanPath(d);
}

QWidget* OpenKeptChooserStandIn() {
    WindowRegistry::registerWindow(
        QLatin1String(Names::SecurityChooser),
        [](QWidget* parent) {
            auto* d = new QDialog(parent);
            QTimer::singleShot(0, d, &QDialog::reject);
            return d;
        },
        WindowRegistry::Show::Kept);
    ExecRegisteredWindow(QLatin1String(Names::SecurityChooser));
    MManager::ChooserLoaded = true;
    return OpenRegisteredWindow(QLatin1String(Names::SecurityChooser));
}

void CancelOnlyTip(const char* id, std::source_location where) {
    QSqlQuery q(ConfigDatabase());
    q.exec(QStringLiteral("UPDATE ToolTip SET Flag = 0"));
    q.prepare(QStringLiteral("UPDATE ToolTip SET Flag = -1 WHERE IDComando = ?"));
    q.addBindValue(QLatin1String(id));
    QVERIFY(q.exec());
    MManager::HelpLevels.FlagLivello3 = true;
    WhenModalShows(
        [](QWidget* w) {
            auto* tip = qobject_cast<frmTTip*>(w);
            QVERIFY(tip);
            QTest::mouseClick(tip->annulla, Qt::LeftButton);
        },
        5000, where);
}
