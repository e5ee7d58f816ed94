#include "core/chooser.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"

#include <QPointer>

namespace {
QList<ChooserNode>& published() {
    static QList<ChooserNode> nodes;
    return nodes;
}
QString chooserName() {
    return QLatin1String(Names::SecurityChooser);
}
} // namespace

QWidget* LoadSecurityChooser() {
    QWidget* w = LoadKeptWindow(chooserName());
    if (w)
        MManager::ChooserLoaded = true;
    return w;
}

qint32 ShowSecurityChooser(QWidget* parent) {
    if (!WindowRegistry::hasWindow(chooserName()))
        return 0;
    LoadSecurityChooser();
    ExecRegisteredWindow(chooserName(), parent);
    return MManager::CurrentSecurityRN;
}

void DiscardSecurityChooser() {
    DiscardKeptWindow(chooserName());
    MManager::ChooserLoaded = false;
    published().clear();
}

const QList<ChooserNode>& ChooserNodes() {
    return published();
}
void PublishChooserNodes(QList<ChooserNode> nodes) {
    published() = std::move(nodes);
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
