/*
 * Builds the button row shared by every dialog and two sizing helpers for dialogs with a fixed
 * border. DialogButtonRow makes the push buttons in the order given, hands each one back through
 * its entry's target, and returns a layout for the caller to add to its own. OkAnnullaRow is that
 * call with two fixed entries. Both helpers work on the window's top-level layout, so a dialog
 * calls FitCaption after setting its title and layout, then fixes its width, then calls
 * FixHeightToContents.
 */
#include "core/dialogbuttons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

// Copies the entries into a list so that both forms share one body.
QHBoxLayout* DialogButtonRow(QWidget* parent, std::initializer_list<DialogButton> buttons, QWidget* leading) {
    return DialogButtonRow(parent, QList<DialogButton>(buttons), leading);
}

QHBoxLayout* DialogButtonRow(QWidget* parent, const QList<DialogButton>& buttons, QWidget* leading) {
    auto* row = new QHBoxLayout;
    // The leading widget or the stretch takes every bit of free space, and the buttons, added
    // without stretch, stay packed at the right.
    if (leading)
        row->addWidget(leading, 1);
    else
        row->addStretch(1);
    for (const DialogButton& b : buttons) {
        auto* button = new QPushButton(b.caption, parent);
        // Every entry's target must point at a pointer that can be written, since the new button
        // is stored there.
        if (b.objectName)
            button->setObjectName(QLatin1String(b.objectName));
        if (!b.toolTip.isEmpty())
            button->setToolTip(b.toolTip);
        button->setDefault(b.isDefault);
        // With auto-default off, a button that is not the default does not take Enter when it gets
        // focus.
        button->setAutoDefault(b.isDefault);
        row->addWidget(button);
        *b.target = button;
    }
    return row;
}

QHBoxLayout* OkAnnullaRow(QWidget* parent, const QString& okTip, QPushButton** ok, QPushButton** annulla) {
    return DialogButtonRow(parent,
                           {{ok, QStringLiteral("&Ok"), okTip, true, "ok"},
                            {annulla, QStringLiteral("&Annulla"),
                             QStringLiteral("Annulla l'Operazione e chiudi la Finestra"), false, "annulla"}});
}

void FitCaption(QWidget* window) {
    QLayout* layout = window->layout();
    if (!layout)
        return;
    constexpr int kTitleBarExtras = 130; // the frame's icon and its three buttons
    QFont title = window->font();
    title.setBold(true);
    // The caption's width in the bold font plus the frame's extras: a caption 200 pixels wide
    // needs 330.
    const int needed = QFontMetrics(title).horizontalAdvance(window->windowTitle()) + kTitleBarExtras;
    // The layout adds its margins around its items, so the spacer leaves them out: 330 with
    // margins of 11 each gives a spacer of 308.
    const QMargins m = layout->contentsMargins();
    // A spacer of that width holds the layout open, also where it fixes the window's size.
    layout->addItem(new QSpacerItem(needed - m.left() - m.right(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

void FixHeightToContents(QWidget* window) {
    // Wrapped labels need more lines the narrower the window: their height follows the width.
    const int h = window->hasHeightForWidth() ? window->heightForWidth(window->width()) : -1;
    // A window without height-for-width, or one that reports no height, falls back to its size
    // hint.
    window->setFixedHeight(h > 0 ? h : window->sizeHint().height());
}
