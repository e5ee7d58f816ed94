#pragma once
// The rules behind the chart's toolbar and mouse tools: the whole-chart deletion of entities, the
// trading flag of a security, the note a new level is offered by its operator, and the read-out of
// the bar and value under a right click. Statements bind their values.

#include "core/result.h"
#include "techchart/draw/entities.h"

#include <QLocale>
#include <QSqlDatabase>

namespace TechChart {

// A colour as `Colore` holds it: red in the low byte, then green, then blue.
inline qint32 PackedColour(Rgb c) { return (c.red & 0xff) | (c.green & 0xff) << 8 | (c.blue & 0xff) << 16; }

// Every entity of the security drawn on that chart type; the other chart types keep theirs.
Result DeleteChartEntities(QSqlDatabase db, qint32 securityRN, qint16 chartType);

// `Titoli.FlagTrading` of the security set (-1) or cleared (0). A failure also when the security
// has no row, so the caller never shows a flag that is not stored.
Result StoreTradingFlag(QSqlDatabase db, qint32 securityRN, bool on);

// The note offered for a new level, by its operator exactly as typed ("" for any other text).
QString LevelNoteFor(const QString& typedOperator);

// What a right click shows: the date of the shown bar under x ("dd/mm/yy" and three blanks), then
// the value of the pane under y ("Volume:  ", "Valore:  " or "Indicatore:  "); empty over no pane.
QString ReadOutText(const EntityChart& chart, float x, float y, const QLocale& locale = QLocale());

} // namespace TechChart
