/*
 * Optimises the periods of a security's primary trading system with a genetic algorithm over
 * closing prices loaded from the database. GeneticRun keeps its population with one slot past
 * popSize that holds the best member so far. RunGenetic initialises, evaluates and keeps the best,
 * then each generation selects by roulette, crosses, mutates, reports, evaluates and applies
 * elitism. Members that beat nine tenths of the reference fitness are queued and written in one
 * transaction after each evaluation, skipping any already in DatiGenetico. Draws come from one
 * process-wide source that SetGeneticRandom can replace, and the callbacks let the caller log,
 * show progress, yield and stop the run.
 */
#include "optimiser/genetic.h"

#include "optimiser/geneticlog.h"

#include "core/database.h"
#include "core/finitequotes.h"
#include "core/seams.h"
#include "core/lockwait.h"
#include "core/statement.h"

#include <QSqlError>
#include <QVariant>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace TechChart;

// ---- Draws -------------------------------------------------------------------------------------

namespace {
class ProgramRandom : public GeneticRandom {
public:
    // mt19937 yields 32 bits; dropping the low 8 and scaling by 2^-24 maps the top value 16777215
    // to 0.99999994, so a draw stays in [0, 1).
    float draw() override {
        // 24 random bits: every value a float holds exactly, never 1.
        return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
    }

private:
    std::mt19937 engine_{20021211u}; // a constant seed: a run after a start repeats itself
};

ProgramRandom& programRandom() {
    // Built once per process on first use, so runs without an installed source continue one shared
    // sequence and only the first run after a start repeats.
    static ProgramRandom source;
    return source;
}
// Kept as given and never deleted here; while non-null it replaces the program source for every
// draw.
GeneticRandom* installed = nullptr;
} // namespace

// Each draw of the run passes through here, so a source installed between two draws takes effect
// from the next draw.
GeneticRandom& GeneticDraws() {
    return installed ? *installed : programRandom();
}

void SetGeneticRandom(GeneticRandom* source) {
    installed = source;
}

// ---- Closes ------------------------------------------------------------------------------------

LoadedCloses LoadCloses(QSqlDatabase db, qint32 rn, const QDate& start, const QDate& end) {
    LoadedCloses out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Both dates are inclusive, and only rows passing FiniteQuoteCondition are read, in date
    // order.
    q.prepare(QStringLiteral("SELECT Data, Chiusura FROM Valori WHERE Data >= ? AND Data <= ? AND RNTitolo = ? "
                             "AND ") +
              FiniteQuoteCondition() + QStringLiteral(" ORDER BY Data"));
    q.addBindValue(DbDate(start));
    q.addBindValue(DbDate(end));
    q.addBindValue(rn);
    if (!q.exec()) {
        out.result = Result::failure(StatementErrorText(q.lastError()));
        // Reset to one zero, the same shape as a successful load that found no rows.
        out.closes.assign(1, 0.0f);
        return out;
    }
    QString firstDate, lastDate;
    while (q.next()) {
        // Kept only from the first row; lastDate is overwritten by each row, so with the date
        // ordering the two hold the ends actually found.
        if (firstDate.isEmpty())
            firstDate = q.value(0).toString();
        lastDate = q.value(0).toString();
        out.closes.push_back(static_cast<float>(q.value(1).toDouble()));
    }
    // A series cut short would be optimised, and its results stored, as the whole period's.
    if (q.lastError().isValid()) {
        out.result = Result::failure(StatementErrorText(q.lastError()));
        out.closes.assign(1, 0.0f);
        return out;
    }
    // Counted before the trailing zero is appended, so closes.size() is count + 1: three rows give
    // count 3 and four entries.
    out.count = static_cast<int>(out.closes.size());
    out.closes.push_back(0.0f);
    // With no rows, first and last keep their defaults.
    if (out.count > 0) {
        out.first = DateFromDb(firstDate);
        out.last = DateFromDb(lastDate);
    }
    return out;
}

// NaN or infinity gives 0; other values are clamped to the qint16 range and then rounded to
// nearest with ties to even under the default rounding mode: 2.5 gives 2, 3.5 gives 4, 40000 gives
// 32767.
qint16 GeneToParameter(double gene) {
    if (!std::isfinite(gene))
        return 0;
    return static_cast<qint16>(std::nearbyint(std::clamp(gene, -32768.0, 32767.0)));
}

// ---- The run -----------------------------------------------------------------------------------

