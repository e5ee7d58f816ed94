#pragma once
// The run of the wizard's chosen operation: a MetaStock folder import, an import of one or more
// ASCII files, or an ASCII export.

#include "import/wizardstate.h"

#include <functional>

class QWidget;

// Runs the operation of `choices`. The ASCII import asks `settings` for the wizard's field
// sequence, date format, reference ticker and ch_creatit at the start of each file, so a choice
// changed meanwhile counts from the next file. A file that cannot be read or stops on a database
// error ends there and the others are still imported; one message at the end names each.
void RunWizardOperation(const WizardState& choices, const std::function<WizardAsciiSettings()>& settings,
                        QWidget* parent);
