#include "core/filereading.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/sqlitestore.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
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
    const std::optional<qint64> now = OtherCopiesCommits(db);
    return now && *now != *read_;
}

namespace {
class ActivationLook : public QObject {
public:
    ActivationLook(QWidget* window, const FileReading& reading, std::function<void()> readAgain)
        : QObject(window), window_(window), reading_(reading), readAgain_(std::move(readAgain)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
            followFrame();
            break;
        case QEvent::WindowActivate:
            // Its own window activated, or the frame with this child in front.
            if (window_->isWindow() || (frame_ && frame_->mdiArea() && frame_->mdiArea()->activeSubWindow() == frame_))
                look();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Inside the frame the child is activated as the frame's sub-window, which the window never hears of.
    void followFrame() {
        auto* frame = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
        if (!frame || frame == frame_)
            return;
        if (frame_)
            disconnect(frame_, nullptr, this, nullptr);
        frame_ = frame;
        connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                look();
        });
    }
    void look() {
        RunActivationWork(window_, [this] {
            if (reading_.changedElsewhere(DataDatabase()))
                readAgain_();
        });
    }

    QWidget* window_;
    const FileReading& reading_;
    std::function<void()> readAgain_;
    QPointer<QMdiSubWindow> frame_;
};
} // namespace

void ReadAgainAtActivation(QWidget* window, const FileReading& reading, std::function<void()> readAgain) {
    new ActivationLook(window, reading, std::move(readAgain));
}
