/*
 * Turns the query row at its current position into an ElementoGrafico, column by column in the
 * order of kElementoGraficoColumns. Dates in the stored "yyyy-MM-dd" form are parsed digit by
 * digit, and any other form is handed to DateFromDb.
 */
#include "techchart/draw/graphicentities.h"

#include "core/database.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
// Dates as the program stores them, "yyyy-MM-dd", read without a format parser: the rendering
// reads three a row on every redraw. Anything else goes the general way.
QDate EntityDate(const QVariant& value) {
    const QString text = value.toString();
    // Yields -1 for a position past the end or for a non-digit, so a single minimum over d rejects
    // any malformed digit.
    const auto digit = [&](int i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - u'0' : -1; };
    const int d[8] = {digit(0), digit(1), digit(2), digit(3), digit(5), digit(6), digit(8), digit(9)};
    // The size test comes first, so text[4] and text[7] are read only when they exist.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-' || *std::min_element(d, d + 8) < 0)
        return DateFromDb(value);
    // Example: "2002-03-14" gives d = 2,0,0,2,0,3,1,4, so QDate(2002, 3, 14).
    return QDate(d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3], d[4] * 10 + d[5], d[6] * 10 + d[7]);
}
} // namespace

ElementoGrafico ReadElementoGrafico(const QSqlQuery& q) {
    ElementoGrafico e;
    e.RN = q.value(0).toInt();
    e.RNTitolo = q.value(1).toInt();
    e.Tipo = q.value(2).toString();
    e.DataP1 = EntityDate(q.value(3));
    e.ValoreP1 = static_cast<float>(q.value(4).toDouble());
    e.DataP2 = EntityDate(q.value(5));
    e.ValoreP2 = static_cast<float>(q.value(6).toDouble());
    e.DataP3 = EntityDate(q.value(7));
    e.ValoreP3 = static_cast<float>(q.value(8).toDouble());
    e.Testo = q.value(9).toString();
    e.Styled = !q.isNull(10) && !q.isNull(11);
    e.Colore = static_cast<qint32>(q.value(10).toLongLong());
    e.Spessore = static_cast<qint32>(q.value(11).toLongLong());
    e.TipoVisualizzazione = static_cast<qint16>(q.value(12).toInt());
    return e;
}
