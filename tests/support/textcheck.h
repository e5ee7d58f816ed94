#pragma once
// The check that the texts a drawn control lays out are whole, apart and within the control.

#include "widgets/drawntext.h"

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
