/*
 * Turns one portfolio security into the cells of a signals grid row, with no widgets involved.
 * LoadPortfolioMembers and LoadQuoteWindow read their rows through prepared SQL. BuildSecurityRow
 * then writes the identity cells and, when there is at least one quote, the quote cells, the four
 * indicator blocks and finally the primary system. Every indicator block shares the caller's
 * SignalSeries buffers and overwrites the indicator and average series, so each block writes all
 * its cells before the next one computes. Numbers become text through the user's locale, and a
 * zero printed with a minus sign loses that sign.
 */
#include "signals/signalrules.h"

#include "core/finitequotes.h"
#include "core/securityparams.h"
#include "core/statement.h"
#include "techchart/draw/indicators.h"
#include "techchart/draw/securityrules.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace Signals {

namespace {
using TechChart::GridSecondary;

// The running extremes of an indicator: a value of exactly 0 never becomes the minimum.
struct Extremes {
    // Starting bounds are lo far above the usual values and hi at 0. Each block makes a fresh
    // Extremes, so no range carries over from another indicator.
    float lo = 100000000.0f;
    float hi = 0;
    // Covers the first n values of v, so v must hold at least n floats.
    void widen(const std::vector<float>& v, int n) { TechChart::WidenRange(v.data(), n, n, lo, hi); }
};

// Picks one of three slots from the last two values, e.g. 10.4 after 10.5 gives fell. A NaN in
// either value compares false both ways and gives same, and fewer than two values give no picture.
int DirectionSlot(const float* v, int n, int fell, int rose, int same) {
    if (n < 2)
        return NoPicture;
    const float last = v[n - 1], previous = v[n - 2];
    return last < previous ? fell : last > previous ? rose : same;
}

// A word of the ROC or the cyclic track: its extremes are two thirds of the running extremes
// (the minimum's third taken in double, the maximum's rounded to single), both inclusive.
StateWord BandWord(const float* v, int n, float lo, float hi, const char* low, const char* high,
                   const char* upper, const char* lower) {
    // Needs n >= 1, because the last value is read unconditionally.
    const float last = v[n - 1];
    // Worked example: lo = -9 and hi = 12 give edges -6 and 8. A last value of -6 gets the low
    // word, 8 the high word, 0 the upper word and -1 the lower word.
    const double loEdge = double(lo) * 2 / 3;
    const float hiEdge = float(double(hi) * 2 / 3);
    StateWord w;
    // The low edge is tested first, so a value that meets both edges gets the low word.
    if (last <= loEdge)
        w = {QString::fromUtf8(low), LightRed};
    else if (last >= hiEdge)
        w = {QString::fromUtf8(high), LightRed};
    else if (last >= 0)
        w = {QString::fromUtf8(upper), White};
    else
        w = {QString::fromUtf8(lower), White};
    // The direction picture follows the raw series and does not depend on which word was chosen.
    w.slot = DirectionSlot(v, n, IndicatorFell, IndicatorRose, IndicatorSame);
    return w;
}

// Uses the system locale with grouping turned off, so 1234.5 prints as 1234.50 with the locale's
// decimal mark and no thousands mark.
QLocale PlainLocale() {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Rounding can leave a sign on a zero, e.g. -0.001 with two decimals prints -0.00. The same locale
// reads that back as 0, so the sign is cut and 0.00 is returned. Texts that read as nonzero keep
// their sign.
QString WithoutNegativeZero(QString text, const QLocale& l) {
    if (text.startsWith(l.negativeSign())) {
        bool ok = false;
        if (l.toDouble(text, &ok) == 0 && ok)
            text.remove(0, l.negativeSign().size());
    }
    return text;
}

// Only the text is set. Colours stay unset, so the grid keeps whatever the cell already shows.
GridCell TextCell(const QString& text) {
    GridCell c;
    c.text = text;
    return c;
}

// A cell of the quote block: dark blue on light yellow.
GridCell QuoteCell(const QString& text, Align align = Align::Default) {
    GridCell c = TextCell(text);
    c.fore = DarkBlue;
    c.back = LightYellow;
    c.align = align;
    return c;
}
} // namespace

// Built once, on the first call. Entry c is grid column c, so the order must stay in step with the
// Column enum. A width of 1 marks a hidden value column.
const std::array<ColumnLayout, ColumnCount>& Columns() {
    constexpr Align T = Align::CentreTop, D = Align::Default;
    static const std::array<ColumnLayout, ColumnCount> columns{{
        {"NP", 320, T}, {"Titolo  -  Paniere", 2380, T}, {"", 1, T}, {"Data", 760, T}, {"Valore", 1050, T},
        {"Variaz.", 630, T}, {"Graf.", 415, T}, {"RSI", 1280, T}, {"ROC", 1280, T}, {"MACD", 1100, T},
        {"Pista C.", 970, T}, {"  TSPr", 1, T}, {"  RN", 1, D}, {" valmm1", 1, D}, {" valmm2", 1, D},
        {" valmm3", 1, D}, {" rsi", 1, D}, {" roc", 1, D}, {" rocmin", 1, D}, {" rocmax", 1, D},
        {" macd", 1, D}, {" macdmin", 1, D}, {" macdmax", 1, D}, {" pc", 1, D}, {" pcmin", 1, D},
        {" pcmax", 1, D}, {" rsimm", 1, D}, {" rocmm", 1, D}, {" macdmm", 1, D}, {" pcmm", 1, D},
        {" valmin", 1, D}, {" valmax", 1, D}, {" val", 1, D}, {"RSI", 500, T}, {"ROC", 500, T},
        {"Macd", 500, T}, {"PC", 500, T}, {"Princ.", 500, T},
    }};
    return columns;
}

// Two decimals and no grouping: 3.456 gives 3.46 and -0.004 gives 0.00.
QString Fixed2(double v) {
    const QLocale l = PlainLocale();
    return WithoutNegativeZero(l.toString(v, 'f', 2), l);
}

// No decimals; used where the MACD extremes pass beyond plus or minus 99.
QString Fixed0(double v) {
    const QLocale l = PlainLocale();
    return WithoutNegativeZero(l.toString(v, 'f', 0), l);
}

// Uses the locale with its group separator, unlike Fixed2 and Fixed0.
QString Grouped(double v, int decimals) {
    const QLocale l;
    return WithoutNegativeZero(l.toString(v, 'f', decimals), l);
}

// Uses a two-digit year, so dates a century apart print alike.
QString ShortDate(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yy"));
}

// Reads with the default locale, so texts from Fixed2, Fixed0 and Grouped come back as numbers.
// Surrounding blanks, like the seven after a value, are trimmed. A suffix such as the change
// cell's " %" makes the text unreadable and gives 0.
double CellNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = QLocale().toDouble(t, &ok);
    return ok ? v : 0;
}

