/*
 * Turns stored chart settings into a chart's look and data. ApplyChartStyle fills a ChartLook from
 * the style settings and one chart's axis settings. The data path runs FindSecurityByName,
 * LoadQuotes and FillMissingDays to get one value per calendar day; SamplingStep and the Sampled
 * helpers then thin those days into chart rows. DrawStudySeries chains these for one security,
 * adding its series and up to three moving averages. It replaces the chart data only after every
 * read has succeeded.
 */
#include "linecharts/lineengine.h"
#include "core/database.h"
#include "core/finitequotes.h"
#include "core/percentchange.h"
#include "core/settingsfile.h"
#include "core/sqlitestore.h"
#include "core/statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <sqlite3.h>

// ---- Look ----

ChartAxisSettings Study1AxisSettings(const Study1SettingsRecord& s) {
    // The braces fill ChartAxisSettings in declaration order, so this list, and the one in
    // Study2AxisSettings, must keep that struct's field order.
    return {s.Legenda,
            s.ValoriPerEtichettaAsseX,
            s.ValoriPerLineaAsseX,
            s.ValoriPerEtichettaAsseY,
            s.ValoriPerLineaAsseY,
            s.ScalaAsseYAutomatica,
            s.ValoreMassimoScalaAsseY,
            s.ValoreMinimoScalaAsseY,
            s.NumeroDivisioniPrincipaliAsseY,
            s.NumeroDivisioniSecondarieAsseY};
}

ChartAxisSettings Study2AxisSettings(const Study2SettingsRecord& s) {
    return {s.Legenda2,
            s.ValoriPerEtichettaAsseX2,
            s.ValoriPerLineaAsseX2,
            s.ValoriPerEtichettaAsseY2,
            s.ValoriPerLineaAsseY2,
            s.ScalaAsseYAutomatica2,
            s.ValoreMassimoScalaAsseY2,
            s.ValoreMinimoScalaAsseY2,
            s.NumeroDivisioniPrincipaliAsseY2,
            s.NumeroDivisioniSecondarieAsseY2};
}

namespace {
// The label font, colour and fixed layout of one axis.
void styleLabels(ChartAxisLook& axis, float size, const RgbTriple& colour) {
    // Every call resets the style to plain and the face to Arial, whatever the axis held; a
    // refused colour leaves the axis's previous colour.
    axis.fontStyle = 0;
    axis.fontName = QStringLiteral("Arial");
    axis.fontSize = size;
    (void)SetChartColour(axis.fontColour, colour);
}

void styleAxisLine(ChartAxisLook& axis, qint16 thickness, const RgbTriple& colour) {
    // The thickness setting becomes a width in tenths of a pixel through ThicknessToWidth; a
    // refused colour keeps the old pen colour.
    axis.penWidth = ThicknessToWidth(thickness);
    (void)SetChartColour(axis.penColour, colour);
}

void styleCategories(ChartAxisLook& axis, qint16 perLabel, qint16 perTick, bool onTick, const QString& tickWord) {
    axis.valuesPerLabel = perLabel;
    axis.valuesPerTick = perTick;
    axis.labelOnTick = onTick;
    axis.tickStyle = TickStyleCode(tickWord);
}

void styleBackdrop(ChartBackdrop& b, const RgbTriple& frame, const QString& styleWord, qint16 thickness,
                   const RgbTriple& fill) {
    (void)SetChartColour(b.frameColour, frame);
    b.frameStyle = FrameStyleCode(styleWord);
    b.frameWidth = ThicknessToWidth(thickness);
    (void)SetChartColour(b.fill, fill);
}
} // namespace

