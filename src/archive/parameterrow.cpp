/*
 * Binds the security parameter controls to Titoli columns and converts between the text a box
 * holds and the value a column stores. ReadParameterText checks typed text against its column's
 * kind: whole numbers within the 16-bit range, others as single precision. SettledParameter brings
 * a stored value into the form a control shows it in. ReadParameterRow fetches one record's name,
 * basket and every bound column. ReloadSecurityParamsFrom loads another record's parameters by
 * briefly switching the global current record. One editor at a time can install a callback that
 * SetPrimarySystemBoxes forwards values to while that editor exists.
 */
#include "archive/parameterrow.h"
#include "core/database.h"
#include "core/mmanager.h"
#include "core/numbertext.h"
#include "core/statement.h"

#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <limits>

// The table is built on the first call and shared afterwards. Its order sets the order of the
// columns ReadParameterRow selects after Nome and Paniere.
const QList<ParameterBinding>& ParameterBindings() {
    using B = ParameterBinding;
    // A control's label as the user sees it beside the control, with its row or heading where the
    // label alone is shared.
    static const QList<ParameterBinding> bindings = {
        {B::Check, 1, "AttivazioneMM1", true, "Attivazione (Media Mobile 1)"},
        {B::Text, 0, "GGMediaM1", true, "Giorni Base (Media Mobile 1)"},
        {B::Check, 3, "AttivazioneMM2", true, "Attivazione (Media Mobile 2)"},
        {B::Text, 2, "GGMediaM2", true, "Giorni Base (Media Mobile 2)"},
        {B::Check, 5, "AttivazioneMM3", true, "Attivazione (Media Mobile 3)"},
        {B::Text, 4, "GGMediaM3", true, "Giorni Base (Media Mobile 3)"},
        {B::Text, 6, "GGBaseRSI", true, "Giorni Base (RSI)"},
        {B::Text, 7, "GGMediaMRSI", true, "Giorni Media Mobile (RSI)"},
        {B::Text, 9, "GGBaseROC", true, "Giorni Base (ROC)"},
        {B::Text, 10, "GGMediaMROC", true, "Giorni Media Mobile (ROC)"},
        {B::Text, 11, "GGMediaMMACD", true, "Giorni Media Mobile (MACD)"},
        {B::Text, 12, "GGPistaC", true, "Giorni Base (Pista Ciclica)"},
        {B::Text, 13, "GGMediaPistaC", true, "Giorni Media Mobile (Pista Ciclica)"},
        {B::Text, 17, "GGBaseStocastico", true, "Giorni Base (Stocastico)"},
        {B::Text, 21, "GGMediaStocastico", true, "Giorni Media Mobile (Stocastico)"},
        {B::Text, 23, "GGMediaOBV", true, "Giorni Media Mobile (OBV)"},
        {B::Text, 29, "GGBaseVolatilita", true, "Giorni Base (Volatilità Storica)"},
        {B::Text, 28, "GGMediaVolatilita", true, "Giorni Media Mobile (Volatilità Storica)"},
        {B::Text, 25, "GGBaseBollinger", true, "Giorni Base (Bollinger Bands)"},
        {B::Text, 26, "NSTDDEVBollinger", false, "Num. Deviazioni Std (Bollinger Bands)"},
        {B::Text, 16, "GGMediaVolume", true, "Giorni Media Mobile (Volume)"},
        {B::Check, 7, "FlagTrading", true, "Flag per il Trading"},
        {B::Combo, 0, "PreferenzaTS", true, "Indicatore Preferito"},
        {B::Check, 20, "AllarmeSL", true, "Stop Loss (Gestione degli Allarmi)"},
        {B::Check, 21, "AllarmeTP", true, "Take Profit (Gestione degli Allarmi)"},
        {B::Check, 9, "AllarmePerfUp", true, "Perforazione Trendline al Rialzo"},
        {B::Check, 8, "AllarmePerfDown", true, "Perforazione Trendline al Ribasso"},
        {B::Check, 18, "AllarmeTSPr", true, "TS Primario (Gestione degli Allarmi)"},
        {B::Check, 6, "AllarmeTSSec", true, "TS Secondario (Gestione degli Allarmi)"},
        {B::Check, 14, "AttivazioneTSPr", true, "Attiva il Trading Systems (Trading Systems Primario)"},
        {B::Check, 0, "TipoTSPr", true, "Sistema Combinato RSI e ROC"},
        {B::Text, 1, "TSPrGGBaseRSI", true, "Giorni Base RSI"},
        {B::Text, 8, "TSPrSogliaRSI", false, "Soglia RSI per TS Principale"},
        {B::Text, 5, "TSPrGGBaseROC", true, "Giorni Base ROC"},
        {B::Text, 14, "TSPrGGMediaMROC", true, "Giorni Media Mobile ROC"},
        {B::Text, 15, "TSPrGGMediaM1", true, "Giorni Media Mobile 1"},
        {B::Text, 18, "TSPrGGMediaM2", true, "Giorni Media Mobile 2"},
        {B::Check, 2, "AttivazioneTSSec", true, "Attiva il Trading Systems (Trading Systems Secondario)"},
        {B::Text, 24, "TSSecSogliaPercRSI", false, "RSI (Soglia % rispetto Min/Max)"},
        {B::Text, 3, "TSSecSogliaPercROC", false, "ROC (Soglia % rispetto Min/Max)"},
        {B::Text, 19, "TSSecSogliaPercMACD", false, "MACD (Soglia % rispetto Min/Max)"},
        {B::Text, 20, "TSSecSogliaPercPC", false, "PC (Soglia % rispetto Min/Max)"},
        {B::Text, 27, "TSSecSogliaPercStocastico", false, "Stocastico (Soglia % rispetto Min/Max)"},
        {B::Text, 22, "TSSecSogliaPercOBV", false, "Obv (Soglia % rispetto Min/Max)"},
    };
    return bindings;
}