// On a failed query the result carries the error text and members stays empty. Otherwise the
// result is left as constructed.
PortfolioMembers LoadPortfolioMembers(QSqlDatabase db, qint32 portfolioRN) {
    PortfolioMembers out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Ordering by NP and then by the link row's RN gives members with equal NPs a fixed order.
    q.prepare(QStringLiteral(
        "SELECT TitoliPortafoglio.NP, Titoli.Paniere, Titoli.Nome, Titoli.Tipo, TitoliPortafoglio.RNTitolo, "
        "Titoli.FlagTrading FROM Titoli INNER JOIN TitoliPortafoglio ON Titoli.RN = TitoliPortafoglio.RNTitolo "
        "WHERE TitoliPortafoglio.RNPortafoglio = ? ORDER BY TitoliPortafoglio.NP, TitoliPortafoglio.RN"));
    q.addBindValue(portfolioRN);
    if (!q.exec()) {
        out.result = Result::failure(StatementErrorText(q.lastError()));
        return out;
    }
    while (q.next()) {
        PortfolioMember m;
        // A NULL column reads as 0 or as an empty string through QVariant.
        m.np = q.value(0).toInt();
        m.paniere = q.value(1).toString();
        m.nome = q.value(2).toString();
        m.tipo = q.value(3).toString();
        m.rnTitolo = q.value(4).toInt();
        m.flagTrading = qint16(q.value(5).toInt());
        out.members.push_back(std::move(m));
    }
    return out;
}

