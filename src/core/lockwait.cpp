#include "core/lockwait.h"
#include "core/helpers.h"
#include "core/mainform.h"
#include "core/mmanager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <optional>
#include <sqlite3.h>

namespace {
// A try and a turn of the events about every 20 ms: the window never waits long for either.
constexpr int kTurnMs = 20;

bool onWindowThread() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

int busyTimeoutOf(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    int ms = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        ms = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return ms;
}

// The window while a try waits: the busy state (the command's own, else one for the wait), the
// status saying why, the bar busy; all as they were once the wait is over.
class WindowWhileWaiting {
public:
    WindowWhileWaiting() {
        if (!MManager::Busy) {
            own_.emplace(WaitingForLockText());
        } else if (MManager::MainForm) {
            status_ = MManager::MainForm->statusText();
            progress_ = MManager::MainForm->progress();
            ShowStatus(WaitingForLockText());
        }
        SetProgressBusy();
        repaint();
    }
    ~WindowWhileWaiting() {
        if (own_ || !MManager::MainForm)
            return; // the wait's own busy state puts the window back as it ends
        ShowStatus(status_);
        if (progress_ >= 0)
            SetProgress(progress_);
    }
    WindowWhileWaiting(const WindowWhileWaiting&) = delete;
    WindowWhileWaiting& operator=(const WindowWhileWaiting&) = delete;

    void turn() {
        ProcessEventsWhileDataConnectionLent();
        QThread::msleep(kTurnMs);
    }

private:
    static void repaint() {
        if (MManager::MainForm)
            MManager::MainForm->repaintStatus();
    }

    // Declared first, so it holds until the wait's own busy state has run its last events: the
    // dialog whose work waits must not start that work again meanwhile.
    ModalInputHold modalHold_;
    std::optional<BusyScope> own_;
    QString status_;
    int progress_ = -1;
};
} // namespace

bool IsLockRefusal(int code) {
    return (code & 0xff) == SQLITE_BUSY;
}

QString WaitingForLockText() {
    return QStringLiteral("In attesa del DataBase, in uso da un'altra copia del programma ...");
}

int RunWaitingForLock(sqlite3* db, const std::function<int()>& attempt) {
    if (!db || !onWindowThread())
        return attempt();
    // The busy time is the connection's own; each try is made without it, so it never sleeps.
    const int busyMs = busyTimeoutOf(db);
    const auto tryOnce = [db, busyMs, &attempt] {
        sqlite3_busy_timeout(db, 0);
        const int rc = attempt();
        sqlite3_busy_timeout(db, busyMs);
        return rc;
    };
    int rc = tryOnce();
    if (!IsLockRefusal(rc) || busyMs <= 0)
        return rc;
    QElapsedTimer waited;
    waited.start();
    WindowWhileWaiting window;
    while (IsLockRefusal(rc) && waited.elapsed() < busyMs) {
        window.turn();
        rc = tryOnce();
    }
    return rc;
}
