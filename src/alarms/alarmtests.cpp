#include "alarms/alarmtests.h"
#include "core/alarmrun.h"
#include "core/datawork.h"
#include "core/database.h"
#include "core/finitequotes.h"
#include "core/helpers.h"
#include "core/leveloperator.h"
#include "core/lockwait.h"
#include "core/numbertext.h"
#include "core/quotechanges.h"
#include "core/seams.h"
#include "core/statement.h"
#include "techchart/draw/graphicentities.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <vector>

namespace {
AlarmSink& sink() {
    static AlarmSink s;
    return s;
}

void raise(const QString& text, AlarmKind kind) {
    if (sink())
        sink()(text, QLatin1String(AlarmCaption), kind);
    // The window just raised is painted before the test goes on.
    TurnEvents();
}

// A test started again from a yield of its own run would fire the still-armed levels or lines a
// second time, so the second call returns at once. The importers run the tests inside their own
// busy state, which is why this is not the global busy flag.
class RunGuard {
public:
    explicit RunGuard(bool& running) : running_(running), acquired_(!running) { running_ = true; }
    ~RunGuard() {
        if (acquired_)
            running_ = false;
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    bool acquired() const { return acquired_; }

private:
    bool& running_;
    bool acquired_;
};

bool switchOn(const QVariant& v) { return !v.isNull() && v.toDouble() != 0; }

std::optional<float> single(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<float>(d);
}

QSqlQuery prepared(const QString& statement) {
    QSqlQuery q(DataDatabase());
    q.prepare(statement);
    return q;
}
QSqlQuery prepared(const char* statement) { return prepared(QString::fromLatin1(statement)); }

// A statement over the quotes: %1 stands for the condition a row meets to be read.
QSqlQuery preparedOverQuotes(const char* statement) {
    return prepared(QString::fromLatin1(statement).arg(FiniteQuoteCondition()));
}

// A fired level's or line's flag (`flag` run with `flagValues`, a row of `flagTable`) and its
// `Allarmi` row, stored together or not at all: a flag without its row would lose the alarm, a row
// without its flag would log it again at the next test.
struct FiredAlarm {
    QDate day;
    QString tipo;
    qint32 security = 0;
    float close = 0;
    QVariant note;
};
struct StoredAlarm {
    Result stored;
    bool lockRefused = false;
    // The security went from the archive since the test read it (another copy deleted it, with its
    // levels and lines): the file refused the log row, and there is nothing left to fire or store.
    bool securityGone = false;
};
StoredAlarm storeFired(QSqlQuery& flag, const QVariantList& flagValues, const QString& flagTable,
                       const FiredAlarm& a) {
    Transaction t(DataDatabase());
    if (!t.begun())
        return {t.begun(), t.lockRefused()};
    if (Result r = RunStatement(flag, flagValues); !r)
        return {std::move(r)};
    QSqlQuery log = prepared("INSERT INTO Allarmi (Data, Ora, Tipo, RNTitolo, Valore, Note, Letto) "
                             "VALUES (?, ?, ?, ?, ?, ?, -1)");
    if (Result r =
            RunStatement(log, {DbDate(a.day), Seams::clock().now().toString(QStringLiteral("hh:mm:ss")),
                               a.tipo, a.security, static_cast<double>(a.close), a.note});
        !r) {
        const bool gone = GoneOwnerOf(r) == GoneOwner::Security;
        return {std::move(r), false, gone};
    }
    Result committed = t.commit();
    // The open lists of levels and alarms show the alarm stored, once the test has ended.
    if (committed)
        AnnounceRowsChanged({flagTable, QStringLiteral("Allarmi")});
    return {std::move(committed), t.lockRefused()};
}

// The one message of a test stopped by an alarm it could not store: nothing more is written, and
// the alarm, with those not yet tested, fires at the next test. A run of several tests says it
// with the tests it then leaves out.
void reportUnstored(const QString& test, const StoredAlarm& failed, const QString& alarmText) {
    QString text = QStringLiteral("il ") + test + QStringLiteral(" si è fermato");
    text = failed.lockRefused ? LockRefusalText() + QStringLiteral(": ") + text + QLatin1Char('.')
                              : text + QStringLiteral(": ") + failed.stored.error();
    text += QStringLiteral("\nAllarme non registrato, che scatterà di nuovo al prossimo test:\n") + alarmText;
    if (!HandAlarmTestStop(text))
        ShowError(text);
}

// The one message of a test stopped by a read it could not make: a level or line that could not be
// read is not taken for one that has not fired, and nothing more is written. What was not tested
// stays armed for the next test.
void reportUnread(const QString& test, const QString& failure, const LockRefusalScope& read,
                  const QString& untested) {
    QString text = QStringLiteral("il ") + test + QStringLiteral(" si è fermato");
    text = read.refused() ? LockRefusalText() + QStringLiteral(": ") + text + QLatin1Char('.')
                          : text + QStringLiteral(": ") + failure;
    text += QLatin1Char('\n') + untested;
    if (!HandAlarmTestStop(text))
        ShowError(text);
}

const char kStopLossTest[] = "test degli Stop Loss e Take Profit";
const char kStopLossUntested[] = "Gli Stop Loss e Take Profit non ancora provati lo saranno al prossimo test.";
const char kTrendlineTest[] = "test delle perforazioni Trendline";
const char kTrendlineUntested[] = "Le Trendline non ancora provate lo saranno al prossimo test.";

bool stopLossRunning = false;
bool trendlineRunning = false;
} // namespace

void SetAlarmSink(AlarmSink s) { sink() = std::move(s); }

std::optional<AlarmKind> LevelFires(const QVariant& tipo, const QVariant& level, const QVariant& close,
                                    const QVariant& allarmeSL, const QVariant& allarmeTP) {
    const std::optional<QString> op = LevelOperator(tipo.toString());
    if (!op)
        return std::nullopt;
    const bool stopLoss = op->startsWith(QLatin1Char('<'));
    if (!switchOn(stopLoss ? allarmeSL : allarmeTP))
        return std::nullopt;
    const std::optional<float> v = single(level);
    const std::optional<float> c = single(close);
    if (!v || !c)
        return std::nullopt;
    bool fires = false;
    if (*op == QLatin1String("<="))
        fires = *c <= *v;
    else if (*op == QLatin1String("<"))
        fires = *c < *v;
    else if (*op == QLatin1String(">="))
        fires = *c >= *v;
    else
        fires = *c > *v;
    if (!fires)
        return std::nullopt;
    return stopLoss ? StopLossAlarm : TakeProfitAlarm;
}

QString AlarmValueText(float value, const QLocale& locale) {
    return SingleText(value, locale);
}

float TrendlineExtrapolation(float v1, float v2, qint32 n, qint32 j) {
    const float s = (v1 - v2) / static_cast<float>(n);
    return v1 - static_cast<float>(j) * s;
}

void TestStopLossTakeProfit() {
    RunGuard guard(stopLossRunning);
    if (!guard.acquired())
        return;

    struct Level {
        qint64 id;
        QVariant tipo, valore, note;
        qint32 security;
    };
    // One wait for another copy's lock for the whole test.
    const LockRefusalScope read;
    const auto unread = [&read](const QString& failure) {
        reportUnread(QLatin1String(kStopLossTest), failure, read, QLatin1String(kStopLossUntested));
    };
    std::vector<Level> levels;
    {
        QSqlQuery q = prepared("SELECT ID, Tipo, Valore, Note, RNTitolo FROM SLeTP "
                               "WHERE Attivo = -1 AND Scattato = 0 ORDER BY RNTitolo, Valore DESC");
        if (!q.exec())
            return unread(StatementErrorText(q.lastError()));
        while (q.next())
            levels.push_back({q.value(0).toLongLong(), q.value(1), q.value(2), q.value(3), q.value(4).toInt()});
        if (q.lastError().isValid())
            return unread(StatementErrorText(q.lastError()));
    }

    QSqlQuery security = prepared("SELECT Nome, AllarmeSL, AllarmeTP FROM Titoli WHERE RN = ?");
    QSqlQuery newest = preparedOverQuotes(
        "SELECT Chiusura FROM Valori WHERE RNTitolo = ? AND %1 ORDER BY Data DESC LIMIT 1");
    QSqlQuery fire = prepared("UPDATE SLeTP SET Scattato = -1 WHERE ID = ?");
    for (const Level& level : levels) {
        ProcessEventsThrottled();
        if (const Result r = RunStatement(security, {level.security}); !r)
            return unread(r.error());
        if (!security.next())
            continue; // a level left by a deleted security
        const QString nome = security.value(0).toString();
        const QVariant sl = security.value(1), tp = security.value(2);
        security.finish();
        // The newest quote is read anew for each level.
        if (const Result r = RunStatement(newest, {level.security}); !r)
            return unread(r.error());
        if (!newest.next())
            continue;
        const QVariant close = newest.value(0);
        newest.finish();
        const std::optional<AlarmKind> kind = LevelFires(level.tipo, level.valore, close, sl, tp);
        if (!kind)
            continue;
        const float c = static_cast<float>(close.toDouble());
        const bool stopLoss = *kind == StopLossAlarm;
        const QString text = QLatin1String(stopLoss ? "Allarme Stop Loss  " : "Allarme Take Profit  ") +
                             NullToDefault(level.note, 0).toString().trimmed() +
                             QLatin1String("  scattato sul Titolo:  ") + nome + QLatin1String("  al Valore:  ") +
                             AlarmValueText(c) + QLatin1String(" !!!");
        const StoredAlarm stored =
            storeFired(fire, {level.id}, QStringLiteral("SLeTP"),
                       {Seams::clock().today(), QLatin1String(stopLoss ? "Stop Loss" : "Take Profit"),
                        level.security, c, level.note});
        if (stored.securityGone)
            continue; // as a level left by a deleted security
        if (!stored.stored) {
            reportUnstored(QLatin1String(kStopLossTest), stored, text);
            return;
        }
        raise(text, *kind);
    }
}

namespace {
struct Line {
    ElementoGrafico entity;
    QString nome;
    bool up = false, down = false;
};

// What a line's test needs of Q, the quotes from its first point to today: K their number, n the
// index of the quote dated on the second point (K when Q has none), the two newest quotes.
struct QuoteFacts {
    qint32 k = 0, n = 0;
    QDate newestDay;
    QVariant newestClose, previousClose;
};

// Q through the index, one statement per line: the quotes before the second point and those from
// it (or from the first point, when it lies before) to today add up to K. With two quotes in Q, the
// two newest up to today are Q's.
class IndexedQuotes {
public:
    IndexedQuotes()
        : facts_(preparedOverQuotes(
              "SELECT (SELECT COUNT(*) FROM Valori WHERE RNTitolo = ? AND Data >= ? AND Data < ? AND %1), "
              "(SELECT COUNT(*) FROM Valori WHERE RNTitolo = ? AND Data >= ? AND Data <= ? AND %1), "
              "EXISTS (SELECT 1 FROM Valori WHERE RNTitolo = ? AND Data = ? AND %1), "
              "(SELECT Data FROM Valori WHERE RNTitolo = ? AND Data <= ? AND %1 ORDER BY Data DESC LIMIT 1), "
              "(SELECT Chiusura FROM Valori WHERE RNTitolo = ? AND Data <= ? AND %1 "
              "ORDER BY Data DESC LIMIT 1), "
              "(SELECT Chiusura FROM Valori WHERE RNTitolo = ? AND Data <= ? AND %1 "
              "ORDER BY Data DESC LIMIT 1 OFFSET 1)")) {}

