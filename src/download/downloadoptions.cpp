/*
 * Maps the options window's check boxes onto DownloadOptions members, builds the fund-company
 * lists, and moves the download columns between the TradingSystems row and MManager::Download.
 * kDownloadFlags is the index-to-member table that both reload and store go through. Store writes
 * memory first and then the row, which starts as a copy of that memory.
 */
#include "download/downloadoptions.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/numbertext.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Index i is the window's i-th check box. StoreDownloadOptions copies form.flags[i] through this
// entry, so changing the order changes which box sets which option.
const std::array<DownloadFlag, kDownloadFlagCount> kDownloadFlags = {
    &DownloadOptions::DwnldPagina1,  &DownloadOptions::DwnldPagina2,  &DownloadOptions::DwnldPagina3,
    &DownloadOptions::DwnldPagina4,  &DownloadOptions::DwnldPagina5,  &DownloadOptions::Converti,
    &DownloadOptions::Importa,       &DownloadOptions::CancellaHTML,  &DownloadOptions::CancellaTXT,
    &DownloadOptions::TestAllarmi,   &DownloadOptions::DwnldYahooM30, &DownloadOptions::DwnldYahooMid,
    &DownloadOptions::DwnldYahooMNM, &DownloadOptions::DwnldYahooMib, &DownloadOptions::DwnldYahooDAX,
    &DownloadOptions::DwnldYahooCAC, &DownloadOptions::DwnldYahooFTS, &DownloadOptions::DwnldYahooNAS,
    &DownloadOptions::DwnldYahooDJI,
};

namespace {
// The fund companies as the fund pages name them, in alphabetical order.
const char* const kCompanies[] = {
    "Agora Inv",  "Alpi Fondi", "Anima",      "Arca",       "Aureo Gest", "Azimut Ges",  "BancoPosta",
    "Bco Napoli", "Bim Interm", "Bipiemme",   "BNL Gest",   "BNPParibas", "BPL Fondic",  "BS Gestif",
    "CA Ass Man", "Capitalges", "Cisalpina",  "Consultinv", "Cr Suisse",  "Deut Bank",   "Effe Gest",
    "Epsilon",    "Eptafund",   "Ersel Asset", "Euroconsul", "Euromobil", "F Alleanza",  "F&F Fondi",
    "Fideur Fon", "Gesti Re",   "Gestielle",  "Gestnord",   "Grifogest",  "I Inv Man",   "Investar",
    "Investitor", "Kairos Par", "Leonardo",   "MC Gest",    "Mediolanum", "MontePasch",  "Nextra Inv",
    "Prime Merr", "Primegest",  "Ras Asset",  "RoloPioner", "Romagest",   "Sai Invest",  "SG Ass Man",
    "Sogepo",     "SPaolo Imi", "UniCredit",  "Vegagest",   "Zenit Fond", "Zurich Inv",
};
// The third list is older: some companies it lacks, others it still has.
const char* const kThirdListWithout[] = {"Investar", "MontePasch", "Nextra Inv", "SG Ass Man", "UniCredit", "Vegagest"};
const char* const kThirdListWith[] = {"Comit As M", "Ducato Ges", "Fondinvest", "G I Gest",
                                      "Gesticredi", "Gestivenet", "Intesa Ass", "Spazio Fin"};
} // namespace

// The 55 common names come first. List 3 removes six of them and adds eight, giving 57, then sorts
// them without regard to case. Any other combo keeps the common names in their listed order.
QStringList FundCompanyItems(int combo) {
    QStringList items;
    for (const char* c : kCompanies)
        items.append(QString::fromUtf8(c));
    if (combo == 3) {
        for (const char* c : kThirdListWithout)
            items.removeOne(QString::fromUtf8(c));
        for (const char* c : kThirdListWith)
            items.append(QString::fromUtf8(c));
        std::sort(items.begin(), items.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    // The empty item is added after the sort, so it always sits at index 0. The lists then hold 56
    // items, or 58 for list 3.
    items.prepend(QString());
    return items;
}

std::optional<DownloadOptions> ReloadDownloadOptions(QString* failure) {
    const auto row = ReadTradingSystemsRow(failure);
    // When the row cannot be read, MManager::Download is left untouched.
    if (!row)
        return std::nullopt;
    DownloadOptions& memory = MManager::Download;
    // Only the minutes and the nineteen flags are copied into memory. The returned row still
    // carries its own companies for the caller.
    memory.MinutiIntAgg = row->download.MinutiIntAgg;
    for (DownloadFlag f : kDownloadFlags)
        memory.*f = row->download.*f;
    return row->download;
}

Result StoreDownloadOptions(const DownloadOptionsForm& form) {
    DownloadOptions& memory = MManager::Download;
    if (const auto minutes = ReadTypedWholeNumber(form.minutes))
        memory.MinutiIntAgg = *minutes;
    for (int i = 0; i < kDownloadFlagCount; ++i)
        memory.*kDownloadFlags[i] = form.flags[i];
    QString* companies[] = {&memory.SocFondi1, &memory.SocFondi2, &memory.SocFondi3, &memory.SocFondi4,
                            &memory.SocFondi5};
    // The copy is taken after the minutes and flags are set, so the row gets the same values. Only
    // the companies are then made to differ.
    DownloadOptions row = memory;
    QString* rowCompanies[] = {&row.SocFondi1, &row.SocFondi2, &row.SocFondi3, &row.SocFondi4, &row.SocFondi5};
    for (int k = 0; k < 5; ++k) {
        *rowCompanies[k] = ValueOrSpace(form.companies[k]).toString();
        *companies[k] = form.companies[k]; // the fund download trims it before use
    }
    // A failed write leaves memory holding the new values. ReloadDownloadOptions would bring back
    // the row's minutes and flags, but not its companies.
    return WriteDownloadOptions(row);
}
