#include "core/filereading.h"
#include "core/childwindow.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/sqlitestore.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <sqlite3.h>

std::optional<qint64> OtherCopiesCommits(const QSqlDatabase& db) {
    const SqliteStatement count(SqliteHandle(db), "PRAGMA data_version");
    if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(count.get(), 0);
}

void FileReading::begin(const QSqlDatabase& db) {
    reading_ = OtherCopiesCommits(db);
}

void FileReading::done() {
    // Without a count taken before it, the reading cannot tell later commits from earlier ones: no look
    // until the next reading.
    read_ = std::exchange(reading_, std::nullopt);
}

bool FileReading::changedElsewhere(const QSqlDatabase& db) const {
    if (!read_)
        return false;
    // Another copy holding the whole file (its commit, a compaction) holds no activation: the next
    // look tries again.
    const NoLockWait glance(db);
    const std::optional<qint64> now = OtherCopiesCommits(db);
    return now && *now != *read_;
}

namespace {
// Its own window activated, or the frame with this child in front; brought forward inside the frame.
class ActivationLook : public QObject {
public:
    ActivationLook(QWidget* window, const FileReading& reading, std::function<void()> readAgain)
        : QObject(window), window_(window), reading_(reading), readAgain_(std::move(readAgain)) {
        window->installEventFilter(this);
        WhenBroughtForward(window, [this] { look(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate) {
            auto* frame = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
            if (window_->isWindow() || (frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame))
                look();
        }
        return false;
    }

private:
    void look() {
        RunActivationWork(window_, [this] {
            if (reading_.changedElsewhere(DataDatabase()))
                readAgain_();
        });
    }

    QWidget* window_;
    const FileReading& reading_;
    std::function<void()> readAgain_;
};
} // namespace

void ReadAgainAtActivation(QWidget* window, const FileReading& reading, std::function<void()> readAgain) {
    new ActivationLook(window, reading, std::move(readAgain));
}
