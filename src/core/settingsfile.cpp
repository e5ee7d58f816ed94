/*
 * Reads and writes the program's INI settings file through one table of IniField entries. Each
 * entry ties a key, its section, its value kind, its padding and its comment to a member of an
 * IniSettingsValues. Writing walks the table in order, emits a header whenever the section changes
 * and encodes the text as Windows-1252 with CRLF ends. Reading decodes the file, looks each key up
 * case-insensitively and stores its value by kind, keeping the member when the kind cannot take
 * the value. CompleteIniSettings fills keys a file lacks from the built-in file, and
 * ReadIniSettings and WriteIniSettings move values between the file and the MManager globals.
 */
#include "core/settingsfile.h"
#include "core/files.h"
#include "core/textcodec.h"
#include "core/mmanager.h"
#include "core/seams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <variant>
#include <vector>

namespace {

// The name every write uses. Reading finds an existing file whatever the case of its name, and
// writing removes copies that differ only in case.
const QString FileName = QStringLiteral("Velantis.INI");

// Flag is a bool written 0 or 1 and read from whole numbers; FlagTruth also reads decimals and the
// words true and false. Switch, Integer and Level hold a qint16: Switch is written 1 for any
// nonzero value, the others as the number. Decimal and Euro hold a float, written with seven
// significant digits or with two fixed decimals. The date kinds are written as dd/MM/yy and never
// read back. Text and Word are strings, quoted when needed.
enum class IniKind {
    Flag,
    FlagTruth,
    Switch,
    Integer,
    Level,
    Colour,
    Decimal,
    Euro,
    StartDate,
    EndDate,
    Text,
    Word
};

using IniTarget = std::variant<bool*, qint16*, float*, QString*, RgbTriple*, QDate*, QVariant*>;

// The section indexes SectionHeaders. The comment, ';' included, is written verbatim after the
// padding.
struct IniField {
    int section;
    const char16_t* key;
    IniKind kind;
    int spaces; // between the value and the comment
    const char16_t* comment;
    IniTarget target;
};

// Indexed by IniField::section, 0 to 4.
const char* const SectionHeaders[] = {"[Startup]", "[Grafici]", "[Studio Grafico]", "[Studio Grafico 2]",
                                      "[Grafico Multiplo]"};

// Every key in the order it is written, with its member in `v`.
// "Numero Giorni Media Mobile 3" has one space less than its siblings: files written on Windows have it so.
std::vector<IniField> chartFields(ChartSettingsRecord& c);

// Builds the table over `v`: the Startup keys first, then the chart sections. Every call yields
// the same keys in the same order whatever `v` holds. keyIndex and CompleteIniSettings rely on
// this to match a position in one table with the same key in another.
std::vector<IniField> iniFields(IniSettingsValues& v) {
    std::vector<IniField> fields = {
        {0, u"Connessione Internet", IniKind::Switch, 35, u";scaricamento dei dati da internet",
         &v.InternetEnabled},
        {0, u"Cancella Pagine", IniKind::Switch, 40, u";cancella le pagine scaricate da internet",
         &v.DeletePagesSetting},
        {0, u"Ultimo Portafoglio", IniKind::Text, 34, u";nome dell'ultimo portafoglio aperto",
         &v.LastPortfolio},
        {0, u"Valore Euro", IniKind::Euro, 39, u";valore di cambio euro/lira", &v.EuroRate},
    };
    // Appended after the four Startup keys, so the chart keys' positions start at 4.
    const std::vector<IniField> chart = chartFields(v.Chart);
    fields.insert(fields.end(), chart.begin(), chart.end());
    return fields;
}

// The keys of the four chart sections, in the order they are written, with their members in `c`.
std::vector<IniField> chartFields(ChartSettingsRecord& c) {
    // Each section's keys stay together, because FormatIniSettings writes a header at every change
    // of section and a key placed in another section's run would repeat a header. Key, padding and
    // comment strings are written exactly as given, trailing blanks included.
    return {
        {1, u"Colore Bordo Grafico", IniKind::Colour, 31, u";colore rgb del bordo del grafico",
         &c.ChartStyleSettings.ColoreBordoGrafico},
        {1, u"Tipo Linea Bordo Grafico", IniKind::Word, 25, u";tipo di linea del bordo del grafico",
         &c.ChartStyleSettings.TipoLineaBordoGrafico},
        {1, u"Spessore Linea Bordo Grafico", IniKind::Level, 27, u";spessore di linea del bordo del grafico",
         &c.ChartStyleSettings.SpessoreLineaBordoGrafico},
        {1, u"Colore Stitolo Grafico", IniKind::Colour, 24, u";colore rgb dello stitolo del grafico",
         &c.ChartStyleSettings.ColoreStitoloGrafico},
        {1, u"Posizione Legenda", IniKind::Word, 34, u";posizione della legenda",
         &c.ChartStyleSettings.PosizioneLegenda},
        {1, u"Colore Bordo Legenda", IniKind::Colour, 31, u";colore rgb del bordo della legenda",
         &c.ChartStyleSettings.ColoreBordoLegenda},
        {1, u"Tipo Linea Bordo Legenda", IniKind::Word, 25, u";tipo di linea del bordo della legenda",
         &c.ChartStyleSettings.TipoLineaBordoLegenda},
        {1, u"Spessore Linea Bordo Legenda", IniKind::Level, 27,
         u";spessore di linea del bordo della legenda",
         &c.ChartStyleSettings.SpessoreLineaBordoLegenda},
        {1, u"Colore Stitolo Legenda", IniKind::Colour, 24, u";colore rgb dello stitolo della legenda",
         &c.ChartStyleSettings.ColoreStitoloLegenda},
        {1, u"Spessore Linea Asse X", IniKind::Level, 34, u";spessore di linea dell'asse x",
         &c.ChartStyleSettings.SpessoreLineaAsseX},
        {1, u"Colore Asse X", IniKind::Colour, 38, u";colore rgb dell'asse x",
         &c.ChartStyleSettings.ColoreAsseX},
        {1, u"Giustificazione Etichetta Asse X", IniKind::FlagTruth, 23,
         u";posizione dell'etichetta tra le linee asse x",
         &c.ChartStyleSettings.GiustificazioneEtichettaAsseX},
        {1, u"Estensione Linee Asse X", IniKind::Word, 26, u";posizione trattino rispetto asse x",
         &c.ChartStyleSettings.EstensioneLineeAsseX},
        {1, u"Spessore Linea Asse Y", IniKind::Level, 34, u";spessore di linea dell'asse y",
         &c.ChartStyleSettings.SpessoreLineaAsseY},
        {1, u"Colore Asse Y", IniKind::Colour, 38, u";colore rgb dell'asse y",
         &c.ChartStyleSettings.ColoreAsseY},
        {1, u"Giustificazione Etichetta Asse Y", IniKind::FlagTruth, 23,
         u";posizione dell'etichetta tra le linee asse y",
         &c.ChartStyleSettings.GiustificazioneEtichettaAsseY},
        {1, u"Estensione Linee Asse Y", IniKind::Word, 26, u";posizione trattino rispetto asse y",
         &c.ChartStyleSettings.EstensioneLineeAsseY},
        {1, u"Griglia Orizzontale", IniKind::Flag, 36, u";visualizza griglia orizz. ",
         &c.ChartStyleSettings.GrigliaOrizzontale},
        {1, u"Griglia Verticale", IniKind::Flag, 38, u";visualizza griglia vert.  ",
         &c.ChartStyleSettings.GrigliaVerticale},
        {1, u"Colore Linee Principali Griglia X", IniKind::Colour, 18,
         u";colore rgb linee principali griglia x",
         &c.ChartStyleSettings.ColoreLineePrincipaliGrigliaX},
        {1, u"Colore Linee Principali Griglia Y", IniKind::Colour, 18,
         u";colore rgb linee principali griglia y",
         &c.ChartStyleSettings.ColoreLineePrincipaliGrigliaY},
        {1, u"Colore Linee Secondarie Griglia Y", IniKind::Colour, 18,
         u";colore rgb linee secondarie griglia y",
         &c.ChartStyleSettings.ColoreLineeSecondarieGrigliaY},
        {2, u"Legenda", IniKind::Flag, 48, u";visualizzazione della legenda",
         &c.Study1Settings.Legenda},
        {2, u"Valori per Etichetta Asse X", IniKind::Integer, 26,
         u";numero di valori tra ogni etichetta asse x", &c.Study1Settings.ValoriPerEtichettaAsseX},
        {2, u"Valori per Linea Asse X", IniKind::Integer, 30, u";numero di valori tra ogni linea asse x",
         &c.Study1Settings.ValoriPerLineaAsseX},
        {2, u"Valori per Etichetta Asse Y", IniKind::Integer, 28,
         u";numero di valori tra ogni etichetta asse y", &c.Study1Settings.ValoriPerEtichettaAsseY},
        {2, u"Valori per Linea Asse Y", IniKind::Integer, 32, u";numero di valori tra ogni linea asse y ",
         &c.Study1Settings.ValoriPerLineaAsseY},
        {2, u"Scala Asse Y Automatica", IniKind::Flag, 32, u";scala asse y automatica",
         &c.Study1Settings.ScalaAsseYAutomatica},
        {2, u"Valore Massimo Scala Asse Y", IniKind::Decimal, 26, u";valore massimo della scala asse y",
         &c.Study1Settings.ValoreMassimoScalaAsseY},
        {2, u"Valore Minimo Scala Asse Y", IniKind::Decimal, 27, u";valore minimo della scala asse y",
         &c.Study1Settings.ValoreMinimoScalaAsseY},
        {2, u"Numero Divisioni Principali Asse Y", IniKind::Integer, 20, u";numero tacche principali asse y",
         &c.Study1Settings.NumeroDivisioniPrincipaliAsseY},
        {2, u"Numero Divisioni Secondarie Asse Y", IniKind::Integer, 21, u";numero tacche secondarie asse y",
         &c.Study1Settings.NumeroDivisioniSecondarieAsseY},
        {2, u"Operazioni", IniKind::Flag, 45, u";visualizza operazioni di acquisto",
         &c.Study1Settings.Operazioni},
        {2, u"Gestore Titolo", IniKind::Text, 37, u";gestore titolo", &c.Study1Settings.GestoreTitolo},
        {2, u"Nome Titolo", IniKind::Text, 30, u";nome titolo da graficare",
         &c.Study1Settings.NomeTitolo},
        {2, u"Data Inizio", IniKind::StartDate, 37, u";data iniziale grafico",
         &c.Study1Settings.DataInizio},
        {2, u"Data Fine", IniKind::EndDate, 39, u";data finale grafico", &c.Study1Settings.DataFine},
        {2, u"Dato", IniKind::Word, 46, u";dato da graficare (valore/differenza % totale/differenza % netta)",
         &c.Study1Settings.Dato},
        {2, u"Mancanti", IniKind::Word, 43,
         u";considerazione dei valori mancanti (interpolati/lineari/nulli)",
         &c.Study1Settings.Mancanti},
        {2, u"Estremi Linea Titolo", IniKind::Word, 26, u";tipo di estremit\u00e0 della linea del titolo",
         &c.Study1Settings.EstremiLineaTitolo},
        {2, u"Colore Linea Titolo", IniKind::Colour, 31, u";colore di linea del titolo    ",
         &c.Study1Settings.ColoreLineaTitolo},
        {2, u"Stile Linea Titolo", IniKind::Word, 31, u";stile di linea del titolo",
         &c.Study1Settings.StileLineaTitolo},
        {2, u"Spessore Linea Titolo", IniKind::Level, 35, u";spessore di linea del titolo    ",
         &c.Study1Settings.SpessoreLineaTitolo},
        {2, u"Simbolo Operazioni", IniKind::Word, 33, u";tipo di simbolo delle operazioni    ",
         &c.Study1Settings.SimboloOperazioni},
        {2, u"Colore Simboli Operazioni", IniKind::Colour, 24, u";colore dei simboli delle operazioni    ",
         &c.Study1Settings.ColoreSimboliOperazioni},
        {2, u"Spessore Simboli Operazioni", IniKind::Integer, 28,
         u";spessore dei simboli delle operazioni    ", &c.Study1Settings.SpessoreSimboliOperazioni},
        {2, u"Dimensione Simboli Operazioni", IniKind::Integer, 28,
         u";dimensione dei simboli delle operazioni    ",
         &c.Study1Settings.DimensioneSimboliOperazioni},
        {2, u"Linea Media", IniKind::Flag, 44, u";visualizza linea statistica di media",
         &c.Study1Settings.LineaMedia},
        {2, u"Stile Linea Media", IniKind::Word, 27, u";stile linea statistica media",
         &c.Study1Settings.StileLineaMedia},
        {2, u"Linea Regressione", IniKind::Flag, 38, u";visualizza linea statistica di regressione",
         &c.Study1Settings.LineaRegressione},
        {2, u"Stile Linea Regressione", IniKind::Word, 21, u";stile linea statistica regressione",
         &c.Study1Settings.StileLineaRegressione},
        {2, u"Linea Massimo", IniKind::Flag, 42, u";visualizza linea statistica di massimo",
         &c.Study1Settings.LineaMassimo},
        {2, u"Stile Linea Massimo", IniKind::Word, 25, u";stile linea statistica massimo",
         &c.Study1Settings.StileLineaMassimo},
        {2, u"Linea Minimo", IniKind::Flag, 43, u";visualizza linea statistica di minimo",
         &c.Study1Settings.LineaMinimo},
        {2, u"Stile Linea Minimo", IniKind::Word, 26, u";stile linea statistica minimo",
         &c.Study1Settings.StileLineaMinimo},
        {2, u"Linea Deviazione", IniKind::Flag, 39, u";visualizza linea statistica di deviazione",
         &c.Study1Settings.LineaDeviazione},
        {2, u"Stile Linea Deviazione", IniKind::Word, 22, u";stile linea statistica deviazione",
         &c.Study1Settings.StileLineaDeviazione},
        {2, u"Colore Linee Statistiche STD", IniKind::Colour, 21, u";colore linee statistiche std",
         &c.Study1Settings.ColoreLineeStatisticheSTD},
        {2, u"Spessore Linee Statistiche STD", IniKind::Level, 25, u";spessore linee statistiche std    ",
         &c.Study1Settings.SpessoreLineeStatisticheSTD},
        {2, u"Linea Media Mobile 1", IniKind::Flag, 35, u";visualizza linea media mobile 1",
         &c.Study1Settings.LineaMediaMobile1},
        {2, u"Numero Giorni Media Mobile 1", IniKind::Integer, 26,
         u";numero di giorni per la media mobile linea 1", &c.Study1Settings.NumeroGiorniMediaMobile1},
        {2, u"Colore Media Mobile 1", IniKind::Colour, 28, u";colore media mobile 1",
         &c.Study1Settings.ColoreMediaMobile1},
        {2, u"Stile Media Mobile 1", IniKind::Word, 28, u";stile media mobile 1",
         &c.Study1Settings.StileMediaMobile1},
        {2, u"Spessore Media Mobile 1", IniKind::Level, 32, u";spessore media mobile 1    ",
         &c.Study1Settings.SpessoreMediaMobile1},
        {2, u"Linea Media Mobile 2", IniKind::Flag, 35, u";visualizza linea media mobile 2",
         &c.Study1Settings.LineaMediaMobile2},
        {2, u"Numero Giorni Media Mobile 2", IniKind::Integer, 26,
         u";numero di giorni per la media mobile linea 2", &c.Study1Settings.NumeroGiorniMediaMobile2},
        {2, u"Colore Media Mobile 2", IniKind::Colour, 28, u";colore media mobile 2",
         &c.Study1Settings.ColoreMediaMobile2},
        {2, u"Stile Media Mobile 2", IniKind::Word, 28, u";stile media mobile 2",
         &c.Study1Settings.StileMediaMobile2},
        {2, u"Spessore Media Mobile 2", IniKind::Level, 32, u";spessore media mobile 2    ",
         &c.Study1Settings.SpessoreMediaMobile2},
        {2, u"Linea Media Mobile 3", IniKind::Flag, 35, u";visualizza linea media mobile 3",
         &c.Study1Settings.LineaMediaMobile3},
        {2, u"Numero Giorni Media Mobile 3", IniKind::Integer, 25,
         u";numero di giorni per la media mobile linea 3", &c.Study1Settings.NumeroGiorniMediaMobile3},
        {2, u"Colore Media Mobile 3", IniKind::Colour, 28, u";colore media mobile 3",
         &c.Study1Settings.ColoreMediaMobile3},
        {2, u"Stile Media Mobile 3", IniKind::Word, 28, u";stile media mobile 3",
         &c.Study1Settings.StileMediaMobile3},
        {2, u"Spessore Media Mobile 3", IniKind::Level, 32, u";spessore media mobile 3    ",
         &c.Study1Settings.SpessoreMediaMobile3},
        {3, u"Legenda 2", IniKind::Flag, 48, u";visualizzazione della legenda",
         &c.Study2Settings.Legenda2},
        {3, u"Valori per Etichetta Asse X 2", IniKind::Integer, 26,
         u";numero di valori tra ogni etichetta asse x", &c.Study2Settings.ValoriPerEtichettaAsseX2},
        {3, u"Valori per Linea Asse X 2", IniKind::Integer, 30, u";numero di valori tra ogni linea asse x",
         &c.Study2Settings.ValoriPerLineaAsseX2},
        {3, u"Valori per Etichetta Asse Y 2", IniKind::Integer, 28,
         u";numero di valori tra ogni etichetta asse y", &c.Study2Settings.ValoriPerEtichettaAsseY2},
        {3, u"Valori per Linea Asse Y 2", IniKind::Integer, 32, u";numero di valori tra ogni linea asse y ",
         &c.Study2Settings.ValoriPerLineaAsseY2},
        {3, u"Scala Asse Y Automatica 2", IniKind::Flag, 32, u";scala asse y automatica",
         &c.Study2Settings.ScalaAsseYAutomatica2},
        {3, u"Valore Massimo Scala Asse Y 2", IniKind::Decimal, 26, u";valore massimo della scala asse y",
         &c.Study2Settings.ValoreMassimoScalaAsseY2},
        {3, u"Valore Minimo Scala Asse Y 2", IniKind::Decimal, 27, u";valore minimo della scala asse y",
         &c.Study2Settings.ValoreMinimoScalaAsseY2},
        {3, u"Numero Divisioni Principali Asse Y 2", IniKind::Integer, 20,
         u";numero tacche principali asse y", &c.Study2Settings.NumeroDivisioniPrincipaliAsseY2},
        {3, u"Numero Divisioni Secondarie Asse Y 2", IniKind::Integer, 21,
         u";numero tacche secondarie asse y", &c.Study2Settings.NumeroDivisioniSecondarieAsseY2},
        {3, u"Operazioni 2", IniKind::Flag, 45, u";visualizza operazioni di acquisto",
         &c.Study2Settings.Operazioni2},
        {3, u"Gestore Titolo 2", IniKind::Text, 35, u";gestore titolo 2",
         &c.Study2Settings.GestoreTitolo2},
        {3, u"Nome Titolo 2", IniKind::Text, 28, u";nome titolo da graficare 2",
         &c.Study2Settings.NomeTitolo2},
        {3, u"Data Inizio 2", IniKind::StartDate, 35, u";data iniziale grafico 2",
         &c.Study2Settings.DataInizio2},
        {3, u"Data Fine 2", IniKind::EndDate, 37, u";data finale grafico 2",
         &c.Study2Settings.DataFine2},
        {3, u"Dato 2", IniKind::Word, 44,
         u";dato da graficare (valore/differenza % totale/differenza % netta) 2",
         &c.Study2Settings.Dato2},
        {3, u"Mancanti 2", IniKind::Word, 41,
         u";considerazione dei valori mancanti (interpolati/lineari/nulli) 2",
         &c.Study2Settings.Mancanti2},
        {3, u"Estremi Linea Titolo 2", IniKind::Word, 24, u";tipo di estremit\u00e0 della linea del titolo 2",
         &c.Study2Settings.EstremiLineaTitolo2},
        {3, u"Colore Linea Titolo 2", IniKind::Colour, 29, u";colore di linea del titolo 2   ",
         &c.Study2Settings.ColoreLineaTitolo2},
        {3, u"Stile Linea Titolo 2", IniKind::Word, 29, u";stile di linea del titolo 2",
         &c.Study2Settings.StileLineaTitolo2},
        {3, u"Spessore Linea Titolo 2", IniKind::Level, 33, u";spessore di linea del titolo 2   ",
         &c.Study2Settings.SpessoreLineaTitolo2},
        {4, u"Legenda 3", IniKind::Flag, 48, u";visualizzazione della legenda",
         &c.MultiChartSettings.Legenda3},
        {4, u"Valori per Etichetta Asse X 3", IniKind::Integer, 26,
         u";numero di valori tra ogni etichetta asse x",
         &c.MultiChartSettings.ValoriPerEtichettaAsseX3},
        {4, u"Valori per Linea Asse X 3", IniKind::Integer, 30, u";numero di valori tra ogni linea asse x",
         &c.MultiChartSettings.ValoriPerLineaAsseX3},
        {4, u"Valori per Etichetta Asse Y 3", IniKind::Integer, 28,
         u";numero di valori tra ogni etichetta asse y",
         &c.MultiChartSettings.ValoriPerEtichettaAsseY3},
        {4, u"Valori per Linea Asse Y 3", IniKind::Integer, 32, u";numero di valori tra ogni linea asse y ",
         &c.MultiChartSettings.ValoriPerLineaAsseY3},
        {4, u"Scala Asse Y Automatica 3", IniKind::Flag, 32, u";scala asse y automatica",
         &c.MultiChartSettings.ScalaAsseYAutomatica3},
        {4, u"Valore Massimo Scala Asse Y 3", IniKind::Decimal, 26, u";valore massimo della scala asse y",
         &c.MultiChartSettings.ValoreMassimoScalaAsseY3},
        {4, u"Valore Minimo Scala Asse Y 3", IniKind::Decimal, 27, u";valore minimo della scala asse y",
         &c.MultiChartSettings.ValoreMinimoScalaAsseY3},
        {4, u"Numero Divisioni Principali Asse Y 3", IniKind::Integer, 20,
         u";numero tacche principali asse y", &c.MultiChartSettings.NumeroDivisioniPrincipaliAsseY3},
        {4, u"Numero Divisioni Secondarie Asse Y 3", IniKind::Integer, 21,
         u";numero tacche secondarie asse y", &c.MultiChartSettings.NumeroDivisioniSecondarieAsseY3},
        {4, u"Operazioni 3", IniKind::Flag, 45, u";visualizza operazioni di acquisto",
         &c.MultiChartSettings.Operazioni3},
        {4, u"Data Inizio Grafico Multiplo", IniKind::StartDate, 20, u";data iniziale grafico",
         &c.MultiChartSettings.DataInizioGraficoMultiplo},
        {4, u"Data Fine Grafico Multiplo", IniKind::EndDate, 22, u";data finale grafico",
         &c.MultiChartSettings.DataFineGraficoMultiplo},
        {4, u"Dato Grafico Multiplo", IniKind::Word, 29,
         u";dato da graficare (valore/differenza % totale/differenza % netta)",
         &c.MultiChartSettings.DatoGraficoMultiplo},
        {4, u"Mancanti Grafico Multiplo", IniKind::Word, 20,
         u";considerazione dei valori mancanti (interpolati/lineari/nulli)",
         &c.MultiChartSettings.MancantiGraficoMultiplo},
        {4, u"Stile Linea Titoli", IniKind::Word, 31, u";stile di linea dei titoli",
         &c.MultiChartSettings.StileLineaTitoli},
        {4, u"Spessore Linea Titoli", IniKind::Level, 35, u";spessore di linea dei titoli",
         &c.MultiChartSettings.SpessoreLineaTitoli},
        {4, u"Estremi Linea Titoli", IniKind::Word, 26, u";tipo di estremit\u00e0 delle linee dei titoli",
         &c.MultiChartSettings.EstremiLineaTitoli},
        {4, u"Gestore Titolo M1", IniKind::Text, 34, u";gestore titolo multiplo 1",
         &c.MultiChartSettings.GestoreTitoloM1},
        {4, u"Nome Titolo M1", IniKind::Text, 27, u";nome titolo grafico multiplo 1",
         &c.MultiChartSettings.NomeTitoloM1},
        {4, u"Colore Linea Titolo M1", IniKind::Colour, 28, u";colore di linea del titolo multiplo 1",
         &c.MultiChartSettings.ColoreLineaTitoloM1},
        {4, u"Gestore Titolo M2", IniKind::Text, 34, u";gestore titolo multiplo 2",
         &c.MultiChartSettings.GestoreTitoloM2},
        {4, u"Nome Titolo M2", IniKind::Text, 27, u";nome titolo grafico multiplo 2",
         &c.MultiChartSettings.NomeTitoloM2},
        {4, u"Colore Linea Titolo M2", IniKind::Colour, 28, u";colore di linea del titolo multiplo 2",
         &c.MultiChartSettings.ColoreLineaTitoloM2},
        {4, u"Gestore Titolo M3", IniKind::Text, 34, u";gestore titolo multiplo 3",
         &c.MultiChartSettings.GestoreTitoloM3},
        {4, u"Nome Titolo M3", IniKind::Text, 27, u";nome titolo grafico multiplo 3",
         &c.MultiChartSettings.NomeTitoloM3},
        {4, u"Colore Linea Titolo M3", IniKind::Colour, 28, u";colore di linea del titolo multiplo 3",
         &c.MultiChartSettings.ColoreLineaTitoloM3},
        {4, u"Gestore Titolo M4", IniKind::Text, 34, u";gestore titolo multiplo 4",
         &c.MultiChartSettings.GestoreTitoloM4},
        {4, u"Nome Titolo M4", IniKind::Text, 27, u";nome titolo grafico multiplo 4",
         &c.MultiChartSettings.NomeTitoloM4},
        {4, u"Colore Linea Titolo M4", IniKind::Colour, 28, u";colore di linea del titolo multiplo 4",
         &c.MultiChartSettings.ColoreLineaTitoloM4},
        {4, u"Gestore Titolo M5", IniKind::Text, 34, u";gestore titolo multiplo 5",
         &c.MultiChartSettings.GestoreTitoloM5},
        {4, u"Nome Titolo M5", IniKind::Text, 27, u";nome titolo grafico multiplo 5",
         &c.MultiChartSettings.NomeTitoloM5},
        {4, u"Colore Linea Titolo M5", IniKind::Colour, 28, u";colore di linea del titolo multiplo 5",
         &c.MultiChartSettings.ColoreLineaTitoloM5},
        {4, u"Gestore Titolo M6", IniKind::Text, 34, u";gestore titolo multiplo 6",
         &c.MultiChartSettings.GestoreTitoloM6},
        {4, u"Nome Titolo M6", IniKind::Text, 27, u";nome titolo grafico multiplo 6",
         &c.MultiChartSettings.NomeTitoloM6},
        {4, u"Colore Linea Titolo M6", IniKind::Colour, 28, u";colore di linea del titolo multiplo 6",
         &c.MultiChartSettings.ColoreLineaTitoloM6},
        {4, u"Gestore Titolo M7", IniKind::Text, 34, u";gestore titolo multiplo 7",
         &c.MultiChartSettings.GestoreTitoloM7},
        {4, u"Nome Titolo M7", IniKind::Text, 27, u";nome titolo grafico multiplo 7",
         &c.MultiChartSettings.NomeTitoloM7},
        {4, u"Colore Linea Titolo M7", IniKind::Colour, 28, u";colore di linea del titolo multiplo 7",
         &c.MultiChartSettings.ColoreLineaTitoloM7},
        {4, u"Gestore Titolo M8", IniKind::Text, 34, u";gestore titolo multiplo 8",
         &c.MultiChartSettings.GestoreTitoloM8},
        {4, u"Nome Titolo M8", IniKind::Text, 27, u";nome titolo grafico multiplo 8",
         &c.MultiChartSettings.NomeTitoloM8},
        {4, u"Colore Linea Titolo M8", IniKind::Colour, 28, u";colore di linea del titolo multiplo 8",
         &c.MultiChartSettings.ColoreLineaTitoloM8},
        {4, u"Gestore Titolo M9", IniKind::Text, 34, u";gestore titolo multiplo 9",
         &c.MultiChartSettings.GestoreTitoloM9},
        {4, u"Nome Titolo M9", IniKind::Text, 27, u";nome titolo grafico multiplo 9",
         &c.MultiChartSettings.NomeTitoloM9},
        {4, u"Colore Linea Titolo M9", IniKind::Colour, 28, u";colore di linea del titolo multiplo 9",
         &c.MultiChartSettings.ColoreLineaTitoloM9},
        {4, u"Gestore Titolo M10", IniKind::Text, 34, u";gestore titolo multiplo 10",
         &c.MultiChartSettings.GestoreTitoloM10},
        {4, u"Nome Titolo M10", IniKind::Text, 27, u";nome titolo grafico multiplo 10",
         &c.MultiChartSettings.NomeTitoloM10},
        {4, u"Colore Linea Titolo M10", IniKind::Colour, 28, u";colore di linea del titolo multiplo 10",
         &c.MultiChartSettings.ColoreLineaTitoloM10},
        {4, u"Gestore Titolo M11", IniKind::Text, 34, u";gestore titolo multiplo 11",
         &c.MultiChartSettings.GestoreTitoloM11},
        {4, u"Nome Titolo M11", IniKind::Text, 27, u";nome titolo grafico multiplo 11",
         &c.MultiChartSettings.NomeTitoloM11},
        {4, u"Colore Linea Titolo M11", IniKind::Colour, 28, u";colore di linea del titolo multiplo 11",
         &c.MultiChartSettings.ColoreLineaTitoloM11},
        {4, u"Gestore Titolo M12", IniKind::Text, 34, u";gestore titolo multiplo 12",
         &c.MultiChartSettings.GestoreTitoloM12},
        {4, u"Nome Titolo M12", IniKind::Text, 27, u";nome titolo grafico multiplo 12",
         &c.MultiChartSettings.NomeTitoloM12},
        {4, u"Colore Linea Titolo M12", IniKind::Colour, 28, u";colore di linea del titolo multiplo 12",
         &c.MultiChartSettings.ColoreLineaTitoloM12},
    };
}

// Maps an INI kind onto the coarser kinds ChartSettingsFields exposes. Both flag kinds become
// Flag, and Decimal and Euro become Decimal. A date key is Date when it points at a QDate and
// TypedDate when it points at a QVariant.
ChartFieldKind chartFieldKind(const IniField& f) {
    switch (f.kind) {
    case IniKind::Flag:
    case IniKind::FlagTruth:
        return ChartFieldKind::Flag;
    case IniKind::Colour:
        return ChartFieldKind::Colour;
    case IniKind::Decimal:
    case IniKind::Euro:
        return ChartFieldKind::Decimal;
    case IniKind::StartDate:
    case IniKind::EndDate:
        return std::holds_alternative<QDate*>(f.target) ? ChartFieldKind::Date : ChartFieldKind::TypedDate;
    case IniKind::Text:
        return ChartFieldKind::Text;
    case IniKind::Word:
        return ChartFieldKind::Word;
    case IniKind::Switch:
    case IniKind::Integer:
    case IniKind::Level:
        break;
    }
    // Reached by Switch, Integer and Level through the break above, and by any value outside the
    // enumerators.
    return ChartFieldKind::Integer;
}

// Lower-case key to its place in iniFields().
const QHash<QString, int>& keyIndex() {
    // Built once, on first use, from a throwaway IniSettingsValues, because only keys and
    // positions are kept and these are the same in every table iniFields builds. Keys are
    // lower-cased, so a file's "valore euro" finds "Valore Euro". A key listed twice would keep
    // its later position.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        IniSettingsValues v;
        const std::vector<IniField> fields = iniFields(v);
        for (int i = 0; i < int(fields.size()); ++i)
            h.insert(QString::fromUtf16(fields[i].key).toLower(), i);
        return h;
    }();
    return index;
}

