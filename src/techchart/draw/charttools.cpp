/*
 * Turns the chart tools' rules into statements and text. Two statements with bound values delete a
 * security's entities for one chart type and write its trading flag; each turns a failed exec into
 * a Result failure carrying the statement's error text. A fixed table maps typed operators to
 * level notes. The right-click read-out puts the date of the shown bar under x in front of the
 * pane value text built in cursorreadout.
 */
#include "techchart/draw/charttools.h"

#include "core/statement.h"
#include "techchart/draw/chartscale.h"
#include "techchart/draw/cursorreadout.h"

#include <QSqlError>
#include <QSqlQuery>

namespace TechChart {

Result DeleteChartEntities(QSqlDatabase db, qint32 securityRN, qint16 chartType) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM ElementiGrafici WHERE RNTitolo = ? AND TipoVisualizzazione = ?"));
    q.addBindValue(securityRN);
    q.addBindValue(chartType);
    if (!q.exec())
        return Result::failure(StatementErrorText(q.lastError()));
    return Result::success();
}

Result StoreTradingFlag(QSqlDatabase db, qint32 securityRN, bool on) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Titoli SET FlagTrading = ? WHERE RN = ?"));
    q.addBindValue(on ? -1 : 0);
    q.addBindValue(securityRN);
    if (!q.exec())
        return Result::failure(StatementErrorText(q.lastError()));
    // An RN with no row still executes without error, so only the affected-row count tells it
    // apart; a missing security gives 0 rows and this message.
    if (q.numRowsAffected() < 1)
        return Result::failure(QStringLiteral("il Titolo non \u00e8 presente in Archivio."));
    return Result::success();
}

QString LevelNoteFor(const QString& typedOperator) {
    if (typedOperator == QLatin1String(">"))
        return QStringLiteral("Perforazione al Rialzo della Resistenza");
    if (typedOperator == QLatin1String(">="))
        return QStringLiteral("Raggiungimento o Superamento della Resistenza");
    if (typedOperator == QLatin1String("<"))
        return QStringLiteral("Perforazione al Ribasso del Supporto");
    if (typedOperator == QLatin1String("<="))
        return QStringLiteral("Raggiungimento o Rottura del Supporto");
    return QString();
}

QString ReadOutText(const EntityChart& chart, float x, float y, const QLocale& locale) {
    const QString text = ChartValueText(chart, y, locale);
    // With no pane under y there is no read-out at all, so a bar's date never shows on its own.
    if (text.isEmpty())
        return text;
    const BarUnderX bar = BarAtX(chart, x);
    if (bar.place != BarPlace::Shown)
        return text;
    return ReadOutDate(chart.barDate(bar.index), locale) + QStringLiteral("   ") + text;
}

} // namespace TechChart
