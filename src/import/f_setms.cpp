/*
 * Edits the MetaStock update options held in MManager::MetaStock. The constructor lays out the
 * window and ends in Form_Load, which reads the options file and fills the controls, or refuses
 * the window load when the read fails. The radio buttons write FlagImportAll at once and enable
 * the recent-data group. The other controls reach the shared options only through Ok, which checks
 * the period count, copies every control back and saves. Sfoglia, Ok and Annulla also set or clear
 * MManager::ChosenFolder, which the folder chooser reads and answers through.
 */
#include "import/f_setms.h"
#include "core/lockwait.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/openflag.h"
#include "core/screenfit.h"
#include "core/windowregistry.h"
#include "core/dialogbuttons.h"
#include "import/metastockoptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

f_setms::f_setms(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_setms"));
    setWindowTitle(QStringLiteral("Opzioni per l'Aggiornamento dei Dati da una Base Dati Metastock ..."));
    // With CustomizeWindowHint only the listed hints show, so the title bar carries no buttons;
    // Esc reaches reject, which acts as Annulla.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral("Impostazione Aggiornamento Dati da Metastock:"), this);
    auto* v = new QVBoxLayout(frame);
    ch_window = new QCheckBox(
        QStringLiteral(
            "Visualizza questa finestra di Impostazione prima di ogni Aggiornamento Dati da Metastock"),
        frame);
    v->addWidget(ch_window);
    v->addWidget(new QLabel(QStringLiteral("Cartella Principale della Base Dati Metastock:"), frame));
    auto* dirRow = new QHBoxLayout;
    t_dirms = new QLineEdit(frame);
    t_dirms->setMaxLength(255);
    setdir = new QPushButton(QStringLiteral("&Sfoglia"), frame);
    setdir->setToolTip(QStringLiteral("Sfoglia le Risorse del Computer per selezionare un'altra Cartella"));
    // Not auto-default, so focusing Sfoglia never takes Enter away from Ok, the default button.
    setdir->setAutoDefault(false);
    dirRow->addWidget(t_dirms, 1);
    dirRow->addWidget(setdir);
    v->addLayout(dirRow);
    option1_0 = new QRadioButton(QStringLiteral("Importa tutti i Dati di tutti i Titoli"), frame);
    v->addWidget(option1_0);
    v->addWidget(new QLabel(
        QStringLiteral("Selezionando questa opzione l'importazione sarà molto più lenta !!!"), frame));
    option1_1 =
        new QRadioButton(QStringLiteral("Importa solo i Dati più Recenti (Aggiornamento per allineare "
                                        "Velantis alla Base Dati Metastock)"),
                         frame);
    v->addWidget(option1_1);

    recentFrame = new QGroupBox(QStringLiteral("Opzioni Aggiornamento Dati Recenti:"), frame);
    auto* rv = new QVBoxLayout(recentFrame);
    auto* comboRow = new QHBoxLayout;
    combo1 = new QComboBox(recentFrame);
    // Editable for any count, but NoInsert keeps typed counts out of the preset list.
    combo1->setEditable(true);
    combo1->setInsertPolicy(QComboBox::NoInsert);
    // The box takes the digits as typed: completing "1" to "10" would hide the count's check.
    combo1->setCompleter(nullptr);
    comboRow->addWidget(new QLabel(QStringLiteral("Aggiorna solo i Dati delle ultime"), recentFrame));
    comboRow->addWidget(combo1);
    comboRow->addWidget(new QLabel(QStringLiteral("Giornate"), recentFrame));
    comboRow->addStretch(1);
    rv->addLayout(comboRow);
    ch_split = new QCheckBox(
        QStringLiteral("Verifica eventuali Split effettuati sui Titoli da aggiornare anche su Velantis"),
        recentFrame);
    rv->addWidget(ch_split);
    auto* splitNote = new QLabel(
        QStringLiteral(
            "Selezionando questa opzione, verrà importata l'intera Serie Storica del Titolo se nella Base "
            "Dati Metastock verrà riscontrata l'esecuzione di una nuova operazione di Split."),
        recentFrame);
    splitNote->setWordWrap(true);
    rv->addWidget(splitNote);
    v->addWidget(recentFrame);
    ch_new =
        new QCheckBox(QStringLiteral("Durante l'importazione Crea tutti i Titoli incontrati che non sono "
                                     "presenti nell'Archivio di Velantis"),
                      frame);
    v->addWidget(ch_new);

    QHBoxLayout* buttons = OkAnnullaRow(
        this, QStringLiteral("Salva le Opzioni per l'Aggiornamento e Chiudi la Finestra"), &ok, &annulla);
    auto* main = new QVBoxLayout(this);
    main->addWidget(frame);
    main->addLayout(buttons);
    FitCaption(this);
    // The fixed size constraint sizes the window to its layout and stops resizing.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    CentreOnScreen(this);

    connect(option1_0, &QRadioButton::clicked, this, [this] { option1_Click(0); });
    connect(option1_1, &QRadioButton::clicked, this, [this] { option1_Click(1); });
    connect(setdir, &QPushButton::clicked, this, &f_setms::setdir_Click);
    connect(ok, &QPushButton::clicked, this, &f_setms::ok_Click);
    connect(annulla, &QPushButton::clicked, this, &f_setms::annulla_Click);
    TrackWindowOpen(this, MManager::ChildWindowOpen);
    // An editable combo's focus sits in its line edit, so both are filtered for the focus-out
    // check.
    combo1->installEventFilter(this);
    if (combo1->lineEdit())
        combo1->lineEdit()->installEventFilter(this);
    // Called last so every control exists; it may refuse the load and return with the controls
    // unfilled.
    Form_Load();
}

