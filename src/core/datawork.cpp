#include "core/datawork.h"
#include "core/helpers.h"
#include "core/mmanager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <utility>

namespace {
int depth = 0; // open scopes on the window's thread
int lockWaitTurns = 0;

bool onWindowThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// What waits for the work's end: queued work, and windows' activation work (one entry a window,
// the newest, which runs only if its window is still active then).
struct Waiting {
    QPointer<QObject> context;
    std::function<void()> work;
    bool activation = false;
};
QList<Waiting>& waiting() {
    static QList<Waiting> list;
    return list;
}
QList<QPointer<QObject>>& heldDeletions() {
    static QList<QPointer<QObject>> list;
    return list;
}
bool drainPosted = false;

void drain() {
    drainPosted = false;
    while (!waiting().isEmpty()) {
        if (DataWorkOpen())
            return; // the end of that work posts this again
        const Waiting next = waiting().takeFirst();
        if (!next.context)
            continue;
        if (next.activation && !static_cast<QWidget*>(next.context.data())->isActiveWindow())
            continue; // its next activation brings it
        next.work();
    }
    if (DataWorkOpen())
        return;
    for (const QPointer<QObject>& o : std::exchange(heldDeletions(), {}))
        if (o)
            o->deleteLater();
}

void postDrain() {
    if (drainPosted || !QCoreApplication::instance())
        return;
    drainPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), drain, Qt::QueuedConnection);
}

// Holds back, while events turn inside work, what would start other work: a timer fires again at
// its next interval, a deferred deletion is made again once the work has ended. The animations,
// which only paint (the busy bar), run.
class HoldWork : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Timer:
            return !receiver->inherits("QAnimationDriver") &&
                   qstrcmp(receiver->metaObject()->className(), "QUnifiedTimer") != 0;
        case QEvent::DeferredDelete:
            if (!heldDeletions().contains(receiver))
                heldDeletions().append(receiver);
            return true;
        default:
            return false;
        }
    }
};
HoldWork* hold = nullptr;
int holds = 0;
} // namespace

DataWorkScope::DataWorkScope() : counted_(onWindowThread()) {
    if (counted_)
        ++depth;
}

DataWorkScope::~DataWorkScope() {
    if (counted_ && --depth == 0)
        DataWorkEnded();
}

bool DataWorkOpen() {
    return depth > 0 || MManager::Busy;
}

void PostWhenDataFree(QObject* context, std::function<void()> work) {
    waiting().append({context, std::move(work), false});
    postDrain();
}

void RunActivationWork(QWidget* window, std::function<void()> work) {
    if (!DataWorkOpen()) {
        work();
        return;
    }
    waiting().removeIf([window](const Waiting& w) { return w.activation && (!w.context || w.context == window); });
    waiting().append({window, std::move(work), true});
}

void DataWorkEnded() {
    if (!DataWorkOpen() && (!waiting().isEmpty() || !heldDeletions().isEmpty()))
        postDrain();
}

void TurnEvents() {
    if (depth == 0 && lockWaitTurns == 0) {
        QCoreApplication::processEvents();
        return;
    }
    if (holds++ == 0) {
        hold = new HoldWork;
        QCoreApplication::instance()->installEventFilter(hold);
    }
    QCoreApplication::processEvents();
    if (--holds == 0) {
        delete hold; // which removes it from the application
        hold = nullptr;
    }
}

bool InsideWorkTurn() {
    return holds > 0 || lockWaitTurns > 0;
}

QString BusyWithOtherWorkText() {
    return QStringLiteral("il DataBase è impegnato da un'altra operazione: riprovare al suo termine");
}

bool InsideLockWaitTurn() {
    return lockWaitTurns > 0;
}

LockWaitTurnMark::LockWaitTurnMark() { ++lockWaitTurns; }
LockWaitTurnMark::~LockWaitTurnMark() { --lockWaitTurns; }
