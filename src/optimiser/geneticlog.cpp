/*
 * Turns the optimiser's numbers and run data into text for the log file, the report list and the
 * trial listing. PlainNumber writes a number without an exponent and rounded to a count of
 * significant digits, with a leading blank for non-negatives. The Locale helpers write fixed or
 * trimmed decimals with the user's decimal separator. The generation, header and description
 * builders join these pieces into whole lines. GeneticLogFile writes each line in Windows-1252
 * with CR LF, and writes nothing while no file is open.
 */
#include "optimiser/geneticlog.h"

#include "core/plainfilename.h"
#include "core/productinfo.h"
#include "core/textcodec.h"
#include "techchart/draw/indicators.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace {
// Callers pass text from QString::number, which has no grouping, so the only point replaced is the
// decimal one.
QString withLocalePoint(QString text) {
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// Text without a point is left alone, so "100" keeps its zeros; "2.500" becomes "2.5" and "3.000"
// becomes "3".
void dropTrailingZeros(QString& text) {
    if (!text.contains(QLatin1Char('.')))
        return;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
}

// Blanks up to the start of the next 14-column print zone (at least one).
void toNextZone(QString& line) {
    // A line of 5 characters gets 9 blanks and reaches 14. A line of exactly 14 gets 14 more, so
    // at least one blank always separates two fields.
    line += QString(14 - line.size() % 14, QLatin1Char(' '));
}
} // namespace