namespace {
// The engine refused the row for a constraint (its primary code under the extended one): the unique
// index, for a member another copy stored meanwhile. A trigger's refusal is no duplicate: the file's
// owner check refuses every row of a security no longer in the archive.
bool RefusedAsDuplicate(const QSqlError& e) {
    bool ok = false;
    // nativeErrorCode holds the extended code as text; its low byte is the primary code, so the
    // unique-index code 2067 gives 2067 & 0xff = 19, SQLITE_CONSTRAINT. A code that is not a
    // number counts as no duplicate.
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == SQLITE_CONSTRAINT && code != SQLITE_CONSTRAINT_TRIGGER;
}
} // namespace

GeneticRun::GeneticRun(QSqlDatabase db, GeneticInputs inputs, GeneticSettings settings, GeneticCallbacks callbacks)
    : db_(std::move(db)), in_(std::move(inputs)), settings_(settings), cb_(std::move(callbacks)) {
    // Type 0 uses two genes, read by trialOf as average1 and average2; any other type uses four.
    nvars_ = in_.tipoTSPr != 0 ? 4 : 2;
    // At least one member; the slot count adds the best slot at index popSize.
    settings_.popSize = std::max(1, settings_.popSize);
    const std::size_t slotCount = std::size_t(settings_.popSize) + 1;
    Population.assign(slotCount, GeneticMember{});
    NewPopulation.assign(slotCount, GeneticMember{});
    const auto range = [&](int j) { return PeriodRange::OfBounds(settings_.lower[j], settings_.upper[j]); };
    // The RSI/ROC system keeps its RSI by gene 0 and its ROC by gene 2; the ROC's average and the
    // threshold are cheap and vary with the trial.
    if (nvars_ == 2)
        cache_.prepare(in_.closes, in_.closeCount, true, range(0), range(1));
    else
        cache_.prepare(in_.closes, in_.closeCount, false, range(0), range(2));
    pending_.reserve(slotCount);
}

void GeneticRun::line(const std::function<void(const QString&)>& to, const QString& text) const {
    if (to)
        to(text);
}

// Scales a draw in [0, 1) into the bounds: low 5, high 20 and a draw of 0.5 give 12.5. A
// non-finite bound gives 0.
double GeneticRun::RandomBetween(double low, double high) {
    const double value = low + GeneticDraws().draw() * (high - low);
    return std::isfinite(value) ? value : 0.0;
}

// Per gene, clears the NewPopulation member and draws Population's gene within that gene's bounds;
// the bounds are stored per member because Mutate reads them.
void GeneticRun::InitPopulation() {
    const int pop = settings_.popSize;
    for (int j = 0; j < nvars_; ++j) {
        const double lbound = settings_.lower[j], ubound = settings_.upper[j];
        for (int i = 0; i < pop; ++i) {
            GeneticMember& fresh = NewPopulation[std::size_t(i)];
            fresh.fitness = fresh.rfitness = fresh.cfitness = 0;
            fresh.gene[j] = fresh.upper[j] = fresh.lower[j] = 0;
            GeneticMember& m = Population[std::size_t(i)];
            m.fitness = m.rfitness = m.cfitness = 0;
            m.lower[j] = lbound;
            m.upper[j] = ubound;
            m.gene[j] = RandomBetween(lbound, ubound);
        }
    }
    // Only the fitness fields of the best slot are cleared, so KeepTheBest starts comparing from 0
    // and overwrites the slot's genes afterwards.
    for (auto* array : {&Population, &NewPopulation}) {
        GeneticMember& slot = (*array)[std::size_t(pop)];
        slot.fitness = slot.rfitness = slot.cfitness = 0;
    }
}

// Genes are rounded to whole numbers by GeneToParameter before the trial is simulated.
PrimarySystemParams GeneticRun::trialOf(const GeneticMember& m) const {
    PrimarySystemParams trial;
    trial.type = in_.tipoTSPr;
    if (nvars_ == 2) {
        trial.average1 = GeneToParameter(m.gene[0]);
        trial.average2 = GeneToParameter(m.gene[1]);
    } else {
        trial.rsiPeriod = GeneToParameter(m.gene[0]);
        trial.rsiThreshold = GeneToParameter(m.gene[1]);
        trial.rocPeriod = GeneToParameter(m.gene[2]);
        trial.rocAveragePeriod = GeneToParameter(m.gene[3]);
    }
    return trial;
}

