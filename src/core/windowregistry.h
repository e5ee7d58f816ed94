#pragma once
// Windows and commands of other subsystems are reached by name, so libraries
// have no cycles and a window that is not built yet is simply not registered.
// Each library registers its factories and procedures at start-up, saying how
// each window is shown; every caller then opens it the same way.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace WindowRegistry {
using Factory = std::function<QWidget*(QWidget* parent)>;
using Command = std::function<void()>;

// How a registered window is shown.
enum class Show {
    Modal,    // a new instance run modally, destroyed when it closes
    Kept,     // run modally, created once and hidden between uses (the security chooser)
    Child,    // one instance inside the main frame, brought to the front when asked again
    TopLevel, // one instance in a window of its own outside the frame
};

void registerWindow(const QString& name, Factory factory, Show show = Show::Modal);
bool hasWindow(const QString& name);
// The names of the registered windows, sorted.
QStringList windowNames();
Show showMode(const QString& name);
// A new instance, or nullptr when nothing is registered under the name.
QWidget* createWindow(const QString& name, QWidget* parent = nullptr);

void registerCommand(const QString& name, Command command);
bool hasCommand(const QString& name);
// Runs the command; false when nothing is registered under the name.
bool runCommand(const QString& name);

// Forgets every registration, closes the open child, top-level and kept windows.
void clear();
} // namespace WindowRegistry

// The main window's widget, when it exists: the owner of modal windows.
QWidget* MainWidget();

// Shows a registered window the way it was registered. A modal or kept window returns its
// exec() result once closed (a window that is not a QDialog is shown application-modal and
// gives Rejected); a child or top-level window is shown (or brought to the front) and gives
// Accepted at once. -1 when nothing is registered under the name. `parent` defaults to the
// main window. `loadRefused`, when given, tells whether the window did not open because its load
// was refused (RefuseWindowLoad), so the caller does not go on as if it had been shown.
int ExecRegisteredWindow(const QString& name, QWidget* parent = nullptr, bool* loadRefused = nullptr);

// A window whose load was refused (another copy holds the data file, or the reason given) marks itself
// while it is built, naming what it could not read: it is not shown, since empty boxes or lists would pass for the
// file's content. ExecRegisteredWindow then says so once (LoadRefusedText) and destroys it, giving
// Rejected; a window opened another way asks WindowLoadRefused and does the same (RefuseOpening).
void RefuseWindowLoad(QWidget* window, const QString& what, const QString& reason = QString());
bool WindowLoadRefused(const QWidget* window);
// A window's title as a message names it: without the trailing dots ("Operazioni del Portafoglio").
QString PlainCaption(const QString& title);
// Says why the window did not open and destroys it (later, when it is being built now); true when it was refused.
bool RefuseOpening(QWidget* window);

// Shows the window, restored if minimised (a maximised one stays maximised), in front of the
// others and with the focus; a child of the frame becomes the active child.
void BringToFront(QWidget* window);

// A window went away while it was the active one (a modal window ended, the kept chooser was
// hidden, a window refused after it was shown): `window`, the one it stood over, is active again
// unless a visible window already is. A window manager does so in its own time, and not every
// platform has one; until then the application's active window is the hidden one, or none, and
// the frame's menu keys, which act only in the active window, do nothing.
void ActivateAgain(QWidget* window);
// The window ActivateAgain was last asked for, while no window has become active since (nullptr once
// one has, or when it is hidden): a box shown in that time stands over it, not over the frame.
QWidget* WindowComingActive();

// The open instance of a child, top-level or kept window, or nullptr.
QWidget* OpenRegisteredWindow(const QString& name);
// Closes the open child and top-level windows (the frame closes them before the databases);
// false when one of them refused to close, and the ones after it were not asked.
bool CloseRegisteredWindows();
// Creates a kept window without showing it, unless it exists; gives the instance, or nullptr
// when nothing is registered under the name or its load was refused (said as RefuseOpening does;
// with `refusal` given, its message is put there instead, for a caller that says itself what did
// not happen). It is owned by the main window, whoever loads it.
QWidget* LoadKeptWindow(const QString& name, QString* refusal = nullptr);
// Destroys a kept window, so its next use builds it afresh.
void DiscardKeptWindow(const QString& name);
