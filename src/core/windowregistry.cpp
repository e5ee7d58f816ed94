#include "core/windowregistry.h"

#include <QHash>

namespace {
QHash<QString, WindowRegistry::Factory>& windows() {
    static QHash<QString, WindowRegistry::Factory> map;
    return map;
}
QHash<QString, WindowRegistry::Command>& commands() {
    static QHash<QString, WindowRegistry::Command> map;
    return map;
}
} // namespace

namespace WindowRegistry {
void registerWindow(const QString& name, Factory factory) { windows().insert(name, std::move(factory)); }
bool hasWindow(const QString& name) { return windows().contains(name); }
QWidget* createWindow(const QString& name, QWidget* parent) {
    const auto it = windows().constFind(name);
    return it == windows().constEnd() ? nullptr : (*it)(parent);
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
    windows().clear();
    commands().clear();
}
} // namespace WindowRegistry
