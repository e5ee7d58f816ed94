/*
 * Sets a new access password. The dialog holds two masked boxes and an Ok/Annulla row, and it is
 * sized once in the constructor. Ok stores the text only when both boxes match. If the store
 * fails, it tells the user and still closes.
 */
#include "core/f_cha.h"
#include "core/f_ts.h"
#include "core/dialogbuttons.h"
#include "core/helpers.h"
#include "core/password.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

f_cha::f_cha(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_cha"));
    setWindowTitle(QStringLiteral("Imposta Nuova Password Utente ..."));
    // Unlike the start-up prompt, this dialog has a close button, and closing it rejects as
    // Annulla does.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    t_pwd = new QLineEdit(this);
    t_pwd->setObjectName(QStringLiteral("t_pwd"));
    SetUpPasswordBox(t_pwd);
    t_pwd->setToolTip(QStringLiteral("Nuova Parola Chiave"));
    t_ver = new QLineEdit(this);
    t_ver->setObjectName(QStringLiteral("t_ver"));
    SetUpPasswordBox(t_ver);
    t_ver->setToolTip(QStringLiteral("Ridigitazione della Nuova Parola Chiave per Verifica"));

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Password:"), this), t_pwd);
    form->addRow(new QLabel(QStringLiteral("Verifica:"), this), t_ver);
    // DialogButtonRow fills ok and annulla through their targets, so the connects must come after
    // this call.
    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&ok, QStringLiteral("&Ok"), QStringLiteral("Conferma Salvataggio della Nuova Parola Chiave"), true, "ok"},
               {&annulla, QStringLiteral("&Annulla"), QStringLiteral("Annullamento dell'Operazione"), false, "annulla"}});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // FitCaption first, so that its spacer enters the size hint read for the width. Height comes
    // last, once the width is fixed.
    FitCaption(this);
    setFixedWidth(std::max(320, layout->sizeHint().width())); // the caption shown whole
    FixHeightToContents(this);

    connect(ok, &QPushButton::clicked, this, &f_cha::ok_Click);
    connect(annulla, &QPushButton::clicked, this, &f_cha::annulla_Click);
}

void f_cha::ok_Click() {
    // On a mismatch the dialog stays open, both boxes keep their text, and the focus returns to
    // the first box.
    if (t_pwd->text() != t_ver->text()) {
        ShowRefusal(QStringLiteral("Nuova Password e Verifica discordanti, reinserire !!!"));
        t_pwd->setFocus();
        return;
    }
    // A failed write leaves the old password stored; the user must know that the new one would be
    // refused at the next start.
    if (!StoreAccessPassword(t_pwd->text()))
        ShowError(QStringLiteral("la nuova Password non è stata salvata; resta valida quella precedente."));
    // Accepts after a failed store too, once the error has been shown.
    accept();
}

void f_cha::annulla_Click() {
    reject();
}
