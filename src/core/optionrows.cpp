/*
 * Reads and writes the first row of the TradingSystems and Preferenze tables through Qt SQL
 * queries on ConfigDatabase(). Each reader runs its SELECT through firstRow and copies the named
 * columns into a plain struct. Each writer prepares an UPDATE with positional placeholders and
 * hands it to RunRecordUpdate. The readers pick their row with ORDER BY RN LIMIT 1 and the writers
 * with MIN(RN), so both reach the row with the lowest RN; WriteHelpLevels instead takes the RN
 * that ReadHelpLevels returned. Flags are written as the integers 1 and 0 and read back as nonzero
 * or zero.
 */
#include "core/optionrows.h"
#include "core/database.h"
#include "core/statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {
// The first row of a one-row table; empty when there is none or it cannot be read (`failure`, when
// given, then says why).
std::optional<QSqlRecord> firstRow(const QString& sql, QString* failure) {
    // A new query on the configuration database for each call; nothing is kept between reads.
    QSqlQuery q(ConfigDatabase());
    // Only a failed execution writes `failure`, which is how a caller tells a broken query from an
    // empty table.
    if (!q.exec(sql)) {
        if (failure)
            *failure = StatementErrorText(q.lastError());
        return std::nullopt;
    }
    // An empty table returns nothing and leaves `failure` as the caller set it.
    if (!q.next())
        return std::nullopt;
    // The record is returned by value, so it outlives the query that produced it.
    return q.record();
}

// Any nonzero number is true, so 1 and -1 both count; NULL, or text that is not a number, reads as
// 0 and so as false.
bool flag(const QSqlRecord& r, const char* field) { return r.value(QLatin1String(field)).toInt() != 0; }
// A NULL column reads as empty text.
QString text(const QSqlRecord& r, const char* field) { return r.value(QLatin1String(field)).toString(); }

} // namespace

std::optional<TradingSystemsRow> ReadTradingSystemsRow(QString* failure) {
    // SELECT * brings every column; one that is absent gives an invalid value, read below as 0,
    // false or empty text rather than as a failure.
    const auto r = firstRow(QStringLiteral("SELECT * FROM TradingSystems ORDER BY RN LIMIT 1"), failure);
    if (!r)
        return std::nullopt;
    TradingSystemsRow row;
    DownloadOptions& d = row.download;
    d.MinutiIntAgg = static_cast<qint16>(r->value(QStringLiteral("MinutiIntAgg")).toInt());
    d.DwnldPagina1 = flag(*r, "DwnldPagina1");
    d.DwnldPagina2 = flag(*r, "DwnldPagina2");
    d.DwnldPagina3 = flag(*r, "DwnldPagina3");
    d.DwnldPagina4 = flag(*r, "DwnldPagina4");
    d.DwnldPagina5 = flag(*r, "DwnldPagina5");
    d.Converti = flag(*r, "Converti");
    d.Importa = flag(*r, "Importa");
    d.TestAllarmi = flag(*r, "TestAllarmi");
    d.CancellaHTML = flag(*r, "CancellaHTML");
    d.CancellaTXT = flag(*r, "CancellaTXT");
    d.SocFondi1 = text(*r, "SocFondi1");
    d.SocFondi2 = text(*r, "SocFondi2");
    d.SocFondi3 = text(*r, "SocFondi3");
    d.SocFondi4 = text(*r, "SocFondi4");
    d.SocFondi5 = text(*r, "SocFondi5");
    d.DwnldYahooM30 = flag(*r, "DwnldYahooM30");
    d.DwnldYahooMid = flag(*r, "DwnldYahooMid");
    d.DwnldYahooMNM = flag(*r, "DwnldYahooMNM");
    d.DwnldYahooMib = flag(*r, "DwnldYahooMib");
    d.DwnldYahooDAX = flag(*r, "DwnldYahooDAX");
    d.DwnldYahooCAC = flag(*r, "DwnldYahooCAC");
    d.DwnldYahooFTS = flag(*r, "DwnldYahooFTS");
    d.DwnldYahooNAS = flag(*r, "DwnldYahooNAS");
    d.DwnldYahooDJI = flag(*r, "DwnldYahooDJI");
    row.accessPasswordHash = text(*r, "Default");
    return row;
}

