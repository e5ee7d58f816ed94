/*
 * Builds the text of one security's quote on one day and starts the lookup that leads to it. The
 * command sets the shared calendar caller code and target day, then opens the date picker. The
 * text is built from one stored quote, with prices, volume and difference written in the given
 * locale.
 */
#include "mainwindow/quotelookup.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/quotestore.h"
#include "core/seams.h"
#include "core/typeddate.h"
#include "core/windowregistry.h"

#include <QLocale>

QString QuoteAtDateText(const QDate& date, qint32 securityRN, const QLocale& locale) {
    const QString head = QStringLiteral("Valori della Quota alla Data ") + date.toString(DayMonthYearFormat);
    const std::optional<StoredQuote> q =
        securityRN != 0 ? FindQuote(DataDatabase(), securityRN, date) : std::nullopt;
    if (!q)
        return head + QStringLiteral(" non trovati !!!");
    // Prices of 10000 and more are shown without decimals.
    const int decimals = q->Chiusura < 10000 ? 3 : 0;
    // The decimals are chosen from the closing price alone and used for all four prices. With a
    // close of 12500 and an open of 9800, both are written without decimals.
    const auto price = [&](double v) { return locale.toString(v, 'f', decimals); };
    // Only the difference drops the group separator; prices and volumes keep the locale's
    // grouping.
    QLocale plain = locale;
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return head + QStringLiteral(" :\n") + QStringLiteral("Apertura = ") + price(q->Apertura) +
           QStringLiteral("    Minimo = ") + price(q->Minimo) + QStringLiteral("    Massimo = ") +
           price(q->Massimo) + QStringLiteral("    Chiusura = ") + price(q->Chiusura) +
           QStringLiteral("    Volumi = ") + locale.toString(q->Volume, 'f', 0) +
           QStringLiteral("    [diff.: ") + plain.toString(q->Differenza, 'f', 2) + QStringLiteral("]");
}

void ShowQuoteAtDate(const QDate& date, qint32 securityRN) {
    ShowInformation(QuoteAtDateText(date, securityRN, QLocale()));
}

void QuoteLookupCommand() {
    // The main window has passed the tip gate and had the security picked.
    if (MManager::CurrentSecurityRN == 0)
        return;
    // The caller code and the starting day are shared state that the date picker reads, so both
    // must be set before it opens.
    MManager::CalendarCallerCode = 4;
    MManager::CalendarTarget = Seams::clock().today();
    ExecRegisteredWindow(QLatin1String(Names::DatePicker));
}
