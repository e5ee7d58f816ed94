/*
 * Registers the optimiser's two windows under their names, each created by a factory given the
 * parent widget.
 */
#include "optimiser/registeroptimiser.h"

#include "optimiser/frmdatagrid.h"
#include "optimiser/frmgenetico.h"

#include "core/windowregistry.h"

void RegisterOptimiser() {
    WindowRegistry::registerWindow(QStringLiteral("frmGenetico"), [](QWidget* p) { return new frmGenetico(p); });
    WindowRegistry::registerWindow(QStringLiteral("frmDataGrid"), [](QWidget* p) { return new frmDataGrid(p); });
}
