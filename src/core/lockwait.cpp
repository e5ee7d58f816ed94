#include "core/lockwait.h"
#include "core/datawork.h"
#include "core/helpers.h"
#include "core/mainform.h"
#include "core/mmanager.h"
#include "core/sqlitestore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>

namespace {
// A try and a turn of the events about every 20 ms: the window never waits long for either.
constexpr int kTurnMs = 20;

bool onWindowThread() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A connection's wait: its busy time and the clock of the refusal it waits out.
struct ConnectionWait {
    std::atomic<int> busyMs{0};
    std::atomic<int> glances{0}; // NoLockWait scopes open: refused at once, no step's refusal
    QElapsedTimer waited;
};

std::atomic<int> waitsBegun{0};

std::mutex registryLock;
std::map<sqlite3*, std::unique_ptr<ConnectionWait>>& registry() {
    static std::map<sqlite3*, std::unique_ptr<ConnectionWait>> connections;
    return connections;
}

ConnectionWait* waitOf(const QSqlDatabase& db) {
    const std::lock_guard<std::mutex> locked(registryLock);
    const auto found = registry().find(SqliteHandle(db));
    return found == registry().end() ? nullptr : found->second.get();
}

// The window from a wait's first refusal until the event loop runs outside it: the status saying
// why, the bar busy, input refused, the modal window held; all as they were once it is over. The
// statement that waited has then returned, since the waiting statement turns events only here.
class WindowWhileWaiting {
public:
    static void turn() {
        if (!current)
            current = new WindowWhileWaiting;
        {
            LockWaitTurnMark mark;
            TurnEvents();
        }
        postEnd();
        QThread::msleep(kTurnMs);
    }

private:
    WindowWhileWaiting() {
        if (MManager::MainForm) {
            status_ = MManager::MainForm->statusText();
            progress_ = MManager::MainForm->progress();
            wasBusy_ = MManager::MainForm->progressBusy();
        }
        ShowStatus(WaitingForLockText());
        SetProgressBusy();
        if (MManager::MainForm) {
            barSet_ = MManager::MainForm->progressSets();
            MManager::MainForm->repaintStatus();
        }
    }
    ~WindowWhileWaiting() {
        refused_.reset(); // input pressed meanwhile is refused first
        if (!MManager::MainForm)
            return;
        // Put back what the wait changed, unless the work has told something new since: the status
        // by its text, the bar by whether anything has set it since the wait made it busy. The busy
        // bar is the wait's alone: a work that told only a new status (the portfolio it made
        // active) does not leave the bar busy, its animation running for as long as the program.
        if (MManager::MainForm->statusText() == WaitingForLockText())
            ShowStatus(status_);
        if (MManager::MainForm->progressSets() == barSet_ && !wasBusy_ && progress_ >= 0)
            SetProgress(progress_);
    }
    WindowWhileWaiting(const WindowWhileWaiting&) = delete;
    WindowWhileWaiting& operator=(const WindowWhileWaiting&) = delete;

    static void postEnd() {
        if (endPosted)
            return;
        endPosted = true;
        QMetaObject::invokeMethod(qApp, endIfOver, Qt::QueuedConnection);
    }
    // Delivered by a turn of the wait itself, the wait goes on; otherwise the statement has returned.
    static void endIfOver() {
        endPosted = false;
        if (InsideLockWaitTurn()) {
            postEnd();
            return;
        }
        delete std::exchange(current, nullptr);
    }

    static inline WindowWhileWaiting* current = nullptr;
    static inline bool endPosted = false;

    DataWorkScope work_; // what arrives meanwhile runs after the wait
    ModalInputHold modalHold_;
    std::optional<InputRefusedScope> refused_{std::in_place};
    QString status_;
    int progress_ = -1;
    bool wasBusy_ = false; // busy before the wait, it stays busy after it
    quint64 barSet_ = 0;   // the bar's count of sets once the wait made it busy
};

// The open scopes of the window's thread, innermost last.
QList<LockRefusalScope*>& openScopes() {
    static QList<LockRefusalScope*> scopes;
    return scopes;
}
// A message box shown inside a step runs an event loop of its own: what runs there (a timer's work,
// another window's step) is not part of the step, and meets neither its refusal nor marks it.
int loopLevel() {
    return QThread::currentThread()->loopLevel();
}
bool scopeRefused() {
    const int level = loopLevel();
    return std::any_of(openScopes().cbegin(), openScopes().cend(),
                       [level](const LockRefusalScope* s) { return s->refused() && s->loopLevel() == level; });
}

int onBusy(void* arg, int count) {
    auto* wait = static_cast<ConnectionWait*>(arg);
    if (wait->glances.load() > 0)
        return 0;
    const bool windowThread = onWindowThread();
    // The step this statement belongs to was refused already: no second wait.
    if (windowThread && scopeRefused())
        return 0;
    if (count == 0)
        wait->waited.start();
    const qint64 left = wait->busyMs.load() - wait->waited.elapsed();
    if (left <= 0) {
        if (windowThread)
            LockRefusalScope::noteRefusal();
        return 0;
    }
    if (count == 0)
        ++waitsBegun;
    if (windowThread)
        WindowWhileWaiting::turn();
    else
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kTurnMs, left)));
    return 1;
}
} // namespace

