#pragma once
// The process-wide state of the program, each variable under its own name.
// Windows exchange requests and answers through it (chooser, date picker,
// folder chooser, record filter), as the rest of the program expects.
//
// Every variable is written once, in MMANAGER_VARIABLES: its type, its name and its start value.
// The list makes both the variables (MManager::Name) and ResetState, so a new variable is reset
// with the others. A variable whose type is a record of another header (the page table, the chart
// settings, the security parameters) joins the list too, and that header is included here.

#include "core/mainform.h"
#include "core/optionrows.h"
#include "core/pagetable.h"
#include "core/recordfilter.h"
#include "core/securityparams.h"
#include "core/settingsfile.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// X(type, name, start value): an empty start value is the type's own (empty text, no date, {}).
// Comments inside the list are /* */: a line comment would swallow the line's continuation.
#define MMANAGER_VARIABLES(X)                                                                       \
    /* Paths, databases and texts fixed by start-up. */                                            \
    X(QString, CommandLineText, ) /* never logged or shown: it may hold the access password */     \
    X(QString, AppFolder, )       /* with a trailing "/" */                                         \
    X(QString, DownloadFolder, )  /* with a trailing "/" */                                         \
    X(QString, DataDatabasePath, )                                                                  \
    X(QString, ConfigDatabasePath, )                                                                \
    X(QString, DatabasePassword, )                                                                  \
    X(QString, AccessPassword, ) /* the stored hash of the access password */                       \
    X(QString, MainCaption, )                                                                       \
    X(MainFormHost*, MainForm, nullptr)                                                             \
    X(PageTableSlots, PageTable, ) /* the download page slots 1 to 25, from "Dwnlpage.cfg" */       \
                                                                                                    \
    /* Start-up values of the settings file (core/settingsfile.h). */                              \
    X(qint16, InternetEnabled, 0)    /* non-zero lets the download commands fetch pages */         \
    X(qint16, DeletePagesSetting, 0) /* kept for the file only */                                  \
    X(QString, LastPortfolioSetting, ) /* "Ultimo Portafoglio" as read; copied into ActivePortfolioName */ \
    X(float, EuroRate, 0)            /* offered as the divisor of the quote range adjustment */    \
    X(ChartSettingsRecord, ChartSettings, ) /* the line charts' four groups of the file */         \
                                                                                                    \
    /* Option blocks copied from the configuration database (core/optionrows.h). */                \
    X(DownloadOptions, Download, )                                                                  \
    X(HelpLevelFlags, HelpLevels, )                                                                 \
    X(MetaStockOptions, MetaStock, )                                                                \
                                                                                                    \
    /* The parameters of the security loaded last (core/securityparams.h). */                      \
    X(SecurityParamsRecord, SecurityParams, )                                                       \
                                                                                                    \
    /* State that start-up initialises and other windows change. */                                \
    X(QString, ChosenFolder, )                                                                      \
    X(bool, ChildWindowOpen, false)                                                                 \
    X(qint32, ActivePortfolioRN, 0)                                                                 \
    X(QString, ActivePortfolioName, )                                                               \
    X(QString, ActivePortfolioManager, )                                                            \
    X(qint32, CurrentSecurityRN, 0)                                                                 \
    X(qint16, ChooserCallerCode, 0)                                                                 \
    X(qint16, ChartDialogMode, 0)                                                                   \
    X(bool, ChooserLoaded, false)                                                                   \
    X(qint32, ChooserListedRows, 0) /* a portfolio list's rows, set with the chooser's code */      \
    X(qint32, ChooserListedPortfolioRN, 0) /* and the portfolio that list shows */                  \
    X(qint16, Study1WindowOpen, 0)                                                                  \
    X(qint16, Study2WindowOpen, 0)                                                                  \
    X(qint16, MultiChartWindowOpen, 0)                                                              \
    X(qint16, PortfolioStatsWindowOpen, 0)                                                          \
    X(qint16, CompositionWindowOpen, 0)                                                             \
    X(float, CompositionTolerance, 0) /* the composition's differences beyond it show dark red */   \
    X(qint16, SecurityStatsWindowOpen, 0)                                                           \
    X(qint16, PerformanceWindowOpen, 0)                                                             \
    X(QString, GridClipText, ) /* the selection last copied from an analysis grid */                 \
    X(qint16, SignalsWindowOpen, 0)                                                                 \
    X(qint16, AdvancedChartWindowOpen, 0)                                                           \
    X(bool, GeneticWindowOpen, false)                                                               \
    X(qint16, CumulativeEquityFlag, 0)                                                              \
    X(qint32, MetaStockBufferCapacity, 0)                                                           \
                                                                                                    \
    /* Request-and-answer state that start-up leaves empty. */                                     \
    X(qint16, CalendarCallerCode, 0)                                                                \
    X(QVariant, CalendarTarget, )                                                                   \
    X(qint32, ChosenNodeIndex, 0)                                                                   \
    X(quint64, ChosenNodeReading, 0) /* the chooser's tree reading ChosenNodeIndex counts in */     \
    X(QString, ChosenSecurityText, )                                                                \
    X(FilterFields, FilterSourceRecordset, ) /* the grid's columns offered to the record filter */ \
    X(FilterConditions, FilterText, ) /* the record filter's answer; empty for none */          \
    X(qint16, FolderChooserMode, 0)                                                                 \
    X(QDateTime, LastCyclicRun, )                                                                   \
    X(qint16, TipResult, 0)                                                                         \
                                                                                                    \
    /* Set while a long operation runs, so that a timer tick or a second command does not */     \
    /* start another long operation inside the first. */                                           \
    X(bool, Busy, false)

namespace MManager {

#define MMANAGER_DECLARE(Type, Name, ...) inline Type Name{__VA_ARGS__};
MMANAGER_VARIABLES(MMANAGER_DECLARE)
#undef MMANAGER_DECLARE

// Every variable back to its start value (tests start from here).
void ResetState();

} // namespace MManager
