#pragma once
// The parsers of the downloaded pages: each reads one file of the download folder and writes the
// quotes of the securities it names, through the context of the import that calls it. They
// create no security and report nothing: a line they cannot use is passed over.

#include "core/quotestore.h"

#include <optional>
#include <QDate>
#include <QSqlDatabase>
#include <QString>

// What the parsers of one import share: the look-up of a security by its ticker and the writing
// of quotes, each a statement prepared once for the whole import.
class PageImportContext {
public:
    explicit PageImportContext(QSqlDatabase db);
    // The security whose Ticker2 (newspaper pages) or Ticker3 (Yahoo files) equals `ticker`
    // without regard to case, or 0.
    qint32 securityByTicker2(const QString& ticker) { return store_.findSecurity(2, ticker); }
    qint32 securityByTicker3(const QString& ticker) { return store_.findSecurity(3, ticker); }
    // False when the database refuses the row; the parsers then go on with the next line.
    bool write(qint32 rnTitolo, const QDate& day, const QuoteValues& values) {
        return store_.store(rnTitolo, day, values);
    }
    std::optional<StoredQuote> storedQuote(qint32 rnTitolo, const QDate& day) const;

private:
    QSqlDatabase db_;
    QuoteStore store_;
};

// A newspaper page of share prices: the columns fixed by its header, one quote per line of a
// known security, the date carried from line to line (the clock's day at the start).
void PageTitoliS24O(const QString& nomePage, PageImportContext& context);
// A newspaper page of indices: a new day's row takes the value for every price; a stored day keeps
// its opening and volume and widens its low and high.
void PageIndiciS24O(const QString& nomePage, PageImportContext& context);
// A newspaper fund page: the funds of the "italiani" section, net asset value as every price.
void PageFondiS24O(const QString& nomePage, PageImportContext& context);
// A Yahoo quote file: symbol, last, month/day/year date, time, change, open, high, low, volume.
void PageTitoliYahoo(const QString& nomePage, PageImportContext& context);