// Dates are bound as ISO text, which compares in date order as strings. The window therefore runs
// from today less three years to today, with both ends included. addYears maps 29 February to 28
// February in a non-leap year.
QuoteWindow LoadQuoteWindow(QSqlDatabase db, qint32 securityRN, const QDate& today) {
    QuoteWindow out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Data, Chiusura, Differenza FROM Valori "
                             "WHERE RNTitolo = ? AND Data >= ? AND Data <= ? AND ") +
              FiniteQuoteCondition() + QStringLiteral(" ORDER BY Data"));
    q.addBindValue(securityRN);
    // Bind order follows the placeholders: security, then lower date, then upper date.
    q.addBindValue(today.addYears(-3).toString(Qt::ISODate));
    q.addBindValue(today.toString(Qt::ISODate));
    if (!q.exec()) {
        out.result = Result::failure(StatementErrorText(q.lastError()));
        return out;
    }
    // The three vectors grow together, so index i of each one describes the same quote.
    while (q.next()) {
        // A Null close or change reads as 0.
        out.dates.push_back(QDate::fromString(q.value(0).toString(), Qt::ISODate));
        out.closes.push_back(q.value(1).toFloat());
        out.changes.push_back(q.value(2).toFloat());
    }
    return out;
}

// Needs n >= 1. All bounds are inclusive: 20 gives Ipervenduto, 80 Ipercomprato, 50 Comprato and
// 49.9 Venduto.
StateWord RsiStateWord(const float* rsi, int n) {
    const float r = rsi[n - 1];
    StateWord w;
    if (r <= 20.0f)
        w = {QStringLiteral("Ipervenduto"), LightRed};
    else if (r >= 80.0f)
        w = {QStringLiteral("Ipercomprato"), LightRed};
    else if (r >= 50.0f)
        w = {QStringLiteral("Comprato"), White};
    else
        w = {QStringLiteral("Venduto"), White};
    w.slot = DirectionSlot(rsi, n, IndicatorFell, IndicatorRose, IndicatorSame);
    return w;
}

StateWord RocStateWord(const float* roc, int n, float lo, float hi) {
    // Follows the same band rule as the cyclic track, with market words in place of Eccesso and
    // Normale.
    return BandWord(roc, n, lo, hi, "Ipervenduto", "Ipercomprato", "Comprato", "Venduto");
}

StateWord CyclicTrackStateWord(const float* track, int n, float lo, float hi) {
    // Both edges give Eccesso in the same colour and both inner ranges give Normale, so the word
    // does not tell which edge was reached.
    return BandWord(track, n, lo, hi, "Eccesso", "Eccesso", "Normale", "Normale");
}

// Compares the MACD with its signal at the last two bars, and equality counts as below. Example:
// 1.2 over 1.0 followed by 0.9 against 1.0 gives Storno, while 0.8 under 1.0 followed by 1.1 over
// 1.0 gives Rimbalzo.
StateWord MacdStateWord(const float* macd, const float* signal, int n) {
    const bool below = macd[n - 1] <= signal[n - 1];
    StateWord w;
    // With a single quote there is no crossing to see: the word of the last bar alone.
    if (n >= 2 && below && macd[n - 2] > signal[n - 2])
        w = {QStringLiteral("Storno"), LightRed};
    else if (n >= 2 && !below && macd[n - 2] <= signal[n - 2])
        w = {QStringLiteral("Rimbalzo"), LightRed};
    else if (below)
        w = {QStringLiteral("Ribassista"), White};
    else
        w = {QStringLiteral("Rialzista"), White};
    // The picture follows the MACD line alone, not its signal.
    w.slot = DirectionSlot(macd, n, IndicatorFell, IndicatorRose, IndicatorSame);
    return w;
}

