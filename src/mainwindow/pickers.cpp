#include "mainwindow/pickers.h"
#include "core/f_cha.h"
#include "core/mmanager.h"
#include "core/windowregistry.h"
#include "mainwindow/f_cale.h"
#include "mainwindow/f_open.h"
#include "mainwindow/f_setpr.h"
#include "mainwindow/quotelookup.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

QWidget* MainWidget() {
    return MManager::MainForm ? MManager::MainForm->widget() : nullptr;
}

int ExecRegisteredWindow(const QString& name, QWidget* parent, bool keep) {
    QPointer<QWidget> w = WindowRegistry::createWindow(name, parent);
    if (!w)
        return -1;
    int result = QDialog::Rejected;
    if (auto* dialog = qobject_cast<QDialog*>(w.data()))
        result = dialog->exec();
    if (w && !keep)
        delete w.data();
    return result;
}

void DiscardSecurityChooser() {
    if (!MManager::ChooserLoaded)
        return;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() == QLatin1String("f_scegli2"))
            w->deleteLater();
    }
    MManager::ChooserLoaded = false;
}

void RegisterPickers() {
    WindowRegistry::registerWindow(QStringLiteral("f_cha"), [](QWidget* p) { return new f_cha(p); });
    WindowRegistry::registerWindow(QStringLiteral("f_setpr"), [](QWidget* p) { return new f_setpr(p); });
    WindowRegistry::registerWindow(QStringLiteral("f_open"), [](QWidget* p) { return new f_open(p); });
    WindowRegistry::registerWindow(QStringLiteral("f_cale"), [](QWidget* p) { return new f_cale(p); });
    WindowRegistry::registerCommand(QStringLiteral("m_rice"), [] { QuoteLookupCommand(); });
}
