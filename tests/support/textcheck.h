#pragma once
// The check that the texts a drawn control lays out are whole, apart and within the control.

#include "widgets/drawntext.h"

#include <QLineF>
#include <QList>

#include <QStringList>

// What is wrong with `texts`: a text cut short ("..." drawn in place of its end), a box outside
// `within`, or two boxes that overlap. Empty when nothing is.
inline QString CutOrOverlappingTexts(const QList<DrawnText>& texts, const QRectF& within) {
    QStringList wrong;
    for (int i = 0; i < texts.size(); ++i) {
        const DrawnText& t = texts[i];
        if (t.text.contains(QChar(0x2026)))
            wrong << QStringLiteral("cut: ") + t.text;
        if (!within.contains(t.box))
            wrong << QStringLiteral("outside: ") + t.text;
        for (int j = i + 1; j < texts.size(); ++j)
            if (t.box.intersects(texts[j].box))
                wrong << QStringLiteral("overlapping: %1 and %2").arg(t.text, texts[j].text);
    }
    return wrong.join(QStringLiteral("; "));
}

// The texts that one of `lines` (tick marks, say) crosses or touches, as "crossed: text".
inline QString TextsCrossedByLines(const QList<DrawnText>& texts, const QList<QLineF>& lines) {
    QStringList wrong;
    for (const DrawnText& t : texts)
        for (const QLineF& line : lines)
            if (LineCrossesBox(line, t.box)) {
                wrong << QStringLiteral("crossed: ") + t.text;
                break;
            }
    return wrong.join(QStringLiteral("; "));
}
