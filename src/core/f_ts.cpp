/*
 * Start-up password prompt, plus the setup that every password box shares. The constructor lays
 * out the prompt and shows the configured first password in red. Form_Load then reads the stored
 * password into MManager::AccessPassword, which ok_Click checks the typed text against. A match
 * upgrades the stored hash and accepts. Annulla closes the databases and rejects. Because reject()
 * is overridden to do nothing, both outcomes go through done() directly.
 */
#include "core/f_ts.h"
#include "core/database.h"
#include "core/dialogbuttons.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/password.h"
#include "core/secrets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void SetUpPasswordBox(QLineEdit* box) {
    box->setMaxLength(kPasswordMaxLength);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }")); // "#"
}

f_ts::f_ts(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_ts"));
    setWindowTitle(QStringLiteral("Digitazione Password ..."));
    // No close button, so only Ok or Annulla ends the prompt.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    Label1 =
        new QLabel(QStringLiteral("Digitare la Password per accedere al Programma Velantis (sarà possibile "
                                  "modificarla in seguito dall'apposito comando):"),
                   this);
    Label1->setWordWrap(true);
    Label5 = new QLabel(QStringLiteral("Password:"), this);
    text_1 = new QLineEdit(this);
    text_1->setObjectName(QStringLiteral("text_1"));
    SetUpPasswordBox(text_1);
    text_1->setToolTip(QStringLiteral("Casella di Inserimento della Parola Chiave"));
    Label2[0] = new QLabel(QStringLiteral("Al primo avviamento del Programma la Password è:"), this);
    // Shows the configured first password, for the first start of the program.
    Label2[1] = new QLabel(ConfiguredFirstPassword(), this);
    Label2[1]->setStyleSheet(QStringLiteral("color: red;"));

    auto* entry = new QHBoxLayout;
    entry->addWidget(Label5);
    entry->addWidget(text_1, 1);
    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&ok, QStringLiteral("&Ok"), QStringLiteral("Conferma Digitazione Password ed accesso al Programma"), true, "ok"},
               {&annulla, QStringLiteral("&Annulla"), QStringLiteral("Annullamento Operazione ed Uscita"), false, "annulla"}});
    auto* first = new QHBoxLayout;
    first->addWidget(Label2[0]);
    first->addWidget(Label2[1]);
    first->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    // The first-password line sits below the buttons.
    layout->addLayout(first);
    // Label1 wraps, so the height is worked out from this fixed width.
    setFixedWidth(420);
    FixHeightToContents(this);

    connect(ok, &QPushButton::clicked, this, &f_ts::ok_Click);
    connect(annulla, &QPushButton::clicked, this, &f_ts::annulla_Click);
    // Runs last, so the stored password is in MManager::AccessPassword before Ok can be pressed.
    Form_Load();
}

void f_ts::Form_Load() {
    text_1->clear();
    MManager::AccessPassword = ReadStoredPassword();
}

void f_ts::ok_Click() {
    if (PasswordMatches(text_1->text(), MManager::AccessPassword)) {
        // The hash is upgraded with the typed text while it is at hand, and only after it matched.
        UpgradeAccessPasswordHash(text_1->text(), MManager::AccessPassword);
        done(QDialog::Accepted);
        return;
    }
    ShowRefusal(QStringLiteral("Password non valida, reinserire !!!"));
    // A wrong password keeps the prompt open, with the text left in the box.
    text_1->setFocus();
}

void f_ts::annulla_Click() {
    // The program ends: nothing may stay open or be written after this.
    CloseDatabases();
    // done(), not reject(), because reject() is overridden to do nothing.
    done(QDialog::Rejected);
}
