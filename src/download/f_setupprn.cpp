/*
 * Builds the modal window of options for the day's update from the internet: a check box for each
 * download flag, five editable lists of fund companies, the minutes between cyclic updates, and Ok
 * and Annulla. The constructor places the boxes in three groups, connects the buttons and then
 * calls Form_Load. Form_Load fills the lists and rereads the stored options; when they cannot be
 * read it refuses the window and stops. Ok gathers the ticks, the minutes as typed and the
 * companies into a form, hands it to StoreDownloadOptions and closes as accepted. Annulla and Esc
 * close as rejected and store nothing.
 */
#include "download/f_setupprn.h"
#include "core/windowregistry.h"
#include "core/lockwait.h"
#include "core/screenfit.h"
#include "core/commandtip.h"
#include "core/dialogbuttons.h"
#include "core/mmanager.h"
#include "core/pictures.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Indexed like ch_flag and kDownloadFlags: Form_Load ticks box i from the flag at position i, so a
// caption moved here shows beside another flag's value. The layout below also depends on these
// positions: 0 to 4 are the Sole pages, 5 to 9 the actions and 10 to 18 the Yahoo titles, which is
// why some titles appear twice.
const char* const kFlagCaptions[kDownloadFlagCount] = {
    "Titoli del Mib 30",
    "Titoli del Midex",
    "Titoli del Nuovo Mercato",
    "Indici di Borsa Italiani",
    "Indici di Borsa Esteri",
    "Converti le Pagine HTML in file TXT (solo per la Fonte il Sole 24 Ore)",
    "Importa i Dati dalle Pagine TXT",
    "Cancella le Pagine HTML (solo per la Fonte il Sole 24 Ore)",
    "Cancella le Pagine TXT",
    "Effettua i Test sugli Allarmi SL, TP e Trendline",
    "Titoli del Mib 30",
    "Titoli del Midex",
    "Titoli del Nuovo Mercato",
    "Tutti i Titoli del Listino Milanese",
    "Titoli del DAX 30",
    "Titoli del CAC 40",
    "Titoli del FTSE 100",
    "Titoli del Nasdaq 100",
    "Titoli del DJ Industrial",
};
// The object names are kept exactly as written, including the lower-case first one.
const char* const kComboNames[5] = {"combo1", "Combo2", "Combo3", "Combo4", "Combo5"};

// The download folder as the captions name it.
QString downloadFolderText() {
    // A trailing slash is dropped unless the folder is only "/". For example, "C:/Dati/" becomes
    // "C:/Dati", which Windows shows as "C:\Dati".
    QString folder = MManager::DownloadFolder;
    if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return QDir::toNativeSeparators(folder);
}
} // namespace

void FundCompanyCombo::showPopup() {
    // The tip explains the lists; its answer does not stop the list from opening.
    (void)ShowCommandTip(3, QStringLiteral("01.01.01.00"));
    QComboBox::showPopup();
}