void ApplyChartStyle(ChartLook& look, const ChartStyleSettingsRecord& s, const ChartAxisSettings& a) {
    look.display = true;
    styleBackdrop(look.backdrop, s.ColoreBordoGrafico, s.TipoLineaBordoGrafico, s.SpessoreLineaBordoGrafico,
                  s.ColoreStitoloGrafico);
    look.showLegend = a.legend;
    look.legendLocation = LegendPositionCode(s.PosizioneLegenda);
    // The legend gets its frame and fill the same way as the chart's backdrop; its text colour is
    // then set to the legend frame's colour.
    styleBackdrop(look.legend, s.ColoreBordoLegenda, s.TipoLineaBordoLegenda, s.SpessoreLineaBordoLegenda,
                  s.ColoreStitoloLegenda);
    (void)SetChartColour(look.legendFontColour, s.ColoreBordoLegenda);

    styleAxisLine(look.x, s.SpessoreLineaAsseX, s.ColoreAsseX);
    // X labels are always 7.6 point, right and bottom aligned, reading downward without wrap; no
    // style setting changes this layout.
    styleLabels(look.x, 7.6f, s.ColoreAsseX);
    look.x.alignAcross = 1; // right
    look.x.alignDown = 1;   // bottom
    look.x.orientation = 3; // reading downward
    look.x.wordWrap = false;
    styleCategories(look.x, a.xValuesPerLabel, a.xValuesPerTick, s.GiustificazioneEtichettaAsseX,
                    s.EstensioneLineeAsseX);

    styleAxisLine(look.y, s.SpessoreLineaAsseY, s.ColoreAsseY);
    styleLabels(look.y, 7.8f, s.ColoreAsseY);
    look.y.alignAcross = 2; // centre
    look.y.alignDown = 2;   // centre
    look.y.orientation = 1; // stacked characters; word wrap is left as it is
    styleCategories(look.y, a.yValuesPerLabel, a.yValuesPerTick, s.GiustificazioneEtichettaAsseY,
                    s.EstensioneLineeAsseY);

    // The scale is copied as stored. Whether a fixed range is usable is decided at paint time by
    // ChartYRangeFor.
    look.scale.automatic = a.yAutomatic;
    look.scale.maximum = a.yMaximum;
    look.scale.minimum = a.yMinimum;
    look.scale.majorDivisions = a.yMajorDivisions;
    look.scale.minorDivisions = a.yMinorDivisions;

    look.grid.xMajorStyle = s.GrigliaVerticale ? 1 : 0;
    look.grid.yMajorStyle = s.GrigliaOrizzontale ? 1 : 0;
    // The single horizontal-grid setting turns on both the major and the minor Y lines; each grid
    // colour keeps its old value if refused.
    look.grid.yMinorStyle = s.GrigliaOrizzontale ? 1 : 0;
    (void)SetChartColour(look.grid.xMajorColour, s.ColoreLineePrincipaliGrigliaX);
    (void)SetChartColour(look.grid.yMajorColour, s.ColoreLineePrincipaliGrigliaY);
    (void)SetChartColour(look.grid.yMinorColour, s.ColoreLineeSecondarieGrigliaY);
}

// ---- Quotes and the day grid ----

DataKind DataKindFromWord(const QString& word) {
    // Matching ignores case, so "valore" also gives Value. Any other word gives None, which later
    // yields a grid of zeros.
    const QString w = word.toUpper();
    if (w == QLatin1String("VALORE"))
        return DataKind::Value;
    if (w == QLatin1String("DIFFERENZA % TOTALE"))
        return DataKind::TotalPercent;
    if (w == QLatin1String("DIFFERENZA % NETTA"))
        return DataKind::NetPercent;
    return DataKind::None;
}

MissingRule MissingRuleFromWord(const QString& word) {
    const QString w = word.toUpper();
    // An unknown word gives None, under which a day without a quote keeps value 0 and gets no
    // valid date.
    if (w == QLatin1String("NULLI"))
        return MissingRule::Zero;
    if (w == QLatin1String("LINEARI"))
        return MissingRule::Carry;
    if (w == QLatin1String("INTERPOLATI"))
        return MissingRule::Interpolate;
    return MissingRule::None;
}