    std::optional<QuoteFacts> facts(const ElementoGrafico& e, const QString& today, QString& failure) {
        const qint32 rn = e.RNTitolo;
        const QString p1 = DbDate(e.DataP1), p2 = DbDate(e.DataP2);
        const bool p2InQ = e.DataP2 >= e.DataP1;
        if (const Result r = RunStatement(
                facts_, {rn, p1, p2, rn, p2InQ ? p2 : p1, today, rn, p2, rn, today, rn, today, rn, today});
            !r) {
            failure = r.error();
            return std::nullopt;
        }
        if (!facts_.next())
            return std::nullopt;
        QuoteFacts f;
        f.k = facts_.value(0).toInt() + facts_.value(1).toInt();
        f.n = p2InQ && facts_.value(2).toInt() != 0 ? facts_.value(0).toInt() : f.k;
        f.newestDay = DateFromDb(facts_.value(3));
        f.newestClose = facts_.value(4);
        f.previousClose = facts_.value(5);
        facts_.finish();
        return f;
    }

private:
    QSqlQuery facts_;
};

// The quotes of each security read once up to the last day of a sequence of runs, for the runs
// of one command, during which no quote changes (other work waits for the busy state).
class KeptQuotes {
public:
    explicit KeptQuotes(const QDate& lastDay)
        : lastDay_(DbDate(lastDay)),
          read_(preparedOverQuotes(
              "SELECT Data, Chiusura FROM Valori WHERE RNTitolo = ? AND Data >= ? AND Data <= ? AND %1 "
              "ORDER BY Data")) {}

