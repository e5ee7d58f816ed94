/*
 * When ShowCommandTip returns -1, runs the trading notes export for the grid's rows with the data
 * database, today's date from Seams::clock() and the application folder. A failure's error text is
 * shown after the wait pointer is gone.
 */
#include "signals/notesexportcommand.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/seams.h"
#include "core/waitpointer.h"
#include "signals/notesexport.h"

void RunTradingNotesExport(const std::vector<SignalsExportRow>& rows) {
    if (ShowCommandTip(3, QStringLiteral("06.01.01.00")) != -1)
        return;
    Result r;
    {
        const WaitPointer wait; // back to normal before any message
        r = TradingNotesExport(rows, DataDatabase(), Seams::clock().today(), MManager::AppFolder);
    }
    if (!r)
        ShowError(r.error());
}