SecurityByName FindSecurityByName(const QString& name) {
    QSqlQuery q(DataDatabase());
    // When several securities share a name, ORDER BY with LIMIT 1 picks the one with the lowest
    // RN.
    q.prepare(QStringLiteral("SELECT RN FROM Titoli WHERE Nome = ? ORDER BY Nome, RN LIMIT 1"));
    if (const Result run = RunStatement(q, {name}); !run)
        return {run, std::nullopt};
    // With no row, success and no RN mean the name is simply absent; a failure means next()
    // stopped on an error. Callers tell "not found" from "unread" this way.
    if (!q.next())
        return {q.lastError().isValid() ? Result::failure(StatementErrorText(q.lastError())) : Result::success(),
                std::nullopt};
    return {Result::success(), q.value(0).toInt()};
}

namespace {

// The stored form "yyyy-MM-dd" read directly; any other form goes through the generic reader.
QDate storedDate(const unsigned char* text, int size) {
    QDate day;
    if (ReadStoredDay(text, size, day))
        return day;
    return DateFromDb(QString::fromUtf8(reinterpret_cast<const char*>(text), size));
}

} // namespace

QuoteRows LoadQuotes(qint32 securityRN, const QDate& from, const QDate& to) {
    QuoteRows read;
    std::vector<QuoteRow>& rows = read.rows;
    // A missing or reversed range reads nothing and still counts as success, with no rows.
    if (!from.isValid() || !to.isValid() || from > to)
        return read;
    // Read through SQLite's own interface on the data connection: a study reads thousands of rows
    // at every drawing, and a QVariant per field would cost more than the engine's own work.
    sqlite3* db = SqliteHandle(DataDatabase());
    // A day is whole: the end day's quotes are included whatever their stored form.
    static const QByteArray select =
        (QStringLiteral("SELECT Data, Chiusura, Differenza FROM Valori WHERE RNTitolo = ?1 "
                        "AND Data >= ?2 AND Data < ?3 AND ") +
         FiniteQuoteCondition() + QStringLiteral(" ORDER BY Data"))
            .toUtf8();
    // The statement text is built once for the process and carries FiniteQuoteCondition's
    // condition; a statement that fails to prepare returns SQLite's message.
    SqliteStatement q(db, select.constData());
    if (!q)
        return {Result::failure(SqliteError(db)), {}};
    const QByteArray first = DbDate(from).toUtf8();
    // The upper bound is the day after `to`, compared with <, so a stored value carrying a time on
    // the end day still falls inside the range.
    const QByteArray afterLast = DbDate(to.addDays(1)).toUtf8();
    sqlite3_stmt* st = q.get();
    sqlite3_bind_int(st, 1, securityRN);
    // SQLITE_STATIC lets SQLite use the buffers without copying them; `first` and `afterLast` live
    // until every step is done.
    sqlite3_bind_text(st, 2, first.constData(), int(first.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 3, afterLast.constData(), int(afterLast.size()), SQLITE_STATIC);
    // A NULL column gives no value rather than 0, so a missing close or difference is told apart
    // from a real zero.
    auto single = [st](int column) -> std::optional<float> {
        if (sqlite3_column_type(st, column) == SQLITE_NULL)
            return std::nullopt;
        return float(sqlite3_column_double(st, column));
    };
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(st)) == SQLITE_ROW) {
        // A row with no date, or with a date neither reader accepts, is dropped instead of failing
        // the read.
        if (sqlite3_column_type(st, 0) == SQLITE_NULL)
            continue;
        const unsigned char* text = sqlite3_column_text(st, 0);
        QuoteRow r{storedDate(text, sqlite3_column_bytes(st, 0)), single(1), single(2)};
        if (r.date.isValid())
            rows.push_back(r);
    }
    // The loop ends on DONE or on an error; an error discards the rows read so far and reports the
    // engine's message.
    if (step != SQLITE_DONE)
        return {Result::failure(SqliteError(db)), {}};
    return read;
}

