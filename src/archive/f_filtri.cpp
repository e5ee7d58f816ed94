/*
 * Builds and runs the record filter dialog: five rows, each with a joiner, a field, an operator
 * and a value, where row 1 has no joiner. Form_Load clears MManager::FilterText and fills the
 * field lists from MManager::FilterSourceRecordset. It must run after the combo boxes exist, so
 * the constructor calls it last. "&Seleziona" stores the rows as conditions in FilterText, and
 * "&Annulla" leaves FilterText empty.
 */
#include "archive/f_filtri.h"
#include "archive/dialogstyle.h"
#include "core/dialogbuttons.h"
#include "core/mmanager.h"
#include "core/names.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each combo box of the grid gets a 7.5-point bold font and green text, on the background colour
// passed in (orange for fields, yellow for joiners and operators).
QComboBox* list(QWidget* parent, const QString& name, const QString& background) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    QFont small = box->font();
    small.setPointSizeF(7.5);
    small.setBold(true);
    box->setFont(small);
    box->setStyleSheet(QStringLiteral("QComboBox { color: #008000; background: %1; }").arg(background));
    return box;
}
} // namespace

f_filtri::f_filtri(QWidget* parent) : QDialog(parent) {
    SetUpButtonsOnlyDialog(this, Names::RecordFilter, QStringLiteral("Filtro di Selezione ..."));

    auto* heading = new QLabel(
        QStringLiteral("Selezionare i Campi, gli Operatori, i Valori desiderati e la modalità AND/OR per la "
                       "Selezione dei Record della Griglia:"),
        this);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("color: #800000;"));

    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(DarkBlueLabel(QStringLiteral("Campo (Colonna):"), frame), 0, 1);
    grid->addWidget(DarkBlueLabel(QStringLiteral("Operatore:"), frame), 0, 2);
    grid->addWidget(DarkBlueLabel(QStringLiteral("Valore di Riferimento:"), frame), 0, 3);
    const QString orange = QStringLiteral("#ffe0c0");
    const QString yellow = QStringLiteral("#ffffc0");
    for (int i = 0; i < Rows; ++i) {
        const QString n = QString::number(i + 1);
        // Row 1 gets no joiner combo, so tip[0] stays null and its grid column 0 stays empty.
        if (i > 0) {
            tip[i] = list(frame, QStringLiteral("tip") + n, yellow);
            grid->addWidget(tip[i], i + 1, 0);
        }
        lista[i] = list(frame, QStringLiteral("lista") + n, orange);
        ope[i] = list(frame, QStringLiteral("ope") + n, yellow);
        text[i] = new QLineEdit(frame);
        text[i]->setObjectName(QStringLiteral("text") + n);
        grid->addWidget(lista[i], i + 1, 1);
        grid->addWidget(ope[i], i + 1, 2);
        grid->addWidget(text[i], i + 1, 3);
    }
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 3);

    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&ok, QStringLiteral("&Seleziona"), QStringLiteral("Attiva il Filtro e chiudi la Finestra"), true, "ok"},
               {&chiudi, QStringLiteral("&Annulla"), QStringLiteral("Annulla l'Operazione e chiudi la Finestra"),
                false, "chiudi"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    FitCaption(this);
    // A fixed border: 9285 x 3270 twips, or what the rows need where this font is larger.
    setFixedSize(sizeHint().expandedTo(QSize(9285 / 15, 3270 / 15)));

    connect(ok, &QPushButton::clicked, this, &f_filtri::ok_Click);
    connect(chiudi, &QPushButton::clicked, this, &f_filtri::chiudi_Click);
    Form_Load();
}

void f_filtri::Form_Load() {
    // Cleared first, so that a dialog closed without "&Seleziona" leaves no filter from an earlier
    // use.
    MManager::FilterText = {};
    for (int i = 0; i < Rows; ++i) {
        // Index 0 holds a single space, meaning "no field". ok_Click trims it to empty and stops
        // at that row.
        lista[i]->addItem(QStringLiteral(" "));
        for (const FilterField& f : MManager::FilterSourceRecordset)
            lista[i]->addItem(f.name);
        lista[i]->setCurrentIndex(0);
        if (tip[i]) {
            tip[i]->addItems({QStringLiteral("Or"), QStringLiteral("And")});
            // Index 1 is "And", so the default joiner is And.
            tip[i]->setCurrentIndex(1);
        }
        ope[i]->addItems({QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(">"),
                          QStringLiteral("<"), QStringLiteral("<>"), QStringLiteral(" Like ")});
        ope[i]->setCurrentIndex(0);
    }
}

void f_filtri::ok_Click() {
    FilterConditions conditions;
    // Rows count up to the first one without a field.
    for (int i = 0; i < Rows; ++i) {
        // For example, with fields chosen in rows 1, 2 and 4 and row 3 left blank, two conditions
        // result: the loop stops at row 3, and row 4 is dropped.
        const QString field = lista[i]->currentText().trimmed();
        if (field.isEmpty())
            break;
        // The joiner of row 1 is an empty string, because tip[0] is null.
        conditions.append({tip[i] ? tip[i]->currentText() : QString(), field, ope[i]->currentText(),
                           text[i]->text()});
    }
    MManager::FilterText = conditions;
    // The dialog closes through done(), since reject() does nothing.
    done(QDialog::Accepted);
}

void f_filtri::chiudi_Click() {
    // Cancelling answers with an empty filter, just as a row 1 without a field does.
    MManager::FilterText = {};
    done(QDialog::Rejected);
}
