#pragma once
// Another copy of the program at work on a database file, as a second connection on a thread of
// its own; a count of the waits for it; and a watch on how long the window's event loop stands
// still meanwhile.

#include "core/lockwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Holds the file's lock from its making until `holdMs` have passed or it is released, whichever
// comes first. "BEGIN IMMEDIATE" holds it for writing (other connections still read); "BEGIN
// EXCLUSIVE" holds the whole file, as a copy does while it writes its pages; "BEGIN" with its first
// read holds it for reading (other connections write, but cannot commit).
class LockHolder {
public:
    LockHolder(const QString& path, int holdMs, const char* begin = "BEGIN IMMEDIATE") {
        std::unique_lock lock(mutex_);
        thread_ = std::thread([this, path, holdMs, begin] { hold(path, holdMs, QString::fromLatin1(begin)); });
        changed_.wait(lock, [this] { return locked_; });
    }
    ~LockHolder() {
        release();
        thread_.join();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool tookTheLock() const { return took_; }

private:
    void hold(const QString& path, int holdMs, const QString& begin) {
        static std::atomic<int> serial{0};
        const QString name = QStringLiteral("lock_holder_%1").arg(++serial);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QSqlQuery q(db);
            took_ = db.open() && q.exec(begin) &&
                    (begin != QLatin1String("BEGIN") || QSqlQuery(db).exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")));
            std::unique_lock lock(mutex_);
            locked_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::milliseconds(holdMs), [this] { return released_; });
            q.exec(QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool locked_ = false, released_ = false, took_ = false;
    std::thread thread_;
};

// The waits for another copy's lock begun since its making or its last restart. A step's waits are
// counted, not timed: on a busy machine the clock of one wait can pass that of two.
class LockWaits {
public:
    LockWaits() : from_(LockWaitsBegun()) {}
    int count() const { return LockWaitsBegun() - from_; }
    void restart() { from_ = LockWaitsBegun(); }

private:
    int from_;
};

// Posts an event to the window's thread every 10 ms from a thread of its own and keeps the longest
// time one waited to be delivered: the longest stretch the event loop did not run.
class EventLoopWatch : public QObject {
public:
    EventLoopWatch() {
        clock_.start();
        thread_ = std::thread([this] {
            while (!stop_) {
                QCoreApplication::postEvent(this, new Stamp(clock_.nsecsElapsed()));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~EventLoopWatch() override { stop(); }
    // Stops posting; what was posted and not yet delivered is dropped.
    void stop() {
        if (!thread_.joinable())
            return;
        stop_ = true;
        thread_.join();
        QCoreApplication::removePostedEvents(this);
    }
    qint64 longestWaitMs() const { return longestNs_ / 1000000; }
    int delivered() const { return delivered_; }

protected:
    bool event(QEvent* e) override {
        if (e->type() != Stamp::kType)
            return QObject::event(e);
        longestNs_ = qMax(longestNs_, clock_.nsecsElapsed() - static_cast<Stamp*>(e)->postedNs);
        ++delivered_;
        return true;
    }

private:
    struct Stamp : QEvent {
        static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 731);
        explicit Stamp(qint64 ns) : QEvent(kType), postedNs(ns) {}
        qint64 postedNs;
    };
    QElapsedTimer clock_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    qint64 longestNs_ = 0;
    int delivered_ = 0;
};
