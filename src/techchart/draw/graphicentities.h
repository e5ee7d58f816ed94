#pragma once
// A graphic entity of a security's chart (an `ElementiGrafici` row) and the texts by which a
// trendline is armed for the break alarm and marked once it has broken. The chart writes and
// reads these texts and the alarm test rewrites them, so both take them from here.

#include <QDate>
#include <QString>

struct ElementoGrafico {
    qint32 RN = 0;
    qint32 RNTitolo = 0;
    QString Tipo;
    QDate DataP1, DataP2, DataP3;
    float ValoreP1 = 0, ValoreP2 = 0, ValoreP3 = 0;
    QString Testo;
    qint32 Colore = 0;
    qint16 Spessore = 1;
    qint16 TipoVisualizzazione = 0;
};

namespace TrendlineText {
// `Testo` of a trendline armed for the alarm, and of one that is not.
inline constexpr char Armed[] = "TRENDLINE";
inline constexpr char Disarmed[] = " ";
// `Testo` of a broken trendline: the prefix (ending in one blank), then the day of the break.
inline constexpr char CrossUp[] = "Cross-Up ";
inline constexpr char CrossDown[] = "Cross-Down ";
inline constexpr char DateFormat[] = "dd/MM/yyyy";

// "Cross-Up 14/03/2002" or "Cross-Down 02/04/2002".
inline QString Broken(bool upward, const QDate& day) {
    return QLatin1String(upward ? CrossUp : CrossDown) + day.toString(QLatin1String(DateFormat));
}
} // namespace TrendlineText
