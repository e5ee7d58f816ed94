#include "core/frmttip.h"
#include "core/commandtip.h"
#include "core/dialogbuttons.h"
#include "core/helpers.h"
#include "core/mmanager.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmTTip::frmTTip(qint64 tipRN, const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      tipRN_(tipRN) {
    setObjectName(QStringLiteral("frmTTip"));
    setWindowTitle(QStringLiteral("Suggerimenti sul Comando ..."));
    setModal(true);

    auto* panel = new QFrame(this);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setFrameShape(QFrame::StyledPanel);
    l_title = new QLabel(title, panel);
    l_title->setObjectName(QStringLiteral("l_title"));
    QFont bold = l_title->font();
    bold.setBold(true);
    l_title->setFont(bold);
    l_title->setStyleSheet(QStringLiteral("color: red;"));
    l_text = new QLabel(text, panel);
    l_text->setObjectName(QStringLiteral("l_text"));
    l_text->setWordWrap(true);
    l_text->setStyleSheet(QStringLiteral("color: black;"));
    auto* pl = new QVBoxLayout(panel);
    pl->addWidget(l_title);
    pl->addWidget(l_text, 1);

    Check1 = new QCheckBox(QStringLiteral("Non visualizzare più questo messaggio in futuro"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    auto* Label2 = new QLabel(
        QStringLiteral(
            "Per attivare o disattivare tutti i messaggi di aiuto secondo i tre livelli presenti nel "
            "programma, utilizzare la finestra di impostazione delle Preferenze dal Menù Utilità ..."),
        this);
    Label2->setObjectName(QStringLiteral("Label2_0"));
    Label2->setWordWrap(true);

    QHBoxLayout* buttons = DialogButtonRow(
        this,
        {{&cmdOK, QStringLiteral("&Continua"), QStringLiteral("Chiudi la finestra ed esegui il Comando"), true,
          "cmdOK"},
         {&annulla, QStringLiteral("&Annulla"), QStringLiteral("Chiudi la finestra senza eseguire il Comando"),
          false, "annulla"}},
        Check1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    layout->addWidget(Label2);

    connect(cmdOK, &QPushButton::clicked, this, &frmTTip::cmdOK_Click);
    connect(annulla, &QPushButton::clicked, this, &frmTTip::annulla_Click);
    connect(Check1, &QCheckBox::clicked, this, &frmTTip::Check1_Click);

    setFixedSize(480, 300);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void frmTTip::cmdOK_Click() {
    done(QDialog::Accepted);
}

void frmTTip::annulla_Click() {
    MManager::TipResult = 0;
    done(QDialog::Rejected);
}

void frmTTip::reject() {
    cmdOK_Click();
}

void frmTTip::Check1_Click() {
    // Only switches off: clearing the box again does not bring the tip back.
    if (const Result r = SwitchTipOff(tipRN_); !r)
        ShowError(r.error());
}
