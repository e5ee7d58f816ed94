/*
 * Builds the shared button row; the buttons come back through the out-pointers, so each window
 * connects them itself.
 */
#include "import/dialogbuttons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* OkAnnullaRow(QWidget* parent, const QString& okTip, QPushButton** ok, QPushButton** annulla) {
    *ok = new QPushButton(QStringLiteral("&Ok"), parent);
    (*ok)->setToolTip(okTip);
    (*ok)->setDefault(true);
    *annulla = new QPushButton(QStringLiteral("&Annulla"), parent);
    (*annulla)->setToolTip(QStringLiteral("Annulla l'Operazione e chiudi la Finestra"));
    (*annulla)->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge.
    row->addStretch(1);
    row->addWidget(*ok);
    row->addWidget(*annulla);
    return row;
}
