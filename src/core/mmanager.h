#pragma once
// The process-wide state of the program, each variable under its own name.
// Windows exchange requests and answers through it (chooser, date picker,
// folder chooser, record filter), as the rest of the program expects.

#include "core/mainform.h"
#include "core/pagetable.h"

#include <QString>
#include <QDateTime>
#include <QVariant>
#include <QtGlobal>

struct DownloadOptions {
    qint16 MinutiIntAgg = 0;
    bool DwnldPagina1 = false, DwnldPagina2 = false, DwnldPagina3 = false, DwnldPagina4 = false,
         DwnldPagina5 = false;
    bool Converti = false, Importa = false, TestAllarmi = false, CancellaHTML = false, CancellaTXT = false;
    QString SocFondi1, SocFondi2, SocFondi3, SocFondi4, SocFondi5;
    bool DwnldYahooM30 = false, DwnldYahooMid = false, DwnldYahooMNM = false, DwnldYahooMib = false,
         DwnldYahooDAX = false, DwnldYahooCAC = false, DwnldYahooFTS = false, DwnldYahooNAS = false,
         DwnldYahooDJI = false;
};

struct HelpLevelFlags {
    bool FlagIntro = false;
    bool FlagLivello1 = false, FlagLivello2 = false, FlagLivello3 = false;
};

struct MetaStockOptions {
    QString DirMs;
    bool FlagWindowMS = false;
    bool FlagImportAll = false;
    QString NumPeriodiAgg;
    bool FlagVerSplit = false;
    bool FlagCreaNuovi = false;
};

namespace MManager {

// Paths, databases and texts fixed by start-up.
inline QString CommandLineText; // never logged or shown: it may hold the access password
inline QString AppFolder;       // with a trailing "/"
inline QString DownloadFolder;  // with a trailing "/"
inline QString DataDatabasePath;
inline QString ConfigDatabasePath;
inline QString DatabasePassword;
inline QString AccessPassword; // the stored hash of the access password
inline QString MainCaption;
inline MainFormHost* MainForm = nullptr;
inline PageTableSlots PageTable; // the download page slots 1 to 25, from "Dwnlpage.cfg"

// Start-up values of the settings file (core/settingsfile.h; ChartSettings is there too).
inline qint16 InternetEnabled = 0; // non-zero lets the download commands fetch pages
inline qint16 DeletePagesSetting = 0; // kept for the file only
inline QString LastPortfolioSetting; // "Ultimo Portafoglio" as read; copied into ActivePortfolioName
inline float EuroRate = 0; // offered as the divisor of the quote range adjustment

// Option blocks copied from the configuration database.
inline DownloadOptions Download;
inline HelpLevelFlags HelpLevels;
inline MetaStockOptions MetaStock;

// State that start-up initialises and other windows change.
inline QString ChosenFolder;
inline bool ChildWindowOpen = false;
inline qint32 ActivePortfolioRN = 0;
inline QString ActivePortfolioName;
inline QString ActivePortfolioManager;
inline qint32 CurrentSecurityRN = 0;
inline qint16 ChooserCallerCode = 0;
inline qint16 ChartDialogMode = 0;
inline bool ChooserLoaded = false;
inline qint32 ChooserListedRows = 0, ChooserListedPortfolioRN = 0; // a portfolio list's rows and portfolio, set with the chooser's code
inline qint16 Study1WindowOpen = 0, Study2WindowOpen = 0, MultiChartWindowOpen = 0;
inline qint16 PortfolioStatsWindowOpen = 0, CompositionWindowOpen = 0, SecurityStatsWindowOpen = 0,
              PerformanceWindowOpen = 0;
inline qint16 SignalsWindowOpen = 0;
inline qint16 AdvancedChartWindowOpen = 0;
inline bool GeneticWindowOpen = false;
inline qint16 CumulativeEquityFlag = 0;
inline qint32 MetaStockBufferCapacity = 0;

// Request-and-answer state that start-up leaves empty.
inline qint16 CalendarCallerCode = 0;
inline QVariant CalendarTarget;
inline qint32 ChosenNodeIndex = 0;
inline QString ChosenSecurityText;
inline QString FilterText;
inline qint16 FolderChooserMode = 0;
inline QDateTime LastCyclicRun;
inline qint16 TipResult = 0;

// Set while a long operation runs, so that a timer tick or a second command
// does not start another long operation inside the first.
inline bool Busy = false;

// Every variable back to its start value (tests start from here).
void ResetState();

} // namespace MManager
