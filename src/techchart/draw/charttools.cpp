#include "techchart/draw/charttools.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace TechChart {

Result DeleteChartEntities(QSqlDatabase db, qint32 securityRN, qint16 chartType) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM ElementiGrafici WHERE RNTitolo = ? AND TipoVisualizzazione = ?"));
    q.addBindValue(securityRN);
    q.addBindValue(chartType);
    if (!q.exec())
        return Result::failure(q.lastError().text());
    return Result::success();
}

Result StoreTradingFlag(QSqlDatabase db, qint32 securityRN, bool on) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Titoli SET FlagTrading = ? WHERE RN = ?"));
    q.addBindValue(on ? -1 : 0);
    q.addBindValue(securityRN);
    if (!q.exec())
        return Result::failure(q.lastError().text());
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
    const HeightValue value = ValueAtHeight(chart, y);
    QString text;
    switch (value.pane) {
    case Pane::None:
        return QString();
    case Pane::Volume: {
        // Whole units with grouping; no volume shows as nothing.
        const qint64 units = std::llround(static_cast<double>(value.value));
        text = QStringLiteral("Volume:  ") + (units == 0 ? QString() : locale.toString(units));
        break;
    }
    case Pane::Price:
        text = QStringLiteral("Valore:  ") + locale.toString(static_cast<double>(value.value), 'f', 3);
        break;
    case Pane::Indicator:
        text = QStringLiteral("Indicatore:  ") + locale.toString(static_cast<double>(value.value), 'f', 3);
        break;
    }
    const BarUnderX bar = BarAtX(chart, x);
    if (bar.place != BarPlace::Shown)
        return text;
    return chart.barDate(bar.index).toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("   ") + text;
}

} // namespace TechChart
