/*
 * A modal preferences dialog with four help-level check boxes, a button that switches every
 * command tip back on, and two buttons that open the data-update option windows. Form_Load reads
 * the stored help-level row, copies its flags into MManager::HelpLevels and ticks the boxes,
 * keeping the row's key in rowRN_. ok_Click reads the boxes back into MManager::HelpLevels and
 * writes them to that row. The array index and the flag do not follow the on-screen order: index 3
 * is FlagIntro and is shown first, while indices 0 to 2 are levels 1 to 3.
 */
#include "mainwindow/f_setpr.h"
#include "core/lockwait.h"
#include "core/screenfit.h"
#include "core/mmanager.h"
#include "core/windowregistry.h"
#include "core/dialogbuttons.h"
#include "core/names.h"
#include "core/openflag.h"
#include "core/optionrows.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/commandtip.h"

namespace {
// A word-wrapped label, so the long explanations break into lines within the dialog's fixed width
// of 560 pixels instead of widening it.
QLabel* note(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}
} // namespace

f_setpr::f_setpr(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_setpr"));
    setWindowTitle(QStringLiteral("Preferenze dell'Utente ..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    // Indexed by ch_flag slot, not by screen position: the start-up window caption is slot 3, yet
    // the layout below places it first.
    static const char* const captions[4] = {
        "Visualizza i Messaggi di Aiuto Introduttivi dei Comandi",
        "Visualizza i Messaggi di Aiuto per l'esecuzione dei Comandi",
        "Visualizza i Messaggi di Aiuto per i Comandi Avanzati",
        "Visualizza la Finestra Introduttiva all'avvio del Programma",
    };
    for (int i = 0; i < 4; ++i) {
        ch_flag[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
        ch_flag[i]->setObjectName(QStringLiteral("ch_flag_%1").arg(i));
    }
    // One explanation serves both level 2 and level 3, so it is built once and added under each of
    // the two boxes.
    const QString detail =
        QStringLiteral("Selezionando questa opzione, verranno visualizzati tutti i messaggi che "
                       "illustrano in dettaglio l'utilizzo dei Comandi del Programma");

    tutto = new QPushButton(QStringLiteral("Riaccendi &Tutti i Messaggi di Aiuto"), this);
    tutto->setToolTip(QStringLiteral("Riattiva tutte le Finestre di Aiuto con i Suggerimenti sui Comandi"));
    impostams = new QPushButton(QStringLiteral("&Imposta Aggiornamento Dati Metastock"), this);
    impostams->setToolTip(QStringLiteral("Apri la finestra con le Opzioni di Aggiornamento da Metastock"));
    imposta = new QPushButton(QStringLiteral("&Imposta Aggiornamento Dati da Internet"), this);
    imposta->setToolTip(QStringLiteral("Apri la finestra con le Opzioni di Aggiornamento da Internet"));
    // The option windows belong to other parts of the program; until they exist
    // their buttons stay disabled.
    impostams->setEnabled(WindowRegistry::hasWindow(QLatin1String(Names::MetaStockOptionsWindow)));
    imposta->setEnabled(WindowRegistry::hasWindow(QLatin1String(Names::DownloadOptionsWindow)));

    auto* help = new QGroupBox(QStringLiteral("Impostazione Livelli di Aiuto:"), this);
    auto* h = new QVBoxLayout(help);
    h->addWidget(ch_flag[3]);
    h->addWidget(ch_flag[0]);
    h->addWidget(note(QStringLiteral("Selezionando questa opzione, verranno visualizzati tutti i messaggi "
                                     "introduttivi che illustrano lo scopo e le funzionalità dei Comandi del "
                                     "Programma"),
                      help));
    h->addWidget(ch_flag[1]);
    h->addWidget(note(detail, help));
    h->addWidget(ch_flag[2]);
    h->addWidget(note(detail, help));
    h->addWidget(
        note(QStringLiteral("Se vuoi rivedere tutti i messaggi, anche quelli che hai cliccato di non "
                            "riproporre:"),
             help));
    h->addWidget(tutto);

    auto* ms =
        new QGroupBox(QStringLiteral("Opzioni di Aggiornamento dei Dati da una Base Dati Metastock:"), this);
    auto* m = new QHBoxLayout(ms);
    m->addWidget(new QLabel(QStringLiteral("Per aprire la finestra con le Opzioni:"), ms));
    m->addWidget(impostams);
    auto* net = new QGroupBox(QStringLiteral("Opzioni di Aggiornamento dei Dati da Internet:"), this);
    auto* n = new QHBoxLayout(net);
    n->addWidget(new QLabel(QStringLiteral("Per aprire la finestra con le Opzioni:"), net));
    n->addWidget(imposta);

    QHBoxLayout* buttons =
        OkAnnullaRow(this, QStringLiteral("Salva le Preferenze e Chiudi la Finestra"), &ok, &annulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(ms);
    layout->addWidget(net);
    layout->addLayout(buttons);
    // Only the width is fixed. The height then follows the finished contents, and centring comes
    // last, once the size is known.
    setFixedWidth(560);
    FixHeightToContents(this);
    CentreOnScreen(this);

    connect(ok, &QPushButton::clicked, this, &f_setpr::ok_Click);
    connect(annulla, &QPushButton::clicked, this, &f_setpr::annulla_Click);
    connect(tutto, &QPushButton::clicked, this, &f_setpr::tutto_Click);
    connect(imposta, &QPushButton::clicked, this, &f_setpr::imposta_Click);
    connect(impostams, &QPushButton::clicked, this, &f_setpr::impostams_Click);
    // Maintenance refuses while an options window is in front, also after one
    // of the option windows opened above this one has closed.
    TrackWindowOpen(this, MManager::ChildWindowOpen);
    // Runs last, since it ticks boxes that must already exist and may refuse the whole window
    // through RefuseWindowLoad.
    Form_Load();
}

void f_setpr::Form_Load() {
    const LockRefusalScope read;
    QString failure;
    const std::optional<HelpLevelsRow> row = ReadHelpLevels(&failure);
    // A refused read passes an empty failure text to RefuseWindowLoad; otherwise the text from
    // ReadHelpLevels is passed.
    if (read.refused() || !failure.isEmpty()) {
        // Boxes left clear would pass for the stored flags, and Ok would put them in force.
        RefuseWindowLoad(this, QStringLiteral("le preferenze"), read.refused() ? QString() : failure);
        return;
    }
    // With no stored row, the boxes stay clear, rowRN_ stays 0 and MManager::HelpLevels keeps its
    // values.
    if (!row)
        return;
    rowRN_ = row->RN;
    // The stored flags become the program's current ones as soon as the window loads, even if the
    // user then cancels.
    const HelpLevelFlags& f = MManager::HelpLevels = row->flags;
    ch_flag[3]->setChecked(f.FlagIntro);
    ch_flag[0]->setChecked(f.FlagLivello1);
    ch_flag[1]->setChecked(f.FlagLivello2);
    ch_flag[2]->setChecked(f.FlagLivello3);
}

void f_setpr::ok_Click() {
    // The in-memory flags change before the write, so they hold for the rest of this run even when
    // WriteHelpLevels fails.
    HelpLevelFlags& f = MManager::HelpLevels;
    f.FlagIntro = ch_flag[3]->isChecked();
    f.FlagLivello1 = ch_flag[0]->isChecked();
    f.FlagLivello2 = ch_flag[1]->isChecked();
    f.FlagLivello3 = ch_flag[2]->isChecked();
    // Only the help flags: the MetaStock fields of the row belong to their own window. A failure
    // is not reported; the row keeps what it held.
    (void)WriteHelpLevels(rowRN_, f);
    done(QDialog::Accepted);
}

void f_setpr::annulla_Click() {
    done(QDialog::Rejected);
}

void f_setpr::tutto_Click() {
    // A failure is not reported: the tips keep the state they had.
    (void)SwitchAllTipsOn();
}

void f_setpr::imposta_Click() {
    // The option window opens only when CommandTipAllows returns true for this tip at level 3;
    // otherwise the click does nothing more.
    if (CommandTipAllows(3, QLatin1String(Names::DownloadOptionsTip)))
        ExecRegisteredWindow(QLatin1String(Names::DownloadOptionsWindow), this);
}

void f_setpr::impostams_Click() {
    // Same gate as imposta_Click, applied to the MetaStock tip and window.
    if (CommandTipAllows(3, QLatin1String(Names::MetaStockOptionsTip)))
        ExecRegisteredWindow(QLatin1String(Names::MetaStockOptionsWindow), this);
}
