#pragma once
// The check that a window shows each of its texts whole and apart, as the user meets them: every
// label's text at its font, every text box's shown part, every text a dial or a chart draws.

#include "core/fonts.h"
#include "support/textcheck.h"
#include "widgets/analysischart.h"
#include "widgets/dialgauge.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextDocument>

namespace WindowTextsCheck {

// A widget's name in a finding: its object name, else its class, with the window's name before it.
inline QString NameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

inline bool Shown(const QWidget* w, const QWidget* window) {
    return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0;
}

// Inside a text box, a spin box, a list or a grid: their own parts, which their owner lays out.
inline bool InsideCompound(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QLineEdit*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QComboBox*>(p) ||
            (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QScrollArea*>(p)))
            return true;
    return false;
}

// Where `box` (in `w`'s pixels) is cut by an ancestor up to the window, or by a scroll area's view
// (whose contents scroll into sight): that ancestor's name, else empty.
inline QString ClippedBy(const QWidget* w, const QRectF& box, const QWidget* window) {
    QRectF at = box;
    for (const QWidget* p = w; p != window && p->parentWidget(); p = p->parentWidget()) {
        at.translate(p->pos());
        const QWidget* parent = p->parentWidget();
        if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) &&
            static_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent)
            return {};
        if (!QRectF(parent->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(at))
            return NameOf(parent);
    }
    return {};
}

// The box a label's text takes in the label, laid out as the label lays it out.
inline QRectF LabelTextBox(const QLabel* l) {
    const int m = l->margin();
    QRectF room = QRectF(l->contentsRect()).adjusted(m, m, -m, -m);
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    QSizeF size;
    if (rich) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(l->font());
        doc.setHtml(l->text());
        if (l->wordWrap())
            doc.setTextWidth(room.width());
        size = QSizeF(l->wordWrap() ? doc.idealWidth() : doc.size().width(), doc.size().height());
    } else {
        int flags = int(l->alignment());
        if (l->wordWrap())
            flags |= Qt::TextWordWrap;
        if (l->buddy())
            flags |= Qt::TextShowMnemonic;
        size = QFontMetricsF(l->font(), l).boundingRect(room, flags, l->text()).size();
    }
    const Qt::Alignment a = l->alignment();
    // One line: what shows is the ink of its letters about the baseline, not the line's full height.
    if (!rich && !l->text().contains(QLatin1Char('\n')) && size.height() < 1.5 * QFontMetricsF(l->font(), l).lineSpacing()) {
        const QFontMetricsF fm(l->font(), l);
        const double lineTop = (a & Qt::AlignBottom)    ? room.bottom() - fm.height()
                               : (a & Qt::AlignVCenter) ? room.center().y() - fm.height() / 2
                                                        : room.top();
        const QRectF ink = fm.tightBoundingRect(l->text());
        double x = room.left();
        if (a & Qt::AlignRight)
            x = room.right() - size.width();
        else if (a & Qt::AlignHCenter)
            x = room.center().x() - size.width() / 2;
        return {x, lineTop + fm.ascent() + ink.top(), size.width(), ink.height()};
    }
    double x = room.left(), y = room.top();
    if (a & Qt::AlignRight)
        x = room.right() - size.width();
    else if (a & Qt::AlignHCenter)
        x = room.center().x() - size.width() / 2;
    if (a & Qt::AlignBottom)
        y = room.bottom() - size.height();
    else if (a & Qt::AlignVCenter)
        y = room.center().y() - size.height() / 2;
    return {x, y, size.width(), size.height()};
}

// Below the program's smallest readable size: a font asked for at fewer points (a font asked for
// in pixels is left alone; the program asks in points).
inline bool BelowReadable(double points) {
    return points > 0 && points < SmallestReadablePoints - 0.001;
}

struct Item {
    const QWidget* owner;
    QString text;
    QRectF box; // in the window's pixels
};

inline QRectF InWindow(const QWidget* w, const QRectF& box, const QWidget* window) {
    return box.translated(w->mapTo(window, QPoint(0, 0)));
}

} // namespace WindowTextsCheck

