#pragma once
// The quote of one security on one day, shown in an information box.

#include <QDate>
#include <QString>

class QLocale;

// The box's text, with numbers written in `locale`.
QString QuoteAtDateText(const QDate& date, qint32 securityRN, const QLocale& locale);
// Shows it in the user's number settings, titled MainCaption.
void ShowQuoteAtDate(const QDate& date, qint32 securityRN);
// The work of the main window's "&Ricerca i Valori di un Titolo ad una certa Data ...":
// a security from the chooser, then a day from the date picker, which shows the quote.
void QuoteLookupCommand();
