/*
 * Registers the import windows and command works with the window registry under their names. The
 * MetaStock update command may first run the options window, then updates from the tree unless no
 * folder is chosen or a long operation is running.
 */
#include "import/registerimport.h"
#include "core/chooser.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "import/f_dir.h"
#include "import/f_setms.h"
#include "import/f_wizard.h"
#include "import/fundimport.h"
#include "import/metastockupdate.h"
#include "import/omegaimport.h"

namespace {
void showOptions() {
    ExecRegisteredWindow(QLatin1String(Names::MetaStockOptionsWindow));
}

void m_allinea() {
    if (MManager::Busy)
        return; // a long operation is running; its event loop let this command through
    // The options window, when the stored flag asks for it, runs before ChosenFolder is checked,
    // so whatever it leaves there decides whether the update goes on.
    if (MManager::MetaStock.FlagWindowMS)
        showOptions();
    if (MManager::ChosenFolder.isEmpty())
        return;
    // The chooser is discarded before an update that may add securities when creating new ones is
    // allowed.
    DiscardSecurityChooser();
    UpdateFromMetaStockTree();
}
} // namespace

void RegisterImport() {
    WindowRegistry::registerWindow(QLatin1String(Names::MetaStockOptionsWindow),
                                   [](QWidget* parent) { return new f_setms(parent); });
    WindowRegistry::registerWindow(QLatin1String(Names::FolderChooser),
                                   [](QWidget* parent) { return new f_dir(parent); });
    // Unlike the two windows above, f_wizard is registered to show as a child window.
    WindowRegistry::registerWindow(QStringLiteral("f_wizard"), [](QWidget* parent) { return new f_wizard(parent); },
                                   WindowRegistry::Show::Child);
    WindowRegistry::registerCommand(QLatin1String(Names::MetaStockUpdateWork), m_allinea);
    WindowRegistry::registerCommand(QStringLiteral("m_optims"), showOptions);
    WindowRegistry::registerCommand(QStringLiteral("m_omegats"), m_omegats_Click);
    WindowRegistry::registerCommand(QStringLiteral("m_import4"), m_import4_Click);
    WindowRegistry::registerCommand(QStringLiteral("m_import5"), m_import5_Click);
}