QString PlainNumber(double value, int digits) {
    if (!std::isfinite(value))
        return QStringLiteral(" 0");
    if (value == 0)
        return QStringLiteral(" 0");
    // The exponent of the value rounded to its significant digits decides the decimals.
    char buffer[64];
    // "%.*e" with digits-1 rounds to `digits` significant digits; 123.456 with 4 digits prints
    // "1.235e+02", whose exponent 2 gives 4-1-2 = 1 decimal and so "123.5".
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    const char* e = std::strchr(buffer, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    const int decimals = std::clamp(digits - 1 - exponent, 0, 340);
    // The buffer holds the 309 integer digits of the largest double plus the decimals. The clamp
    // at 340 covers the smallest denormals, whose exponent is about -324.
    std::vector<char> fixed(std::size_t(decimals + 330));
    std::snprintf(fixed.data(), fixed.size(), "%.*f", decimals, value);
    QString text = QString::fromLatin1(fixed.data());
    dropTrailingZeros(text);
    // Turned into "0" so that it gets the leading blank like every other zero.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

QString LocaleFixed(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // Catches text made only of a minus, zeros and the point: "-0.00" has 5 characters, 3 of them
    // zeros, plus the minus and the point.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) + 2 == text.size())
        text.remove(0, 1); // no "-0,0"
    return withLocalePoint(text);
}

// A float 0.8 arrives as 0.800000011920929, prints as "0.800" and ends as "0.8", or "0,8" under a
// comma locale.
QString LocaleUpToThree(double value) {
    QString text = QString::number(value, 'f', 3);
    dropTrailingZeros(text);
    return withLocalePoint(text);
}

QString GeneticTimeStamp(const QDateTime& when) {
    // QLocale gives the day and month names in the user's language.
    return QLocale().toString(when, QStringLiteral("dddd, MMM d yyyy  hh:mm:ss"));
}

QString GeneticRunDescription(const QDate& start, const QDate& end, int popSize, int maxGens, float pXover,
                              float pMutation, float initialCapital, bool cumulative) {
    // Two-digit years are used. The capital is a float, so it goes through 7 significant digits:
    // 3000 gives "3000" and not a long tail of decimals.
    const QString dates = start.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char('-') +
                          end.toString(QStringLiteral("dd/MM/yy"));
    return dates + QStringLiteral(" Pop.=") + QString::number(popSize) + QStringLiteral(" Gen.=") +
           QString::number(maxGens) + QStringLiteral(" P.C.=") + LocaleUpToThree(pXover) +
           QStringLiteral(" P.M.=") + LocaleUpToThree(pMutation) + QStringLiteral(" Cap.=") +
           PlainNumberTrimmed(initialCapital, 7) + (cumulative ? QStringLiteral(" Eq.L.=C") : QStringLiteral(" Eq.L.=S"));
}

QString GenesText(const double* genes, int count) {
    QString text;
    for (int j = 0; j < count; ++j)
        text += PlainNumber(std::nearbyint(genes[j]));
    return text.trimmed();
}

QString GenerationLogLine(int generation, double best, double average, double deviation, const QString& genes,
                          const QTime& now) {
    // The generation, best and average each fill up to the next 14-column zone; generation 7
    // prints " 7", which gets 12 blanks.
    QString line = PlainNumber(generation);
    toNextZone(line);
    line += PlainNumber(best);
    toNextZone(line);
    line += PlainNumber(average);
    toNextZone(line);
    return line + PlainNumber(deviation) + QStringLiteral("   (") + genes + QStringLiteral(")       [") +
           now.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(']');
}

QString GenerationListLine(int generation, double best, double average, double deviation, const QString& genes,
                           const QTime& now) {
    // Unlike the log line, the list uses the generation zero-padded to three digits ("007") and
    // fixed gaps, with one locale decimal per value.
    return QStringLiteral("%1").arg(generation, 3, 10, QLatin1Char('0')) + QString(9, QLatin1Char(' ')) +
           LocaleFixed(best, 1) + QString(5, QLatin1Char(' ')) + LocaleFixed(average, 1) +
           QString(5, QLatin1Char(' ')) + LocaleFixed(deviation, 1) + QStringLiteral("        (") + genes +
           QStringLiteral(")       [") + now.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(']');
}

QStringList GeneticLogHeaderLines(const GeneticLogHeader& h) {
    QStringList lines{GeneticDashLine,
                      QStringLiteral("Velantis  Version %1.%2  -  By %3")
                          .arg(ProductInfo::Major)
                          .arg(ProductInfo::Minor)
                          .arg(QString::fromUtf8(ProductInfo::Maker)),
                      QStringLiteral("Algoritmo Genetico per l'Ottimizzazione dei Parametri del Trading System di Velantis"),
                      GeneticDashLine,
                      QString(),
                      QStringLiteral("Paniere: ") + h.paniere,
                      QStringLiteral("Titolo: ") + h.nome,
                      QStringLiteral("Data Inizio: ") + h.start,
                      QStringLiteral("Data Fine: ") + h.end,
                      QStringLiteral("Capitale Iniziale: ") + h.capital,
                      QString()};
    // The labels are in gene order, so label j pairs with bound box j.
    static const char* const rsiRoc[] = {"Limiti Base RSI: ", "Limiti Soglia RSI: ", "Limiti Base ROC: ",
                                         "Limiti MM ROC: "};
    static const char* const averages[] = {"Limiti MM1: ", "Limiti MM2: "};
    lines << (h.crossing ? QStringLiteral("Sistema basato su due Medie Mobili:")
                         : QStringLiteral("Sistema basato su RSI/ROC:"));
    // QStringList::value gives an empty string when a bound list is shorter than the system's gene
    // count.
    const int count = h.crossing ? 2 : 4;
    for (int j = 0; j < count; ++j)
        lines << QString::fromUtf8(h.crossing ? averages[j] : rsiRoc[j]) + h.lower.value(j) + QStringLiteral(" - ") +
                     h.upper.value(j);
    lines << QString();
    return lines;
}

QString GeneticLogFileName(const QString& nome, const QDateTime& start) {
    // Because the time stamp stops at minutes, two runs of one security started in the same minute
    // get the same name.
    return PlainFileName(nome) + QLatin1Char('_') + start.toString(QStringLiteral("yyyyMMdd_hh-mm")) +
           QStringLiteral(".log");
}

bool GeneticLogFile::create(const QString& path) {
    // Any file already open is closed first. A newly created file gets owner-only read and write
    // permissions.
    close();
    file_.setFileName(path);
    return file_.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void GeneticLogFile::writeLine(const QString& line) {
    if (file_.isOpen())
        file_.write(ToWindows1252(line) + "\r\n");
}

void GeneticLogFile::close() {
    if (file_.isOpen())
        file_.close();
}

QStringList SimulationListing(const TechChart::SimulationReport& report, double finalCapital, float initialCapital,
                              bool cumulative, int closeCount) {
    QStringList lines;
    const float c0 = initialCapital;
    // Operation returns are listed only in simple mode and only when the report carries them.
    if (!cumulative && report.operationReturns) {
        for (int i = 0; i < report.operationCount; ++i)
            lines << QStringLiteral("  ") + QString::number(i + 1) + QString(18, QLatin1Char(' ')) +
                         LocaleFixed(report.operationReturns[i], 2);
    }
    // A final capital of 3600 on 3000 gives 3600/3000*100-100 = 20.00. An initial capital of 0
    // gives 0.
    const double total = c0 != 0 ? finalCapital / c0 * 100 - 100 : 0.0;
    lines << QStringLiteral("Percentuale Totale di Rendimento:  ") + LocaleFixed(total, 2);
    if (cumulative)
        return lines;
    // With no operations of a sign, that sign's mean is 0.
    const double positiveMean = report.positiveCount ? report.positiveSum / report.positiveCount : 0.0;
    const double negativeMean = report.negativeCount ? report.negativeSum / report.negativeCount : 0.0;
    lines << QStringLiteral("Numero Operazioni Positive:  ") + QString::number(report.positiveCount) +
                 QStringLiteral("    Media Rendimenti:  ") + LocaleFixed(positiveMean, 2) + QStringLiteral(" %");
    lines << QStringLiteral("Numero Operazioni Negative:  ") + QString::number(report.negativeCount) +
                 QStringLiteral("    Media Rendimenti:  ") + LocaleFixed(negativeMean, 2) + QStringLiteral(" %");
    // The ratio has no value without a losing operation: no line then.
    if (report.negativeCount > 0 && negativeMean != 0) {
        // Six gains averaging 4 and three losses averaging -2 give (6/3)*(4/2) = 4.00.
        const double ratio = (double(report.positiveCount) / report.negativeCount) *
                             (std::fabs(positiveMean) / std::fabs(negativeMean));
        lines << QStringLiteral("Rapporto Gain/Loss totale G/L:  ") + LocaleFixed(ratio, 2);
    }
    lines << QStringLiteral("Percentuale Operazioni Positive:  ") +
                 LocaleFixed(TechChart::RelativeStrengthRatio(report.positiveCount, report.negativeCount), 2) +
                 QStringLiteral(" %");
    const double liquidity =
        report.barsInMarket == 0 || closeCount <= 0 ? 100.0 : 100.0 - report.barsInMarket / (closeCount / 100.0);
    lines << QStringLiteral("Percentuale Periodo di Liquidità:  ") + LocaleFixed(liquidity, 2) + QStringLiteral(" %");
    return lines;
}