Result WriteDownloadOptions(const DownloadOptions& d) {
    QSqlQuery q(ConfigDatabase());
    // Placeholders are bound by position, so the binds below must keep this column order: one
    // number, ten flags, five texts, nine flags, 25 in all.
    q.prepare(QStringLiteral(
        "UPDATE TradingSystems SET MinutiIntAgg = ?, DwnldPagina1 = ?, DwnldPagina2 = ?, DwnldPagina3 = ?, "
        "DwnldPagina4 = ?, DwnldPagina5 = ?, Converti = ?, Importa = ?, TestAllarmi = ?, CancellaHTML = ?, "
        "CancellaTXT = ?, SocFondi1 = ?, SocFondi2 = ?, SocFondi3 = ?, SocFondi4 = ?, SocFondi5 = ?, "
        "DwnldYahooM30 = ?, DwnldYahooMid = ?, DwnldYahooMNM = ?, DwnldYahooMib = ?, DwnldYahooDAX = ?, "
        "DwnldYahooCAC = ?, DwnldYahooFTS = ?, DwnldYahooNAS = ?, DwnldYahooDJI = ? "
        "WHERE RN = (SELECT MIN(RN) FROM TradingSystems)"));
    q.addBindValue(d.MinutiIntAgg);
    // Flags go in as 1 or 0, the form that flag() reads back as true or false.
    for (bool b : {d.DwnldPagina1, d.DwnldPagina2, d.DwnldPagina3, d.DwnldPagina4, d.DwnldPagina5, d.Converti,
                   d.Importa, d.TestAllarmi, d.CancellaHTML, d.CancellaTXT})
        q.addBindValue(b ? 1 : 0);
    for (const QString& s : {d.SocFondi1, d.SocFondi2, d.SocFondi3, d.SocFondi4, d.SocFondi5})
        q.addBindValue(s);
    for (bool b : {d.DwnldYahooM30, d.DwnldYahooMid, d.DwnldYahooMNM, d.DwnldYahooMib, d.DwnldYahooDAX,
                   d.DwnldYahooCAC, d.DwnldYahooFTS, d.DwnldYahooNAS, d.DwnldYahooDJI})
        q.addBindValue(b ? 1 : 0);
    return RunRecordUpdate(q); // a table without its row stores nothing
}

std::optional<HelpLevelsRow> ReadHelpLevels(QString* failure) {
    // Only RN and the four help columns are selected, so the MetaStock columns of the same table
    // play no part in this read.
    const auto r = firstRow(QStringLiteral("SELECT RN, FlagIntro, FlagLivello1, FlagLivello2, FlagLivello3 "
                                           "FROM Preferenze ORDER BY RN LIMIT 1"),
                            failure);
    if (!r)
        return std::nullopt;
    HelpLevelsRow row;
    row.RN = r->value(QStringLiteral("RN")).toLongLong();
    row.flags.FlagIntro = flag(*r, "FlagIntro");
    row.flags.FlagLivello1 = flag(*r, "FlagLivello1");
    row.flags.FlagLivello2 = flag(*r, "FlagLivello2");
    row.flags.FlagLivello3 = flag(*r, "FlagLivello3");
    return row;
}

Result WriteHelpLevels(qint64 rn, const HelpLevelFlags& f) {
    QSqlQuery q(ConfigDatabase());
    // Unlike the other writers, the row is matched by the RN given, not by MIN(RN): a row deleted
    // since it was read matches nothing, even when another row now comes first.
    q.prepare(QStringLiteral("UPDATE Preferenze SET FlagIntro = ?, FlagLivello1 = ?, FlagLivello2 = ?, "
                             "FlagLivello3 = ? WHERE RN = ?"));
    for (bool b : {f.FlagIntro, f.FlagLivello1, f.FlagLivello2, f.FlagLivello3})
        q.addBindValue(b ? 1 : 0);
    // RN is bound last, for the WHERE placeholder that follows the four flags.
    q.addBindValue(rn);
    return RunRecordUpdate(q); // a table without its row stores nothing
}

std::optional<MetaStockOptions> ReadMetaStockOptions(QString* failure) {
    const auto r = firstRow(QStringLiteral("SELECT DirMs, FlagWindowMS, FlagImportAll, NumPeriodiAgg, "
                                           "FlagVerSplit, FlagCreaNuovi FROM Preferenze ORDER BY RN LIMIT 1"),
                            failure);
    if (!r)
        return std::nullopt;
    MetaStockOptions o;
    o.DirMs = text(*r, "DirMs");
    o.FlagWindowMS = flag(*r, "FlagWindowMS");
    o.FlagImportAll = flag(*r, "FlagImportAll");
    // NumPeriodiAgg is kept as text, not converted to a number, and written back as given.
    o.NumPeriodiAgg = text(*r, "NumPeriodiAgg");
    o.FlagVerSplit = flag(*r, "FlagVerSplit");
    o.FlagCreaNuovi = flag(*r, "FlagCreaNuovi");
    return o;
}

Result WriteMetaStockOptions(const MetaStockOptions& o) {
    QSqlQuery q(ConfigDatabase());
    // Six placeholders, bound below in this same order.
    q.prepare(QStringLiteral("UPDATE Preferenze SET DirMs = ?, FlagWindowMS = ?, FlagImportAll = ?, "
                             "NumPeriodiAgg = ?, FlagVerSplit = ?, FlagCreaNuovi = ? "
                             "WHERE RN = (SELECT MIN(RN) FROM Preferenze)"));
    q.addBindValue(o.DirMs);
    q.addBindValue(o.FlagWindowMS ? 1 : 0);
    q.addBindValue(o.FlagImportAll ? 1 : 0);
    q.addBindValue(o.NumPeriodiAgg);
    q.addBindValue(o.FlagVerSplit ? 1 : 0);
    q.addBindValue(o.FlagCreaNuovi ? 1 : 0);
    return RunRecordUpdate(q); // a table without its row stores nothing
}
