#include "core/chooser.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"

void DiscardSecurityChooser() {
    DiscardKeptWindow(QLatin1String(Names::SecurityChooser));
    MManager::ChooserLoaded = false;
}