void GeneticRun::EvaluatePopulation() {
    for (int i = 0; i < settings_.popSize; ++i) {
        // Checked before each member, so a stop leaves the later members with the fitness they
        // already carried.
        if (cb_.running && !cb_.running())
            break;
        GeneticMember& m = Population[std::size_t(i)];
        // Read for each member, so a change made during the yields applies from the next member.
        const bool cumulative = cb_.cumulative && cb_.cumulative();
        const PrimarySystemParams trial = trialOf(m);
        m.fitness = cb_.fitness ? cb_.fitness(trial) : cache_.evaluate(trial, cumulative, in_.fees, in_.initialCapital);
        const float fitness = static_cast<float>(m.fitness);
        // A member is stored when it beats 90% of the reference: with reference 100 the threshold
        // is 90, and a member of 95 is stored and becomes the new reference, lower than before.
        const float threshold = ReferenceFitness * 9.0f / 10.0f;
        if (fitness > threshold) {
            ReferenceFitness = fitness;
            storeMember(m);
        }
        // Lets the caller process its events between members, where the running callback can turn
        // false.
        if (cb_.yield)
            cb_.yield();
    }
    // Written outside the yields: the results grid may delete rows while the run waits.
    flushRows();
}

void GeneticRun::storeMember(const GeneticMember& m) {
    // The key sought holds the rounded genes; the row stores the periods rounded (whole-number
    // columns) and the threshold in single precision, so a threshold with decimals is not found again.
    double key[6] = {}, stored[6] = {};
    // Indices 0 to 3 match the RSI, threshold, ROC and ROC-average columns and 4 and 5 the two
    // averages; unused entries stay zero, as the columns of the other system are bound.
    if (nvars_ == 2) {
        key[4] = stored[4] = GeneToParameter(m.gene[0]);
        key[5] = stored[5] = GeneToParameter(m.gene[1]);
    } else {
        key[0] = stored[0] = GeneToParameter(m.gene[0]);
        key[1] = GeneToParameter(m.gene[1]);
        stored[1] = static_cast<float>(m.gene[1]);
        key[2] = stored[2] = GeneToParameter(m.gene[2]);
        key[3] = stored[3] = GeneToParameter(m.gene[3]);
    }
    // Queued rows are not yet in the table, so the seek would miss them; they are checked first.
    for (const PendingRow& row : pending_)
        if (std::equal(key, key + 6, row.stored))
            return;
    // Prepared once per run and reused for each seek; finish releases the result before the next
    // exec.
    if (!seek_) {
        seek_ = std::make_unique<QSqlQuery>(db_);
        seek_->setForwardOnly(true);
        seek_->prepare(QStringLiteral(
            "SELECT 1 FROM DatiGenetico WHERE RNTitolo = ? AND TipoTSPr = ? AND DataElaborazione = ? "
            "AND Descrizione = ? AND TSPrGGBaseRSI = ? AND TSPrSogliaRSI = ? AND TSPrGGBaseROC = ? "
            "AND TSPrGGMediaMROC = ? AND TSPrGGMediaM1 = ? AND TSPrGGMediaM2 = ? LIMIT 1"));
    }
    seek_->addBindValue(in_.rn);
    seek_->addBindValue(in_.tipoTSPr);
    seek_->addBindValue(DbDate(in_.runDate));
    seek_->addBindValue(in_.description);
    for (double v : key)
        seek_->addBindValue(v);
    // A failed exec counts as not found, so the row is queued and the insert decides.
    const bool found = seek_->exec() && seek_->next();
    seek_->finish();
    if (found)
        return;
    // Records the generation in which the member was found, with its fitness.
    PendingRow row{Generation, m.fitness, {}};
    std::copy(stored, stored + 6, row.stored);
    pending_.push_back(row);
}

