#pragma once
// The one-row option tables of the configuration database: TradingSystems (the download options
// and the stored hash of the access password) and Preferenze (the help levels and the MetaStock
// update options). Start-up copies them into MManager; the option windows read and write them
// through these functions only. Each reader gives nothing when the row cannot be read, and then
// `failure`, when given, says why; nothing without a failure is a table without a row. Each writer
// fails when the table has no row to write (IsRecordGone, core/statement.h).

#include "core/result.h"

#include <QString>
#include <QtGlobal>
#include <optional>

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

// TradingSystems: the download options and the access password's stored hash ("Default").
struct TradingSystemsRow {
    DownloadOptions download;
    QString accessPasswordHash;
};
std::optional<TradingSystemsRow> ReadTradingSystemsRow(QString* failure = nullptr);
// Only the download columns of the first row, each bound; "Default" is left as it is.
Result WriteDownloadOptions(const DownloadOptions& options);

// Preferenze's help flags, with the RN of the row they came from, so a window writes back the
// same row it showed.
struct HelpLevelsRow {
    qint64 RN = 0;
    HelpLevelFlags flags;
};
std::optional<HelpLevelsRow> ReadHelpLevels(QString* failure = nullptr);
// Only the four help flags of row `rn`; the MetaStock fields of the row are left as they are.
Result WriteHelpLevels(qint64 rn, const HelpLevelFlags& flags);

// Preferenze's MetaStock fields (the first row).
std::optional<MetaStockOptions> ReadMetaStockOptions(QString* failure = nullptr);
// Only the MetaStock fields of the first row; the help flags are left as they are.
Result WriteMetaStockOptions(const MetaStockOptions& options);