// The result pairs a value with a refusal message. Blank text over a null column gives neither, so
// nothing is stored and nothing is refused. Blank text over a stored value is refused, because a
// field cannot be cleared.
ParameterText ReadParameterText(const ParameterBinding& b, const QString& text, const QVariant& stored) {
    const QString column = QString::fromUtf8(b.label);
    if (text.trimmed().isEmpty()) {
        if (stored.isNull())
            return {};
        return {{}, QStringLiteral("Valore mancante per %1: il campo non può restare vuoto").arg(column)};
    }
    // For a whole column, "3.5" fails the trunc test (3.5 ≠ 3) and is refused with the text quoted
    // as typed.
    const std::optional<double> n = ReadTypedNumber(text);
    if (!n || (b.whole && *n != std::trunc(*n)))
        return {{}, QStringLiteral("Valore non valido per %1: %2").arg(column, text)};
    // A number beyond the column's kind would be read back as another, or as the parameter loaded
    // before.
    const bool held = b.whole ? *n >= std::numeric_limits<qint16>::min() && *n <= std::numeric_limits<qint16>::max()
                              : HeldInSingle(*n);
    // A whole column given 40000 (past 32767) is refused with the same NotHeldInSingleText message
    // used for single-precision overflow.
    if (!held)
        return {{}, NotHeldInSingleText(column, *n)};
    return {b.whole ? QVariant(static_cast<int>(*n)) : QVariant(SingleValue(*n)), {}};
}

// For a Check binding, any nonzero stored value becomes -1 and zero becomes 0. A Combo value
// passes through unchanged.
QVariant SettledParameter(const ParameterBinding& b, const QVariant& stored) {
    switch (b.kind) {
    case ParameterBinding::Check:
        return stored.toInt() != 0 ? -1 : 0;
    case ParameterBinding::Combo:
        return stored;
    case ParameterBinding::Text:
        break;
    }
    // A value the box would refuse stays as it is: only the user's typing replaces it.
    const double n = stored.toDouble();
    if (stored.isNull())
        return stored;
    // A whole column storing 12.0 settles to the int 12. A stored 12.5, or 70000, is returned
    // untouched.
    if (b.whole)
        return n == std::trunc(n) && n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max()
                   ? QVariant(static_cast<int>(n))
                   : stored;
    return HeldInSingle(n) ? QVariant(SingleValue(n)) : stored;
}

// The row is keyed by column name and holds Nome, Paniere, then each binding's column in table
// order.
std::optional<QVariantMap> ReadParameterRow(QSqlDatabase db, qint32 rn, QString* failure) {
    QStringList columns = {QStringLiteral("Nome"), QStringLiteral("Paniere")};
    for (const ParameterBinding& b : ParameterBindings())
        columns << QLatin1String(b.column);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM Titoli WHERE RN = ?").arg(columns.join(QStringLiteral(", "))));
    q.addBindValue(rn);
    // On a failed query the statement error goes to `failure` when the caller gave one.
    if (!q.exec()) {
        if (failure)
            *failure = StatementErrorText(q.lastError());
        return std::nullopt;
    }
    // A missing record also gives nullopt but leaves `failure` untouched. A caller that cleared it
    // beforehand can therefore tell "gone" from "could not read".
    if (!q.next())
        return std::nullopt;
    QVariantMap row;
    for (int i = 0; i < columns.size(); ++i)
        row.insert(columns[i], q.value(i));
    return row;
}

// LoadSecurityParams is pointed at `rn` by setting CurrentSecurityRN for the call only. Afterwards
// the record number and Ticker1 are put back, while every other field of SecurityParams keeps what
// was loaded from `rn`.
void ReloadSecurityParamsFrom(qint32 rn) {
    const qint32 current = MManager::CurrentSecurityRN;
    const QString ticker = MManager::SecurityParams.Ticker1;
    MManager::CurrentSecurityRN = rn;
    // Refused, the parameters stay those in force; the caller's step tells the user.
    (void)LoadSecurityParams();
    MManager::CurrentSecurityRN = current;
    MManager::SecurityParams.Ticker1 = ticker;
}

namespace {
struct Installed {
    // QPointer turns null when the editor is destroyed, so a callback that outlived its editor is
    // never called.
    QPointer<QObject> editor;
    std::function<void(const QList<double>&)> fill;
};
Installed& installed() {
    static Installed i;
    return i;
}
} // namespace

// A new installation replaces the previous editor and callback.
void InstallPrimarySystemBoxes(QObject* editor, std::function<void(const QList<double>&)> fill) {
    installed() = {editor, std::move(fill)};
}

// Without an installed editor still alive and a callback, the values are dropped silently.
void SetPrimarySystemBoxes(const QList<double>& values) {
    if (installed().editor && installed().fill)
        installed().fill(values);
}
