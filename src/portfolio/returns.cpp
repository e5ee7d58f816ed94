/*
 * Computes the return of each listed purchase or sale against the security's latest finite quote
 * and sums the results by security and by portfolio. LoadPortfolioReturns reads the securities
 * with listed operations and takes each one's last quote. It runs the shared operations query and
 * feeds each operation through ComputeOperationReturn into the security's sums, then adds those
 * sums into the portfolio totals. LoadOperationReturns gives the same figures for each operation
 * of one security. Money is summed directly, while percentages are averaged, per security over its
 * operations and per portfolio over its securities.
 */
#include "portfolio/returns.h"

#include <cmath>

#include "core/database.h"
#include "core/finitequotes.h"
#include "core/helpers.h"
#include "core/numbertext.h"
#include "core/percentchange.h"
#include "core/statement.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

double AnnualisedReturn(double totalPercent, qint64 days, int daysPerYear)
{
    if (days == 0)
        return 0;
    // The scaling is linear, not compounded: 10% over 180 days at 360 days a year gives 20%.
    return daysPerYear * totalPercent / static_cast<double>(days);
}

OperationReturn ComputeOperationReturn(const OperationInput& op, double lastClose, const QDate& lastDate)
{
    OperationReturn r;
    r.capital = op.units * lastClose;
    r.margin = r.capital - op.paid;
    // Without a valid quote date and a valid last date the days are 0, and the annual figure
    // becomes 0 rather than empty.
    r.days = op.quoteDate.isValid() && lastDate.isValid() ? op.quoteDate.daysTo(lastDate) : 0;
    // The change runs from the unit price paid to the last close, computed in float; when
    // PercentChange gives none, neither percentage is set.
    if (const auto pct = PercentChange(static_cast<float>(op.valQuota), static_cast<float>(lastClose))) {
        r.totalPercent = *pct;
        r.annualPercent = AnnualisedReturn(*pct, r.days);
    }
    return r;
}

void ReturnSums::addMoney(double amount, double units, double margin, double capital)
{
    amount_ += amount;
    units_ += units;
    margin_ += margin;
    capital_ += capital;
}

void ReturnSums::addPercents(double total, double annual)
{
    totalSum_ += total;
    annualSum_ += annual;
    ++percentCount_;
}

// With no percentages added the mean is undefined, so it is given as none rather than 0.
std::optional<double> ReturnSums::meanTotal() const
{
    if (percentCount_ == 0)
        return std::nullopt;
    return totalSum_ / percentCount_;
}

std::optional<double> ReturnSums::meanAnnual() const
{
    if (percentCount_ == 0)
        return std::nullopt;
    return annualSum_ / percentCount_;
}

// A security without a quote still counts its amount and units, with no margin, capital or
// percentages, and hasQuote_ stays as it was.
void SecurityReturns::addWithoutQuote(const OperationInput& op)
{
    addMoney(op.paid, op.units, 0, 0);
}

void SecurityReturns::add(const OperationInput& op, const OperationReturn& r)
{
    hasQuote_ = true;
    addMoney(op.paid, op.units, r.margin, r.capital);
    // An operation adds its percentages only when both exist, so the total and annual means share
    // one count.
    if (r.totalPercent && r.annualPercent)
        addPercents(*r.totalPercent, *r.annualPercent);
}

void PortfolioReturns::add(const SecurityReturns& s)
{
    addMoney(s.amount(), s.units(), s.margin(), s.capital());
    const auto t = s.meanTotal();
    const auto a = s.meanAnnual();
    // The portfolio averages the securities' means, each security weighing the same: means of 15
    // and 5 give 10 whatever their operation counts.
    if (t && a)
        addPercents(*t, *a);
}

namespace {

QLocale GroupingLocale()
{
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);  // the C locale omits grouping by default
    return c;
}

} // namespace

// With the C locale's grouping, 1234.5 with 2 decimals reads "1,234.50".
QString GroupedText(double v, int decimals) { return GroupingLocale().toString(v, 'f', decimals); }
QString GroupedText3(double v) { return GroupedText(v, 3); }
QString GroupedText0(double v) { return GroupedText(v, 0); }
QString PlainText3(double v) { return QString::number(v, 'f', 3); }
QString PlainText2(double v) { return QString::number(v, 'f', 2); }
QString ShortDateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yy")); }
QString LastCloseText(double close)
{
    return SingleText(static_cast<float>(close), QLocale::c());
}

QColor SignColour(double v)
{
    // Zero counts with the negatives and gets the dark red.
    return v > 0 ? QColor(0, 0, 128) : QColor(128, 0, 0);
}

double AnalysisGridNumber(const QString& text)
{
    return LeadingNumber(CleanNumberText(text));
}

