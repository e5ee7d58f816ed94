/*
 * Ties each print menu entry to a check of its window's open flag, a search for that window by
 * object name and a print of it. The ninth table entry is the last print command, and m_setup
 * opens the printer set-up dialog on the main printer. Registration hands each entry to a lambda
 * that keeps a reference into the table. The table has static storage, so those references stay
 * valid for the program's whole run.
 */
#include "mainwindow/printcommands.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/printing.h"
#include "core/seams.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QWidget>

namespace {
using namespace MManager;

// Each row gives the menu entry, the shared open flag, the object name of the window to print and
// the refusal shown while that window is not open. The order here is the menu order that
// PrintCommands returns.
const PrintCommand kCommands[] = {
    {"m_panpse", &SignalsWindowOpen, "f_segf",
     "Stampa non possibile, la finestra del Sistema Esperto per l'Analisi del Portafoglio deve essere aperta."},
    {"m_panap", &PortfolioStatsWindowOpen, "f_anap",
     "Stampa non possibile, la finestra dell'Analisi Statistica del Portafoglio deve essere aperta."},
    {"m_panapp", &CompositionWindowOpen, "f_anapp",
     "Stampa non possibile, la finestra dell'Analisi della Composizione del Portafoglio deve essere aperta."},
    {"m_grafse", &AdvancedChartWindowOpen, Names::AdvancedChart,
     "Stampa non possibile, la finestra dell'Analisi Tecnica Avanzata del Titolo deve essere aperta."},
    {"m_panaf", &SecurityStatsWindowOpen, "f_anaf",
     "Stampa non possibile, la finestra dell'Analisi Statistica delle Quote di un Titolo deve essere aperta."},
    {"m_panafp", &PerformanceWindowOpen, "f_anafp",
     "Stampa non possibile, la finestra dell'Analisi delle Performance del Titolo deve essere aperta."},
    {"m_pgra1", &Study1WindowOpen, Names::Study1Window,
     "Stampa non possibile, la finestra dello Studio Grafico 1 deve essere aperta."},
    {"m_pgra2", &Study2WindowOpen, Names::Study2Window,
     "Stampa non possibile, la finestra dello Studio Grafico 2 deve essere aperta."},
    {"m_pgra3", &MultiChartWindowOpen, Names::MultiChartWindow,
     "Stampa non possibile, la finestra del Grafico Multiplo deve essere aperta."},
};

// The loaded window of that name, inside the frame or in a window of its own; minimised
// (hidden, inside the frame) it is still loaded.
QWidget* loadedWindowNamed(const QString& name) {
    // The registry's own open window comes first. Otherwise every top-level widget and its
    // children are searched by object name, and a visible match wins at once. The first hidden
    // match found is kept as the fallback, so a minimised window inside the frame still prints.
    if (QWidget* w = OpenRegisteredWindow(name))
        return w;
    QWidget* hidden = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<QWidget*> named = top->findChildren<QWidget*>(name);
        if (top->objectName() == name)
            named.prepend(top);
        for (QWidget* w : std::as_const(named)) {
            if (w->isVisible())
                return w;
            hidden = hidden ? hidden : w;
        }
    }
    return hidden;
}

void printCommand(const PrintCommand& c) {
    // Only a flag of exactly 1 counts as open; 0 or any other value shows the entry's refusal and
    // prints nothing.
    if (*c.flag != 1) {
        ShowRefusal(QString::fromUtf8(c.message));
        return;
    }
    QWidget* window = loadedWindowNamed(QLatin1String(c.window));
    // A minimised window prints as it looks when shown: it comes back first, laid out.
    if (window && (!window->isVisible() || window->isMinimized())) {
        BringToFront(window);
        // Delivers the events queued so far, so that the window is shown and laid out before
        // PrintWindow draws it.
        QCoreApplication::sendPostedEvents();
    }
    PrintWindow(window);
}

void m_setup() {
    if (QPrinter* printer = MainPrinter())
        (void)Seams::dialogs().printerSetup(printer); // a cancel leaves the printer as it was
}
} // namespace

std::span<const PrintCommand> PrintCommands() {
    // The array converts to a span of all nine entries.
    return kCommands;
}

void RegisterPrintCommands() {
    WindowRegistry::registerCommand(QStringLiteral("m_setup"), m_setup);
    // The lambda captures c by reference into kCommands, which lives as long as the program, so
    // the command stays valid after this loop ends.
    for (const PrintCommand& c : kCommands)
        WindowRegistry::registerCommand(QLatin1String(c.entry), [&c] { printCommand(c); });
}
