/*
 * Builds a row of four auto-raised tool buttons around a centred caption and turns each click into
 * a moveRequested row, clamped to the records last shown. The bar moves nothing itself. It keeps
 * the row and count given to showPosition and works out every request from them. The owner must
 * call showPosition after each move, or the next click starts from a stale row.
 */
#include "archive/recordnavigator.h"
#include "core/pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
QToolButton* navButton(QWidget* parent, const char* name, const char* icon, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(ThemeIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}
} // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent) {
    moveFirst = navButton(this, "moveFirst", "go-first", QStringLiteral("Primo"));
    movePrevious = navButton(this, "movePrevious", "go-previous", QStringLiteral("Precedente"));
    moveNext = navButton(this, "moveNext", "go-next", QStringLiteral("Successivo"));
    moveLast = navButton(this, "moveLast", "go-last", QStringLiteral("Ultimo"));
    caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("datPrimaryRS"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(moveFirst);
    layout->addWidget(movePrevious);
    layout->addWidget(caption, 1);
    layout->addWidget(moveNext);
    layout->addWidget(moveLast);
    // With no records (count_ 0) a click emits nothing. Otherwise the row is clamped: next at row
    // 4 of 5 asks for 5 and emits 4, and previous at row 0 asks for -1 and emits 0.
    const auto ask = [this](int row) {
        if (count_ > 0)
            Q_EMIT moveRequested(std::clamp(row, 0, count_ - 1));
    };
    connect(moveFirst, &QToolButton::clicked, this, [ask] { ask(0); });
    // row_ and count_ are read when the click happens, not when the connection is made.
    connect(movePrevious, &QToolButton::clicked, this, [this, ask] { ask(row_ - 1); });
    connect(moveNext, &QToolButton::clicked, this, [this, ask] { ask(row_ + 1); });
    connect(moveLast, &QToolButton::clicked, this, [this, ask] { ask(count_ - 1); });
}

void RecordNavigator::showPosition(int row, int count) {
    row_ = row;
    count_ = count;
    caption->setText(QStringLiteral("Record: ") + QString::number(row + 1) + QStringLiteral(" di ") +
                     QString::number(count));
}

QString RecordNavigator::text() const {
    return caption->text();
}
