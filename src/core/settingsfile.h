#pragma once
// The settings file "Velantis.INI": four start-up values and every setting of
// the three line charts, read once at start and rewritten whole at exit.
// The file keeps the layout of files written on Windows, so one can be copied either way:
// Windows-1252, CRLF line ends, numbers with a decimal point, fixed spacing and comments per key.
// A ";" starts a line's comment, so a text holding one (or opening with a quote) is written
// between quotes, a quote inside it doubled; any other value reads up to its first ";".

#include "core/converters.h"
#include "core/result.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <QVariant>
#include <variant>
#include <vector>

class QByteArray;

// One member per key of the file, named after the key. Words are the Italian
// style words of the line charts (see core/converters.h); levels are thickness
// levels for ThicknessToWidth.
struct ChartStyleSettingsRecord {
    RgbTriple ColoreBordoGrafico;
    QString TipoLineaBordoGrafico;        // frame style
    qint16 SpessoreLineaBordoGrafico = 0; // thickness level 0-8
    RgbTriple ColoreStitoloGrafico;
    QString PosizioneLegenda; // legend position
    RgbTriple ColoreBordoLegenda;
    QString TipoLineaBordoLegenda;        // frame style
    qint16 SpessoreLineaBordoLegenda = 0; // thickness level 0-8
    RgbTriple ColoreStitoloLegenda;
    qint16 SpessoreLineaAsseX = 0; // thickness level 0-8
    RgbTriple ColoreAsseX;
    bool GiustificazioneEtichettaAsseX = false;
    QString EstensioneLineeAsseX;  // tick style
    qint16 SpessoreLineaAsseY = 0; // thickness level 0-8
    RgbTriple ColoreAsseY;
    bool GiustificazioneEtichettaAsseY = false;
    QString EstensioneLineeAsseY; // tick style
    bool GrigliaOrizzontale = false;
    bool GrigliaVerticale = false;
    RgbTriple ColoreLineePrincipaliGrigliaX;
    RgbTriple ColoreLineePrincipaliGrigliaY;
    RgbTriple ColoreLineeSecondarieGrigliaY;
    bool operator==(const ChartStyleSettingsRecord&) const = default;
};

struct Study1SettingsRecord {
    bool Legenda = false;
    qint16 ValoriPerEtichettaAsseX = 0;
    qint16 ValoriPerLineaAsseX = 0;
    qint16 ValoriPerEtichettaAsseY = 0;
    qint16 ValoriPerLineaAsseY = 0;
    bool ScalaAsseYAutomatica = false;
    float ValoreMassimoScalaAsseY = 0;
    float ValoreMinimoScalaAsseY = 0;
    qint16 NumeroDivisioniPrincipaliAsseY = 0;
    qint16 NumeroDivisioniSecondarieAsseY = 0;
    bool Operazioni = false;
    QString GestoreTitolo; // basket
    QString NomeTitolo;    // security name
    QDate DataInizio;
    QDate DataFine;
    QString Dato;               // data kind
    QString Mancanti;           // missing days
    QString EstremiLineaTitolo; // pen cap
    RgbTriple ColoreLineaTitolo;
    QString StileLineaTitolo;       // pen style
    qint16 SpessoreLineaTitolo = 0; // thickness level 0-8
    QString SimboloOperazioni;      // symbol
    RgbTriple ColoreSimboliOperazioni;
    qint16 SpessoreSimboliOperazioni = 0;
    qint16 DimensioneSimboliOperazioni = 0;
    bool LineaMedia = false;
    QString StileLineaMedia; // pen style
    bool LineaRegressione = false;
    QString StileLineaRegressione; // pen style
    bool LineaMassimo = false;
    QString StileLineaMassimo; // pen style
    bool LineaMinimo = false;
    QString StileLineaMinimo; // pen style
    bool LineaDeviazione = false;
    QString StileLineaDeviazione; // pen style
    RgbTriple ColoreLineeStatisticheSTD;
    qint16 SpessoreLineeStatisticheSTD = 0; // thickness level 0-8
    bool LineaMediaMobile1 = false;
    qint16 NumeroGiorniMediaMobile1 = 0;
    RgbTriple ColoreMediaMobile1;
    QString StileMediaMobile1;       // pen style
    qint16 SpessoreMediaMobile1 = 0; // thickness level 0-8
    bool LineaMediaMobile2 = false;
    qint16 NumeroGiorniMediaMobile2 = 0;
    RgbTriple ColoreMediaMobile2;
    QString StileMediaMobile2;       // pen style
    qint16 SpessoreMediaMobile2 = 0; // thickness level 0-8
    bool LineaMediaMobile3 = false;
    qint16 NumeroGiorniMediaMobile3 = 0;
    RgbTriple ColoreMediaMobile3;
    QString StileMediaMobile3;       // pen style
    qint16 SpessoreMediaMobile3 = 0; // thickness level 0-8
    bool operator==(const Study1SettingsRecord&) const = default;
};