DayGrid FillMissingDays(const std::vector<QuoteRow>& quotes, DataKind kind, MissingRule rule,
                        const std::optional<DayRange>& over) {
    DayGrid grid;
    QDate first;
    qint64 days = 0;
    // With `over`, the grid spans that whole range even where no quotes exist, and the
    // net-difference kind becomes None, giving zeros with invalid dates.
    if (over) {
        if (!over->start.isValid() || !over->end.isValid())
            return grid;
        first = over->start;
        days = first.daysTo(over->end) + 1;
        if (kind == DataKind::NetPercent)
            kind = DataKind::None;
    } else if (!quotes.empty()) {
        // Without `over`, the grid runs from the first quote's date to the last, so the quotes
        // must be in date order: quotes on days 1 and 10 give 10 days.
        first = quotes.front().date;
        days = first.daysTo(quotes.back().date) + 1;
    }
    // No quotes and no range, or an end before the start, leave the grid empty with DayCount 0.
    if (days <= 0)
        return grid;
    grid.DayCount = qint32(days);
    grid.DayValues = QVector<float>(grid.DayCount, 0.0f);
    grid.DayDates = QVector<QDate>(grid.DayCount);
    if (kind == DataKind::None)
        return grid;

    // base is the close that total differences are measured from; it stays 0 until a quote sets
    // it.
    float base = 0;
    // A quote's value in the chosen kind; none when it cannot be formed.
    auto valueOf = [&](const QuoteRow& q) -> std::optional<float> {
        switch (kind) {
        case DataKind::Value: return q.close;
        case DataKind::NetPercent: return q.difference;
        // A quote with no close has no total difference; otherwise the value is PercentChange from
        // base to this close.
        case DataKind::TotalPercent: return q.close ? PercentChange(base, *q.close) : std::nullopt;
        case DataKind::None: break;
        }
        return std::nullopt;
    };
    // Whether this quote sets the base of the total difference: the first quote of the studies'
    // grid, or in the multiple chart every quote until a non-zero close has set it.
    auto setsBase = [&](qint32 day) { return kind == DataKind::TotalPercent && (over ? base == 0.0f : day == 0); };

    // last is the value carried into gaps and the starting point of interpolation; it stays empty
    // until a quote has given a value.
    std::optional<float> last;
    size_t cursor = 0;
    for (qint32 i = 0; i < grid.DayCount;) {
        const QDate day = first.addDays(i);
        // A second quote of a day already passed is not taken up again: every pass moves on.
        while (cursor < quotes.size() && quotes[cursor].date < day)
            ++cursor;
        // Once the quotes run out, every remaining day repeats the last value, whatever the rule.
        // This happens only when `over` reaches beyond the last quote.
        if (cursor == quotes.size()) { // past the last quote
            grid.DayValues[i] = last.value_or(0.0f);
            grid.DayDates[i] = day;
            ++i;
            continue;
        }
        if (quotes[cursor].date == day) {
            // The quote that sets the base shows 0 and starts the carried value at 0, because the
            // total difference is measured from it.
            if (setsBase(i)) {
                base = quotes[cursor].close.value_or(0.0f);
                last = 0.0f;
            } else {
                // Otherwise the day shows the quote's value in the chosen kind. A value that
                // cannot be formed shows 0 and empties `last`, so later carried days show 0 and
                // interpolation from that day is skipped.
                last = valueOf(quotes[cursor]);
            }
            grid.DayValues[i] = last.value_or(0.0f);
            grid.DayDates[i] = day;
            ++cursor;
            ++i;
            continue;
        }
        // Before the first quote there is nothing to interpolate from: the day carries 0.
        const MissingRule dayRule = rule == MissingRule::Interpolate && cursor == 0 ? MissingRule::Carry : rule;
        // Zero gives the day its date but leaves its value 0. None leaves the day with neither a
        // value nor a valid date.
        switch (dayRule) {
        case MissingRule::Zero:
            grid.DayDates[i] = day;
            ++i;
            break;
        case MissingRule::Carry:
            grid.DayValues[i] = last.value_or(0.0f);
            grid.DayDates[i] = day;
            ++i;
            break;
        case MissingRule::Interpolate: {
            // The whole gap at once, between the quote before it and the one after it; the walk
            // then goes on at the next quote's own day.
            const QuoteRow& previous = quotes[cursor - 1];
            const QuoteRow& next = quotes[cursor];
            // Quotes on day 2 at 10 and day 5 at 16 give a gap of 3, so days 3 and 4 get 12 and
            // 14. Day 5 is then handled by the quote branch.
            const qint64 gap = previous.date.daysTo(next.date);
            const std::optional<float> q = valueOf(next);
            for (qint64 k = previous.date.daysTo(day); k < gap && i < grid.DayCount; ++k, ++i) {
                // When either end has no value, the days in the gap keep 0 but still receive their
                // dates.
                if (last && q)
                    grid.DayValues[i] = float(double(*last) + double(k) * (double(*q) - double(*last)) / double(gap));
                grid.DayDates[i] = previous.date.addDays(k);
            }
            break;
        }
        case MissingRule::None:
            ++i;
            break;
        }
    }
    return grid;
}

