#pragma once
// A graphic entity of a security's chart (an `ElementiGrafici` row) and the texts by which a
// trendline is armed for the break alarm and marked once it has broken. The chart writes and
// reads these texts and the alarm test rewrites them, so both take them from here.

#include "core/typeddate.h"
#include <QDate>
#include <QString>

class QSqlQuery;

struct ElementoGrafico {
    qint32 RN = 0;
    qint32 RNTitolo = 0;
    QString Tipo;
    QDate DataP1, DataP2, DataP3;
    float ValoreP1 = 0, ValoreP2 = 0, ValoreP3 = 0;
    QString Testo;
    qint32 Colore = 0;
    qint32 Spessore = 1;
    qint16 TipoVisualizzazione = 0;
    bool Styled = true; // both `Colore` and `Spessore` hold a value
};

// The fifteen kinds of entity, as `Tipo` holds them; compared exactly, case included.
namespace EntityType {
inline constexpr char LINE[] = "LINE"; // segment P1-P2
inline constexpr char LALL[] = "LALL"; // trendline prolonged 60 pixels at both ends
inline constexpr char LPSB[] = "LPSB"; // trendline prolonged 60 pixels beyond P2
inline constexpr char LORI[] = "LORI"; // horizontal line at P1's height, ending at P2's bar
inline constexpr char LVER[] = "LVER"; // vertical line at P1's bar, ending at P2's height
inline constexpr char TEXT[] = "TEXT"; // the text `Testo` at P1
inline constexpr char LALM[] = "LALM"; // trendline prolonged at both ends by |P2P3|
inline constexpr char LATU[] = "LATU"; // trendline across the whole chart
inline constexpr char LORT[] = "LORT"; // horizontal line across the panes at P1's price
inline constexpr char LVET[] = "LVET"; // vertical line across the panes at P1's bar
inline constexpr char RETT[] = "RETT"; // rectangle with corners P1 and P2
inline constexpr char CIRC[] = "CIRC"; // circle with centre P1 through P2
inline constexpr char LPAR[] = "LPAR"; // line P1-P2 and its parallel through P3
inline constexpr char LABQ[] = "LABQ"; // the value of P1's height beside a tick
inline constexpr char LPSM[] = "LPSM"; // trendline prolonged beyond P2 by |P2P3|
} // namespace EntityType

// The date of a point its kind does not use or that lay on no bar: 30/12/1899, stored as
// "1899-12-30" like every other date.
inline QDate ZeroDate() { return QDate(1899, 12, 30); }

// The columns `ReadElementoGrafico` reads, in its order, for a SELECT list.
inline constexpr char kElementoGraficoColumns[] =
    "RN, RNTitolo, Tipo, DataP1, ValoreP1, DataP2, ValoreP2, DataP3, ValoreP3, Testo, Colore, Spessore, "
    "TipoVisualizzazione";
// The row at the query's position, its columns as kElementoGraficoColumns lists them. A Null date
// is an invalid date, a Null number 0 and a Null text empty; `Styled` is false when `Colore` or
// `Spessore` is Null.
ElementoGrafico ReadElementoGrafico(const QSqlQuery& query);

namespace TrendlineText {
// `Testo` of a trendline armed for the alarm, and of one that is not.
inline constexpr char Armed[] = "TRENDLINE";
inline constexpr char Disarmed[] = " ";
// `Testo` of a broken trendline: the prefix (ending in one blank), then the day of the break.
inline constexpr char CrossUp[] = "Cross-Up ";
inline constexpr char CrossDown[] = "Cross-Down ";

// "Cross-Up 14/03/2002" or "Cross-Down 02/04/2002".
inline QString Broken(bool upward, const QDate& day) {
    return QLatin1String(upward ? CrossUp : CrossDown) + day.toString(DayMonthYearFormat);
}
} // namespace TrendlineText