namespace {

// The listed operations of one security in one portfolio, bound in that order.
void PrepareOperations(QSqlQuery& ops)
{
    // Only types A and S with RNOperazione 0 are listed. Ordering by Data then RN makes the first
    // row the earliest operation.
    ops.prepare(QStringLiteral("SELECT Data, Importo, Quote, ValQuota, DtQuota, Descrizione FROM Operazioni "
                               "WHERE RNPortafoglio = ? AND RNTitolo = ? AND Tipo IN ('A', 'S') "
                               "AND RNOperazione = 0 ORDER BY Data, RN"));
}

OperationInput OperationOf(const QSqlQuery& ops)
{
    // Columns 3, 2, 1 and 4 (ValQuota, Quote, Importo, DtQuota) fill the input in that order.
    return {ops.value(3).toDouble(), ops.value(2).toDouble(), ops.value(1).toDouble(), DateFromDb(ops.value(4))};
}

} // namespace

LastQuoteRead ReadLastQuote(QSqlDatabase db, qint32 securityRN)
{
    QSqlQuery q(db);
    // Takes the latest finite quote by date, or none when the security has none.
    q.prepare(QStringLiteral("SELECT Data, Chiusura FROM Valori WHERE RNTitolo = ? AND ") +
              FiniteQuoteCondition() + QStringLiteral(" ORDER BY Data DESC LIMIT 1"));
    q.addBindValue(securityRN);
    if (!q.exec())
        return {Result::failure(StatementErrorText(q.lastError())), std::nullopt};
    if (!q.next())
        return {};
    return {Result::success(), LastQuote{DateFromDb(q.value(0)), q.value(1).toDouble()}};
}

PortfolioReturnsReport LoadPortfolioReturns(QSqlDatabase db, qint32 portfolioRN)
{
    PortfolioReturnsReport report;
    QSqlQuery securities(db);
    // Only securities with listed A or S operations in the portfolio are read, ordered by type,
    // basket and name.
    securities.prepare(QStringLiteral(
        "SELECT Titoli.RN, Titoli.Nome, Titoli.Paniere FROM Titoli WHERE Titoli.RN IN "
        "(SELECT RNTitolo FROM Operazioni WHERE RNPortafoglio = ? AND RNOperazione = 0 AND Tipo IN ('A', 'S')) "
        "ORDER BY Titoli.Tipo, Titoli.Paniere, Titoli.Nome"));
    securities.addBindValue(portfolioRN);
    if (!securities.exec()) {
        report.result = Result::failure(StatementErrorText(securities.lastError()));
        return report;
    }
    QSqlQuery ops(db);
    // Prepared once, then bound again with the portfolio and the security for each security.
    PrepareOperations(ops);
    // A read that fails stops the load: a security left out or without its quote would change the totals.
    while (securities.next()) {
        SecurityReturnRow row;
        row.securityRN = securities.value(0).toInt();
        // The title is the name, six spaces and the basket in parentheses.
        row.title = securities.value(1).toString() + QStringLiteral("      (") + securities.value(2).toString() +
                    QLatin1Char(')');
        const LastQuoteRead read = ReadLastQuote(db, row.securityRN);
        if (!read.result) {
            report.result = read.result;
            return report;
        }
        const std::optional<LastQuote>& last = read.quote;
        ops.addBindValue(portfolioRN);
        ops.addBindValue(row.securityRN);
        if (!ops.exec()) {
            report.result = Result::failure(StatementErrorText(ops.lastError()));
            return report;
        }
        while (ops.next()) {
            // Operations come in date order, so the first row's Data is the earliest day.
            if (!row.firstDay.isValid())
                row.firstDay = DateFromDb(ops.value(0));
            const OperationInput op = OperationOf(ops);
            // Without a quote, the operation counts only the money paid and its units.
            if (last)
                row.sums.add(op, ComputeOperationReturn(op, last->close, last->day));
            else
                row.sums.addWithoutQuote(op);
        }
        report.totals.add(row.sums);
        report.rows << row;
    }
    return report;
}

OperationReturns LoadOperationReturns(QSqlDatabase db, qint32 portfolioRN, qint32 securityRN,
                                      const LastQuote& last)
{
    OperationReturns out;
    QSqlQuery ops(db);
    // The caller supplies the last quote, and every operation is measured against it.
    PrepareOperations(ops);
    ops.addBindValue(portfolioRN);
    ops.addBindValue(securityRN);
    if (!ops.exec()) {
        out.result = Result::failure(StatementErrorText(ops.lastError()));
        return out;
    }
    while (ops.next()) {
        const OperationInput op = OperationOf(ops);
        out.rows << OperationReturnRow{DateFromDb(ops.value(0)), ops.value(5).toString(), op,
                                       ComputeOperationReturn(op, last.close, last.day)};
    }
    return out;
}
