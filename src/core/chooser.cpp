#include "core/chooser.h"
#include "core/database.h"
#include "core/filereading.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/quotechanges.h"
#include "core/windowregistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>

namespace {
QList<ChooserNode>& published() {
    static QList<ChooserNode> nodes;
    return nodes;
}
quint64& reading() {
    static quint64 count = 0;
    return count;
}
QString chooserName() {
    return QLatin1String(Names::SecurityChooser);
}
// Set when this copy learnt that a security is gone: the loaded tree may still list it.
std::atomic<bool>& treeOutdated() {
    static std::atomic<bool> outdated{false};
    return outdated;
}
// The nodes of the reading the chooser's current node counts in (ChosenNodeReading), kept once the tree
// is read again: a pick is walked in the tree it was made in, whatever was added before it since.
struct KeptReading {
    quint64 reading = 0;
    QList<ChooserNode> nodes;
};
KeptReading& pickedReading() {
    static KeptReading kept;
    return kept;
}
void keepPickedReading() {
    if (!published().isEmpty() && MManager::ChosenNodeReading == reading())
        pickedReading() = {reading(), published()};
}
// The file as the published tree read it.
FileReading& treeReading() {
    static FileReading reading;
    return reading;
}

// What another copy changed since the kept tree was read, met as the chooser is shown: the tree is read
// again, and the other windows learn what it lists otherwise now. A tree this copy knows to be outdated
// is read again anyway, its change told already.
void readAgainIfChangedElsewhere() {
    if (published().isEmpty() || treeOutdated())
        return;
    // The tree lists the securities and the active portfolio's members: a quote or a level changes none.
    if (const OtherCopysChanges changes = treeReading().changesElsewhere(DataDatabase()); !changes.securities && !changes.portfolios)
        return;
    const QList<ChooserNode> before = published();
    DiscardSecurityChooser();
    QWidget* chooser = LoadSecurityChooser();
    if (!chooser || published() == before)
        return;
    bool deleted = false;
    for (const ChooserNode& was : before)
        deleted |= was.tag != 0 && std::none_of(published().cbegin(), published().cend(),
                                                [&was](const ChooserNode& n) { return n.tag == was.tag; });
    AnnounceChangeFound(chooser, deleted);
    // The tree was read after that change: it is not outdated by it.
    treeOutdated() = false;
    MManager::ChooserLoaded = true;
}
} // namespace

QWidget* LoadSecurityChooser(QString* refusal) {
    // The window is dropped here rather than where the news came: that may be inside its own pick,
    // or while a walk holds its published nodes.
    if (treeOutdated().exchange(false))
        DiscardSecurityChooser();
    QWidget* w = LoadKeptWindow(chooserName(), refusal);
    if (w)
        MManager::ChooserLoaded = true;
    return w;
}

qint32 ShowSecurityChooser(QWidget* parent) {
    if (!WindowRegistry::hasWindow(chooserName()))
        return 0;
    readAgainIfChangedElsewhere();
    const QPointer<QWidget> chooser = LoadSecurityChooser();
    if (!chooser) {
        // Its tree could not be read, as already said: the caller sees a cancelled pick.
        MManager::CurrentSecurityRN = 0;
        MManager::ChooserCallerCode = 0;
        MManager::ChooserListedRows = MManager::ChooserListedPortfolioRN = 0;
        return 0;
    }
    // The chooser stands over the window that asked for it for the pick, so that a window of its
    // own (the advanced chart) is the one in front when the pick ends, not the frame the kept
    // chooser belongs to; then it goes back to its owner, which outlives the asking window.
    const QPointer<QWidget> owner = chooser ? chooser->parentWidget() : nullptr;
    QWidget* asking = parent ? parent->window() : nullptr;
    const bool lent = chooser && asking && asking != owner && asking != chooser;
    if (lent)
        chooser->setParent(asking, chooser->windowFlags());
    ExecRegisteredWindow(chooserName(), parent);
    if (lent && chooser && chooser->parentWidget() == asking)
        chooser->setParent(owner, chooser->windowFlags());
    return MManager::CurrentSecurityRN;
}

void DiscardSecurityChooser() {
    treeOutdated() = false; // the next load reads the tree anyway
    DiscardKeptWindow(chooserName());
    MManager::ChooserLoaded = false;
    keepPickedReading();
    published().clear();
}

void ChooserSecurityGone() {
    ChooserTreeOutdated();
}

void ChooserTreeOutdated() {
    treeOutdated() = true;
    // A walk through the nodes loads the chooser again when none is loaded.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        MManager::ChooserLoaded = false;
    else
        QMetaObject::invokeMethod(app, [] { MManager::ChooserLoaded = false; }, Qt::QueuedConnection);
}

const QList<ChooserNode>& ChooserNodes() {
    return published();
}
void ChooserTreeReadingBegins() {
    treeReading().begin(DataDatabase());
}
void PublishChooserNodes(QList<ChooserNode> nodes) {
    treeReading().done();
    keepPickedReading();
    published() = std::move(nodes);
    ++reading();
}
quint64 ChooserTreeReading() {
    return reading();
}
QList<ChooserNode> ChooserNodesOf(quint64 of) {
    if (of == reading() && !published().isEmpty())
        return published();
    return of == pickedReading().reading ? pickedReading().nodes : QList<ChooserNode>();
}

QString ChooserReturnCommand(qint16 code) {
    return QStringLiteral("Ritorno_%1").arg(code);
}

void RegisterChooserReturn(qint16 code, QObject* caller, std::function<void()> action) {
    WindowRegistry::registerCommand(ChooserReturnCommand(code), [guard = QPointer<QObject>(caller), action] {
        if (guard)
            action();
    });
}
