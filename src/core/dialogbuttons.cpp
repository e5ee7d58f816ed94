#include "core/dialogbuttons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* DialogButtonRow(QWidget* parent, std::initializer_list<DialogButton> buttons, QWidget* leading) {
    auto* row = new QHBoxLayout;
    if (leading)
        row->addWidget(leading, 1);
    else
        row->addStretch(1);
    for (const DialogButton& b : buttons) {
        auto* button = new QPushButton(b.caption, parent);
        if (b.objectName)
            button->setObjectName(QLatin1String(b.objectName));
        if (!b.toolTip.isEmpty())
            button->setToolTip(b.toolTip);
        button->setDefault(b.isDefault);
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