// Copies the word's back colour and slot, and fixes the text and picture alignments.
GridCell StateWordCell(const StateWord& word) {
    GridCell c = TextCell(word.word);
    c.fore = DarkBlue;
    c.back = word.back;
    c.align = Align::LeftCentre;
    c.slot = word.slot;
    c.pictureAlign = Align::RightCentre;
    return c;
}

GridCell WriteSecondarySignalCell(GridSecondary kind, const float* indicator, const float* average, int n,
                                  float threshold, float bandReference, const char* preferredName,
                                  const SecurityParamsRecord& params) {
    // Colour and picture alignment are set before the on/off test, so an inactive system still
    // colours the cell.
    GridCell c;
    // The comparison is exact, so a PreferenzaTS that differs in case or blanks is not preferred.
    const bool preferred = params.PreferenzaTS == QString::fromUtf8(preferredName);
    // Each sell slot is followed by its buy slot, so base + 1 is buy: 19 goes to 20 and 23 to 24.
    const int base = preferred ? PreferredSell : SecondarySell;
    c.back = preferred ? LightRed : LightCyan;
    c.pictureAlign = Align::CentreCentre;
    // With the system off the cell gets its background only, with no picture.
    if (!params.AttivazioneTSSec)
        return c;
    const TechChart::Signal s =
        TechChart::GridSecondarySignal(kind, indicator, average, n, threshold, bandReference);
    // Any signal other than Buy or Sell leaves NoPicture.
    if (s == TechChart::Signal::Buy)
        c.slot = base + 1;
    else if (s == TechChart::Signal::Sell)
        c.slot = base;
    return c;
}

void ComputePrimarySignals(const float* close, int n, const SecurityParamsRecord& params,
                           const TechChart::PrimaryWork& work, int32_t* codes) {
    // codes must hold n entries, and when the primary system is off every code is 0.
    if (!params.AttivazioneTSPr) {
        std::fill(codes, codes + n, 0);
        return;
    }
    TechChart::PrimaryTradingSystem(close, n, TechChart::PrimaryParamsOf(params), work, codes, TechChart::GridRsi);
}

void WritePrimarySignalCell(GridRow& row, int32_t lastCode) {
    GridCell& c = row.cells[ColPrimarySignal];
    c.back = LightGreen;
    // Anything other than Buy or Sell shows no picture.
    const TechChart::Signal s = TechChart::ReadSignal(lastCode, TechChart::PrimarySystem);
    c.slot = s == TechChart::Signal::Sell ? PrimarySell : s == TechChart::Signal::Buy ? PrimaryBuy : NoPicture;
    c.pictureAlign = Align::CentreCentre;
    // Columns 13 to 15 are the hidden valmm1 to valmm3, and they are always reset to 0.00 here.
    for (int col : {13, 14, 15})
        row.cells[col] = TextCell(Fixed2(0));
}

// Each vector is refilled with zeros at length n, so nothing from the previous security survives.
void SignalSeries::resize(int n) {
    for (auto* v : {&indicator, &average, &work1, &work2})
        v->assign(n, 0.0f);
    codes.assign(n, 0);
}