f_setupprn::f_setupprn(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_setupprn"));
    setWindowTitle(QStringLiteral("Opzioni per l'Aggiornamento dei Dati Odierni da Internet ..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // Every box is created first with the window as parent; the groups below only place them, and
    // the layouts reparent them.
    for (int i = 0; i < kDownloadFlagCount; ++i) {
        ch_flag[i] = new QCheckBox(QString::fromUtf8(kFlagCaptions[i]), this);
        ch_flag[i]->setObjectName(QStringLiteral("ch_flag_%1").arg(i));
    }
    const QString folder = downloadFolderText();

    auto* sole = new QGroupBox(QStringLiteral("Fonte Dati il Sole 24 Ore (download in %1):").arg(folder), this);
    auto* soleLayout = new QHBoxLayout(sole);
    auto* pages = new QGroupBox(QStringLiteral("Pagine da scaricare:"), sole);
    auto* pagesLayout = new QVBoxLayout(pages);
    for (int i = 0; i < 5; ++i)
        pagesLayout->addWidget(ch_flag[i]);
    pagesLayout->addStretch(1);
    soleLayout->addWidget(pages);

    auto* fundsColumn = new QVBoxLayout;
    auto* funds = new QGroupBox(QStringLiteral("Pagine dei Fondi (in %1):").arg(folder), sole);
    auto* fundsLayout = new QGridLayout(funds);
    for (int k = 0; k < 5; ++k) {
        combo[k] = new FundCompanyCombo(funds);
        combo[k]->setObjectName(QLatin1String(kComboNames[k]));
        combo[k]->setEditable(true);
        combo[k]->setInsertPolicy(QComboBox::NoInsert);
        combo[k]->setCompleter(nullptr); // a company is stored as typed, not completed
        combo[k]->setMinimumContentsLength(12);
        fundsLayout->addWidget(new QLabel(QStringLiteral("Società di Gestione Fondi n. %1:").arg(k + 1), funds), k, 0);
        fundsLayout->addWidget(combo[k], k, 1);
    }
    fundsColumn->addWidget(funds);
    auto* noteRow = new QHBoxLayout;
    auto* picture = new QLabel(sole);
    picture->setPixmap(ThemeIcon("dialog-information").pixmap(24, 24));
    picture->setAlignment(Qt::AlignTop);
    auto* note = new QLabel(QStringLiteral("Le Pagine dei Fondi non verranno scaricate durante l'Aggiornamento dei "
                                           "Dati Odierni (anche ciclico), ma solo con l'apposito comando del Menù "
                                           "File."),
                            sole);
    note->setObjectName(QStringLiteral("Label2_6"));
    note->setWordWrap(true);
    noteRow->addWidget(picture);
    noteRow->addWidget(note, 1);
    fundsColumn->addLayout(noteRow);
    soleLayout->addLayout(fundsColumn, 1);

    auto* yahoo = new QGroupBox(QStringLiteral("Fonte Dati Yahoo (download in %1):").arg(folder), this);
    auto* yahooLayout = new QGridLayout(yahoo);
    // Three columns: four, three and two boxes.
    const int columnStart[] = {10, 14, 17, 19};
    // With the bounds above, column 0 holds flags 10 to 13 in rows 0 to 3, column 1 holds 14 to
    // 16, and column 2 holds 17 and 18. The last bound, 19, is the index just past the last
    // caption.
    for (int column = 0; column < 3; ++column)
        for (int i = columnStart[column]; i < columnStart[column + 1]; ++i)
            yahooLayout->addWidget(ch_flag[i], i - columnStart[column], column);

    auto* actions = new QGroupBox(QStringLiteral("Azioni da compiere:"), this);
    auto* actionsLayout = new QHBoxLayout(actions);
    auto* actionList = new QVBoxLayout;
    // This order puts the alarm tests (9) after the import and before the two deletions.
    for (int i : {5, 6, 9, 7, 8})
        actionList->addWidget(ch_flag[i]);
    actionsLayout->addLayout(actionList, 1);
    auto* right = new QVBoxLayout;
    tutto = new QPushButton(QStringLiteral("Accendi &Tutto"), actions);
    tutto->setToolTip(QStringLiteral("Accendi tutte le Opzioni"));
    niente = new QPushButton(QStringLiteral("&Spegni Tutto"), actions);
    niente->setToolTip(QStringLiteral("Spegni tutte le Opzioni"));
    for (QPushButton* b : {tutto, niente})
        b->setAutoDefault(false);
    auto* switches = new QHBoxLayout;
    switches->addWidget(tutto);
    switches->addWidget(niente);
    right->addLayout(switches);
    auto* minutesRow = new QHBoxLayout;
    minutesRow->addWidget(new QLabel(QStringLiteral("Minuti di intervallo per l'Aggiornamento Ciclico:"), actions));
    t_min = new QLineEdit(actions);
    t_min->setObjectName(QStringLiteral("t_min"));
    t_min->setMaximumWidth(70);
    minutesRow->addWidget(t_min);
    right->addLayout(minutesRow);
    right->addStretch(1);
    actionsLayout->addLayout(right);

    QHBoxLayout* buttons = OkAnnullaRow(
        this, QStringLiteral("Salva le Opzioni per l'Aggiornamento e Chiudi la Finestra"), &ok, &annulla);
    annulla->setToolTip(QStringLiteral("Annulla l'Operazione e chiudi la Finestra"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(sole);
    main->addWidget(yahoo);
    main->addWidget(actions);
    main->addLayout(buttons);
    // The size is fixed before centring, so CentreOnScreen works with the window's final size, and
    // the user cannot resize it.
    FitCaption(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    CentreOnScreen(this);

    connect(tutto, &QPushButton::clicked, this, &f_setupprn::tutto_Click);
    connect(niente, &QPushButton::clicked, this, &f_setupprn::niente_Click);
    connect(ok, &QPushButton::clicked, this, &f_setupprn::ok_Click);
    connect(annulla, &QPushButton::clicked, this, &f_setupprn::annulla_Click);
    // This is called last, because it fills widgets that must already exist and it may refuse the
    // window outright.
    Form_Load();
}

void f_setupprn::Form_Load() {
    // The lists are filled before the edit text is set. setEditText shows a stored company even
    // when it is not one of the items.
    for (int k = 0; k < 5; ++k)
        combo[k]->addItems(FundCompanyItems(k + 1));
    // The row, not the memory: an earlier opening's unsaved ticks never show again. A row that
    // cannot be read leaves the values in memory.
    std::optional<DownloadOptions> row;
    {
        const LockRefusalScope read;
        QString failure;
        row = ReloadDownloadOptions(&failure);
        // When the lock is refused, no reason is passed; when the read itself fails, its message
        // is passed.
        if (read.refused() || !failure.isEmpty()) {
            // The values in memory could differ from the file's, and Ok would store them over it.
            RefuseWindowLoad(this, QStringLiteral("le opzioni dei download"), read.refused() ? QString() : failure);
            return;
        }
    }
    // The ticks and the minutes always come from the values in memory.
    const DownloadOptions& o = MManager::Download;
    t_min->setText(QString::number(o.MinutiIntAgg));
    for (int i = 0; i < kDownloadFlagCount; ++i)
        ch_flag[i]->setChecked(o.*kDownloadFlags[i]);
    // When no row came back but there was no failure either, the companies fall back to the values
    // in memory.
    const DownloadOptions& shown = row ? *row : o;
    const QString companies[] = {shown.SocFondi1, shown.SocFondi2, shown.SocFondi3, shown.SocFondi4,
                                 shown.SocFondi5};
    for (int k = 0; k < 5; ++k)
        combo[k]->setEditText(companies[k]);
}

void f_setupprn::tutto_Click() {
    for (QCheckBox* c : ch_flag)
        c->setChecked(true);
}

void f_setupprn::niente_Click() {
    for (QCheckBox* c : ch_flag)
        c->setChecked(false);
}

void f_setupprn::ok_Click() {
    DownloadOptionsForm form;
    // The minutes go on as typed; this window does not check them.
    form.minutes = t_min->text();
    for (int i = 0; i < kDownloadFlagCount; ++i)
        form.flags[i] = ch_flag[i]->isChecked();
    for (int k = 0; k < 5; ++k)
        form.companies[k] = combo[k]->currentText();
    // As the options always were: a row that refuses the values still leaves them in force
    // until the program ends, without a message.
    (void)StoreDownloadOptions(form);
    done(QDialog::Accepted);
}

void f_setupprn::annulla_Click() {
    done(QDialog::Rejected);
}

void f_setupprn::reject() {
    // Rejection from any source, including Esc, ends in the same done(QDialog::Rejected), with
    // nothing stored.
    annulla_Click();
}
