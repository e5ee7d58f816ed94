#pragma once
// The genetic optimisation of a security's primary trading system, without widgets: loading the
// closes of a range, the real-coded genetic algorithm (roulette selection, single-point crossover,
// uniform mutation, elitism with the best member kept after the last one), and the storing of good
// members as DatiGenetico rows. The window passes callbacks for the yields, the stop test and the
// lines of the log, the report list and the status panel.

#include "optimiser/simulationcache.h"

#include "core/result.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Every draw of the optimiser: uniform single-precision values in [0, 1) from one process-wide
// source, seeded once with a constant, so the first run after a start repeats itself.
class GeneticRandom {
public:
    virtual ~GeneticRandom() = default;
    virtual float draw() = 0;
};
// The source in force: the program's, or the one a test installed.
GeneticRandom& GeneticDraws();
// Installs a source (a test's script); nullptr puts the program's back.
void SetGeneticRandom(GeneticRandom* source);

// The closes of a security between two dates, in date order; the range narrowed to the first and
// last quote found. count 0: no quote (or a failed query, said by result).
struct LoadedCloses {
    Result result = Result::success();
    std::vector<float> closes; // count + 1 values, the last 0
    int count = 0;
    QDate first, last;
};
LoadedCloses LoadCloses(QSqlDatabase db, qint32 rn, const QDate& start, const QDate& end);

// A gene as a parameter: the nearest whole number, halves to the even neighbour, within 16 bits.
qint16 GeneToParameter(double gene);

struct GeneticMember {
    double gene[4] = {};
    double fitness = 0;
    double upper[4] = {};
    double lower[4] = {};
    double rfitness = 0;
    double cfitness = 0;
};

struct GeneticSettings {
    int popSize = 0;
    int maxGens = 0;
    float pXover = 0;
    float pMutation = 0;
    double lower[4] = {}; // bounds of genes 0..NVARS-1, as the bound boxes read
    double upper[4] = {};
};

// What a run works on.
struct GeneticInputs {
    qint32 rn = 0;
    qint16 tipoTSPr = 0; // 0 two averages (2 genes), else RSI/ROC (4 genes)
    QDate runDate;
    QString description;
    float initialCapital = 0;
    TechChart::TradeFees fees;
    const float* closes = nullptr;
    int closeCount = 0;
};

struct GeneticCallbacks {
    std::function<bool()> running;       // false once the user stopped the run
    std::function<bool()> cumulative;    // the equity mode, read at every simulation
    std::function<void()> yield;         // lets the event loop run
    std::function<void(const QString&)> log, list, status;
    std::function<void(float)> progress; // 0..99
    // Replaces the simulated trading when set (a test's scripted fitness).
    std::function<double(const TechChart::PrimarySystemParams&)> fitness;
};

class GeneticRun {
public:
    GeneticRun(QSqlDatabase db, GeneticInputs inputs, GeneticSettings settings, GeneticCallbacks callbacks);

    // The whole optimisation (RunGenetic after its settings and description): the settings block,
    // the initial population, the generations until MAXGENS or a stop, and the result lines.
    void RunGenetic();

    int nvars() const { return nvars_; }
    const GeneticMember& best() const { return Population[std::size_t(settings_.popSize)]; }

    // The procedures, in the order a generation runs them; public so they can be checked one by one.
    void InitPopulation();
    void EvaluatePopulation();
    void KeepTheBest();
    void SelectRoulette();
    void Crossover();
    void SinglePointCrossover(int one, int two);
    void Mutate();
    void ReportGeneration();
    void Elitist();
    double RandomBetween(double low, double high);

    std::vector<GeneticMember> Population, NewPopulation; // 0..POPSIZE, slot POPSIZE the best
    int Generation = 0;
    int CurrentBest = 0;
    float ReferenceFitness = 0;
    // Rows the unique index refused (kept for the tests; the run goes on). A row refused because the
    // security is gone fails the save instead (lastSave), and the rows are lost with it.
    int refusedRows = 0;
    // The members not yet stored: a save that could not begin or commit keeps them for the next
    // one, and those still here when the run ends are lost.
    int unstoredRows() const { return int(pending_.size()); }
    // The last save's failure, and whether it was another copy holding the file.
    const Result& lastSave() const { return lastSave_; }
    bool lastSaveLockRefused() const { return lastSaveLockRefused_; }

private:
    struct PendingRow {
        int iteration;
        double fitness;
        double stored[6]; // the six parameter columns as stored
    };
    TechChart::PrimarySystemParams trialOf(const GeneticMember& m) const;
    void storeMember(const GeneticMember& m);
    void flushRows();
    void saveFailed(const Result& why, bool lockRefused);
    void line(const std::function<void(const QString&)>& to, const QString& text) const;

    QSqlDatabase db_;
    GeneticInputs in_;
    GeneticSettings settings_;
    GeneticCallbacks cb_;
    int nvars_ = 0;
    SimulationCache cache_;
    std::vector<PendingRow> pending_;
    std::unique_ptr<QSqlQuery> seek_;
    Result lastSave_;
    bool lastSaveLockRefused_ = false;
};

// What the window says of the members a run could not store; the security (its name `security`)
// gone from the archive meanwhile is said as such.
QString UnstoredResultsText(int rows, bool lockRefused, const QString& error, const QString& security = {});