// What `window` shows cut or overlapping: a label's text wider or taller than the label or cut by
// a frame around it, a text box that shows a number cut or a long text from its end, a dial's or
// chart's text cut, outside it or over another, any two texts of different widgets over each
// other or over a text box, button, bar, list or grid, and any text drawn in type smaller than the
// program's smallest readable size. Empty when everything is whole, apart and readable.
inline QStringList CutOrOverlappingWindowTexts(QWidget* window) {
    using namespace WindowTextsCheck;
    (void)window->grab(); // laid out and painted once, as the user meets it: a text box scrolls as it paints
    QStringList wrong;
    QList<Item> texts;
    QList<Item> solids; // widgets a text must not run into
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    const auto tooSmall = [&wrong](const QWidget* w, const QString& text, double points) {
        if (BelowReadable(points))
            wrong << QStringLiteral("too small: %1 \"%2\" at %3 pt").arg(NameOf(w), text).arg(points);
    };
    for (QWidget* w : all) {
        if (!Shown(w, window) || InsideCompound(w, window))
            continue;
        if (auto* g = qobject_cast<DialGauge*>(w)) {
            for (const DrawnText& t : g->texts())
                tooSmall(g, t.text, t.points > 0 ? t.points : g->font().pointSizeF());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!b->text().isEmpty())
                tooSmall(b, b->text(), b->font().pointSizeF());
        } else if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<AnalysisChart*>(w) ||
                   (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QScrollArea*>(w))) {
            const auto* l = qobject_cast<QLabel*>(w);
            if (!l || !l->text().isEmpty())
                tooSmall(w, l ? l->text() : QString(), w->font().pointSizeF());
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty())
                continue;
            const QRectF box = LabelTextBox(l);
            if (box.left() < -0.5 || box.right() > l->width() + 0.5 || box.top() < -0.5 ||
                box.bottom() > l->height() + 0.5)
                wrong << QStringLiteral("cut: %1 \"%2\" needs %3x%4 in %5x%6")
                             .arg(NameOf(l), l->text())
                             .arg(box.width(), 0, 'f', 0)
                             .arg(box.height(), 0, 'f', 0)
                             .arg(l->width())
                             .arg(l->height());
            const QRectF shown = box & QRectF(l->rect()).adjusted(0, 0, 0, 0);
            if (const QString by = ClippedBy(l, shown, window); !by.isEmpty())
                wrong << QStringLiteral("cut by %1: %2 \"%3\"").arg(by, NameOf(l), l->text());
            texts.append({l, l->text(), InWindow(l, shown, window)});
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            solids.append({e, e->text(), InWindow(e, QRectF(e->rect()), window)});
            if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
                continue;
            const QMargins tm = e->textMargins();
            const QRect room = e->contentsRect().marginsRemoved(tm).adjusted(2, 0, -2, 0);
            if (QFontMetricsF(e->font(), e).horizontalAdvance(e->text()) <= room.width())
                continue;
            static const QRegularExpression number(QStringLiteral("^[-+]?[0-9.,' ]+ ?%?$"));
            if (number.match(e->text().trimmed()).hasMatch())
                wrong << QStringLiteral("cut: %1 \"%2\"").arg(NameOf(e), e->text());
            else if (e->cursorPositionAt(QPoint(room.left() + 1, e->height() / 2)) != 0)
                wrong << QStringLiteral("from its end: %1 \"%2\"").arg(NameOf(e), e->text());
        } else if (auto* g = qobject_cast<DialGauge*>(w)) {
            const QList<DrawnText> drawn = g->texts();
            if (const QString f = CutOrOverlappingTexts(drawn, QRectF(g->rect())); !f.isEmpty())
                wrong << NameOf(g) + QStringLiteral(": ") + f;
            if (const QString f = TextsCrossedByLines(drawn, g->tickMarks()); !f.isEmpty())
                wrong << NameOf(g) + QStringLiteral(" ticks: ") + f;
            for (const DrawnText& t : drawn)
                texts.append({g, t.text, InWindow(g, t.box, window)});
        } else if (auto* c = qobject_cast<AnalysisChart*>(w)) {
            const QList<DrawnText> drawn = c->texts();
            if (const QString f = CutOrOverlappingTexts(drawn, QRectF(c->rect())); !f.isEmpty())
                wrong << NameOf(c) + QStringLiteral(": ") + f;
            for (const DrawnText& t : drawn)
                texts.append({c, t.text, InWindow(c, t.box, window)});
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QProgressBar*>(w) ||
                   qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                   (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QScrollArea*>(w))) {
            solids.append({w, QString(), InWindow(w, QRectF(w->rect()), window)});
        }
    }
    const auto related = [](const QWidget* a, const QWidget* b) {
        return a == b || a->isAncestorOf(b) || b->isAncestorOf(a);
    };
    for (int i = 0; i < texts.size(); ++i) {
        const QRectF a = texts[i].box.adjusted(0.5, 0.5, -0.5, -0.5);
        for (int j = i + 1; j < texts.size(); ++j)
            if (!related(texts[i].owner, texts[j].owner) && a.intersects(texts[j].box))
                wrong << QStringLiteral("overlapping: %1 \"%2\" and %3 \"%4\"")
                             .arg(NameOf(texts[i].owner), texts[i].text, NameOf(texts[j].owner), texts[j].text);
        for (const Item& s : solids)
            if (!related(texts[i].owner, s.owner) && a.intersects(s.box))
                wrong << QStringLiteral("under %1: %2 \"%3\" %4,%5 %6x%7 and %8,%9 %10x%11").arg(NameOf(s.owner), NameOf(texts[i].owner), texts[i].text).arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height()).arg(s.box.x()).arg(s.box.y()).arg(s.box.width()).arg(s.box.height());
    }
    return wrong;
}