// ---- Rows ----

int SamplingStep(qint32 dayCount) {
    // Below 1150 days each day is a row. From 1150 days the step starts at 3 and grows by 2 for
    // every further 730 days, capped at 21: 1150 days give 3, 1880 give 5 and 8000 give 21.
    if (dayCount < 1150)
        return 1;
    return int(std::min<qint64>(21, 3 + 2 * ((qint64(dayCount) - 1150) / 730)));
}

qint32 RowCount(qint32 dayCount, int step) {
    if (dayCount <= 0 || step <= 0)
        return 0;
    // This is ceiling division: 10 days at step 3 give 4 rows, taken at days 0, 3, 6 and 9.
    return dayCount / step + (dayCount % step != 0 ? 1 : 0);
}

QString RowLabel(const QDate& day) {
    // An invalid date, as left by the None rule, gets an empty label.
    return day.isValid() ? day.toString(QStringLiteral("dd-MM-yy")) : QString();
}

QVector<float> SampledDays(const QVector<float>& days, int step) {
    QVector<float> out;
    if (step <= 0)
        return out;
    out.reserve(RowCount(qint32(days.size()), step));
    // Each row takes the first day of its step, so values and labels stay row for row as long as
    // both get the same number of days.
    for (qsizetype i = 0; i < days.size(); i += step)
        out.append(days[i]);
    return out;
}

QStringList SampledLabels(const QVector<QDate>& days, int step) {
    QStringList out;
    if (step <= 0)
        return out;
    out.reserve(RowCount(qint32(days.size()), step));
    for (qsizetype i = 0; i < days.size(); i += step)
        out.append(RowLabel(days[i]));
    return out;
}

// ---- Moving averages and statistic lines ----

QVector<float> StudyExponentialAverage(const QVector<float>& x, int n) {
    const qsizetype count = x.size();
    QVector<float> e(count, 0.0f);
    // A non-positive period or empty data gives zeros of the data's length.
    if (n <= 0 || count == 0)
        return e;
    // The first n entries, or all of them when n reaches the count, repeat x[0]. Entry n is seeded
    // with the mean of x[0] to x[n−1], and each later entry weighs the new value by 2 / (n + 1).
    // For n = 3 the weight is 0.5, so e[4] = 0.5·x[4] + 0.5·e[3].
    for (qsizetype i = 0; i < std::min<qsizetype>(n, count); ++i)
        e[i] = x[0];
    if (n >= count)
        return e;
    double sum = 0;
    for (int j = 0; j < n; ++j)
        sum += x[j];
    e[n] = float(sum / n);
    const float a = 2.0f / float(n + 1);
    const float rest = 1.0f - a;
    for (qsizetype i = n + 1; i < count; ++i)
        e[i] = x[i] * a + e[i - 1] * rest;
    return e;
}

