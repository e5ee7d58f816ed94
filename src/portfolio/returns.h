#pragma once
// The returns of the portfolio's purchases, shared by the portfolio returns window and the
// returns of one security by operation, with the number texts and sign colour both grids use.

#include <QColor>
#include <QDate>
#include <QString>
#include <optional>

// 365 × total % / days, calendar days, no compounding; 0 when days is 0 (bought on the day of
// the quote). The performance analysis of one security scales by 361.
double AnnualisedReturn(double totalPercent, qint64 days, int daysPerYear = 365);

// One purchase as the operations query gives it.
struct OperationInput {
    double valQuota = 0;  // unit price paid, the base of the percentages
    double units = 0;
    double paid = 0;
    QDate quoteDate;      // date of that unit price
};

struct OperationReturn {
    double margin = 0;
    double capital = 0;
    qint64 days = 0;
    // Empty when the unit price is 0: no percentage can be formed from it.
    std::optional<double> totalPercent;
    std::optional<double> annualPercent;
};

OperationReturn ComputeOperationReturn(const OperationInput& op, double lastClose, const QDate& lastDate);

// Sums of amount, units, margin and capital, and the percentages with their count, whose means
// the grids show. A mean over nothing is empty.
class ReturnSums {
public:
    double amount() const { return amount_; }
    double units() const { return units_; }
    double margin() const { return margin_; }
    double capital() const { return capital_; }
    // Sums of the percentages, whose sign gives the means' colour.
    double totalSum() const { return totalSum_; }
    double annualSum() const { return annualSum_; }
    std::optional<double> meanTotal() const;
    std::optional<double> meanAnnual() const;

protected:
    void addMoney(double amount, double units, double margin, double capital);
    void addPercents(double total, double annual);

private:
    double amount_ = 0, units_ = 0, margin_ = 0, capital_ = 0, totalSum_ = 0, annualSum_ = 0;
    int percentCount_ = 0;
};

// The sums of one security. A security without quotes only sums amount and units; an operation
// without percentages counts in margin and capital but stays out of the means.
class SecurityReturns : public ReturnSums {
public:
    void addWithoutQuote(const OperationInput& op);
    void add(const OperationInput& op, const OperationReturn& r);
    bool hasQuote() const { return hasQuote_; }

private:
    bool hasQuote_ = false;
};

// The totals row: sums of the securities, and means of the securities' means.
class PortfolioReturns : public ReturnSums {
public:
    void add(const SecurityReturns& s);
};

// Number texts of the analysis grids: point and comma whatever the user's locale, since the
// composition analysis reads them back.
QString GroupedText(double v, int decimals);  // "#,##0" with that many decimals
QString GroupedText3(double v);   // "#,##0.000"
QString GroupedText0(double v);   // "#,##0"
QString PlainText3(double v);     // "0.000"
QString PlainText2(double v);     // "0.00"
QString ShortDateText(const QDate& d);  // "dd/mm/yy"
// A close as plain number text: the single-precision value it is stored as, up to seven digits
// (every digit before the point of a larger one).
QString LastCloseText(double close);
// Dark blue above 0, dark red at 0 and below.
QColor SignColour(double v);
// The leading number of a grid text written by the functions above (commas dropped).
double AnalysisGridNumber(const QString& text);

#include <QList>
#include <QSqlDatabase>

#include "core/result.h"

struct LastQuote {
    QDate day;
    double close = 0;
};
struct LastQuoteRead {
    Result result;
    std::optional<LastQuote> quote; // none when it has no quote
};
// The newest quote of a security.
LastQuoteRead ReadLastQuote(QSqlDatabase db, qint32 securityRN);

// One row of the portfolio returns grid: a security with purchases ('A' or 'S', not sub-operations).
struct SecurityReturnRow {
    qint32 securityRN = 0;
    QString title;     // Nome, six blanks, "(", Paniere, ")"
    QDate firstDay;    // of its first listed operation
    SecurityReturns sums;
};

struct PortfolioReturnsReport {
    Result result;                  // the first failed read, where the load stopped
    QList<SecurityReturnRow> rows;  // by the security's Tipo, Paniere, Nome
    PortfolioReturns totals;
};

PortfolioReturnsReport LoadPortfolioReturns(QSqlDatabase db, qint32 portfolioRN);

// One row of the returns of one security by operation.
struct OperationReturnRow {
    QDate day;
    QString description;
    OperationInput input;
    OperationReturn result;
};

struct OperationReturns {
    Result result;
    QList<OperationReturnRow> rows;
};
// The purchases ('A' or 'S', not sub-operations) of a security in a portfolio, by date, computed
// at the given last quote.
OperationReturns LoadOperationReturns(QSqlDatabase db, qint32 portfolioRN, qint32 securityRN,
                                      const LastQuote& last);
