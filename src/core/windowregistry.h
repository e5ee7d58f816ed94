#pragma once
// Windows and commands of other subsystems are reached by name, so libraries
// have no cycles and a window that is not built yet is simply not registered.
// Each library registers its factories and procedures at start-up.

#include <QString>
#include <functional>

class QWidget;

namespace WindowRegistry {
using Factory = std::function<QWidget*(QWidget* parent)>;
using Command = std::function<void()>;

void registerWindow(const QString& name, Factory factory);
bool hasWindow(const QString& name);
// A new instance, or nullptr when nothing is registered under the name.
QWidget* createWindow(const QString& name, QWidget* parent = nullptr);

void registerCommand(const QString& name, Command command);
bool hasCommand(const QString& name);
// Runs the command; false when nothing is registered under the name.
bool runCommand(const QString& name);

void clear();
} // namespace WindowRegistry
