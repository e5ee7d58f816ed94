/*
 * Holds the main menu and toolbar as two compile-time tables, read through Entries(), Toolbar()
 * and FindEntry(). The menu table is flat: menu() opens a submenu, end() closes the most recently
 * opened one and sep() draws a line, so the nesting lives only in the order of rows. Each cmd()
 * row is a Command whose trailing fields fall back to defaults, and toolbar buttons point back at
 * Command rows by name. Nothing here changes after compile time, so the returned spans and
 * pointers stay valid for the whole run.
 */
#include "mainwindow/menutree.h"

#include <cstring>

namespace MainMenu {
namespace {
using K = Kind;
using R = Run;
using G = Guard;

// Opens a menu, and the rows up to its matching end() are its items. Every unnamed field keeps
// Entry's default, so a menu row has no shortcut, level, id or run. Only its name and caption are
// set.
constexpr Entry menu(const char* name, const char* caption) {
    return {K::Menu, name, caption};
}
// Closes the most recently opened menu. Its name stays nullptr, which is why FindEntry tests the
// kind before comparing names.
constexpr Entry end() {
    return {K::EndMenu};
}
// A separator row which, like end(), carries neither name nor caption.
constexpr Entry sep() {
    return {K::Separator};
}
using Q = Request;
// Arguments after run default in order, so a row that needs a late one must spell out every
// earlier one. For example, m_gra gives its window "f_prefer" and then G::None and false only to
// reach param 2 and Q::ChartDialogMode. Setting pick asks for a plain security pick before the
// work or window runs.
constexpr Entry cmd(const char* name, const char* caption, const char* key, qint16 level, const char* id,
                    Run run, const char* window = nullptr, Guard guard = G::None, bool pick = false,
                    qint16 param = 0, Request request = Q::None, const char* question = nullptr) {
    // The values follow Entry's field order, as aggregate initialisation requires. Reordering the
    // struct's fields would shift these values into the wrong members without any error when the
    // types happen to match.
    return {K::Command, name, caption, key, level, id, run, window, guard, pick, param, request, question};
}

// Kept as a constexpr array with static storage so that the table can hold a pointer to it.
// m_trasf asks it, with Yes as the default, before its pick and before opening f_trasf.
constexpr char kAdjustQuestion[] = "L'opeazione selezionata trasformerà definitivamente i Valori del Titolo o "
                                   "Indice selezionato, Continuare ?";

// Every menu() below is closed by an end() in bracket order; m_report's end() comes before File's
// own, so a missing or extra end() moves every later row. Rows with level 0 also have a null id,
// so the exit, the two outside links and the about box skip the tip gate. Four rows open f_prefer
// with params 1 to 4 under ChartDialogMode, and Arrange rows carry 0 to 3 as the header lists.
// Ctrl+X exits and Ctrl+A opens the portfolio chooser, which is why text boxes keep those keys for
// editing.
constexpr Entry kEntries[] = {
    menu("mnuFile", "&File"),
    cmd("m_setinter", "&Opzioni di Aggiornamento dei Dati odierni da Internet ...", "Ctrl+O", 3,
        "01.01.00.00", R::Window, "f_setupprn"),
    sep(),
    cmd("m_internet2", "Scarica i &Dati odierni dei Fondi selezionati da Internet ...", "Ctrl+F", 2,
        "01.02.00.00", R::Work),
    cmd("m_internet", "Scarica i Dati odierni dei &Titoli e Indici selezionati da Internet ...", "Ctrl+S", 2,
        "01.03.00.00", R::Work),
    cmd("m_cicla", "Esegui &Ciclicamente lo scaricamento dei Dati odierni dei Titoli e Indici ...", "Ctrl+I",
        3, "01.04.00.00", R::Cyclic),
    sep(),
    cmd("m_setup", "Impostazione &Stampante ...", nullptr, 1, "01.05.00.00", R::Work),
    menu("m_report", "&Gestione Stampe"),
    cmd("m_panpse", "Stampa la Finestra del Sistema Esperto sul Portafoglio corrente", nullptr, 1,
        "01.06.01.00", R::Work),
    cmd("m_panap", "Stampa l'Analisi del Rendimento del Portafoglio corrente", nullptr, 1, "01.06.02.00",
        R::Work),
    cmd("m_panapp", "Stampa l'Analisi della Composizione del Portafoglio corrente", nullptr, 1, "01.06.03.00",
        R::Work),
    sep(),
    cmd("m_grafse", "Stampa il Grafico dell'Analisi Tecnica Avanzata del Titolo corrente", nullptr, 1,
        "01.06.04.00", R::Work),
    cmd("m_panaf", "Stampa l'Analisi del Rendimento delle Quote del Titolo corrente", nullptr, 1,
        "01.06.05.00", R::Work),
    cmd("m_panafp", "Stampa l'Analisi delle Performance del Titolo corrente", nullptr, 1, "01.06.06.00",
        R::Work),
    sep(),
    cmd("m_pgra1", "Stampa lo Studio Grafico 1", nullptr, 1, "01.06.07.00", R::Work),
    cmd("m_pgra2", "Stampa lo Studio Grafico 2", nullptr, 1, "01.06.08.00", R::Work),
    cmd("m_pgra3", "Stampa il Grafico Multiplo", nullptr, 1, "01.06.09.00", R::Work),
    end(),
    sep(),
    cmd("mnuFileExit", "&Uscita", "Ctrl+X", 0, nullptr, R::Exit),
    end(),

    menu("mnuArchivio", "Ar&chivio"),
    cmd("m_copress", "&Compatta il DataBase di Velantis", nullptr, 3, "02.01.00.00", R::Work),
    menu("m_tuttielim", "Funzioni Avanzate di &Eliminazione dal DataBase di Velantis"),
    cmd("m_delgrat", "Elimina tutte le Entità dei Grafici di tutti i Titoli ...", nullptr, 2, "02.02.01.00",
        R::Work),
    cmd("m_delvalgg", "Elimina i Valori di un Giorno dalle Serie Storiche di tutti i Titoli ...", nullptr, 2,
        "02.02.02.00", R::Work),
    cmd("m_delvalt", "Elimina la Serie Storica di un Titolo ...", nullptr, 2, "02.02.03.00", R::Work),
    cmd("m_delval", "Elimina le Serie Storiche di tutti i Titoli ...", nullptr, 2, "02.02.04.00", R::Work),
    cmd("m_elimp", "Elimina tutti i Titoli di un Paniere con tutti i Dati relativi ...", nullptr, 2,
        "02.02.05.00", R::Work),
    cmd("m_svuota", "Svuota completamente il DataBase di Velantis ...", nullptr, 2, "02.02.06.00", R::Work),
    end(),
    sep(),
    cmd("m_banca", "Scarica una Banca Dati Metastock Gratuita Completa (6 Mesi)", nullptr, 0, nullptr,
        R::OutsideUrl, nullptr, G::None, false, 1),
    cmd("m_agggratis", "Richiedi la prova gratuita dell'Aggiornamento Dati via Email", nullptr, 0, nullptr,
        R::OutsideUrl, nullptr, G::None, false, 2),
    sep(),
    cmd("m_optims", "&Opzioni di Aggiornamento di Velantis da una Base Dati Metastock ...", "Ctrl+B", 3,
        "02.03.00.00", R::Window, "f_setms"),
    cmd("m_allinea", "&Aggiorna il DataBase di Velantis con una Base Dati Metastock ...", "Ctrl+M", 3,
        "02.04.00.00", R::Work),
    sep(),
    cmd("m_wizard", "&Wizard di Import/Export dei Dati [Formato Metastock e File ASCII] ...", "Ctrl+W", 3,
        "02.05.00.00", R::Window, "f_wizard"),
    sep(),
    cmd("m_omegats", "Crea i Titoli ed Importa i &Valori da File ASCII di TS ed Omega Supercharts ...",
        nullptr, 3, "02.06.00.00", R::Work),
    menu("m_impdfo", "Importa i Dati dei &Fondi da File ASCII con formati specifici ..."),
    cmd("m_import4", "Crea i Fondi ed Importa i Valori da File <nome fondo>.TXT [Zelmik] ...", nullptr, 3,
        "02.07.01.00", R::Work),
    cmd("m_import5", "Importa i Valori da File _funds.TXT [Zelmik] ...", nullptr, 3, "02.07.01.00", R::Work),
    end(),
    end(),

    menu("mnuPortafogli", "&Portafogli"),
    cmd("m_apri", "&Apri un Portafoglio Titoli ...", "Ctrl+A", 1, "03.01.00.00", R::Window, "f_open"),
    sep(),
    cmd("m_aport", "Archivio di tutti i &Portafogli ...", "Ctrl+P", 2, "03.02.00.00", R::Window, "f_port"),
    sep(),
    cmd("m_acq", "&Nuova Operazione di Acquisto Quote di un Titolo ...", "Ctrl+N", 3, "03.03.00.00",
        R::Window, "f_scegli2", G::PortfolioSilent, false, 22, Q::ChooserCallerCode),
    cmd("m_allop", "Lista e &Edit diretto di tutte le Operazioni del Portafoglo ...", "Ctrl+D", 2,
        "03.04.00.00", R::Window, "f_oper", G::PortfolioRefuse),
    end(),

    menu("mnuTitoli", "&Titoli"),
    cmd("m_anagf", "Archivio di tutti i &Titoli ...", "Ctrl+G", 2, "04.01.00.00", R::Window, "frmTitoli"),
    sep(),
    cmd("m_grid", "&Edit Diretto di tutti i Valori dei Titoli ...", "Ctrl+E", 1, "04.02.00.00", R::Window,
        "f_grid"),
    cmd("m_rice", "&Ricerca i Valori di un Titolo ad una certa Data ...", "Ctrl+R", 1, "04.03.00.00",
        R::Work, nullptr, G::None, true),
    sep(),
    cmd("m_trasf", "Rettifica un Intervallo di &Valori di un Titolo (Split) ...", nullptr, 3, "04.04.00.00",
        R::Window, "f_trasf", G::None, true, 0, Q::None, kAdjustQuestion),
    sep(),
    cmd("m_diff", "Ricalcola tutte le &Differenze % tra i Valori dei Titoli", nullptr, 2, "04.05.00.00",
        R::Work),
    end(),

    menu("mnuAllarmi", "&Allarmi"),
    cmd("m_testsl", "&Effettua i Test sugli Allarmi Stop Loss e Take Profit ", "Ctrl+U", 3, "05.05.00.00",
        R::Work),
    cmd("m_test", "Effettua i Test sugli Allarmi di Perforazione &Trendline", "Ctrl+Y", 3, "05.06.00.00",
        R::Work),
    sep(),
    cmd("m_sletp", "&Imposta tutti gli Stop Loss e Take Profit ...", "Ctrl+T", 3, "05.01.00.00", R::Window,
        "f_sletp"),
    cmd("m_allarmi", "Consulta la lista di tutti gli &Allarmi scattati ...", "Ctrl+L", 1, "05.02.00.00",
        R::Window, "f_alist"),
    sep(),
    cmd("m_cancsltp", "Cancella tutti gli &Stop Loss e Take Profit impostati ...", nullptr, 2, "05.03.00.00",
        R::Work),
    cmd("m_cancal", "&Cancella tutti gli Allarmi scattati ...", nullptr, 2, "05.04.00.00", R::Work),
    end(),

    menu("mnuAnalisi", "A&nalisi"),
    cmd("m_anpc", "&Sistema Esperto per l'Analisi Avanzata del Portafoglio ...", "F3", 3, "06.01.00.00",
        R::Window, "f_segf", G::PortfolioSilent),
    cmd("m_anap", "&Analisi dei Rendimenti dei Titoli del Portafoglio ...", "F4", 2, "06.02.00.00",
        R::Window, "f_anap", G::PortfolioRefuse),
    sep(),
    cmd("m_antat", "Grafico ed Analisi &Tecnica Avanzata di un Titolo ...", "F5", 3, "06.03.00.00",
        R::Window, "f_grafse", G::None, true),
    cmd("m_anaf", "Analisi dei Rendimenti delle &Quote di un Titolo ...", "F6", 2, "06.04.00.00", R::Window,
        "f_anaf", G::PortfolioRefuse, true),
    cmd("m_anafp", "Analisi delle &Performance di un Titolo ...", "F7", 2, "06.05.00.00", R::Window,
        "f_anafp", G::None, true),
    end(),

    menu("mnuGrafici", "&Grafici"),
    cmd("m_gra", "&Visualizza lo Studio Grafico Lineare 1 di un Titolo ...", "F8", 3, "07.01.00.00",
        R::Window, "f_prefer", G::None, false, 2, Q::ChartDialogMode),
    cmd("m_gra2", "Visualizza lo Studio &Grafico Lineare 2 di un Titolo ...", "F9", 3, "07.02.00.00",
        R::Window, "f_prefer", G::None, false, 3, Q::ChartDialogMode),
    cmd("m_gra3", "Visualizza il Grafico &Lineare Multiplo ...", "F11", 3, "07.03.00.00", R::Window,
        "f_prefer", G::None, false, 4, Q::ChartDialogMode),
    sep(),
    cmd("mnuViewOptions", "&Opzioni dei Grafici Lineari ...", "F12", 3, "07.04.00.00", R::Window,
        "f_prefer", G::None, false, 1, Q::ChartDialogMode),
    end(),

    menu("mnuUtilita", "&Utilità"),
    cmd("m_key", "&Modifica la Password di Accesso ...", nullptr, 1, "08.01.00.00", R::Window, "f_cha"),
    cmd("m_preferen", "&Preferenze ...", "Ctrl+F1", 1, "08.03.00.00", R::Window, "f_setpr"),
    end(),

    menu("mnuView", "&Visualizza"),
    cmd("mnuViewToolbar", "&Barra degli Strumenti", nullptr, 1, "09.01.00.00", R::ViewToolbar),
    cmd("mnuViewStatusBar", "Barra di &Stato", nullptr, 1, "09.02.00.00", R::ViewStatusBar),
    end(),

    menu("mnuWindow", "Fin&estre"),
    cmd("mnuWindowCascade", "Disponi a &Cascata", nullptr, 1, "10.01.00.00", R::Arrange, nullptr, G::None,
        false, 0),
    cmd("mnuWindowTileHorizontal", "Disponi &Orizzontalmente", nullptr, 1, "10.02.00.00", R::Arrange, nullptr,
        G::None, false, 1),
    cmd("mnuWindowTileVertical", "Disponi &Verticalmente", nullptr, 1, "10.03.00.00", R::Arrange, nullptr,
        G::None, false, 2),
    cmd("mnuWindowArrangeIcons", "Disponi &Icone", nullptr, 1, "10.03.00.00", R::Arrange, nullptr, G::None,
        false, 3),
    end(),

    menu("mnuHelp", "&Help"),
    cmd("m_infopr", "&Documentazione in Linea di Velantis v7 ...", "F1", 1, "11.04.00.00", R::Document,
        "index.htm"),
    sep(),
    cmd("m_manpdf", "&Consulta il Manuale di Velantis v7 in formato PDF ...", "F2", 1, "11.03.00.00",
        R::Document, "VelantisV7.pdf"),
    sep(),
    cmd("mnuHelpAbout", "Informazioni su &Velantis v7 ...", nullptr, 0, nullptr, R::Window, "frmAbout"),
    end(),
};

// Buttons run their handler by menu name. Every non-null entry here names a Command row of
// kEntries, so renaming a row means renaming it here too. An empty {} is a separator. Only the
// cicla button is checkable, which matches the on/off cyclic download it toggles. The last button
// has a key but neither a tooltip nor an entry, so it runs no menu handler and has no icon name.
constexpr ToolbarButton kToolbar[] = {
    {"uscita", "Uscita dal Programma", "mnuFileExit", "application-exit"},
    {},
    {"wizard", "Wizard di import/Export dei Dati", "m_wizard", "tools-wizard"},
    {"allinea", "Aggiorna Velantis con una Base Dati Metastock", "m_allinea", "folder-sync"},
    {},
    {"internet2", "Aggiorna i Dati dei Fondi odierni da Internet", "m_internet2", "globe"},
    {"internet", "Aggiorna i Dati di Borsa odierni da Internet", "m_internet", "download"},
    {"cicla", "Attiva o Disattiva l'Aggiornamento Ciclico", "m_cicla", "media-playlist-repeat", true},
    {},
    {"open", "Apri un Portafoglio Titoli", "m_apri", "document-open"},
    {"port", "Archivio Portafogli Titoli", "m_aport", "view-financial-account-investment"},
    {},
    {"titoli", "Archivio Titoli", "m_anagf", "view-financial-list"},
    {},
    {"griglia", "Modifica o Inserisci Tutti i Valori dei Titoli", "m_grid", "table"},
    {"sval", "Ricerca il Valore di un Titolo ad una certa Data", "m_rice", "view-calendar-day"},
    {},
    {"anport", "Sistema Esperto per l'Analisi del Portafoglio", "m_anpc", "games-hint"},
    {"statport", "Analisi del Rendimento del Portafoglio corrente", "m_anap", "office-chart-pie"},
    {},
    {"expert", "Grafico ed Analisi Tecnica Avanzata di un Titolo", "m_antat", "office-chart-line-forecast"},
    {"sitquote", "Analisi dei Rendimenti delle Quote di un Titolo", "m_anaf", "office-chart-bar"},
    {"anafp", "Analisi delle Performance di un Titolo", "m_anafp", "office-chart-bar-percentage"},
    {},
    {"sletp", "Imposta tutti gli Stop Loss e Take Profit", "m_sletp", "flag-red"},
    {"allarmi", "Visualizza tutti gli Allarmi scattati", "m_allarmi", "notifications"},
    {},
    {"stgr", "Studio Grafico Lineare 1 di un Titolo", "m_gra", "office-chart-line"},
    {"stgr2", "Studio Grafico Lineare 2 di un Titolo", "m_gra2", "office-chart-area"},
    {"grmu", "Grafico Lineare Multiplo", "m_gra3", "office-chart-line-stacked"},
    {},
    {"setup", "Impostazioni per i Grafici Lineari", "mnuViewOptions", "configure"},
    {"prefer", "Impostazione delle Preferenze dell'Utente", "m_preferen", "user-properties"},
    {},
    {"casc", "Adattare le Finestre a Cascata", "mnuWindowCascade", "window-duplicate"},
    {"oriz", "Adattare le Finestre Orizzontalmente", "mnuWindowTileHorizontal", "view-split-top-bottom"},
    {"vert", "Adattare le Finestre Verticalmente", "mnuWindowTileVertical", "view-split-left-right"},
    {},
    {"aiuto", "Sommario della Documentazione in Linea", "m_infopr", "help-contents"},
    {},
    {"avbar", nullptr, nullptr},
};
} // namespace

// The array converts to a span of its full length. The span views static storage, so callers may
// keep it as long as they like.
std::span<const Entry> Entries() {
    return kEntries;
}
// As with Entries(), this returns a view of the static toolbar table, separators included, in
// display order.
std::span<const ToolbarButton> Toolbar() {
    return kToolbar;
}

// A linear search over every row. The name must be a non-null C string, because it goes straight
// to strcmp.
const Entry* FindEntry(const char* name) {
    // The kind test comes first so that end() and separator rows, whose name is nullptr, never
    // reach strcmp. It also means that a submenu's name, such as m_report, finds nothing. When
    // names repeat, the first matching row wins.
    for (const Entry& e : kEntries)
        if (e.kind == Kind::Command && std::strcmp(e.name, name) == 0)
            return &e;
    // Reached for names no row carries and for names that belong only to a menu() row.
    return nullptr;
}

} // namespace MainMenu
