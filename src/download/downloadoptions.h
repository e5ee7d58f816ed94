#pragma once
// The download options as the options window edits them: the download columns of the
// TradingSystems row (core/optionrows.h) and their copy in MManager::Download.

#include "core/optionrows.h"
#include "core/result.h"

#include <array>
#include <optional>
#include <QString>
#include <QStringList>

// The nineteen flags in the order of the window's check boxes: the five newspaper pages, the
// five actions (convert, import, delete html, delete txt, alarm tests), the nine Yahoo files.
using DownloadFlag = bool DownloadOptions::*;
inline constexpr int kDownloadFlagCount = 19;
extern const std::array<DownloadFlag, kDownloadFlagCount> kDownloadFlags;

// The items of fund-company list `combo` (1 to 5), the empty item first.
QStringList FundCompanyItems(int combo);

// Rereads the minutes and the flags of the row into MManager::Download (the companies in memory
// stay as they are) and gives the whole row; nothing when there is none or it cannot be read
// (`failure`, when given, then says why).
std::optional<DownloadOptions> ReloadDownloadOptions(QString* failure = nullptr);

// What the window's controls hold.
struct DownloadOptionsForm {
    QString minutes;
    std::array<bool, kDownloadFlagCount> flags{};
    std::array<QString, 5> companies;
};
// The controls into MManager::Download (the minutes read by ReadTypedWholeNumber, kept when they do
// not convert; the
// companies as typed) and into the row (the companies trimmed, one blank for none). MManager
// takes the values also when the row refuses them.
Result StoreDownloadOptions(const DownloadOptionsForm& form);