namespace {
// Whether every sum of up to n + 1 of these values is exact in double precision: then a running
// total gives, bit for bit, the sums formed afresh for each day.
bool runningSumExact(const QVector<float>& x, int n) {
    int lowest = INT_MAX, highest = INT_MIN;
    for (float v : x) {
        // Zeros add nothing and have no exponent to bound, so they are skipped; an infinite or NaN
        // value rules out the running sum.
        if (v == 0.0f)
            continue;
        if (!std::isfinite(v))
            return false;
        int exponent = 0;
        (void)std::frexp(v, &exponent);
        lowest = std::min(lowest, exponent);
        highest = std::max(highest, exponent);
    }
    if (lowest == INT_MAX)
        return true;
    // Each value is a multiple of 2^(lowest − 24) below 2^highest; n + 1 of them stay below
    // 2^(highest + bits(n + 1)). Double precision holds 53 bits.
    const int sumBits = int(std::ceil(std::log2(double(n) + 1.0))) + 1;
    // Values from 1.5 (exponent 1) to 1000 (exponent 10) with n = 20 give sumBits 5 + 1 = 6. Then
    // 16 − (−23) = 39, which is at most 53, so the running sum is used.
    return (highest + sumBits) - (lowest - 24) <= 53;
}
} // namespace

QVector<float> StudySimpleAverage(const QVector<float>& x, int n) {
    const qsizetype count = x.size();
    QVector<float> m(count, 0.0f);
    if (n <= 0 || count == 0)
        return m;
    // As in the exponential average, the first n entries repeat x[0]. From n on, entry i is the
    // mean of the n values before it, x[i−n] to x[i−1], and does not include x[i].
    for (qsizetype i = 0; i < std::min<qsizetype>(n, count); ++i)
        m[i] = x[0];
    if (n >= count)
        return m;
    if (runningSumExact(x, n)) {
        double sum = 0;
        for (int j = 0; j < n; ++j)
            sum += x[j];
        for (qsizetype i = n; i < count; ++i) {
            // The mean is stored before x[i] joins the window: for n = 2, m[2] = (x[0] + x[1]) /
            // 2, and the sum then gains x[2] and loses x[0].
            m[i] = float(sum / n);
            sum += double(x[i]) - double(x[i - n]);
        }
        return m;
    }
    // When the running sum might round, each window is summed afresh in index order, at n
    // additions per entry.
    for (qsizetype i = n; i < count; ++i) {
        double sum = 0;
        for (qsizetype j = i - n; j < i; ++j)
            sum += x[j];
        m[i] = float(sum / n);
    }
    return m;
}

qint16 StatisticFlags(const Study1SettingsRecord& s) {
    qint16 flags = 0;
    if (s.LineaMedia)
        flags = StatMean;
    if (s.LineaRegressione)
        flags |= StatRegression;
    if (s.LineaMassimo)
        flags |= StatMaximum;
    if (s.LineaMinimo)
        flags |= StatMinimum;
    if (s.LineaDeviazione)
        flags |= StatDeviation;
    return flags;
}

QString AverageLegendText(int k, qint16 days) {
    // A non-negative count gets a space before it and a negative one does not: k 2 with 20 days
    // gives "Media Mobile 2 a 20 gg", and −5 days gives "Media Mobile 2 a-5 gg".
    const QString number = days >= 0 ? QStringLiteral(" ") + QString::number(days) : QString::number(days);
    return QStringLiteral("Media Mobile %1 a").arg(k) + number + QStringLiteral(" gg");
}

// ---- The single-security studies ----

