/*
 * Fits a text into a fixed-size label by shrinking the label's first-seen font in half-point steps
 * until the text fits the width, then turning on word wrap only where that still falls short and
 * the wrapped lines fit.
 */
#include "widgets/wholetext.h"

#include "core/fonts.h"

#include <QFontMetricsF>
#include <QLabel>

void ShowWholeText(QLabel* label, const QString& text)
{
    static const char* const kDesign = "wholeTextDesignFont";
    static const char* const kDesignWrap = "wholeTextDesignWrap";
    // The design font and wrap setting are stored on the label only once, so each later call
    // starts from the design size rather than from a size an earlier, longer text shrank it to.
    if (!label->property(kDesign).isValid()) {
        label->setProperty(kDesign, label->font());
        label->setProperty(kDesignWrap, label->wordWrap());
    }
    QFont font = label->property(kDesign).value<QFont>();
    const QRectF room = QRectF(label->contentsRect()).adjusted(label->margin() + 1, label->margin(),
                                                               -label->margin() - 1, -label->margin());
    double points = std::max(font.pointSizeF(), SmallestReadablePoints);
    font.setPointSizeF(points);
    while (points > SmallestReadablePoints && QFontMetricsF(font, label).horizontalAdvance(text) > room.width()) {
        points = std::max(SmallestReadablePoints, points - 0.5);
        font.setPointSizeF(points);
    }
    bool wrap = label->property(kDesignWrap).toBool();
    // A label designed to wrap keeps wrapping; otherwise wrapping is switched on only if the text
    // is still too wide at the final size and its wrapped block fits both the width and the
    // height.
    if (!wrap && QFontMetricsF(font, label).horizontalAdvance(text) > room.width()) {
        const QRectF lines = QFontMetricsF(font, label).boundingRect(QRectF(0, 0, room.width(), 1e6),
                                                                    Qt::TextWordWrap, text);
        wrap = lines.width() <= room.width() && lines.height() <= room.height();
    }
    label->setWordWrap(wrap);
    label->setFont(font);
    label->setText(text);
}
