// The optimiser's rules: the cached simulation, the genetic procedures under scripted draws, the
// storing of members, and the texts of the log and the description.

#include "optimiser/genetic.h"
#include "optimiser/geneticlog.h"
#include "optimiser/resultsgrid.h"

#include "core/database.h"
#include "core/mmanager.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QLocale>
#include <QTest>

#include <cstring>
#include <deque>
#include <random>

using namespace TechChart;

namespace {
// Draws from a script; running out of it fails the test.
class ScriptedRandom : public GeneticRandom {
public:
    std::deque<float> script;
    int taken = 0;
    float draw() override {
        ++taken;
        if (script.empty()) {
            QTest::qFail("a draw beyond the script", __FILE__, __LINE__);
            return 0;
        }
        const float v = script.front();
        script.pop_front();
        return v;
    }
};

struct ScriptInstalled {
    ScriptedRandom random;
    ScriptInstalled() { SetGeneticRandom(&random); }
    ~ScriptInstalled() { SetGeneticRandom(nullptr); }
};

std::vector<float> walk(int n, unsigned seed) {
    std::mt19937 g(seed);
    std::normal_distribution<float> step(0, 1);
    std::vector<float> c(static_cast<std::size_t>(n));
    float v = 50;
    for (float& x : c) {
        v = std::max(1.0f, v + step(g));
        x = v;
    }
    return c;
}

double plain(const std::vector<float>& closes, const PrimarySystemParams& t, bool cumulative, const TradeFees& fees) {
    const int n = int(closes.size());
    const std::size_t count = static_cast<std::size_t>(n);
    std::vector<float> a(count), b(count), c(count);
    return SimulateTrading(closes.data(), n, t, cumulative, fees, 3000, SimulationWork{a.data(), b.data(), c.data()});
}

GeneticSettings settings(int pop, int gens, double lo0, double hi0, double lo1, double hi1) {
    GeneticSettings s;
    s.popSize = pop;
    s.maxGens = gens;
    s.pXover = 0.5f;
    s.pMutation = 0.25f;
    s.lower[0] = lo0;
    s.upper[0] = hi0;
    s.lower[1] = lo1;
    s.upper[1] = hi1;
    return s;
}
} // namespace

class TestOptimiserRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // The run's cached series give the plain simulation's result bit for bit, both systems and
    // modes, also with closes of 0 and periods outside the cached ranges.
    void cachedEqualsPlainSimulation() {
        std::vector<float> closes = walk(700, 7);
        closes[300] = 0;
        const TradeFees fees{5, 0.19f, 5, 0.19f};
        std::mt19937 g(11);
        for (const bool crossing : {true, false}) {
            SimulationCache cache;
            if (crossing)
                cache.prepare(closes.data(), int(closes.size()), true, {1, 60}, {1, 300});
            else
                cache.prepare(closes.data(), int(closes.size()), false, {5, 100}, {10, 100});
            for (int k = 0; k < 300; ++k) {
                PrimarySystemParams t;
                t.type = crossing ? 0 : -1;
                const auto in = [&](int lo, int hi) { return qint16(std::uniform_int_distribution<int>(lo, hi)(g)); };
                t.average1 = in(1, 70); // beyond the range now and then: computed afresh
                t.average2 = in(1, 300);
                t.rsiPeriod = in(5, 110);
                t.rsiThreshold = in(40, 90);
                t.rocPeriod = in(0, 100);
                t.rocAveragePeriod = in(5, 200);
                for (const bool cumulative : {true, false}) {
                    const double expected = plain(closes, t, cumulative, fees);
                    const double got = cache.evaluate(t, cumulative, fees, 3000);
                    QVERIFY2(std::memcmp(&expected, &got, sizeof got) == 0,
                             qPrintable(QStringLiteral("%1 %2 case %3").arg(expected).arg(got).arg(k)));
                }
            }
        }
    }

    // A close of 0 is no price: a position open at the end is closed at the last real close, so a
    // trailing 0 changes nothing; a 0 inside the range neither buys nor sells.
    void closeOfZeroIsNoPrice() {
        std::vector<float> closes = walk(400, 3);
        PrimarySystemParams t;
        t.type = 0;
        t.average1 = 3;
        t.average2 = 20;
        const TradeFees fees{5, 0.19f, 5, 0.19f};
        for (const bool cumulative : {true, false}) {
            const double without = plain(closes, t, cumulative, fees);
            std::vector<float> trailing = closes;
            trailing.push_back(0);
            QCOMPARE(plain(trailing, t, cumulative, fees), without);
            std::vector<float> holes = closes;
            for (int i = 50; i < 400; i += 17)
                holes[std::size_t(i)] = 0;
            const double k = plain(holes, t, cumulative, fees);
            QVERIFY(std::isfinite(k) && k > 0);
        }
    }

    // A stored row holding a value that is not finite is left out of the closes, as the charts
    // leave it out: the closes and the period are those read without it.
    void nonFiniteQuotesAreLeftOut_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // SQLite reads 9e999 as infinity
        QTest::newRow("a close of Inf inside") << "2002-03-05" << "Chiusura" << "9e999";
        QTest::newRow("a close of -Inf on the first day") << "2002-03-01" << "Chiusura" << "-9e999";
        QTest::newRow("a volume of Inf on the last day") << "2002-03-08" << "Volume" << "9e999";
    }
    void nonFiniteQuotesAreLeftOut() {
        QFETCH(QString, day);
        QFETCH(QString, field);
        QFETCH(QString, value);
        TestHome home;
        QVERIFY(home.openDatabases());
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome) VALUES (7, 'Alfa')"));
        for (int d = 1; d <= 8; ++d)
            sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (7, ?, ?)"),
                {QStringLiteral("2002-03-%1").arg(d, 2, 10, QLatin1Char('0')), 10.0 + d});
        sql(QStringLiteral("UPDATE Valori SET %1 = %2 WHERE Data = ?").arg(field, value), {day});
        const LoadedCloses with = LoadCloses(DataDatabase(), 7, QDate(2002, 1, 1), QDate(2002, 12, 31));
        sql(QStringLiteral("DELETE FROM Valori WHERE Data = ?"), {day});
        const LoadedCloses without = LoadCloses(DataDatabase(), 7, QDate(2002, 1, 1), QDate(2002, 12, 31));
        QVERIFY(with.result.ok());
        QCOMPARE(with.count, 7);
        QCOMPARE(with.closes, without.closes);
        QCOMPARE(with.first, without.first);
        QCOMPARE(with.last, without.last);
    }

    // Draw order of the initial population (variable by variable, member by member), of the
    // crossover (a draw per member, the point right after the second of a pair) and of mutation.
    void drawOrder() {
        ScriptInstalled s;
        QList<double> genes;
        GeneticInputs in;
        in.tipoTSPr = -1; // four genes
        GeneticSettings set;
        set.popSize = 4;
        set.pXover = 0.5f;
        set.pMutation = 0.5f;
        for (int j = 0; j < 4; ++j) {
            set.lower[j] = 0;
            set.upper[j] = 100;
        }
        GeneticRun run(QSqlDatabase(), in, set, {});
        for (int k = 0; k < 16; ++k)
            s.random.script.push_back(float(k) / 16);
        run.InitPopulation();
        QCOMPARE(run.Population[1].gene[0], 100.0 / 16);     // variable 0, member 1: draw 1
        QCOMPARE(run.Population[0].gene[1], 100.0 * 4 / 16); // variable 1, member 0: draw 4
        QCOMPARE(run.Population[3].gene[3], 100.0 * 15 / 16);
        QCOMPARE(run.Population[4].gene[0], 0.0); // the best slot is not drawn
        QCOMPARE(run.Population[2].upper[2], 100.0);

        // Members 1 and 3 chosen: crossing point drawn after member 3's draw (0.9 -> 3).
        s.random.script = {0.9f, 0.1f, 0.9f, 0.2f, 0.9f};
        const GeneticMember one = run.Population[1], three = run.Population[3];
        run.Crossover();
        QVERIFY(s.random.script.empty());
        for (int j = 0; j < 3; ++j) {
            QCOMPARE(run.Population[1].gene[j], three.gene[j]);
            QCOMPARE(run.Population[3].gene[j], one.gene[j]);
        }
        QCOMPARE(run.Population[1].gene[3], one.gene[3]);

        // One chosen member alone stays as it is.
        const GeneticMember before = run.Population[2];
        s.random.script = {0.9f, 0.9f, 0.1f, 0.9f};
        run.Crossover();
        QCOMPARE(run.Population[2].gene[0], before.gene[0]);

        // Mutation: a draw per gene, a second draw at once for a mutated gene.
        std::deque<float> script(16, 0.9f);
        script[5] = 0.1f; // member 1, gene 1 mutates ...
        script.insert(script.begin() + 6, 0.5f); // ... to the middle of its bounds
        s.random.script = script;
        run.Mutate();
        QVERIFY(s.random.script.empty());
        QCOMPARE(run.Population[1].gene[1], 50.0);
    }

    // Roulette: a draw below the first share takes member 0, else the interval it falls in; a
    // draw past every interval takes the last member; with no positive sum a draw p takes member
    // floor(p x POPSIZE).
    void roulette() {
        ScriptInstalled s;
        GeneticInputs in;
        GeneticRun run(QSqlDatabase(), in, settings(4, 0, 0, 10, 0, 10), {});
        const auto mark = [&](std::initializer_list<double> fitness) {
            int i = 0;
            for (double f : fitness) {
                run.Population[std::size_t(i)].fitness = f;
                run.Population[std::size_t(i)].gene[0] = i;
                run.Population[std::size_t(i)].upper[0] = 10;
                ++i;
            }
        };
        mark({1, 1, 1, 1});
        s.random.script = {0.1f, 0.3f, 0.6f, 0.99999994f};
        run.SelectRoulette();
        QCOMPARE(run.Population[0].gene[0], 0.0);
        QCOMPARE(run.Population[1].gene[0], 1.0);
        QCOMPARE(run.Population[2].gene[0], 2.0);
        QCOMPARE(run.Population[3].gene[0], 3.0);

        mark({0, 0, 0, 0});
        s.random.script = {0.0f, 0.5f, 0.74f, 0.9f};
        run.SelectRoulette();
        QCOMPARE(run.Population[0].gene[0], 0.0);
        QCOMPARE(run.Population[1].gene[0], 2.0);
        QCOMPARE(run.Population[2].gene[0], 2.0);
        QCOMPARE(run.Population[3].gene[0], 3.0);
        QCOMPARE(run.Population[3].upper[0], 10.0); // whole records: bounds come along

        // A member with no share is never drawn.
        mark({1, 1, 1, 1e-9});
        run.Population[3].fitness = 0;
        s.random.script = {0.9999f, 0.9999f, 0.9999f, 0.9999f};
        run.SelectRoulette();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(run.Population[std::size_t(i)].gene[0], 2.0);
    }

    // KeepTheBest: the first of equal best; Elitist: the last examined of equal best, and the best
    // so far replaces the last of equal worst.
    void bestAndElitistTies() {
        GeneticInputs in;
        GeneticRun run(QSqlDatabase(), in, settings(4, 0, 0, 10, 0, 10), {});
        const double f[] = {5, 9, 9, 2};
        for (int i = 0; i < 4; ++i) {
            run.Population[std::size_t(i)].fitness = f[i];
            run.Population[std::size_t(i)].gene[0] = 10 + i;
        }
        run.KeepTheBest();
        QCOMPARE(run.CurrentBest, 1);
        QCOMPARE(run.Population[4].gene[0], 11.0);
        QCOMPARE(run.Population[4].fitness, 9.0);

        run.Population[4].fitness = 8;
        run.Elitist();
        QCOMPARE(run.Population[4].gene[0], 12.0); // member 2, examined last among the equal best
        QCOMPARE(run.Population[4].fitness, 9.0);

        const double g[] = {3, 1, 4, 1};
        for (int i = 0; i < 4; ++i)
            run.Population[std::size_t(i)].fitness = g[i];
        run.Elitist();
        QCOMPARE(run.Population[3].fitness, 9.0); // the last of the equal worst takes the best
        QCOMPARE(run.Population[3].gene[0], 12.0);
        QCOMPARE(run.Population[1].fitness, 1.0);
    }

    // Storing: the first positive fitness at reference 0; at 3000 a fitness of 2700.5 is stored and
    // 2700 not; a rounded duplicate of the two-average system is found, in the table and in the
    // pass's buffer; rows carry their generation.
    void storingMembers() {
        TestHome home;
        QVERIFY(home.openDatabases());
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome) VALUES (3, 'Alfa')"));
        GeneticInputs in;
        in.rn = 3;
        in.tipoTSPr = 0;
        in.runDate = QDate(2002, 12, 11);
        in.description = QStringLiteral("d");
        std::deque<double> fitness;
        GeneticCallbacks cb;
        cb.fitness = [&](const PrimarySystemParams&) {
            const double f = fitness.front();
            fitness.pop_front();
            return f;
        };
        GeneticRun run(DataDatabase(), in, settings(4, 0, 1, 60, 1, 300), cb);
        const double genes[4][2] = {{10.2, 20}, {10.4, 20.3}, {11, 30}, {12, 40}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 2; ++j)
                run.Population[std::size_t(i)].gene[j] = genes[i][j];
        fitness = {0, 3000, 3100, 2000};
        run.EvaluatePopulation();
        QCOMPARE(rows(QStringLiteral("SELECT Iterazione, Fitness, TSPrGGMediaM1, TSPrGGMediaM2, TSPrSogliaRSI "
                                     "FROM DatiGenetico ORDER BY ID")),
                 (QList<QVariantList>{{0, 3000.0, 10.0, 20.0, 0.0}, {0, 3100.0, 11.0, 30.0, 0.0}}));
        QCOMPARE(run.ReferenceFitness, 3100.0f); // 2000 is below nine tenths of it


        run.Generation = 7;
        run.ReferenceFitness = 3000;
        fitness = {2700, 2700.5, 2700.5, 100};
        run.Population[0].gene[0] = 20;
        run.Population[1].gene[0] = 21;
        run.Population[2].gene[0] = 21.3; // same rounded genes as member 1 in the same pass
        run.Population[2].gene[1] = 20;
        run.Population[1].gene[1] = 20;
        run.EvaluatePopulation();
        QCOMPARE(rows(QStringLiteral("SELECT Iterazione, Fitness, TSPrGGMediaM1 FROM DatiGenetico ORDER BY ID")),
                 (QList<QVariantList>{{0, 3000.0, 10.0}, {0, 3100.0, 11.0}, {7, 2700.5, 21.0}}));
    }

    // The RSI/ROC threshold is stored in single precision: a threshold with decimals is not found
    // again, so a second member with the same rounded genes is stored too.
    void thresholdWithDecimals() {
        TestHome home;
        QVERIFY(home.openDatabases());
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome) VALUES (3, 'Alfa')"));
        GeneticInputs in;
        in.rn = 3;
        in.tipoTSPr = 1;
        in.runDate = QDate(2002, 12, 11);
        in.description = QStringLiteral("d");
        GeneticCallbacks cb;
        double next = 100;
        cb.fitness = [&](const PrimarySystemParams&) { return next += 100; };
        GeneticSettings set = settings(2, 0, 5, 100, 40, 90);
        GeneticRun run(DataDatabase(), in, set, cb);
        for (int i = 0; i < 2; ++i) {
            run.Population[std::size_t(i)].gene[0] = 14;
            run.Population[std::size_t(i)].gene[1] = i == 0 ? 63.27 : 63.31;
            run.Population[std::size_t(i)].gene[2] = 20;
            run.Population[std::size_t(i)].gene[3] = 35;
        }
        run.EvaluatePopulation();
        QCOMPARE(rows(QStringLiteral("SELECT TSPrGGBaseRSI, TSPrSogliaRSI FROM DatiGenetico ORDER BY ID")),
                 (QList<QVariantList>{{14.0, double(63.27f)}, {14.0, double(63.31f)}}));
    }

    // A whole run: MAXGENS 0 reports the best of the first population and moves no progress; a
    // stop in the first evaluation leaves the rest at fitness 0 and still reports.
    void runEnds() {
        TestHome home;
        ScriptInstalled s;
        for (int k = 0; k < 8; ++k)
            s.random.script.push_back(float(k) / 8);
        GeneticInputs in;
        QStringList log, list;
        float progress = -1;
        int evaluated = 0;
        GeneticCallbacks cb;
        cb.fitness = [&](const PrimarySystemParams& t) {
            ++evaluated;
            return double(t.average1);
        };
        cb.log = [&](const QString& l) { log << l; };
        cb.list = [&](const QString& l) { list << l; };
        cb.progress = [&](float p) { progress = p; };
        {
            GeneticRun run(QSqlDatabase(), in, settings(4, 0, 0, 80, 0, 80), cb);
            run.RunGenetic();
            QCOMPARE(evaluated, 4);
            QCOMPARE(progress, -1.0f);
            QCOMPARE(run.best().gene[0], 30.0); // member 3: 80 x 3/8
            QCOMPARE(list.last(), QStringLiteral("Best fitness = 30    Best member:  (30 70)"));
            QCOMPARE(log.mid(log.size() - 8),
                     (QStringList{"", "Simulation completed", "Best member: ", "Var(0) =  30       [ 30]",
                                  "Var(1) =  70       [ 70]", "", "Best fitness = 30", "Success"}));
        }
        for (int k = 0; k < 8; ++k)
            s.random.script.push_back(float(k) / 8);
        evaluated = 0;
        cb.running = [&] { return evaluated < 1; };
        GeneticRun stopped(QSqlDatabase(), in, settings(4, 5, 0, 80, 0, 80), cb);
        stopped.RunGenetic();
        QCOMPARE(evaluated, 1);
        QCOMPARE(stopped.Population[1].fitness, 0.0);
        QCOMPARE(stopped.best().fitness, 0.0); // no positive fitness: member 0's genes
        QCOMPARE(stopped.Generation, 1);
    }

    // The best fitness is a double: the log, the report list and the status panel show it as plain
    // number text, its 15 digits with a point, on an Italian desktop too.
    void bestFitnessTexts_data() {
        QTest::addColumn<double>("fitness");
        QTest::addColumn<QString>("text");
        QTest::newRow("a single's value") << double(3599.632f) << "3599.63208007812";
        QTest::newRow("fifteen digits") << 3599.632345678912 << "3599.63234567891";
        QTest::newRow("whole") << 3000.0 << "3000";
        QTest::newRow("below 1") << 0.25 << "0.25";
        QTest::newRow("eight whole digits") << 12345678.5 << "12345678.5";
    }
    void bestFitnessTexts() {
        QFETCH(double, fitness);
        QFETCH(QString, text);
        TestHome home;
        ScriptInstalled s;
        for (int k = 0; k < 8; ++k)
            s.random.script.push_back(float(k) / 8);
        QStringList log, list, status;
        GeneticCallbacks cb;
        cb.fitness = [&](const PrimarySystemParams&) { return fitness; };
        cb.log = [&](const QString& l) { log << l; };
        cb.list = [&](const QString& l) { list << l; };
        cb.status = [&](const QString& l) { status << l; };
        GeneticRun run(QSqlDatabase(), GeneticInputs{}, settings(4, 0, 0, 80, 0, 80), cb);
        run.RunGenetic();
        QCOMPARE(log.at(log.size() - 2), QStringLiteral("Best fitness = ") + text);
        QVERIFY2(list.last().startsWith(QStringLiteral("Best fitness = ") + text + QStringLiteral("    Best member:  (")),
                 qPrintable(list.last()));
        run.Generation = 1;
        run.ReportGeneration();
        QCOMPARE(status, QStringList{QStringLiteral("Generazione n. 1  (") + text + QStringLiteral(") ...")});
    }

    void texts() {
        QCOMPARE(GeneticRunDescription(QDate(1998, 12, 14), QDate(2002, 12, 11), 100, 50, 0.8f, 0.01f, 3000, false),
                 QStringLiteral("14/12/98-11/12/02 Pop.=100 Gen.=50 P.C.=0,8 P.M.=0,01 Cap.=3000 Eq.L.=S"));
        QCOMPARE(PlainNumber(14), QStringLiteral(" 14"));
        QCOMPARE(PlainNumber(-2.5), QStringLiteral("-2.5"));
        QCOMPARE(PlainNumber(0.8f, 7), QStringLiteral(" 0.8"));
        QCOMPARE(PlainNumber(0.8f), QStringLiteral(" 0.800000011920929"));
        QCOMPARE(PlainNumber(1e20), QStringLiteral(" 100000000000000000000"));
        QCOMPARE(PlainNumber(1.5e-7), QStringLiteral(" 0.00000015"));
        QCOMPARE(PlainNumber(3112.1234567891234), QStringLiteral(" 3112.12345678912"));
        const double genes[] = {14.4, 62.5, 19.6, 35};
        QCOMPARE(GenesText(genes, 4), QStringLiteral("14 62 20 35"));
        const QTime t(12, 5, 9);
        QCOMPARE(GenerationLogLine(3, 3200.5, 3100.25, 12, QStringLiteral("12 48"), t),
                 QStringLiteral(" 3            " " 3200.5       " " 3100.25      " " 12   (12 48)       [12:05:09]"));
        // A long item moves the next one to the following zone.
        QCOMPARE(GenerationLogLine(3, 3200.12345678901, 1, 0, QStringLiteral("1 2"), t).indexOf(QLatin1String(" 1  ")),
                 42);
        QCOMPARE(GenerationListLine(7, 3200.55, 3100, 1.25, QStringLiteral("12 48"), t),
                 QStringLiteral("007         3200,6     3100,0     1,3        (12 48)       [12:05:09]"));
        const QDateTime start(QDate(2002, 12, 11), QTime(12, 5));
        QCOMPARE(GeneticLogFileName(QStringLiteral("ALFA"), start), QStringLiteral("ALFA_20021211_12-05.log"));
        QCOMPARE(GeneticLogFileName(QStringLiteral("A/B"), start), QStringLiteral("A_B_20021211_12-05.log"));
        QVERIFY(!GeneticLogFileName(QStringLiteral(".."), start).contains(QLatin1Char('/')));
        QVERIFY(!GeneticLogFileName(QStringLiteral("../x"), start).contains(QLatin1Char('/')));
    }

    // The trial's listing: operations, totals and statistics; no G/L line without a losing one.
    void simulationListing() {
        float returns[] = {10, -5, 2.5f};
        SimulationReport r;
        r.operationReturns = returns;
        r.operationCount = 3;
        r.positiveCount = 2;
        r.positiveSum = 12.5;
        r.negativeCount = 1;
        r.negativeSum = -5;
        r.barsInMarket = 25;
        QCOMPARE(SimulationListing(r, 3300, 3000, false, 100),
                 (QStringList{"  1                  10,00", "  2                  -5,00", "  3                  2,50",
                              "Percentuale Totale di Rendimento:  10,00",
                              "Numero Operazioni Positive:  2    Media Rendimenti:  6,25 %",
                              "Numero Operazioni Negative:  1    Media Rendimenti:  -5,00 %",
                              "Rapporto Gain/Loss totale G/L:  2,50", "Percentuale Operazioni Positive:  66,67 %",
                              "Percentuale Periodo di Liquidità:  75,00 %"}));
        SimulationReport none;
        QCOMPARE(SimulationListing(none, 3000, 3000, false, 100),
                 (QStringList{"Percentuale Totale di Rendimento:  0,00",
                              "Numero Operazioni Positive:  0    Media Rendimenti:  0,00 %",
                              "Numero Operazioni Negative:  0    Media Rendimenti:  0,00 %",
                              "Percentuale Operazioni Positive:  50,00 %",
                              "Percentuale Periodo di Liquidità:  100,00 %"}));
        QCOMPARE(SimulationListing(none, 3150, 3000, true, 100),
                 (QStringList{"Percentuale Totale di Rendimento:  5,00"}));
    }

    // Thinning keeps each run's 10 best; two runs on one date are thinned apart; the other system
    // type is untouched. Elimina Tutti takes only this security and type.
    void thinningAndDeleting() {
        TestHome home;
        QVERIFY(home.openDatabases());
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome) VALUES (3, 'Alfa')"));
        const auto add = [](int rn, int tipo, const char* date, const char* run, int count) {
            for (int i = 0; i < count; ++i)
                sql(QStringLiteral("INSERT INTO DatiGenetico (RNTitolo, TipoTSPr, DataElaborazione, Descrizione, "
                                   "Iterazione, Fitness, TSPrGGMediaM1) VALUES (?, ?, ?, ?, 0, ?, ?)"),
                    {rn, tipo, QString::fromLatin1(date), QString::fromLatin1(run), 1000 + i * 7 % 25, i});
        };
        add(3, 0, "2002-12-11", "a", 25);
        add(3, 0, "2002-12-11", "b", 4);
        add(3, 0, "2002-12-10", "a", 12);
        add(3, 1, "2002-12-11", "a", 15);
        QVERIFY(KeepBestResults(DataDatabase(), 3, 0).ok());
        const auto count = [](const char* where) {
            return rows(QStringLiteral("SELECT COUNT(*) FROM DatiGenetico WHERE ") + QString::fromLatin1(where))
                .value(0)
                .value(0)
                .toInt();
        };
        QCOMPARE(count("TipoTSPr = 0 AND DataElaborazione = '2002-12-11' AND Descrizione = 'a'"), 10);
        QCOMPARE(count("TipoTSPr = 0 AND Descrizione = 'b'"), 4);
        QCOMPARE(count("TipoTSPr = 0 AND DataElaborazione = '2002-12-10'"), 10);
        QCOMPARE(count("TipoTSPr = 1"), 15);
        QCOMPARE(rows(QStringLiteral("SELECT MIN(Fitness) FROM DatiGenetico WHERE TipoTSPr = 0 AND Descrizione = 'a' "
                                     "AND DataElaborazione = '2002-12-11'"))
                     .value(0)
                     .value(0)
                     .toDouble(),
                 1015.0);
        QVERIFY(DeleteAllResults(DataDatabase(), 3, 0).ok());
        QCOMPARE(count("1 = 1"), 15);
    }

    void wholeNumbers() {
        const std::pair<const char*, const char*> cases[] = {
            {"62.5", "62"}, {"63.5", "64"}, {"63.27", "63"}, {"abc", "0"}, {"", "0"}, {"-0.3", "0"}, {"14.5", "14"}, {"62,5", "62"}, {"12,500", "0"}, {"12,5 giorni", "12"}};
        for (const auto& [in, out] : cases)
            QCOMPARE(WholeNumberText(QString::fromLatin1(in)), QString::fromLatin1(out));
    }
};

QTEST_MAIN(TestOptimiserRules)
#include "tst_rules.moc"