// Title example: nome "Alfa " and paniere "B1" give "Alfa   (B1)". The title is green when
// flagTrading is nonzero and light yellow otherwise.
GridRow IdentityRow(const PortfolioMember& member) {
    GridRow row;
    row.cells[ColNP] = TextCell(QString::number(member.np));
    GridCell title = QuoteCell(member.nome.trimmed() + QStringLiteral("   (") + member.paniere.trimmed() +
                               QLatin1Char(')'));
    title.back = member.flagTrading != 0 ? LightGreen : LightYellow;
    row.cells[ColTitle] = title;
    row.cells[ColKind] = QuoteCell(member.tipo.trimmed());
    row.cells[ColRN] = QuoteCell(QString::number(member.rnTitolo));
    GridCell chart;
    chart.back = LightYellow;
    // Every row carries the chart picture, whether or not it has quotes.
    chart.slot = ChartSlot;
    chart.pictureAlign = Align::CentreCentre;
    row.cells[ColChart] = chart;
    return row;
}

// Needs n >= 1. The hidden columns 30 to 32 keep the highest, lowest and last close for later
// reading.
void WriteQuoteCells(GridRow& row, const QuoteWindow& quotes) {
    const int n = quotes.size();
    Extremes closes;
    closes.widen(quotes.closes, n);
    row.cells[ColHighest] = TextCell(Fixed2(closes.hi));
    row.cells[ColLowest] = TextCell(Fixed2(closes.lo));
    const float last = quotes.closes[n - 1];
    row.cells[ColDate] = QuoteCell(ShortDate(quotes.dates[n - 1]));
    row.cells[ColLast] = TextCell(Fixed2(last));
    // Shows three decimals up to 999 and one above, e.g. 12.3456 gives 12.346 and 1234.56 gives
    // 1234.6 with the locale's grouping. The seven trailing blanks leave room for the direction
    // picture on the right.
    GridCell value = QuoteCell(Grouped(last, last <= 999.0f ? 3 : 1) + QString(7, QLatin1Char(' ')),
                               Align::RightCentre);
    value.slot = DirectionSlot(quotes.closes.data(), n, CloseFell, CloseRose, CloseSame);
    value.pictureAlign = Align::RightCentre;
    row.cells[ColValue] = value;
    row.cells[ColChange] = QuoteCell(Fixed2(quotes.changes[n - 1]) + QStringLiteral(" %"), Align::RightCentre);
}

