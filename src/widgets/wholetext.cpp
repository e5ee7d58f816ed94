#include "widgets/wholetext.h"

#include <QFontMetricsF>
#include <QLabel>

void ShowWholeText(QLabel* label, const QString& text)
{
    static const char* const kDesign = "wholeTextDesignFont";
    if (!label->property(kDesign).isValid())
        label->setProperty(kDesign, label->font());
    QFont font = label->property(kDesign).value<QFont>();
    const double room = label->contentsRect().width() - 2 * label->margin() - 2;
    double points = font.pointSizeF();
    while (points > 4 && QFontMetricsF(font, label).horizontalAdvance(text) > room) {
        points = std::max(4.0, points - 0.5);
        font.setPointSizeF(points);
    }
    label->setFont(font);
    label->setText(text);
}