namespace {
// What both studies read of [Studio Grafico]: the statistic lines and the three averages.
void readSharedLines(StudyInput& in, const Study1SettingsRecord& s) {
    // Each pen style goes into the slot StatisticIndex gives, so the array order is minimum,
    // maximum, mean, deviation, regression.
    in.statisticFlags = StatisticFlags(s);
    in.statisticStyles[StatisticIndex(StatMinimum)] = s.StileLineaMinimo;
    in.statisticStyles[StatisticIndex(StatMaximum)] = s.StileLineaMassimo;
    in.statisticStyles[StatisticIndex(StatMean)] = s.StileLineaMedia;
    in.statisticStyles[StatisticIndex(StatDeviation)] = s.StileLineaDeviazione;
    in.statisticStyles[StatisticIndex(StatRegression)] = s.StileLineaRegressione;
    in.statisticColour = s.ColoreLineeStatisticheSTD;
    in.statisticThickness = s.SpessoreLineeStatisticheSTD;
    in.averages = {StudyAverage{s.LineaMediaMobile1, s.NumeroGiorniMediaMobile1, s.ColoreMediaMobile1,
                                s.StileMediaMobile1, s.SpessoreMediaMobile1},
                   StudyAverage{s.LineaMediaMobile2, s.NumeroGiorniMediaMobile2, s.ColoreMediaMobile2,
                                s.StileMediaMobile2, s.SpessoreMediaMobile2},
                   StudyAverage{s.LineaMediaMobile3, s.NumeroGiorniMediaMobile3, s.ColoreMediaMobile3,
                                s.StileMediaMobile3, s.SpessoreMediaMobile3}};
}

} // namespace

ChartPenLook StyledPen(ChartPenLook pen, const QString& capWord, const RgbTriple& colour, const QString& styleWord,
                       qint16 thickness) {
    pen.cap = PenCapCode(capWord);
    (void)SetChartColour(pen.colour, colour);
    pen.style = PenStyleCode(styleWord);
    pen.width = ThicknessToWidth(thickness);
    return pen;
}

StudyInput Study1Input(const ChartSettingsRecord& settings) {
    const Study1SettingsRecord& s = settings.Study1Settings;
    StudyInput in;
    in.captionPrefix = QStringLiteral("Studio Grafico 1:  ");
    in.name = s.NomeTitolo;
    in.basket = s.GestoreTitolo;
    in.start = s.DataInizio;
    in.end = s.DataFine;
    in.dataWord = s.Dato;
    in.missingWord = s.Mancanti;
    in.capWord = s.EstremiLineaTitolo;
    in.lineColour = s.ColoreLineaTitolo;
    in.lineStyle = s.StileLineaTitolo;
    in.lineThickness = s.SpessoreLineaTitolo;
    readSharedLines(in, s);
    in.averageRule = AverageRule::Exponential;
    in.axis = Study1AxisSettings(s);
    return in;
}

StudyInput Study2Input(const ChartSettingsRecord& settings) {
    const Study2SettingsRecord& s = settings.Study2Settings;
    StudyInput in;
    in.captionPrefix = QStringLiteral("Studio Grafico 2:  ");
    in.name = s.NomeTitolo2;
    in.basket = s.GestoreTitolo2;
    in.start = s.DataInizio2;
    in.end = s.DataFine2;
    in.dataWord = s.Dato2;
    in.missingWord = s.Mancanti2;
    in.capWord = s.EstremiLineaTitolo2;
    in.lineColour = s.ColoreLineaTitolo2;
    in.lineStyle = s.StileLineaTitolo2;
    in.lineThickness = s.SpessoreLineaTitolo2;
    // The second study takes its statistic lines and moving averages from the first study's
    // settings. Only the security, dates, data kind, line and axes are its own, and it averages
    // with the simple rule where the first study uses the exponential one.
    readSharedLines(in, settings.Study1Settings);
    in.averageRule = AverageRule::Simple;
    in.axis = Study2AxisSettings(s);
    return in;
}

QString StudyCaption(const StudyInput& in) {
    return in.captionPrefix + in.name + QStringLiteral("  [") + in.basket + QStringLiteral("]");
}

QString StudyLegendText(const QString& basket, const QString& name, const QString& dataWord) {
    return basket + QStringLiteral(" ") + name + QStringLiteral("  [") + dataWord + QStringLiteral("]");
}