// x and m point into the series buffers and are shared by all four blocks. The secondary lambda
// reads them at call time, so it must run before the next block overwrites them.
void WriteIndicatorBlocks(GridRow& row, const QuoteWindow& quotes, const SecurityParamsRecord& params,
                          SignalSeries& s) {
    const int n = quotes.size();
    const float* c = quotes.closes.data();
    s.resize(n);
    float* x = s.indicator.data();
    float* m = s.average.data();
    auto& cells = row.cells;
    const auto secondary = [&](int column, GridSecondary kind, float threshold, const char* name) {
        // The RSI signal takes a band reference of 0, while the others take one computed from the
        // current series.
        const float band = kind == GridSecondary::Rsi ? 0.0f : TechChart::GridBandReference(x, m, n);
        cells[column] = WriteSecondarySignalCell(kind, x, m, n, threshold, band, name, params);
    };

    // RSI, its word and its average.
    TechChart::RelativeStrengthIndex(c, n, params.GGBaseRSI, x, TechChart::GridRsi);
    cells[ColRsi] = TextCell(Fixed2(x[n - 1]));
    cells[ColRsiWord] = StateWordCell(RsiStateWord(x, n));
    TechChart::ExponentialAverage(x, n, params.GGMediaMRSI, m);
    cells[ColRsiAverage] = TextCell(Fixed2(m[n - 1]));
    secondary(ColRsiSignal, GridSecondary::Rsi, params.TSSecSogliaPercRSI, "RSI");

    // ROC: the extremes and the word see the ROC alone, before its average.
    Extremes roc;
    // x now holds the ROC, overwriting the RSI.
    TechChart::RateOfChange(c, n, params.GGBaseROC, x);
    // Widened over s.indicator, which is the buffer x points to.
    roc.widen(s.indicator, n);
    cells[ColRocMax] = TextCell(Fixed2(roc.hi));
    cells[ColRocMin] = TextCell(Fixed2(roc.lo));
    cells[ColRoc] = TextCell(Fixed2(x[n - 1]));
    cells[ColRocWord] = StateWordCell(RocStateWord(x, n, roc.lo, roc.hi));
    TechChart::ExponentialAverage(x, n, params.GGMediaMROC, m);
    cells[ColRocAverage] = TextCell(Fixed2(m[n - 1]));
    secondary(ColRocSignal, GridSecondary::Roc, params.TSSecSogliaPercROC, "ROC");

    // MACD: extremes beyond +/-99 lose their decimals.
    Extremes macd;
    // work1 and work2 serve as scratch space. x receives the MACD, and m receives the line that
    // MacdStateWord takes as its signal.
    TechChart::Macd(c, n, params.GGMediaMMACD, s.work1.data(), s.work2.data(), x, m);
    macd.widen(s.indicator, n);
    // Example: -150.4 prints as -150, while exactly -99 keeps its decimals as -99.00.
    cells[ColMacdMin] = TextCell(macd.lo < -99.0f ? Fixed0(macd.lo) : Fixed2(macd.lo));
    cells[ColMacdMax] = TextCell(macd.hi > 99.0f ? Fixed0(macd.hi) : Fixed2(macd.hi));
    cells[ColMacdAverage] = TextCell(Fixed2(m[n - 1]));
    cells[ColMacd] = TextCell(Fixed2(x[n - 1]));
    cells[ColMacdWord] = StateWordCell(MacdStateWord(x, m, n));
    secondary(ColMacdSignal, GridSecondary::Macd, params.TSSecSogliaPercMACD, "MACD");

    // Cyclic track over a price average seeded with the mean of its first closes.
    Extremes track;
    // x receives the track and m its average.
    TechChart::CyclicTrack(c, n, params.GGPistaC, params.GGMediaPistaC, x, m, TechChart::AverageSeed::MeanOfFirst);
    track.widen(s.indicator, n);
    cells[ColTrackMax] = TextCell(Fixed2(track.hi));
    cells[ColTrackMin] = TextCell(Fixed2(track.lo));
    cells[ColTrack] = TextCell(Fixed2(x[n - 1]));
    cells[ColTrackWord] = StateWordCell(CyclicTrackStateWord(x, n, track.lo, track.hi));
    cells[ColTrackAverage] = TextCell(Fixed2(m[n - 1]));
    secondary(ColTrackSignal, GridSecondary::CyclicTrack, params.TSSecSogliaPercPC, "Pista Ciclica");

    // The primary system over the whole window, in the buffers the indicators no longer need.
    ComputePrimarySignals(c, n, params, {s.work1.data(), s.work2.data(), x, m}, s.codes.data());
    // Only the last bar's code reaches the grid.
    WritePrimarySignalCell(row, s.codes[n - 1]);
}

GridRow BuildSecurityRow(const PortfolioMember& member, const QuoteWindow& quotes,
                         const SecurityParamsRecord& params, SignalSeries& series) {
    // Identity cells are written even when there are no quotes.
    GridRow row = IdentityRow(member);
    // Both writers below read the last element, so an empty window must stop here.
    if (quotes.size() == 0)
        return row;
    WriteQuoteCells(row, quotes);
    WriteIndicatorBlocks(row, quotes, params, series);
    return row;
}

int ChartIndicatorOf(const QString& preferred) {
    // Each name's index is the value returned: RSI 0, ROC 1, MACD 2 and Pista Ciclica 3.
    static const char* const names[] = {"RSI", "ROC", "MACD", "Pista Ciclica"};
    for (int i = 0; i < 4; ++i)
        if (preferred == QLatin1String(names[i]))
            return i;
    return -1;
}

} // namespace Signals