void GeneticRun::flushRows() {
    if (pending_.empty())
        return;
    Transaction t(db_);
    // The rows stay queued and the outcome is kept for the caller; the next evaluation tries
    // again.
    if (!t.begun()) {
        saveFailed(t.begun(), t.lockRefused());
        return;
    }
    QSqlQuery insert(db_);
    insert.prepare(QStringLiteral(
        "INSERT INTO DatiGenetico (RNTitolo, TipoTSPr, DataElaborazione, Descrizione, Iterazione, Fitness, "
        "TSPrGGBaseRSI, TSPrSogliaRSI, TSPrGGBaseROC, TSPrGGMediaMROC, TSPrGGMediaM1, TSPrGGMediaM2) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int refused = 0;
    for (const PendingRow& row : pending_) {
        insert.addBindValue(in_.rn);
        insert.addBindValue(in_.tipoTSPr);
        insert.addBindValue(DbDate(in_.runDate));
        insert.addBindValue(in_.description);
        insert.addBindValue(row.iteration);
        insert.addBindValue(row.fitness);
        for (double v : row.stored)
            insert.addBindValue(v);
        if (insert.exec())
            continue;
        // A row the unique index refuses (stored meanwhile by another copy) is dropped and the
        // others go on; any other failure undoes the save, and the rows wait for the next one.
        if (!RefusedAsDuplicate(insert.lastError())) {
            saveFailed(Result::failure(StatementErrorText(insert.lastError())), false);
            return;
        }
        ++refused;
    }
    // A failed commit also keeps the rows queued; the refused count is added only after the
    // commit, so a batch that is retried is not counted twice.
    if (const Result committed = t.commit(); !committed) {
        saveFailed(committed, t.lockRefused());
        return;
    }
    // Accumulates over every flush of the run.
    refusedRows += refused;
    pending_.clear();
    lastSave_ = Result::success();
    lastSaveLockRefused_ = false;
}

void GeneticRun::saveFailed(const Result& why, bool lockRefused) {
    lastSave_ = why;
    lastSaveLockRefused_ = lockRefused;
}

// Three forms: a removed security gives the record-gone text unless the lock was refused; a
// refused lock gives the lock text and the count; otherwise the count is followed by the error.
// One row takes the singular wording.
QString UnstoredResultsText(int rows, bool lockRefused, const QString& error, const QString& security) {
    if (!lockRefused && GoneOwnerOf(Result::failure(error)) == GoneOwner::Security)
        return RecordGoneText(
            security.isEmpty() ? QStringLiteral("il titolo") : QStringLiteral("il titolo %1").arg(security),
            rows == 1
                ? QStringLiteral("1 risultato dell'elaborazione non è stato memorizzato")
                : QStringLiteral("%1 risultati dell'elaborazione non sono stati memorizzati").arg(rows));
    const QString what = rows == 1 ? QStringLiteral("1 risultato dell'elaborazione non è stato memorizzato ed è "
                                                    "andato perso")
                                   : QStringLiteral("%1 risultati dell'elaborazione non sono stati memorizzati e "
                                                    "sono andati persi")
                                         .arg(rows);
    if (lockRefused)
        return LockRefusalText() + QStringLiteral(": ") + what + QLatin1Char('.');
    return what + QStringLiteral(": ") + error;
}

// The strict comparison keeps the first of equal maxima; with every fitness at or below 0,
// CurrentBest stays 0 and the slot takes member 0's genes while keeping fitness 0.
void GeneticRun::KeepTheBest() {
    const int pop = settings_.popSize;
    GeneticMember& slot = Population[std::size_t(pop)];
    CurrentBest = 0;
    for (int mem = 0; mem < pop; ++mem) {
        if (Population[std::size_t(mem)].fitness > slot.fitness) {
            CurrentBest = mem;
            slot.fitness = Population[std::size_t(mem)].fitness;
        }
    }
    for (int j = 0; j < nvars_; ++j)
        slot.gene[j] = Population[std::size_t(CurrentBest)].gene[j];
}

void GeneticRun::SelectRoulette() {
    const int pop = settings_.popSize;
    double sum = 0;
    for (int mem = 0; mem < pop; ++mem)
        sum += Population[std::size_t(mem)].fitness;
    // A zero, negative, NaN or infinite sum chooses by position instead: with 4 members a draw of
    // 0.6 picks floor(2.4) = member 2.
    if (!(sum > 0) || !std::isfinite(sum)) {
        // No share of a sum that is not positive: each draw picks a member by its position.
        for (int i = 0; i < pop; ++i) {
            const float p = GeneticDraws().draw();
            const int mem = std::clamp(static_cast<int>(std::floor(p * pop)), 0, pop - 1);
            NewPopulation[std::size_t(i)] = Population[std::size_t(mem)];
        }
    } else {
        for (int mem = 0; mem < pop; ++mem)
            Population[std::size_t(mem)].rfitness = Population[std::size_t(mem)].fitness / sum;
        Population[0].cfitness = Population[0].rfitness;
        for (int mem = 1; mem < pop; ++mem)
            Population[std::size_t(mem)].cfitness =
                Population[std::size_t(mem - 1)].cfitness + Population[std::size_t(mem)].rfitness;
        for (int i = 0; i < pop; ++i) {
            const double p = GeneticDraws().draw();
            if (p < Population[0].cfitness) {
                NewPopulation[std::size_t(i)] = Population[0];
                continue;
            }
            // Rounding can leave the sum of shares just under a draw: the last member then.
            int chosen = pop - 1;
            // The last comparison reads the best slot's cfitness, which stays 0, so it never
            // matches and the default covers that case.
            for (int j = 0; j < pop; ++j)
                if (p >= Population[std::size_t(j)].cfitness && p < Population[std::size_t(j + 1)].cfitness)
                    chosen = j + 1;
            NewPopulation[std::size_t(i)] = Population[std::size_t(chosen)];
        }
    }
    // Whole members are copied back, bounds and fitness included.
    for (int i = 0; i < pop; ++i)
        Population[std::size_t(i)] = NewPopulation[std::size_t(i)];
}

// Each member is picked with probability pXover and picks are paired in order: picks 2, 5 and 7
// cross 2 with 5 and leave 7 unchanged.
void GeneticRun::Crossover() {
    int first = 0, one = 0;
    for (int mem = 0; mem < settings_.popSize; ++mem) {
        const float x = GeneticDraws().draw();
        if (x < settings_.pXover) {
            ++first;
            if (first % 2 == 0)
                SinglePointCrossover(one, mem);
            else
                one = mem;
        }
    }
}

// Swaps the genes before the cut point; two genes always cut at 1, swapping gene 0, and with four
// genes a draw of 0.5 gives floor(1.5) + 1 = 2, swapping genes 0 and 1.
void GeneticRun::SinglePointCrossover(int one, int two) {
    if (nvars_ < 2)
        return;
    int point = 1;
    if (nvars_ > 2)
        point = std::min(nvars_ - 1, static_cast<int>(GeneticDraws().draw() * float(nvars_ - 1)) + 1);
    for (int i = 0; i < point; ++i)
        std::swap(Population[std::size_t(one)].gene[i], Population[std::size_t(two)].gene[i]);
}

// Each gene is replaced independently with probability pMutation by a fresh value within that
// member's bounds.
void GeneticRun::Mutate() {
    for (int i = 0; i < settings_.popSize; ++i) {
        GeneticMember& m = Population[std::size_t(i)];
        for (int j = 0; j < nvars_; ++j)
            if (GeneticDraws().draw() < settings_.pMutation)
                m.gene[j] = RandomBetween(m.lower[j], m.upper[j]);
    }
}

void GeneticRun::ReportGeneration() {
    const int pop = settings_.popSize;
    double sum = 0, sumSquare = 0;
    for (int i = 0; i < pop; ++i) {
        const double f = Population[std::size_t(i)].fitness;
        sum += f;
        sumSquare += f * f;
    }
    // Sample deviation, sqrt((sum of squares - n * avg^2) / (n - 1)): fitnesses 2 and 4 give avg
    // 3, 20 - 18 = 2 and a deviation of 1.414. One member, or a negative rounding residue, reports
    // 0.
    const double avg = sum / pop;
    const double squareSum = avg * avg * pop;
    const double difference = pop > 1 ? (sumSquare - squareSum) / (pop - 1) : -1;
    const double stddev = difference >= 0 && std::isfinite(difference) ? std::sqrt(difference) : 0.0;
    const GeneticMember& slot = best();
    const QString genes = GenesText(slot.gene, nvars_);
    const QTime now = Seams::clock().now().time();
    line(cb_.log, GenerationLogLine(Generation, slot.fitness, avg, stddev, genes, now));
    line(cb_.list, GenerationListLine(Generation, slot.fitness, avg, stddev, genes, now));
    line(cb_.status, QStringLiteral("Generazione n. %1  (%2) ...")
                         .arg(Generation)
                         .arg(PlainNumberTrimmed(slot.fitness)));
}

// Scans adjacent pairs for the best and worst members; a best at or above the slot replaces the
// slot, otherwise the worst member takes the slot's genes and fitness: with slot 10 and fitnesses
// 4, 7, 9, member 0 becomes the slot's copy with fitness 10.
void GeneticRun::Elitist() {
    const int pop = settings_.popSize;
    const auto fit = [&](int i) { return Population[std::size_t(i)].fitness; };
    double bestValue = fit(0), worstValue = fit(0);
    int bestMem = 0, worstMem = 0;
    // With one member the loop is skipped, and member 0 is both best and worst.
    for (int i = 0; i < pop - 1; ++i) {
        if (fit(i) > fit(i + 1)) {
            if (fit(i) >= bestValue) {
                bestValue = fit(i);
                bestMem = i;
            }
            if (fit(i + 1) <= worstValue) {
                worstValue = fit(i + 1);
                worstMem = i + 1;
            }
        } else {
            if (fit(i) <= worstValue) {
                worstValue = fit(i);
                worstMem = i;
            }
            if (fit(i + 1) >= bestValue) {
                bestValue = fit(i + 1);
                bestMem = i + 1;
            }
        }
    }
    GeneticMember& slot = Population[std::size_t(pop)];
    if (bestValue >= slot.fitness) {
        for (int j = 0; j < nvars_; ++j)
            slot.gene[j] = Population[std::size_t(bestMem)].gene[j];
        slot.fitness = Population[std::size_t(bestMem)].fitness;
    } else {
        GeneticMember& worst = Population[std::size_t(worstMem)];
        for (int j = 0; j < nvars_; ++j)
            worst.gene[j] = slot.gene[j];
        worst.fitness = slot.fitness;
    }
}

void GeneticRun::RunGenetic() {
    const QDateTime now = Seams::clock().now();
    line(cb_.log, QString());
    line(cb_.log, QStringLiteral("Impostazioni Algoritmo Genetico:   [") +
                      now.toString(QStringLiteral("dd/MM/yyyy  hh:mm:ss")) + QLatin1Char(']'));
    line(cb_.log, QStringLiteral("POPSIZE:  ") + PlainNumberTrimmed(settings_.popSize));
    line(cb_.log, QStringLiteral("MAXGENS:  ") + PlainNumberTrimmed(settings_.maxGens));
    line(cb_.log, QStringLiteral("NVARS:  ") + PlainNumberTrimmed(nvars_));
    line(cb_.log, QStringLiteral("PXOVER:  ") + PlainNumberTrimmed(settings_.pXover, 7));
    line(cb_.log, QStringLiteral("PMUTATION:  ") + PlainNumberTrimmed(settings_.pMutation, 7));
    line(cb_.log, QString());
    line(cb_.log, QStringLiteral("generation     best                        average                     standard"));
    line(cb_.log, QStringLiteral("number         value                       fitness                     deviation"));
    line(cb_.list, QStringLiteral("numero    valore      fitness    deviazione"));
    line(cb_.list, QStringLiteral("gener.     migliore     media     standard"));

    // Rows stored by the first evaluation carry generation 0.
    Generation = 0;
    CurrentBest = 0;
    InitPopulation();
    EvaluatePopulation();
    KeepTheBest();
    while (Generation < settings_.maxGens) {
        ++Generation;
        // Checked after the increment, so a stopped run holds a generation number one past the
        // last completed one.
        if (cb_.running && !cb_.running())
            break;
        // Scaled so the last generation reports 99: with maxGens 50, generation 25 reports 49.5.
        if (cb_.progress)
            cb_.progress(99.0f / float(settings_.maxGens) * float(Generation));
        SelectRoulette();
        Crossover();
        Mutate();
        ReportGeneration();
        EvaluatePopulation();
        Elitist();
        if (cb_.yield)
            cb_.yield();
    }

    // The final report is written even after a stop; each gene is shown raw and rounded.
    const GeneticMember& slot = best();
    line(cb_.log, QString());
    line(cb_.log, QStringLiteral("Simulation completed"));
    line(cb_.log, QStringLiteral("Best member: "));
    for (int j = 0; j < nvars_; ++j)
        line(cb_.log, QStringLiteral("Var(%1) = ").arg(j) + PlainNumber(slot.gene[j]) + QStringLiteral("       [") +
                          PlainNumber(std::nearbyint(slot.gene[j])) + QLatin1Char(']'));
    line(cb_.log, QString());
    const QString bestText = QStringLiteral("Best fitness = ") + PlainNumberTrimmed(slot.fitness);
    line(cb_.log, bestText);
    line(cb_.log, QStringLiteral("Success"));
    line(cb_.list, QStringLiteral("Simulation completed"));
    line(cb_.list, bestText + QStringLiteral("    Best member:  (") + GenesText(slot.gene, nvars_) + QLatin1Char(')'));
}