QString SecurityNotFoundText() {
    return QStringLiteral(
        "Titolo o Indice non trovato in Archivio !!!   Riselezionare nelle Impostazioni dei Grafici ...");
}

// The Unread outcome carries the read's error, which the window uses to refuse opening or to
// report a failed redraw.
StudyDrawing UnreadDrawing(const Result& read) {
    StudyDrawing drawing;
    drawing.outcome = StudyOutcome::Unread;
    drawing.failure = read.error();
    return drawing;
}

StudyDrawing DrawStudySeries(ChartData& data, const StudyInput& in) {
    StudyDrawing drawing;
    const SecurityByName found = FindSecurityByName(in.name);
    // A failed lookup makes the drawing Unread. A name with no security returns the default
    // drawing, with no RN set and the chart data untouched.
    if (!found.result)
        return UnreadDrawing(found.result);
    if (!found.rn)
        return drawing;
    const qint32 rn = *found.rn;
    drawing.securityRN = rn;
    const QuoteRows read = LoadQuotes(rn, in.start, in.end);
    if (!read.result)
        return UnreadDrawing(read.result);
    const std::vector<QuoteRow>& quotes = read.rows;
    // With no quotes in range the outcome is NoQuotes, and the chart keeps its previous data.
    if (quotes.empty()) {
        drawing.outcome = StudyOutcome::NoQuotes;
        return drawing;
    }
    const DayGrid grid =
        FillMissingDays(quotes, DataKindFromWord(in.dataWord), MissingRuleFromWord(in.missingWord));
    const int step = SamplingStep(grid.DayCount);
    auto sampled = [&](const QVector<float>& days) { return SampledDays(days, step); };
    // A series keeps what a refused setting does not replace: the look its column had before.
    auto previous = [&](qsizetype column) {
        return column < data.series.size() ? data.series[column] : ChartSeries{};
    };

    ChartData out;
    out.rowLabels = SampledLabels(grid.DayDates, step);

    ChartSeries security = previous(0);
    security.pen = StyledPen(security.pen, in.capWord, in.lineColour, in.lineStyle, in.lineThickness);
    security.legendText = StudyLegendText(in.basket, in.name, in.dataWord);
    security.statisticFlags = in.statisticFlags;
    // Each statistic style word becomes its pen code, slot by slot, in StatisticIndex order.
    for (size_t k = 0; k < in.statisticStyles.size(); ++k)
        security.statisticStyles[k] = PenStyleCode(in.statisticStyles[k]);
    (void)SetChartColour(security.statisticColour, in.statisticColour);
    security.statisticWidth = ThicknessToWidth(in.statisticThickness);
    security.averageSeries = false;
    security.values = sampled(grid.DayValues);
    out.series.append(security);

    // Each average that is on takes the next free column, so with averages 1 and 3 on, average 3
    // reuses the old look of column 2 yet is labelled 3.
    for (size_t k = 0; k < in.averages.size(); ++k) {
        const StudyAverage& a = in.averages[k];
        if (!a.on)
            continue;
        ChartSeries average = previous(out.series.size());
        average.pen = StyledPen(average.pen, in.capWord, a.colour, a.style, a.thickness);
        average.legendText = AverageLegendText(int(k) + 1, a.days);
        average.statisticFlags = 0;
        average.averageSeries = true;
        // The averages run over every day of the grid and are sampled afterwards, so a 20-day
        // average covers 20 days whatever the row step.
        average.values = sampled(in.averageRule == AverageRule::Exponential
                                     ? StudyExponentialAverage(grid.DayValues, a.days)
                                     : StudySimpleAverage(grid.DayValues, a.days));
        out.series.append(average);
    }
    // The labels and series are replaced together, and only here after every read has succeeded;
    // each earlier return leaves the chart data as it was.
    data = std::move(out);
    drawing.outcome = StudyOutcome::Drawn;
    return drawing;
}
