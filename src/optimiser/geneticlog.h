#pragma once
// The optimiser's texts: the run log GeneticLogFile (Windows-1252, CR LF, under AppFolder +
// "LogGenetico/"), its lines and their mirrors in the report list, the run's description and the
// trial's listing of operations and statistics.

#include "techchart/draw/tradingsystems.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

// A number as the log writes it: a leading blank for 0 or more (else the minus), a point, no
// trailing zeros, no exponent, a 0 before the point below 1, up to `digits` significant digits
// (15 for doubles, 7 for singles).
QString PlainNumber(double value, int digits = 15);
inline QString PlainNumberTrimmed(double value, int digits = 15) {
    return PlainNumber(value, digits).trimmed();
}
// Fixed decimals with the user's locale decimal separator and no grouping ("0.0", "0.00").
QString LocaleFixed(double value, int decimals);
// "#0.###": up to three decimals, trailing zeros dropped, the locale's decimal separator.
QString LocaleUpToThree(double value);
// "dddd, mmm d yyyy  hh:mm:ss" in the user's language.
QString GeneticTimeStamp(const QDateTime& when);

// The run's description, part of the key of its stored rows:
// "14/12/98-11/12/02 Pop.=100 Gen.=50 P.C.=0,8 P.M.=0,01 Cap.=3000 Eq.L.=S".
QString GeneticRunDescription(const QDate& start, const QDate& end, int popSize, int maxGens, float pXover,
                              float pMutation, float initialCapital, bool cumulative);

// The rounded genes run together, the first trimmed: "14 62 20 35".
QString GenesText(const double* genes, int count);

QString GenerationLogLine(int generation, double best, double average, double deviation, const QString& genes,
                          const QTime& now);
QString GenerationListLine(int generation, double best, double average, double deviation, const QString& genes,
                           const QTime& now);

inline const QString GeneticDashLine = QString(87, QLatin1Char('-'));

// What the header names (the boxes' texts as typed).
struct GeneticLogHeader {
    QString paniere, nome, start, end, capital;
    bool crossing = false;
    QStringList lower, upper; // the bound boxes of the system's genes
};
QStringList GeneticLogHeaderLines(const GeneticLogHeader& header);

// Nome + "_" + yyyymmdd_hh-mm + ".log", the name made one plain file name.
QString GeneticLogFileName(const QString& nome, const QDateTime& start);

// The run's log. A file that cannot be created leaves a log that writes nothing: the run goes on.
class GeneticLogFile {
public:
    // Replaces an earlier file of the same name; false when the file could not be created.
    bool create(const QString& path);
    void writeLine(const QString& line);
    void close();
    bool isOpen() const { return file_.isOpen(); }

private:
    QFile file_;
};

// The trial's listing: the operations (simple mode) and the closing lines.
QStringList SimulationListing(const TechChart::SimulationReport& report, double finalCapital, float initialCapital,
                              bool cumulative, int closeCount);