struct Study2SettingsRecord {
    bool Legenda2 = false;
    qint16 ValoriPerEtichettaAsseX2 = 0;
    qint16 ValoriPerLineaAsseX2 = 0;
    qint16 ValoriPerEtichettaAsseY2 = 0;
    qint16 ValoriPerLineaAsseY2 = 0;
    bool ScalaAsseYAutomatica2 = false;
    float ValoreMassimoScalaAsseY2 = 0;
    float ValoreMinimoScalaAsseY2 = 0;
    qint16 NumeroDivisioniPrincipaliAsseY2 = 0;
    qint16 NumeroDivisioniSecondarieAsseY2 = 0;
    bool Operazioni2 = false;
    QString GestoreTitolo2; // basket
    QString NomeTitolo2;    // security name
    QDate DataInizio2;
    QDate DataFine2;
    QString Dato2;               // data kind
    QString Mancanti2;           // missing days
    QString EstremiLineaTitolo2; // pen cap
    RgbTriple ColoreLineaTitolo2;
    QString StileLineaTitolo2;       // pen style
    qint16 SpessoreLineaTitolo2 = 0; // thickness level 0-8
    bool operator==(const Study2SettingsRecord&) const = default;
};

struct MultiChartSettingsRecord {
    bool Legenda3 = false;
    qint16 ValoriPerEtichettaAsseX3 = 0;
    qint16 ValoriPerLineaAsseX3 = 0;
    qint16 ValoriPerEtichettaAsseY3 = 0;
    qint16 ValoriPerLineaAsseY3 = 0;
    bool ScalaAsseYAutomatica3 = false;
    float ValoreMassimoScalaAsseY3 = 0;
    float ValoreMinimoScalaAsseY3 = 0;
    qint16 NumeroDivisioniPrincipaliAsseY3 = 0;
    qint16 NumeroDivisioniSecondarieAsseY3 = 0;
    bool Operazioni3 = false;
    QVariant DataInizioGraficoMultiplo; // a QDate, or the date as typed in the options dialog
    QVariant DataFineGraficoMultiplo;   // a QDate, or the date as typed in the options dialog
    QString DatoGraficoMultiplo;        // data kind
    QString MancantiGraficoMultiplo;    // missing days
    QString StileLineaTitoli;           // pen style
    qint16 SpessoreLineaTitoli = 0;     // thickness level 0-8
    QString EstremiLineaTitoli;         // pen cap
    QString GestoreTitoloM1;            // basket
    QString NomeTitoloM1;               // security name
    RgbTriple ColoreLineaTitoloM1;
    QString GestoreTitoloM2; // basket
    QString NomeTitoloM2;    // security name
    RgbTriple ColoreLineaTitoloM2;
    QString GestoreTitoloM3; // basket
    QString NomeTitoloM3;    // security name
    RgbTriple ColoreLineaTitoloM3;
    QString GestoreTitoloM4; // basket
    QString NomeTitoloM4;    // security name
    RgbTriple ColoreLineaTitoloM4;
    QString GestoreTitoloM5; // basket
    QString NomeTitoloM5;    // security name
    RgbTriple ColoreLineaTitoloM5;
    QString GestoreTitoloM6; // basket
    QString NomeTitoloM6;    // security name
    RgbTriple ColoreLineaTitoloM6;
    QString GestoreTitoloM7; // basket
    QString NomeTitoloM7;    // security name
    RgbTriple ColoreLineaTitoloM7;
    QString GestoreTitoloM8; // basket
    QString NomeTitoloM8;    // security name
    RgbTriple ColoreLineaTitoloM8;
    QString GestoreTitoloM9; // basket
    QString NomeTitoloM9;    // security name
    RgbTriple ColoreLineaTitoloM9;
    QString GestoreTitoloM10; // basket
    QString NomeTitoloM10;    // security name
    RgbTriple ColoreLineaTitoloM10;
    QString GestoreTitoloM11; // basket
    QString NomeTitoloM11;    // security name
    RgbTriple ColoreLineaTitoloM11;
    QString GestoreTitoloM12; // basket
    QString NomeTitoloM12;    // security name
    RgbTriple ColoreLineaTitoloM12;
    bool operator==(const MultiChartSettingsRecord&) const = default;
};