void InstallLockWait(const QSqlDatabase& db, int busyMs) {
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return;
    auto wait = std::make_unique<ConnectionWait>();
    wait->busyMs = busyMs;
    const std::lock_guard<std::mutex> locked(registryLock);
    sqlite3_busy_handler(handle, onBusy, wait.get());
    registry()[handle] = std::move(wait); // a closed connection's at the same address goes
}

int LockWaitTime(const QSqlDatabase& db) {
    const ConnectionWait* wait = waitOf(db);
    return wait ? wait->busyMs.load() : 0;
}

void SetLockWaitTime(const QSqlDatabase& db, int busyMs) {
    if (ConnectionWait* wait = waitOf(db))
        wait->busyMs = busyMs;
}

NoLockWait::NoLockWait(const QSqlDatabase& db) : db_(db) {
    if (ConnectionWait* wait = waitOf(db_))
        ++wait->glances;
}

NoLockWait::~NoLockWait() {
    if (ConnectionWait* wait = waitOf(db_))
        --wait->glances;
}

void RemoveLockWait(const QSqlDatabase& db) {
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return;
    const std::lock_guard<std::mutex> locked(registryLock);
    sqlite3_busy_handler(handle, nullptr, nullptr);
    registry().erase(handle);
}

int LockWaitsBegun() {
    return waitsBegun.load();
}

LockRefusalScope::LockRefusalScope() : counted_(onWindowThread()), loopLevel_(::loopLevel()) {
    if (counted_)
        openScopes().append(this);
}

LockRefusalScope::~LockRefusalScope() {
    if (counted_)
        openScopes().removeOne(this);
}

void LockRefusalScope::noteRefusal() {
    if (!onWindowThread())
        return;
    const int level = ::loopLevel();
    for (LockRefusalScope* s : openScopes())
        if (s->loopLevel_ == level)
            s->refused_ = true;
}

bool IsLockRefusal(int code) {
    return (code & 0xff) == SQLITE_BUSY;
}

QString WaitingForLockText() {
    return QStringLiteral("In attesa del DataBase, in uso da un'altra copia del programma ...");
}

QString LockRefusalText() {
    return QStringLiteral("un'altra copia del programma sta usando il DataBase");
}

QString LoadRefusedText(const QString& what, const QString& reason) {
    const bool lock = reason.isEmpty() || reason == LockRefusalText();
    return (lock ? LockRefusalText() : reason) +
           QStringLiteral(": non è stato possibile leggere %1, e la finestra non è stata aperta.").arg(what) +
           (lock ? QStringLiteral(" Riprovare al termine del suo lavoro.") : QString());
}

QString MoveRefusedText(const QString& target, const QString& reason) {
    return (reason.isEmpty() ? LockRefusalText() : reason) +
           QStringLiteral(": non è stato possibile leggere %1; la finestra resta sul record che mostrava.").arg(target);
}

QString StoreRefusedText(const QString& what, const QString& reason, bool kept) {
    const bool lock = reason.isEmpty() || reason == LockRefusalText();
    QString text = (lock ? LockRefusalText() : reason) +
                   QStringLiteral(": non è stato possibile memorizzare %1.").arg(what);
    if (kept)
        text += QStringLiteral(" Quanto digitato resta nella finestra") +
                (lock ? QStringLiteral(": riprovare al termine del suo lavoro.") : QStringLiteral("."));
    else if (lock)
        text += QStringLiteral(" Riprovare al termine del suo lavoro.");
    return text;
}

QString RereadRefusedText(const QString& what, const QString& reason) {
    return (reason.isEmpty() ? LockRefusalText() : reason) +
           QStringLiteral(": non è stato possibile leggere di nuovo %1; la finestra mostra ancora quanto "
                          "aveva letto prima.")
               .arg(what);
}
