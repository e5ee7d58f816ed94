#pragma once
// The parsers of the downloaded pages: each reads one file of the download folder and writes the
// quotes of the securities it names, through the context of the import that calls it. They
// create no security: a line they cannot use is passed over, and one with a number field that holds
// no number, or with values that cannot be stored, is kept for the import's message.

#include "core/quotestore.h"

#include <optional>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the parsers of one import share: the look-up of a security by its ticker and the writing
// of quotes, each a statement prepared once for the whole import. A line whose values cannot be
// stored is refused and kept for the import's message, named by the page and line being read.
class PageImportContext {
public:
    explicit PageImportContext(QSqlDatabase db);
    // The line the parser hands over next (1-based) and its page's file name.
    void readingLine(const QString& pageName, qsizetype lineNumber) {
        page_ = pageName;
        line_ = lineNumber;
    }
    // The security whose Ticker2 (newspaper pages) or Ticker3 (Yahoo files) equals `ticker`
    // without regard to case, or 0; 0 also once a read failed (failure()).
    qint32 securityByTicker2(const QString& ticker) { return securityBy(2, ticker); }
    qint32 securityByTicker3(const QString& ticker) { return securityBy(3, ticker); }
    // False when the database refuses the row or a value is one single precision cannot hold
    // (the line is then added to refusedLines()); the parsers go on with the next line. Once a read
    // failed, nothing is written.
    bool write(qint32 rnTitolo, const QDate& day, const QuoteValues& values);
    // Refuses the line being read for a value that cannot be stored.
    void refuseLine(const QString& reason);
    // Names a page that could not be read at all among the refused lines: its quotes are not in
    // the archive, and the user hears of it before the page may be deleted.
    void refusePage(const QString& pageName, const QString& reason);
    // "<page>, riga <n>: <reason>" of each line refused for its values, in reading order.
    const QStringList& refusedLines() const { return refused_; }
    // The quote stored for the day, if any; none also when it could not be read (failure()).
    std::optional<StoredQuote> storedQuote(qint32 rnTitolo, const QDate& day);
    // Why a read of the archive failed, or empty. A failed read is no "none": the import that
    // made it stores nothing.
    const QString& failure() const { return failure_; }

private:
    qint32 securityBy(int tickerIndex, const QString& ticker);


    QSqlDatabase db_;
    QuoteStore store_;
    QString page_;
    qsizetype line_ = 0;
    QStringList refused_;
    QString failure_;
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