    std::optional<QuoteFacts> facts(const ElementoGrafico& e, const QString& today, QString& failure) {
        const Series* read = series(e.RNTitolo, DbDate(e.DataP1), failure);
        if (!read)
            return std::nullopt;
        const Series& s = *read;
        const auto begin = std::lower_bound(s.days.begin(), s.days.end(), DbDate(e.DataP1));
        const auto end = std::upper_bound(begin, s.days.end(), today);
        QuoteFacts f;
        f.k = qint32(end - begin);
        f.n = f.k;
        if (e.DataP2 >= e.DataP1) {
            const QString p2 = DbDate(e.DataP2);
            if (const auto at = std::lower_bound(begin, end, p2); at != end && *at == p2)
                f.n = qint32(at - begin);
        }
        const qsizetype newest = end - s.days.begin() - 1;
        if (f.k >= 1) {
            f.newestDay = DateFromDb(s.days[newest]);
            f.newestClose = s.closes[newest];
        }
        if (f.k >= 2)
            f.previousClose = s.closes[newest - 1];
        return f;
    }

private:
    struct Series {
        QString from; // the quotes from this day on are kept
        QStringList days;
        QVariantList closes;
    };
    // None when the quotes could not be read whole (`failure` says why): a short series would
    // count the line's quotes wrong, and is not kept for the following days.
    const Series* series(qint32 security, const QString& from, QString& failure) {
        auto it = kept_.find(security);
        if (it != kept_.end() && it->second.from <= from)
            return &it->second;
        if (it != kept_.end())
            kept_.erase(it); // a line of the security that starts earlier: read from its start
        Series s;
        s.from = from;
        if (const Result r = RunStatement(read_, {security, from, lastDay_}); !r) {
            failure = r.error();
            return nullptr;
        }
        while (read_.next()) {
            s.days.append(read_.value(0).toString());
            s.closes.append(read_.value(1));
        }
        if (read_.lastError().isValid()) {
            failure = StatementErrorText(read_.lastError());
            read_.finish();
            return nullptr;
        }
        read_.finish();
        return &kept_.emplace(security, std::move(s)).first->second;
    }
    QString lastDay_;
    QSqlQuery read_;
    std::map<qint32, Series> kept_;
};

// False when the test stopped on an alarm it could not store.
template <class Quotes>
bool runTrendlineTest(const QDate& today, Quotes& quotes) {
    const QString todayText = DbDate(today);
    // One wait for another copy's lock for the day's test.
    const LockRefusalScope read;
    const auto unread = [&read](const QString& failure) {
        reportUnread(QLatin1String(kTrendlineTest), failure, read, QLatin1String(kTrendlineUntested));
        return false;
    };
    std::vector<Line> lines;
    {
        QSqlQuery q = prepared(
            "SELECT Titoli.Nome, Titoli.AllarmePerfUp, Titoli.AllarmePerfDown, Titoli.RN, ElementiGrafici.RN, "
            "ElementiGrafici.DataP1, ElementiGrafici.ValoreP1, ElementiGrafici.DataP2, ElementiGrafici.ValoreP2 "
            "FROM Titoli INNER JOIN ElementiGrafici ON Titoli.RN = ElementiGrafici.RNTitolo "
            "WHERE ElementiGrafici.DataP2 <= ? AND ElementiGrafici.Testo = ? "
            "AND (Titoli.AllarmePerfUp <> 0 OR Titoli.AllarmePerfDown <> 0) "
            "ORDER BY Titoli.Tipo, Titoli.Paniere, Titoli.Nome");
        if (const Result r = RunStatement(q, {todayText, QLatin1String(TrendlineText::Armed)}); !r)
            return unread(r.error());
        while (q.next()) {
            Line l;
            l.nome = q.value(0).toString();
            l.up = switchOn(q.value(1));
            l.down = switchOn(q.value(2));
            l.entity.RNTitolo = q.value(3).toInt();
            l.entity.RN = q.value(4).toInt();
            l.entity.DataP1 = DateFromDb(q.value(5));
            l.entity.ValoreP1 = static_cast<float>(q.value(6).toDouble());
            l.entity.DataP2 = DateFromDb(q.value(7));
            l.entity.ValoreP2 = static_cast<float>(q.value(8).toDouble());
            l.entity.Testo = QLatin1String(TrendlineText::Armed);
            lines.push_back(l);
        }
        if (q.lastError().isValid())
            return unread(StatementErrorText(q.lastError()));
    }

    QSqlQuery mark = prepared("UPDATE ElementiGrafici SET Testo = ? WHERE RN = ?");
    for (const Line& line : lines) {
        ProcessEventsThrottled();
        const ElementoGrafico& e = line.entity;
        if (!e.DataP1.isValid())
            continue;
        QString failure;
        const std::optional<QuoteFacts> q = quotes.facts(e, todayText, failure);
        if (!failure.isEmpty())
            return unread(failure);
        // Fewer than two quotes, or a line without slope (both points on one quote): nothing to
        // test, and the line stays armed.
        if (!q || q->k < 2 || q->n == 0 || q->newestClose.isNull() || q->previousClose.isNull())
            continue;
        const float cN = static_cast<float>(q->newestClose.toDouble());
        const float cPrev = static_cast<float>(q->previousClose.toDouble());
        const float lineN = TrendlineExtrapolation(e.ValoreP1, e.ValoreP2, q->n, q->k - 1);
        const float linePrev = TrendlineExtrapolation(e.ValoreP1, e.ValoreP2, q->n, q->k - 2);

        const auto breakOut = [&](bool upward) {
            const QString text =
                QLatin1String(upward ? "Allarme Perforazione Trendline al Rialzo scattato sul Titolo:  "
                                     : "Allarme Perforazione Trendline al Ribasso scattato sul Titolo:  ") +
                line.nome + QLatin1String("  al Valore:  ") + AlarmValueText(cN) + QLatin1String(" !!!");
            const StoredAlarm stored = storeFired(
                mark, {TrendlineText::Broken(upward, q->newestDay), e.RN}, QStringLiteral("ElementiGrafici"),
                {today, QLatin1String(upward ? "Cross-Up" : "Cross-Down"), e.RNTitolo, cN,
                 QLatin1String(upward ? "Perforazione Trendline al Rialzo" : "Perforazione Trendline al Ribasso")});
            if (stored.securityGone)
                return true; // as a line of a deleted security, which the test no longer reads
            if (!stored.stored) {
                reportUnstored(QLatin1String(kTrendlineTest), stored, text);
                return false;
            }
            raise(text, upward ? CrossUpAlarm : CrossDownAlarm);
            return true;
        };
        if (line.up && cPrev <= linePrev && cN > lineN && !breakOut(true))
            return false;
        if (line.down && cPrev >= linePrev && cN < lineN && !breakOut(false))
            return false;
    }
    return true;
}
} // namespace

void TestTrendlineBreaks(const QDate& referenceDay) {
    RunGuard guard(trendlineRunning);
    if (!guard.acquired())
        return;
    IndexedQuotes quotes;
    runTrendlineTest(referenceDay.isValid() ? referenceDay : Seams::clock().today(), quotes);
}

void TestTrendlineBreaksOverDays(const QDate& first, int days, const std::function<void(int done)>& afterDay) {
    RunGuard guard(trendlineRunning);
    if (!guard.acquired() || days < 1)
        return;
    KeptQuotes quotes(first.addDays(days - 1));
    for (int i = 0; i < days; ++i) {
        if (!runTrendlineTest(first.addDays(i), quotes))
            return;
        if (afterDay)
            afterDay(i + 1);
    }
}