struct ChartSettingsRecord {
    ChartStyleSettingsRecord ChartStyleSettings; // [Grafici]
    Study1SettingsRecord Study1Settings;         // [Studio Grafico]
    Study2SettingsRecord Study2Settings;         // [Studio Grafico 2]
    MultiChartSettingsRecord MultiChartSettings; // [Grafico Multiplo]
    bool operator==(const ChartSettingsRecord&) const = default;
};

// One key of the four chart sections as an editor sees it: what kind of value it holds and where
// it lives in a ChartSettingsRecord. The file's own table is the one source of these pairs.
enum class ChartFieldKind {
    Flag,      // bool
    Integer,   // qint16 (counts and thickness levels)
    Decimal,   // float
    Colour,    // RgbTriple
    Date,      // QDate
    TypedDate, // QVariant: a QDate, or the date as typed
    Text,      // QString
    Word       // QString, one of a list's upper-case words
};
using ChartFieldMember = std::variant<bool*, qint16*, float*, QString*, RgbTriple*, QDate*, QVariant*>;
struct ChartSettingsField {
    QString key;
    ChartFieldKind kind;
    ChartFieldMember member; // into the record given to ChartSettingsFields
};
// Every key of [Grafici], [Studio Grafico], [Studio Grafico 2] and [Grafico Multiplo] in file
// order, with its member in `chart`.
std::vector<ChartSettingsField> ChartSettingsFields(ChartSettingsRecord& chart);

// Everything the file carries, as one value; ReadIniSettings copies it into MManager.
struct IniSettingsValues {
    qint16 InternetEnabled = 0;
    qint16 DeletePagesSetting = 0;
    QString LastPortfolio;
    float EuroRate = 0;
    ChartSettingsRecord Chart;
    bool operator==(const IniSettingsValues&) const = default;
};

// The file's text for the given values, byte for byte in the layout above.
QByteArray FormatIniSettings(const IniSettingsValues& values);
// The values a file's bytes give, starting from the initial values (0, empty, unset).
// The date keys act by presence: a start date becomes `today` four years back
// (28 February for a 29 February), an end date `today`.
IniSettingsValues ParseIniSettings(const QByteArray& fileBytes, const QDate& today);
// What a settings file gives once the keys it lacks have taken the delivered default; the keys it
// holds keep what ParseIniSettings makes of them. A last line without its line end is taken as
// lacking: the file may have been cut inside its value.
struct CompletedIniSettings {
    IniSettingsValues values;
    int missingKeys = 0;
};
CompletedIniSettings CompleteIniSettings(const QByteArray& fileBytes, const QDate& today);
// The part before the first ";", trimmed; a text without ";" unchanged.
QString StripIniComment(const QString& text);
// The default file shipped with the program.
QByteArray DefaultIniSettingsFile();
// Far above any real settings file; a larger one is refused unread.
inline constexpr qint64 MaxIniSettingsBytes = 1024 * 1024;
// AppFolder's settings file: "Velantis.INI", or an existing file whose name differs only in case.
QString IniSettingsPath(const QString& appFolder);

namespace MManager {
// Reads AppFolder's settings file into the start-up values and ChartSettings (core/mmanager.h).
// A missing file is installed again from the shipped default and read; an
// unreadable one (a special file, one larger than MaxIniSettingsBytes) leaves the
// default values in memory and is reported. Keys the file lacks take their delivered
// default, and the user is told once.
void ReadIniSettings();
// Replaces the file whole (ReplacedFile, core/files.h) by one written from the values in
// memory; a failure leaves the previous file and names it in the result.
Result WriteIniSettings();
} // namespace MManager
