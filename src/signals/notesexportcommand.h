#pragma once
// What the signals window's "&Esporta Note" runs: the command tip, then the trading notes export of
// the grid's rows under the hourglass pointer; a failure is shown naming the file, success is silent.

#include "signals/exportrow.h"

#include <vector>

void RunTradingNotesExport(const std::vector<SignalsExportRow>& rows);
