#include "core/windowregistry.h"
#include "core/lockwait.h"
#include "core/helpers.h"
#include "core/mmanager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {
struct Registration {
    WindowRegistry::Factory factory;
    WindowRegistry::Show show = WindowRegistry::Show::Modal;
};

QHash<QString, Registration>& windows() {
    static QHash<QString, Registration> map;
    return map;
}
QHash<QString, WindowRegistry::Command>& commands() {
    static QHash<QString, WindowRegistry::Command> map;
    return map;
}
// The instances of child, top-level and kept windows; a closed one clears itself.
QHash<QString, QPointer<QWidget>>& instances() {
    static QHash<QString, QPointer<QWidget>> map;
    return map;
}

int runModal(QWidget* w) {
    QPointer<QWidget> guard(w);
    if (auto* dialog = qobject_cast<QDialog*>(w))
        return dialog->exec();
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    while (guard && guard->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return QDialog::Rejected;
}

// Once it ends, the window it stood over is active again, also when it is only hidden (kept).
int execModal(QWidget* w) {
    const QPointer<QWidget> over = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const int result = runModal(w);
    ActivateAgain(over);
    return result;
}

} // namespace

void BringToFront(QWidget* w) {
    if (MManager::MainForm && MManager::MainForm->activateChildWindow(w))
        return;
    // A maximised window comes back maximised.
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

namespace {
// Asked to be active again and not yet told it is: forgotten once any window becomes active.
QPointer<QWidget>& comingActive() {
    static QPointer<QWidget> window;
    static const bool watched = [] {
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* now) {
            if (now)
                comingActive() = nullptr;
        });
        return true;
    }();
    (void)watched;
    return window;
}
} // namespace

void ActivateAgain(QWidget* w) {
    if (!w || !w->isVisible() || w->isMinimized())
        return;
    if (const QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return;
    comingActive() = w;
    w->activateWindow();
}

QWidget* WindowComingActive() {
    QWidget* w = comingActive();
    return w && w->isVisible() && !w->isMinimized() ? w : nullptr;
}

namespace WindowRegistry {
void registerWindow(const QString& name, Factory factory, Show show) {
    windows().insert(name, {std::move(factory), show});
}
bool hasWindow(const QString& name) { return windows().contains(name); }
QStringList windowNames() {
    QStringList names = windows().keys();
    names.sort();
    return names;
}
Show showMode(const QString& name) { return windows().value(name).show; }
QWidget* createWindow(const QString& name, QWidget* parent) {
    const auto it = windows().constFind(name);
    return it == windows().constEnd() ? nullptr : it->factory(parent);
}
void registerCommand(const QString& name, Command command) { commands().insert(name, std::move(command)); }
bool hasCommand(const QString& name) { return commands().contains(name); }
bool runCommand(const QString& name) {
    const auto it = commands().constFind(name);
    if (it == commands().constEnd())
        return false;
    (*it)();
    return true;
}
void clear() {
    const auto open = instances();
    instances().clear();
    for (const QPointer<QWidget>& w : open)
        delete w.data();
    windows().clear();
    commands().clear();
}
} // namespace WindowRegistry

void MainFormHost::addChildWindow(QWidget* window) {
    window->show();
}

QWidget* MainWidget() {
    return MManager::MainForm ? MManager::MainForm->widget() : nullptr;
}

int ExecRegisteredWindow(const QString& name, QWidget* parent, bool* loadRefused) {
    using WindowRegistry::Show;
    if (loadRefused)
        *loadRefused = false;
    if (!WindowRegistry::hasWindow(name))
        return -1;
    const Show show = WindowRegistry::showMode(name);
    if (!parent && show != Show::TopLevel && show != Show::Child)
        parent = MainWidget();
    if (show == Show::Modal) {
        // A window that deletes itself on closing is gone by the time exec() returns.
        QPointer<QWidget> w = WindowRegistry::createWindow(name, parent);
        if (!w)
            return -1;
        if (RefuseOpening(w)) {
            if (loadRefused)
                *loadRefused = true;
            return QDialog::Rejected;
        }
        const int result = execModal(w);
        delete w.data();
        return result;
    }
    if (QWidget* open = instances().value(name)) {
        if (show == Show::Kept)
            return execModal(open);
        BringToFront(open);
        return QDialog::Accepted;
    }
    QWidget* w = WindowRegistry::createWindow(name, show == Show::Kept ? parent : nullptr);
    if (!w)
        return -1;
    if (RefuseOpening(w)) {
        if (loadRefused)
            *loadRefused = true;
        return QDialog::Rejected;
    }
    instances().insert(name, w);
    if (show == Show::Kept)
        return execModal(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (show == Show::Child && MManager::MainForm)
        MManager::MainForm->addChildWindow(w);
    else
        BringToFront(w); // a window of its own must not open behind the frame
    return QDialog::Accepted;
}

namespace {
constexpr char kLoadRefused[] = "velantisLoadRefused";
}

void RefuseWindowLoad(QWidget* window, const QString& what, const QString& reason) {
    if (window && !WindowLoadRefused(window))
        window->setProperty(kLoadRefused, LoadRefusedText(what, reason));
}

bool WindowLoadRefused(const QWidget* window) {
    return window && window->property(kLoadRefused).isValid();
}

QString PlainCaption(const QString& title) {
    QString out = title.trimmed();
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out.trimmed();
}

namespace {
// Hides and destroys a window whose load was refused; gives what its refusal says.
QString DropRefusedWindow(QWidget* window) {
    const QString text = window->property(kLoadRefused).toString();
    const bool wasActive = window->isActiveWindow();
    window->hide();
    window->deleteLater();
    // One of the frame's windows, shown before it was refused: the frame is active again, so its
    // keys act at once.
    if (wasActive)
        ActivateAgain(MainWidget());
    return text;
}
} // namespace

bool RefuseOpening(QWidget* window) {
    if (!WindowLoadRefused(window))
        return false;
    ShowError(DropRefusedWindow(window));
    return true;
}

QWidget* OpenRegisteredWindow(const QString& name) {
    return instances().value(name);
}

bool CloseRegisteredWindows() {
    const auto open = instances();
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        if (!it.value() || WindowRegistry::showMode(it.key()) == WindowRegistry::Show::Kept)
            continue;
        // Closed already (a child of the frame, which the frame closed first) and only waiting to be
        // deleted: asked again, it would ask the user again.
        if (it.value()->isHidden() && it.value()->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        // The first that refuses ends the close: the others stay open, and none asks in vain.
        if (!it.value()->close())
            return false;
    }
    return true;
}

QWidget* LoadKeptWindow(const QString& name, QString* refusal) {
    if (QWidget* open = instances().value(name))
        return open;
    if (WindowRegistry::showMode(name) != WindowRegistry::Show::Kept)
        return nullptr;
    QWidget* w = WindowRegistry::createWindow(name, MainWidget());
    if (!w)
        return nullptr;
    if (refusal && WindowLoadRefused(w)) {
        *refusal = DropRefusedWindow(w);
        return nullptr;
    }
    if (RefuseOpening(w))
        return nullptr;
    instances().insert(name, w);
    return w;
}

void DiscardKeptWindow(const QString& name) {
    QPointer<QWidget> w = instances().take(name);
    if (!w)
        return;
    w->hide();
    w->deleteLater();
}
