#pragma once
// Registers the optimiser's windows: frmGenetico and frmDataGrid, both modal.
void RegisterOptimiser();