void f_setms::Form_Load() {
    combo1->addItems({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("10"),
                      QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100"),
                      QStringLiteral("200"), QStringLiteral("500")});
    {
        const LockRefusalScope read;
        QString failure;
        LoadMetaStockOptions(&failure);
        if (read.refused() || !failure.isEmpty()) {
            // The options in memory could differ from the file's, and Ok would store them over it.
            RefuseWindowLoad(this, QStringLiteral("le opzioni di importazione MetaStock"),
                             read.refused() ? QString() : failure);
            return;
        }
    }
    const MetaStockOptions& o = MManager::MetaStock;
    t_dirms->setText(o.DirMs);
    ch_window->setChecked(o.FlagWindowMS);
    ch_split->setChecked(o.FlagVerSplit);
    ch_new->setChecked(o.FlagCreaNuovi);
    (o.FlagImportAll ? option1_0 : option1_1)->setChecked(true);
    // setChecked emits no clicked signal, so the group's enabled state and FlagImportAll are
    // synced by hand.
    option1_Click(o.FlagImportAll ? 0 : 1);
    // setEditText also shows a stored count that is not among the presets.
    combo1->setEditText(o.NumPeriodiAgg);
}

void f_setms::option1_Click(int index) {
    // Written to the shared options as soon as the button is clicked, ahead of Ok.
    MManager::MetaStock.FlagImportAll = index == 0;
    recentFrame->setEnabled(index == 1);
}

bool f_setms::combo1_LostFocus() {
    if (IsValidPeriodCount(combo1->currentText()))
        return true;
    ShowRefusal(
        QStringLiteral("E' necessario digitare un numero intero di periodi maggiore di 1, reinserire ..."));
    // On refusal the box falls back to "2", the first preset, and takes the focus back so the user
    // retypes it.
    combo1->setEditText(QStringLiteral("2"));
    combo1->setFocus();
    return false;
}

void f_setms::setdir_Click() {
    // Mode 1 gives the folder chooser its MetaStock caption.
    MManager::FolderChooserMode = 1;
    MManager::MetaStock.DirMs = t_dirms->text();
    // The chooser opens on ChosenFolder, here the folder typed in the box, and answers through the
    // same variable.
    MManager::ChosenFolder = MManager::MetaStock.DirMs;
    // A negative result from the registry call ends here, with the typed folder unchanged.
    if (ExecRegisteredWindow(QLatin1String(Names::FolderChooser), this) < 0)
        return;
    // The chooser's Annulla clears ChosenFolder, so empty means no folder was picked.
    if (MManager::ChosenFolder.isEmpty())
        return;
    MManager::MetaStock.DirMs = MManager::ChosenFolder;
    t_dirms->setText(MManager::MetaStock.DirMs);
}

void f_setms::ok_Click() {
    // A period count typed just before pressing Ok is checked as on leaving the box.
    if (option1_1->isChecked() && !combo1_LostFocus())
        return;
    MetaStockOptions& o = MManager::MetaStock;
    o.DirMs = t_dirms->text();
    MManager::ChosenFolder = o.DirMs;
    o.FlagWindowMS = ch_window->isChecked();
    o.FlagVerSplit = ch_split->isChecked();
    o.FlagCreaNuovi = ch_new->isChecked();
    o.FlagImportAll = option1_0->isChecked();
    // With full import chosen, the count is stored unchecked, whatever was typed.
    o.NumPeriodiAgg = combo1->currentText();
    SaveMetaStockOptions();
    done(QDialog::Accepted);
}

void f_setms::annulla_Click() {
    // Annulla leaves ChosenFolder empty, as the folder chooser's Annulla does.
    MManager::ChosenFolder.clear();
    done(QDialog::Rejected);
}

void f_setms::reject() {
    annulla_Click();
}

bool f_setms::eventFilter(QObject* watched, QEvent* event) {
    // Only a focus-out from the combo or its line edit is checked, and only while the combo is
    // enabled.
    if (event->type() == QEvent::FocusOut && (watched == combo1 || watched == combo1->lineEdit()) &&
        combo1->isEnabled()) {
        // Leaving for Annulla or Sfoglia needs no valid count; Ok checks it itself.
        QWidget* next = QApplication::focusWidget();
        // checking_ stops the refusal message, which itself takes the focus, from starting a
        // second check; a hidden window is not checked.
        if (next != annulla && next != ok && isVisible() && !checking_) {
            checking_ = true;
            combo1_LostFocus();
            checking_ = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}
