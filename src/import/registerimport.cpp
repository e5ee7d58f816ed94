#include "import/registerimport.h"
#include "core/mmanager.h"
#include "core/windowregistry.h"
#include "import/f_dir.h"
#include "import/f_setms.h"
#include "import/metastockupdate.h"

#include <QApplication>

namespace {
void showOptionsModal() {
    f_setms window(MManager::MainForm ? MManager::MainForm->widget() : nullptr);
    window.exec();
}

// The security chooser keeps its tree between uses; dropping it makes it show new securities.
void unloadSecurityChooser() {
    if (!MManager::ChooserLoaded)
        return;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == QLatin1String("f_scegli2")) {
            w->hide();
            w->deleteLater();
        }
    }
    MManager::ChooserLoaded = false;
}

void m_allinea() {
    if (MManager::Busy)
        return; // a long operation is running; its event loop let this command through
    if (MManager::MetaStock.FlagWindowMS)
        showOptionsModal();
    if (MManager::ChosenFolder.isEmpty())
        return;
    unloadSecurityChooser();
    UpdateFromMetaStockTree();
}
} // namespace

void RegisterImport() {
    WindowRegistry::registerWindow(QStringLiteral("f_setms"),
                                   [](QWidget* parent) { return new f_setms(parent); });
    WindowRegistry::registerWindow(QStringLiteral("f_dir"),
                                   [](QWidget* parent) { return new f_dir(parent); });
    WindowRegistry::registerCommand(QStringLiteral("m_allinea"), m_allinea);
    WindowRegistry::registerCommand(QStringLiteral("m_optims"), showOptionsModal);
}