// ---- writing

QString decimalText(float value) {
    // Zero, negative zero, NaN and the infinities all give "0".
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    char buf[48];
    // Shortest form with at most seven significant digits, as printf's %g gives it. 0.5f gives
    // "0.5", 1234567.0f gives "1234567", and 1.5e10f gives "1.5e+10", which is upper-cased below
    // to "1.5E+10". The 48-byte buffer holds the longest such text.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    QString s = QString::fromLatin1(buf, r.ptr - buf).toUpper();
    // No zero before the point: 0.5 is ".5", -0.5 is "-.5".
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

// Always two decimals, rounded: 1936.27f gives "1936.27" and 2 gives "2.00". NaN and the
// infinities are written as "0.00". The largest float has 39 digits before the point, so 64 bytes
// suffice.
QString euroText(float value) {
    if (!std::isfinite(value))
        value = 0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// Two-digit year, for example "05/03/24"; an invalid or null date gives empty text.
QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(u"dd/MM/yy") : QString();
}

// A text keeps to its line: a line break in it would start a new key.
QString oneLine(QString text) {
    // A CR or LF would end the key's line on reading, so each becomes one blank and a CRLF becomes
    // two.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The multiple chart's dates may hold the date as typed; a typed date is written like any other.
QString dateText(const QVariant& value) {
    // A QDate or QDateTime value is written as a date. Other content is tried as typed text in
    // four day-first forms, so "5/3/2024" is written "05/03/24". Text that none of the forms
    // accepts is written as typed, on one line.
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return dateText(value.toDate());
    const QString typed = value.toString().trimmed();
    for (const char16_t* format : {u"dd/MM/yyyy", u"d/M/yyyy", u"dd/MM/yy", u"d/M/yy"}) {
        const QDate d = QDate::fromString(typed, QStringView(format));
        if (d.isValid())
            return dateText(d);
    }
    return oneLine(typed);
}

// A text holding ";" would be cut there when read back, and one opening with a quote would be
// taken for a quoted one: such a text is written between quotes, a quote inside it doubled.
QString textValue(const QString& text) {
    // "a;b" is written between quotes, and a text opening with a quote, "x, becomes """x". A quote
    // anywhere else, with no ';' in the text, is written as it stands.
    if (!text.contains(QLatin1Char(';')) && !text.trimmed().startsWith(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString valueText(const IniField& f) {
    switch (f.kind) {
    case IniKind::Flag:
    case IniKind::FlagTruth:
        return *std::get<bool*>(f.target) ? QStringLiteral("1") : QStringLiteral("0");
    case IniKind::Switch:
        // Any nonzero switch, such as 5, is written "1" and reads back as 1.
        return *std::get<qint16*>(f.target) != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case IniKind::Integer:
    case IniKind::Level:
        return QString::number(*std::get<qint16*>(f.target));
    case IniKind::Colour: {
        const RgbTriple& c = *std::get<RgbTriple*>(f.target);
        // Red, green and blue in decimal, separated by commas with no blanks, as in "255,0,128".
        return QStringLiteral("%1,%2,%3").arg(c.Red).arg(c.Green).arg(c.Blue);
    }
    case IniKind::Decimal:
        return decimalText(*std::get<float*>(f.target));
    case IniKind::Euro:
        return euroText(*std::get<float*>(f.target));
    case IniKind::StartDate:
    case IniKind::EndDate:
        // A QDate target is formatted directly; a QVariant target goes through the typed-date
        // rules.
        if (const auto* d = std::get_if<QDate*>(&f.target))
            return dateText(**d);
        return dateText(*std::get<QVariant*>(f.target));
    case IniKind::Text:
    case IniKind::Word:
        // Line breaks are replaced first, so the quoting test sees the text exactly as it will be
        // written.
        return textValue(oneLine(*std::get<QString*>(f.target)));
    }
    // Reached only for a kind outside the enumerators.
    return {};
}

// ---- reading

// A text's value as the writer wrote it: between quotes, a doubled quote standing for one, then
// only blanks or a comment, and only where the writer would have quoted that text (it holds ";"
// or opens with a quote). Anything else, "ACME" or "" in quotes among them, is a line of an
// older file and reads as files always were: up to the first ";", its quotes kept.
QString readTextValue(const QString& written) {
    // The quoted reading is checked by writing the found value again with textValue and comparing
    // the result with the quoted part of the line. "a;b" in quotes gives a;b, because textValue
    // quotes a;b again. "ACME" in quotes fails the check, because textValue writes ACME unquoted.
    // A quote that never closes ends the loop without a match and falls to the plain reading.
    const QString t = written.trimmed();
    if (t.startsWith(QLatin1Char('"'))) {
        QString value;
        for (qsizetype i = 1; i < t.size(); ++i) {
            if (t[i] != QLatin1Char('"')) {
                value += t[i];
            } else if (i + 1 < t.size() && t[i + 1] == QLatin1Char('"')) {
                // A doubled quote adds one quote and steps over the second.
                value += t[i++];
            } else {
                const QString rest = t.mid(i + 1).trimmed();
                // After the closing quote only blanks or a comment may follow, so a quoted text
                // followed by " x" is read the plain way.
                if ((rest.isEmpty() || rest.startsWith(QLatin1Char(';'))) && textValue(value) == t.left(i + 1))
                    return value;
                break;
            }
        }
    }
    // The plain reading keeps everything up to the first ';', trimmed; a value with no ';' stays
    // whole, its quotes kept.
    return StripIniComment(t);
}

// A whole number, sign and digits only; nullopt for anything else.
std::optional<qint64> wholeNumber(const QString& text) {
    // QString::toLongLong in base 10: "12" and "-3" pass, while "1.0", "1x" and empty text give
    // nullopt. A flag written "1.0" therefore keeps its member.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Leading blanks, an optional sign, digits, at most one point with digits and an
// optional exponent; the first other character ends the number. No number gives 0;
// nullopt only for a magnitude no float can hold.
std::optional<float> pointDecimal(const QString& text) {
    // Builds a canonical text of its own and converts that, so only '.' is a decimal point and any
    // trailing text is ignored. "1,5" gives 1, "-.5" gives -0.5, "2.5E3;x" gives 2500, "3e" gives
    // 3 because an exponent without digits is dropped, and "abc" gives 0.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digit = [&](qsizetype at) {
        return at < n && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9');
    };
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    QString number;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        number += text[i++];
    QString whole, fraction;
    while (digit(i))
        whole += text[i++];
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (digit(i))
            fraction += text[i++];
    }
    // With no digit at all, 0 is stored; only a value too large keeps the member.
    if (whole.isEmpty() && fraction.isEmpty())
        return 0.0f;
    // Missing parts become 0, so ".5" converts as "0.5" and "7." as "7.0".
    number += (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') +
              (fraction.isEmpty() ? QStringLiteral("0") : fraction);
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            exponent += text[j++];
        if (digit(j)) {
            while (digit(j))
                exponent += text[j++];
            number += exponent;
        }
    }
    bool ok = false;
    const double d = number.toDouble(&ok);
    // 1e39 fits in a double but exceeds the float range, so it gives nullopt.
    if (!ok || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(d);
}

// Same month and day four years earlier. The day is clamped to the target month's length, so a 29
// February whose year less four is not a leap year, such as 2104, gives 28 February.
QDate fourYearsBack(const QDate& today) {
    const int year = today.year() - 4;
    const int day = std::min(today.day(), QDate(year, today.month(), 1).daysInMonth());
    return QDate(year, today.month(), day);
}

// Stores a value by its key's kind. A value the kind cannot take (no whole number for
// a flag, switch, integer or level; a number outside 16 bits) leaves the member as it is.
void store(const IniField& f, const QString& value, const QDate& today) {
    // `value` has already lost its comment and, for the text kinds, its quoting.
    switch (f.kind) {
    case IniKind::Flag:
        if (const auto n = wholeNumber(value))
            *std::get<bool*>(f.target) = *n != 0;
        break;
    case IniKind::FlagTruth: {
        const QString word = value.trimmed();
        bool ok = false;
        const double d = word.toDouble(&ok);
        if (ok)
            *std::get<bool*>(f.target) = d != 0;
        else if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            *std::get<bool*>(f.target) = true;
        else if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            *std::get<bool*>(f.target) = false;
        break;
    }
    case IniKind::Switch:
    case IniKind::Integer:
    case IniKind::Level:
        // A number outside -32768 to 32767, such as 70000, keeps the member rather than wrapping.
        if (const auto n = wholeNumber(value);
            n && *n >= std::numeric_limits<qint16>::min() && *n <= std::numeric_limits<qint16>::max())
            *std::get<qint16*>(f.target) = static_cast<qint16>(*n);
        break;
    case IniKind::Colour:
        *std::get<RgbTriple*>(f.target) = ParseRgbTriple(value);
        break;
    case IniKind::Decimal:
    case IniKind::Euro:
        // A value with no number gives 0; only one beyond the float range keeps the member.
        if (const auto x = pointDecimal(value))
            *std::get<float*>(f.target) = *x;
        break;
    case IniKind::StartDate:
    case IniKind::EndDate: {
        // The value is not looked at: every chart opens on the four years up to today.
        const QDate date = f.kind == IniKind::StartDate ? fourYearsBack(today) : today;
        // A QDate target takes the date. A QVariant target is given a QDate, which replaces any
        // typed text.
        if (auto* d = std::get_if<QDate*>(&f.target))
            **d = date;
        else
            *std::get<QVariant*>(f.target) = date;
        break;
    }
    case IniKind::Text:
    case IniKind::Word:
        *std::get<QString*>(f.target) = value;
        break;
    }
}

// The last portfolio named in the file becomes both the remembered setting and the active
// portfolio; WriteIniSettings writes the active one back.
void applyValues(const IniSettingsValues& v) {
    MManager::InternetEnabled = v.InternetEnabled;
    MManager::DeletePagesSetting = v.DeletePagesSetting;
    MManager::LastPortfolioSetting = v.LastPortfolio;
    MManager::ActivePortfolioName = v.LastPortfolio;
    MManager::EuroRate = v.EuroRate;
    MManager::ChartSettings = v.Chart;
}

// Written aside and renamed over the old file, so a failure never leaves the user without one.
// No bytes (no Windows-1252 encoder) keeps the old file rather than an empty one.
Result replaceFile(const QString& path, const QByteArray& bytes) {
    if (bytes.isEmpty())
        return Result::failure(
            QStringLiteral("Impossibile scrivere il file %1: il testo non può essere codificato").arg(path));
    return ReplaceFile(path, bytes);
}

} // namespace

// Only a value that contains ';' is trimmed here; parseInto passes values already trimmed.
QString StripIniComment(const QString& text) {
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? text : text.left(semicolon).trimmed();
}

// Each line is the key, '=', the value, the field's padding of blanks and its comment, as in
// "Valore Euro=1936.27" followed by 39 blanks and its comment. A blank line separates the sections
// and ends the file.
QByteArray FormatIniSettings(const IniSettingsValues& values) {
    IniSettingsValues v = values; // the field table points into a copy it may not change
    const std::vector<IniField> fields = iniFields(v);
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    int section = -1;
    for (const IniField& f : fields) {
        if (f.section != section) {
            // No blank line comes before the first header.
            if (section >= 0)
                text += crlf;
            section = f.section;
            text += QLatin1String(SectionHeaders[section]) + crlf;
        }
        text += QString::fromUtf16(f.key) + QLatin1Char('=') + valueText(f) +
                QString(f.spaces, QLatin1Char(' ')) + QString::fromUtf16(f.comment) + crlf;
    }
    text += crlf;
    // Lines end in CRLF. replaceFile refuses the empty result of an encoding that could not be
    // done.
    return ToWindows1252(text);
}

namespace {
// Stores the file's values over `v`; `found` tells, per field, whether the file holds its key.
void parseInto(IniSettingsValues& v, const QByteArray& fileBytes, const QDate& today, std::vector<bool>* found) {
    // Splits the decoded text at each CR or LF on its own, so a CRLF leaves an empty line between,
    // which is skipped for lacking '='. Headers are never looked at, so a key is matched by its
    // name alone wherever it stands. Lines without a known key are skipped, and a key given twice
    // keeps its last value.
    const std::vector<IniField> fields = iniFields(v);
    if (found)
        found->assign(fields.size(), false);
    const QHash<QString, int>& index = keyIndex();
    const QString text = FromWindows1252(fileBytes);
    qsizetype start = 0;
    // "<=" lets a last line with no line end after it be read too; an empty text yields one empty
    // line.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        start = end + 1;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The key is trimmed and lower-cased before the lookup, so " VALORE EURO =2" matches.
        const auto key = index.constFind(line.left(equals).trimmed().toString().toLower());
        if (key == index.cend())
            continue;
        const IniField& field = fields[*key];
        // Everything after the first '=' is the value, so a value may itself contain '='.
        const QString written = line.mid(equals + 1).trimmed().toString();
        // Text and Word values get the quote-aware reading; every other kind is cut at the first
        // ';'.
        store(field,
              field.kind == IniKind::Text || field.kind == IniKind::Word ? readTextValue(written)
                                                                          : StripIniComment(written),
              today);
        // Marked even when store kept the member, so a key that is present but unreadable does not
        // count as missing.
        if (found)
            (*found)[size_t(*key)] = true;
    }
}
} // namespace

// Keys the file lacks keep the values of a default-constructed IniSettingsValues; empty bytes give
// those values throughout.
IniSettingsValues ParseIniSettings(const QByteArray& fileBytes, const QDate& today) {
    IniSettingsValues v;
    parseInto(v, fileBytes, today, nullptr);
    return v;
}

// Parses only the file's complete lines. It then copies each key the file lacks from the built-in
// file, parsed with the same `today`, and counts those keys in missingKeys.
CompletedIniSettings CompleteIniSettings(const QByteArray& fileBytes, const QDate& today) {
    CompletedIniSettings r;
    std::vector<bool> found;
    // A last line without its line end may be cut inside its value ("=2" of "=20"): it counts as
    // missing, like the lines after it.
    const qsizetype kept = std::max(fileBytes.lastIndexOf('\n'), fileBytes.lastIndexOf('\r')) + 1;
    // For the bytes "A=1\r\nB=2" the last LF is at 4, so bytes 0 to 4 are parsed and B counts as
    // missing. A file with no line end at all gives kept 0, and every key is missing.
    parseInto(r.values, fileBytes.left(kept), today, &found);
    // Should the resource be absent, ParseIniSettings of empty bytes still gives the struct's
    // defaults.
    IniSettingsValues delivered = ParseIniSettings(DefaultIniSettingsFile(), today);
    const std::vector<IniField> to = iniFields(r.values);
    const std::vector<IniField> from = iniFields(delivered);
    for (size_t i = 0; i < to.size(); ++i) {
        if (found[i])
            continue;
        ++r.missingKeys;
        // Both tables come from iniFields, so position i is the same key with the same variant
        // alternative in each. The lambda's pointer type selects that alternative in `from` and
        // copies the delivered value over the member.
        std::visit([&](auto* target) { *target = *std::get<decltype(target)>(from[i].target); }, to[i].target);
    }
    return r;
}

// Read from the Qt resource system; empty bytes when the resource is absent.
QByteArray DefaultIniSettingsFile() {
    QFile f(QStringLiteral(":/settings/Velantis.INI"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// appFolder is joined to the name without a separator, so it must already end in one. An existing
// file whose name differs only in case is used as found.
QString IniSettingsPath(const QString& appFolder) {
    const QString found = FindFileNoCase(appFolder, FileName);
    return found.isEmpty() ? appFolder + FileName : found;
}

namespace MManager {

// Makes sure a file exists, reads it and applies the values read or the delivered ones. It warns
// only when keys were filled in or the read failed.
void ReadIniSettings() {
    // Taken from the clock seam, so a test can fix the day that the chart dates are set to.
    const QDate today = Seams::clock().today();
    const QString path = IniSettingsPath(AppFolder);
    if (!QFileInfo::exists(path))
        (void)WriteNewFile(path, DefaultIniSettingsFile()); // a failure is reported by the read below
    // Bounded by MaxIniSettingsBytes; a failure carries a reason that is shown in the message
    // below.
    const RegularFileRead file = ReadRegularFile(path, MaxIniSettingsBytes);
    Dialogs::Message m;
    m.title = QStringLiteral("Applicazione Velantis ...");
    m.icon = Dialogs::Icon::Exclamation;
    if (file.result) {
        // A file cut short or emptied (a full disk, a killed write) loses none of the settings it lacks.
        const CompletedIniSettings read = CompleteIniSettings(file.bytes, today);
        // Applied before any message, so the settings are in force whether or not the warning is
        // seen.
        applyValues(read.values);
        if (read.missingKeys == 0)
            return;
        m.text = QStringLiteral("Il file delle impostazioni ") + path +
                 QStringLiteral(" era incompleto: le impostazioni mancanti sono state completate con quelle "
                                "predefinite.");
    } else {
        // The unreadable file is left as it is, and the delivered settings are used for this run.
        applyValues(ParseIniSettings(DefaultIniSettingsFile(), today));
        m.text = QStringLiteral("Impossibile leggere il file delle impostazioni ") + path + QStringLiteral(" (") +
                 file.reason + QStringLiteral("). Verranno usate le impostazioni predefinite.");
    }
    Seams::dialogs().messageBox(m);
}

// Gathers the globals into one value set, writes the whole file over the old one, then removes
// other-case copies of its name.
Result WriteIniSettings() {
    if (AppFolder.isEmpty())
        return Result::success(); // start-up never ran: there is no data folder to write to
    IniSettingsValues v;
    v.InternetEnabled = InternetEnabled;
    v.DeletePagesSetting = DeletePagesSetting;
    // The active portfolio is remembered as the last one, not LastPortfolioSetting.
    v.LastPortfolio = ActivePortfolioName; // the portfolio open at exit
    v.EuroRate = EuroRate;
    v.Chart = ChartSettings;
    // A failed write returns before any other file is removed.
    if (const Result r = replaceFile(AppFolder + FileName, FormatIniSettings(v)); !r)
        return r;
    // A name that differs only in case is this file as written on Windows: one file stays.
    const QStringList names = QDir(AppFolder).entryList(QDir::Files | QDir::Hidden);
    // Hidden files are included; a removal that fails goes unreported.
    for (const QString& name : names)
        if (name != FileName && name.compare(FileName, Qt::CaseInsensitive) == 0)
            QFile::remove(AppFolder + name);
    return Result::success();
}

} // namespace MManager

// Exposes the chart part of the table, sections 1 to 4 in write order. The targets point into
// `chart`, which must outlive the returned fields.
std::vector<ChartSettingsField> ChartSettingsFields(ChartSettingsRecord& chart) {
    std::vector<ChartSettingsField> out;
    for (const IniField& f : chartFields(chart))
        out.push_back({QString::fromUtf16(f.key), chartFieldKind(f), f.target});
    return out;
}
