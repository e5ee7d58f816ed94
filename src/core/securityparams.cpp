/*
 * Loads the current security's Titoli row into the shared MManager::SecurityParams and answers
 * whether a security is still stored. LoadSecurityParams reads every column through RowReader.
 * Each read keeps its member when the column is absent, Null, not numeric or outside the member's
 * range, so one bad column never stops the rest. The stored-state helpers tell a failed query
 * apart from a missing row, so only a row known to be gone makes SecurityIsDeleted true and lets
 * ForgetDeletedCurrentSecurity clear the current security.
 */
#include "core/securityparams.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/statement.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <limits>
#include <optional>

namespace {
// Each read stands alone: a missing column, a Null or a value that does not fit keeps the member.
struct RowReader {
    // Refers to the caller's record, which must outlive the reader.
    const QSqlRecord& row;

    // A column that does not parse as a number, such as "abc", gives nothing, and so do infinity
    // and NaN.
    std::optional<double> number(const char* column) const {
        const int i = row.indexOf(QLatin1String(column));
        if (i < 0 || row.isNull(i))
            return std::nullopt;
        bool ok = false;
        const double v = row.value(i).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return v;
    }
    void read(const char* column, qint16& member) const {
        if (const auto v = number(column)) {
            // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
            const double r = std::nearbyint(*v); // halves to the even neighbour
            // The qint16 range is -32768 to 32767, so 40000 leaves the member as it was.
            if (r >= std::numeric_limits<qint16>::min() && r <= std::numeric_limits<qint16>::max())
                member = static_cast<qint16>(r);
        }
    }
    void read(const char* column, bool& member) const {
        // Any nonzero number is true, so -1 and 0.5 both give true.
        if (const auto v = number(column))
            member = *v != 0;
    }
    void read(const char* column, float& member) const {
        if (const auto v = number(column)) {
            // A double beyond the float range, such as 1e39, keeps the member; smaller values lose
            // precision in the float.
            if (std::fabs(*v) <= std::numeric_limits<float>::max())
                member = static_cast<float>(*v);
        }
    }
    void read(const char* column, QString& member) const {
        const int i = row.indexOf(QLatin1String(column));
        if (i >= 0 && !row.isNull(i))
            member = row.value(i).toString();
    }
    // Name, basket and first ticker: a Null gives empty text.
    void readText(const char* column, QString& member) const {
        const int i = row.indexOf(QLatin1String(column));
        if (i >= 0)
            member = NullToDefault(row.value(i), 0).toString();
    }
};
} // namespace

// RN is bound to the prepared query, not put into the SQL text. Every failure returns before the
// record is touched.
Result LoadSecurityParams() {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT * FROM Titoli WHERE RN = ?"));
    q.addBindValue(MManager::CurrentSecurityRN);
    if (!q.exec())
        return Result::failure(StatementErrorText(q.lastError()));
    // next() is false both when there is no row and when fetching fails. lastError tells them
    // apart, so only a true absence gives the not-stored failure that IsSecurityNotStored
    // recognises.
    if (!q.next())
        return Result::failure(q.lastError().isValid() ? StatementErrorText(q.lastError()) : SecurityNotStoredFailure());
    const QSqlRecord row = q.record();
    const RowReader r{row};
    SecurityParamsRecord& p = MManager::SecurityParams;
// Stringizes the member name, so each column must carry exactly the member's name. A renamed
// member would look up a column that is not there and silently keep its value.
#define READ(member) r.read(#member, p.member)
    // Set before any column is read, so the record names the security it was read for even when
    // columns are missing.
    p.RN = MManager::CurrentSecurityRN;
    r.readText("Nome", p.Nome);
    r.readText("Paniere", p.Paniere);
    READ(GGMediaM1);
    READ(AttivazioneMM1);
    READ(GGMediaM2);
    READ(AttivazioneMM2);
    READ(GGMediaM3);
    READ(AttivazioneMM3);
    READ(GGBaseRSI);
    READ(GGMediaMRSI);
    READ(GGBaseROC);
    READ(GGMediaMROC);
    READ(GGMediaMMACD);
    READ(GGPistaC);
    READ(GGMediaPistaC);
    READ(GGMediaVolume);
    READ(AttivazioneTSPr);
    READ(TipoTSPr);
    READ(TSPrGGBaseRSI);
    READ(TSPrSogliaRSI);
    READ(TSPrGGBaseROC);
    READ(TSPrGGMediaMROC);
    READ(TSPrGGMediaM1);
    READ(TSPrGGMediaM2);
    READ(AttivazioneTSSec);
    READ(TSSecSogliaPercRSI);
    READ(TSSecSogliaPercROC);
    READ(TSSecSogliaPercMACD);
    READ(TSSecSogliaPercPC);
    READ(AllarmeTSPr);
    READ(AllarmeTSSec);
    READ(AllarmePerfUp);
    READ(AllarmePerfDown);
    READ(AllarmeSL);
    READ(AllarmeTP);
    READ(TSCommissInFisse);
    READ(TSCommissInPerc);
    READ(TSCommissOutFisse);
    READ(TSCommissOutPerc);
    READ(PreferenzaTS);
    READ(FlagTrading);
    READ(GGBaseStocastico);
    READ(GGMediaStocastico);
    READ(TSSecSogliaPercStocastico);
    READ(GGMediaOBV);
    READ(TSSecSogliaPercOBV);
    READ(GGBaseBollinger);
    READ(NSTDDEVBollinger);
    READ(GGBaseVolatilita);
    READ(GGMediaVolatilita);
#undef READ
    r.readText("Ticker1", p.Ticker1);
    return Result::success();
}

namespace {
// Whether the archive holds the security; none when it cannot be read.
std::optional<bool> StoredState(qint32 rn) {
    // A failed exec gives nullopt; a successful one gives whether any row came back.
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT 1 FROM Titoli WHERE RN = ?"));
    q.addBindValue(rn);
    if (!q.exec())
        return std::nullopt;
    return q.next();
}
} // namespace

// An archive that cannot be read counts as not holding the security.
bool SecurityIsStored(qint32 rn) { return StoredState(rn).value_or(false); }

bool SecurityIsDeleted(qint32 rn) {
    // An archive that cannot be read counts as still holding it, so a read error never forgets the
    // security or changes the chooser.
    if (StoredState(rn).value_or(true))
        return false;
    ChooserSecurityGone(); // the chooser must not offer it again
    return true;
}

QString SecurityNotStoredFailure() { return QStringLiteral("il titolo non è più nell'archivio"); }

bool IsSecurityNotStored(const Result& result) {
    // Matches by the failure text, which both sides take from SecurityNotStoredFailure; a success
    // never matches.
    return !result && result.error() == SecurityNotStoredFailure();
}

void ForgetDeletedCurrentSecurity() {
    // RN 0 stands for no current security and skips the query.
    if (MManager::CurrentSecurityRN == 0 || !SecurityIsDeleted(MManager::CurrentSecurityRN))
        return;
    // The chooser node goes with the security it pointed at.
    MManager::CurrentSecurityRN = 0;
    MManager::ChosenNodeIndex = 0;
}
