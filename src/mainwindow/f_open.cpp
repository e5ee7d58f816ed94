#include "mainwindow/f_open.h"
#include "core/activeportfolio.h"
#include "core/windowregistry.h"
#include "core/chooser.h"
#include "core/dialogbuttons.h"
#include "core/helpers.h"
#include "core/mmanager.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

f_open::f_open(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_open"));
    setWindowTitle(QStringLiteral("Apri ed attiva un Portafoglio Titoli ..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    combo1 = new QComboBox(this);
    combo1->setObjectName(QStringLiteral("combo1"));
    combo1->setEditable(false);
    combo1->setToolTip(QStringLiteral("Elenco dei Portafogli Archiviati"));
    combo1->setMinimumWidth(280);

    auto* frame = new QGroupBox(this);
    auto* f = new QVBoxLayout(frame);
    f->addWidget(new QLabel(QStringLiteral("Nome Portafoglio da Aprire:"), frame));
    f->addWidget(combo1);
    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&cerca, QStringLiteral("&Apri"), QStringLiteral("Apertura Portafoglio Selezionato"), true, "cerca"},
               {&annulla, QStringLiteral("A&nnulla"), QStringLiteral("Annullamento dell'Operazione"), false,
                "annulla"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    FitCaption(this);

    connect(cerca, &QPushButton::clicked, this, &f_open::cerca_Click);
    connect(annulla, &QPushButton::clicked, this, &f_open::annulla_Click);
    Form_Load();
}

void f_open::Form_Load() {
    QString failure;
    entries_ = ListPortfolios(&failure);
    if (!failure.isEmpty()) {
        // An empty list would pass for a file without portfolios.
        RefuseWindowLoad(this, QStringLiteral("l'elenco dei portafogli"), failure);
        return;
    }
    int selected = -1;
    for (int i = 0; i < entries_.size(); ++i) {
        const PortfolioEntry& e = entries_[i];
        combo1->addItem(e.Nome, e.RN);
        // The active portfolio itself when there is one; at the first opening of a
        // run only its name (from the settings file) is known.
        if (MManager::ActivePortfolioRN != 0 ? e.RN == MManager::ActivePortfolioRN
                                             : e.Nome == MManager::ActivePortfolioName)
            selected = i;
    }
    // The active portfolio not in the list is gone (another copy deleted it): it is active no more.
    if (MManager::ActivePortfolioRN != 0 && selected < 0)
        ForgetGoneActivePortfolio();
    combo1->setCurrentIndex(selected);
}

void f_open::cerca_Click() {
    const int i = combo1->currentIndex();
    if (i >= 0 && i < entries_.size()) {
        // The entry the user picked, by its key: a namesake must not take its place.
        const PortfolioEntry& e = entries_[i];
        MManager::ActivePortfolioRN = e.RN;
        ShowStatus(PortfolioStatusText(e.Nome, e.Gestore));
        MManager::ActivePortfolioName = e.Nome;
        MManager::ActivePortfolioManager = e.Gestore;
    }
    DiscardSecurityChooser();
    done(QDialog::Accepted);
}

void f_open::annulla_Click() {
    LeaveActivePortfolio();
    done(QDialog::Rejected);
}
