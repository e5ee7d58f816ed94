#include "portfolio/f_port.h"
#include "archive/datagridwindow.h"
#include "archive/dialogstyle.h"
#include "archive/recordnavigator.h"
#include "portfolio/allocation.h"
#include "portfolio/f_fondip.h"
#include "portfolio/f_oper.h"
#include "portfolio/percentbox.h"
#include "portfolio/portfolionames.h"
#include "core/activeportfolio.h"
#include "core/cascades.h"
#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/dialogbuttons.h"
#include "core/editedfields.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/pictures.h"
#include "core/quotechanges.h"
#include "core/statement.h"
#include "core/windowregistry.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The txtFields index of each text of the card (Nome, Gestore, Tipologia, Commento).
constexpr std::array<int, 4> kTextIndex = {0, 1, 3, 2};

// The lists of a deleted portfolio close: they would go on adding members and purchases to its
// number, which the next new portfolio may be given.
template <class List>
void closeListOf(const char* name, qint32 rn) {
    if (auto* list = qobject_cast<List*>(OpenRegisteredWindow(QLatin1String(name))); list && list->listedPortfolio() == rn)
        list->close();
}

// The six percentage boxes, in the order of AllocationFields: the label beside each, without its
// colon, and its tip.
struct MaskRow {
    const char* label;
    const char* tip;
};
constexpr MaskRow maskRows[] = {
    {"Fondi Azionari (%)", "Percentuale di Composizione dei Fondi Azionari"},
    {"Fondi Bilanciati (%)", "Percentuale di Composizione dei Fondi Bilanciati"},
    {"Fondi Flessibili (%)", "Percentuale di Composizione dei Fondi Flessibili"},
    {"Fondi Obbligazionari (%)", "Percentuale di Composizione dei Fondi Obbligazionari"},
    {"Fondi Liquidità Area Euro (%)", "Percentuale di Composizione dei Fondi Liquidità Area Euro"},
    {"Fondi Sicav (%)", "Percentuale di Composizione dei Fondi Sicav"}};

QGroupBox* frame(const QString& caption, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setStyleSheet(QStringLiteral("QGroupBox { color: #0000c0; }"));
    return box;
}
} // namespace

f_port::f_port(QWidget* parent)
    : RecordWindow(QLatin1String(PortfolioNames::Archive), QStringLiteral("Archivio Portafogli Titoli ..."), parent) {

    const RecordFieldRow textRows[] = {{0, 30, "Portafoglio:", "Nome Esteso del Portafoglio"},
                                       {1, 50, "Gestore:", "Gestore del Portafoglio"},
                                       {3, 60, "Tipologia:", "Tipologia del Portafoglio"},
                                       {2, 60, "Commento:", "Commento Libero sul Portafoglio"}};
    QGroupBox* personal = frame(QStringLiteral("Dati Anagrafici:"), this);
    auto* personalForm = new QFormLayout(personal);
    for (const RecordFieldRow& r : textRows) {
        QLineEdit* box = RecordFieldBox(r, personal);
        box->setMinimumWidth(360);
        box->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 224, 192); }"));
        txtFields[r.index] = box;
        personalForm->addRow(QString::fromUtf8(r.label), box);
    }
    t_rn = new QLineEdit(this);
    t_rn->setObjectName(QStringLiteral("t_rn"));
    t_rn->hide();
    lista = new QPushButton(ThemeIcon("view-list-details"), QString(), personal);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setToolTip(QStringLiteral("Visualizza la Griglia dei Titoli del Portafoglio"));
    auto* listRow = new QHBoxLayout;
    listRow->addStretch();
    listRow->addWidget(new QLabel(QStringLiteral("Modifica la Lista dei Titoli:"), personal));
    listRow->addWidget(lista);
    personalForm->addRow(listRow);

    QGroupBox* allocation = frame(QStringLiteral("Composizione Asset Allocation Fondi del Portafoglio:"), this);
    auto* allocationForm = new QFormLayout(allocation);
    for (size_t i = 0; i < mask.size(); ++i) {
        auto* box = new PercentBox(allocation);
        box->setObjectName(QStringLiteral("mask%1").arg(i));
        box->setToolTip(QString::fromUtf8(maskRows[i].tip));
        box->setMaximumWidth(120);
        box->setAlignment(Qt::AlignRight);
        box->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(192, 255, 192); }"));
        mask[i] = box;
        allocationForm->addRow(QString::fromUtf8(maskRows[i].label) + QLatin1Char(':'), box);
        connect(box, &PercentBox::editTextChanged, this, &f_port::mask_Change);
    }
    l_tipop = new QLabel(allocation);
    l_tipop->setObjectName(QStringLiteral("l_tipop"));
    l_tipop->setToolTip(QStringLiteral("Tipologia del Portafoglio calcolata in base alla Composizione"));
    l_tipop->setFrameShape(QFrame::Box);
    l_tipop->setMinimumWidth(160);
    l_tipop->setAutoFillBackground(true);
    l_tipop->setBackgroundRole(QPalette::ToolTipBase);
    l_tipop->setForegroundRole(QPalette::ToolTipText);
    allocationForm->addRow(QStringLiteral("Tipologia dell'Asset Allocation Fondi Risultante:"), l_tipop);

    QHBoxLayout* buttons = recordButtonRow(
        {{&scegli, QStringLiteral("Rendi A&ttivo"), QStringLiteral("Seleziona il Portafoglio Corrente come Attivo"),
          false, "scegli"},
         {&cmdClose, QStringLiteral("&Chiudi"), QStringLiteral("Esci dalla Finestra di Gestione Portafogli"), false,
          "cmdClose"}});
    datPrimaryRS = new RecordNavigator(this);
    datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));
    datPrimaryRS->setToolTip(
        QStringLiteral("Cursore per Passare alla Scheda Precedente, Successiva, Iniziale o Finale del DataBase"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(personal);
    layout->addWidget(allocation);
    layout->addLayout(buttons);
    layout->addWidget(datPrimaryRS);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setFocusProxy(txtFields[0]);

    connect(scegli, &QPushButton::clicked, this, &f_port::scegli_Click);
    connect(lista, &QPushButton::clicked, this, &f_port::lista_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // Form_Load: one wait for the keys and the first card; an archive that cannot be read does not open,
    // as "Record: 0 di 0" would pass for an empty one.
    const LockRefusalScope load;
    startRecords(datPrimaryRS, {[] {
                                    const PortfolioRNs read = ListPortfolioRNs(DataDatabase());
                                    return read.result ? RecordKeys(read.rns)
                                                       : RecordKeys::failure(read.result.error());
                                },
                                [this](int row) { fillRecord(row); }, [this] { return typed() != shown_; },
                                [this] { return store(); }, [this] { datPrimaryRS_Reposition(); },
                                [this](qint32 rn) { return readCard(rn); }});
    if (!cursor_.loaded())
        RefuseWindowLoad(this, QStringLiteral("l'archivio dei portafogli"), cursor_.loaded().error());
    FitCaption(this);
}

f_port::Typed f_port::typed() const {
    Typed t;
    for (size_t i = 0; i < t.texts.size(); ++i)
        t.texts[i] = txtFields[kTextIndex[i]]->text();
    for (size_t i = 0; i < mask.size(); ++i)
        t.percentages[i] = mask[i]->editText();
    t.analisi = l_tipop->text();
    return t;
}

void f_port::showCard(const PortfolioCard& card) {
    for (size_t i = 0; i < card.texts.size(); ++i)
        txtFields[kTextIndex[i]]->setText(card.texts[i].toString());
    // The stored word first; the boxes then score it again, a negative score keeping it.
    l_tipop->setText(card.Analisi.toString());
    for (size_t i = 0; i < mask.size(); ++i) {
        const QSignalBlocker quiet(mask[i]);
        mask[i]->setValue(card.percentages[i]);
    }
    mask_Change();
}

Result f_port::readCard(qint32 rn) {
    if (rn == 0) {
        read_ = PortfolioCard{};
        return Result::success();
    }
    const PortfolioCardRead read = ReadPortfolioCard(DataDatabase(), rn);
    if (!read.result)
        return read.result; // the card on screen stays as it is
    read_ = read.card.value_or(PortfolioCard{});
    return Result::success();
}

void f_port::fillRecord(int row) {
    shownRead_ = row >= 0 ? read_ : PortfolioCard{};
    showCard(shownRead_);
    shown_ = typed();
}

QString f_port::portfolioNamed(const QString& name) const {
    const QString plain = name.trimmed();
    if (plain.isEmpty())
        return cursor_.adding() ? QStringLiteral("il nuovo Portafoglio") : QStringLiteral("il Portafoglio");
    return QStringLiteral("il Portafoglio \"%1\"").arg(plain);
}

void f_port::datPrimaryRS_Reposition() {
    unsetCursor();
    const qint32 rn = currentRN();
    t_rn->setText(rn != 0 ? QString::number(rn) : QString());
    // A record without a key names no portfolio to make active or to list.
    scegli->setEnabled(rn != 0);
    lista->setEnabled(rn != 0 && WindowRegistry::hasWindow(QLatin1String(PortfolioNames::SecuritiesList)));
}

void f_port::mask_Change() {
    std::array<QString, 6> texts;
    for (size_t i = 0; i < mask.size(); ++i)
        texts[i] = mask[i]->editText();
    const QString word = PortfolioTypeBands(AllocationScoreOfTexts(texts));
    if (!word.isEmpty())
        l_tipop->setText(word);
}

bool f_port::store(bool cleaned) {
    const Typed t = typed();
    PortfolioCard card;
    for (size_t i = 0; i < card.texts.size(); ++i)
        card.texts[i] = t.texts[i].isEmpty() ? QVariant() : QVariant(t.texts[i]);
    for (size_t i = 0; i < mask.size(); ++i) {
        const std::optional<QVariant> v = mask[i]->value();
        if (!v) {
            DataGridWindow::ShowApplicationMessage(
                QStringLiteral("Data error event hit err:13 Tipo non corrispondente: \"%1\" non è un valore di %2.")
                    .arg(t.percentages[i], QString::fromUtf8(maskRows[i].label)));
            return false;
        }
        card.percentages[i] = *v;
    }
    card.Analisi = t.analisi.isEmpty() ? QVariant() : QVariant(t.analisi);
    if (cursor_.adding())
        return afterStore(AddPortfolioCard(DataDatabase(), card), t);
    // A card read before is stored by the fields the user changed, against the card as read (its texts
    // compared as cleaned); a cleaned save cleans the other texts too, as the file holds them now.
    QList<EditedField> fields;
    const auto field = [&fields](const char* column, QWidget* box, const QVariant& read, bool changed,
                                 const QVariant& value, const QString& typed) {
        fields << EditedField{QLatin1String(column), FormLabelOf(box), read,
                              changed ? std::optional<QVariant>(value) : std::nullopt, typed};
    };
    for (size_t i = 0; i < card.texts.size(); ++i) {
        field(PortfolioTextFields[i], txtFields[kTextIndex[i]], shownRead_.texts[i], t.texts[i] != shown_.texts[i],
              card.texts[i], t.texts[i]);
        fields.last().form = ValueOrSpace;
    }
    for (size_t i = 0; i < mask.size(); ++i)
        field(AllocationFields[i], mask[i], shownRead_.percentages[i], t.percentages[i] != shown_.percentages[i],
              card.percentages[i], t.percentages[i]);
    // The type word follows the percentages the record holds once written, another copy's among them.
    field("Analisi", l_tipop, shownRead_.Analisi, false, QVariant(), QString());
    fields.last().derive = [first = static_cast<int>(card.texts.size())](const QVariantList& merged, const QVariant& stored) {
        std::array<double, 6> percentages{};
        for (size_t i = 0; i < percentages.size(); ++i)
            percentages[i] = merged[first + static_cast<int>(i)].toDouble();
        const QString word = PortfolioTypeBands(AllocationScore(percentages));
        return word.isEmpty() ? stored : QVariant(word);
    };
    const qint32 rn = currentRN();
    const EditedFieldsStore edit = StoreEditedFields(DataDatabase(), QStringLiteral("Portafogli"), rn, fields, cleaned);
    if (!edit.result)
        return afterStore({edit.result, rn}, t);
    // What the file holds now, another copy's changes among it, is what the card shows and reads; after
    // a clash, with the user's other changes as typed.
    PortfolioCard now;
    int at = 0;
    for (QVariant& v : now.texts)
        v = edit.now[at++];
    for (QVariant& v : now.percentages)
        v = edit.now[at++];
    now.Analisi = edit.now[at];
    const QString named = portfolioNamed(shown_.texts[0]);
    shownRead_ = now;
    showCard(now);
    shown_ = typed();
    at = 0;
    for (size_t i = 0; i < t.texts.size(); ++i, ++at)
        if (!edit.showsStored(fields, at))
            txtFields[kTextIndex[i]]->setText(t.texts[i]);
    // A percentage put back scores the type word again.
    for (size_t i = 0; i < mask.size(); ++i, ++at)
        if (!edit.showsStored(fields, at))
            mask[i]->setEditText(t.percentages[i]);
    if (!edit.stored()) {
        DataGridWindow::ShowApplicationMessage(QStringLiteral("Data error event hit err:") +
                                               ChangedMeanwhileText(named, fields, edit.clashes));
        return false;
    }
    return afterStore({edit.result, rn}, typed());
}

bool f_port::afterStore(const StoredPortfolio& stored, const Typed& t) {
    if (IsRecordGone(stored.result)) {
        // Another copy deleted the portfolio: what was typed has no record to go to.
        tellGone(QStringLiteral("le modifiche della scheda non sono state memorizzate"));
        return false;
    }
    if (!stored.result) {
        DataGridWindow::ShowApplicationMessage(
            QStringLiteral("Data error event hit err:") + stored.result.error() +
            QStringLiteral(
                ": %1 non è stato memorizzato; i valori digitati restano nella scheda, per riprovare")
                .arg(portfolioNamed(t.texts[0])));
        return false;
    }
    // What is on screen is what the record holds now, even if it cannot be read back.
    shown_ = typed();
    cursor_.showStored(stored.rn);
    // The purchases list shows the portfolio's manager, name, type and analysis.
    AnnounceRowsChanged({QStringLiteral("Portafogli")}, this);
    return true;
}

void f_port::cmdUpdate_Click() {
    // The texts the user changed are stored cleaned (a new card's all); the others stay as read.
    for (size_t i = 0; i < kTextIndex.size(); ++i) {
        QLineEdit* box = txtFields[kTextIndex[i]];
        if (currentRN() == 0 || box->text() != shown_.texts[i])
            box->setText(ValueOrSpace(box->text()).toString());
    }
    cursor_.update([this] { return store(true); });
}

void f_port::cmdDelete_Click() {
    if (!ConfirmDefaultNo(QStringLiteral("Il Portafoglio corrente sta per essere eliminato, Continuare ?")))
        return;
    const QString named = portfolioNamed(txtFields[0]->text());
    cursor_.removeCurrent([this, &named](qint32 rn) {
        if (const Result r = DeletePortfolioCascade(DataDatabase(), rn); !r) {
            ShowError(r.error() + QStringLiteral(": %1 non è stato eliminato").arg(named));
            return false;
        }
        closeListOf<f_fondip>(PortfolioNames::SecuritiesList, rn);
        closeListOf<f_oper>(PortfolioNames::OperationsList, rn);
        // A list the close left open (values typed there kept) shows the rows gone.
        AnnounceRowsChanged({QStringLiteral("Portafogli"), QStringLiteral("TitoliPortafoglio"),
                             QStringLiteral("Operazioni")},
                            this);
        // Its number may be given to the next new portfolio: nothing may go on naming it.
        if (rn == MManager::ActivePortfolioRN)
            LeaveActivePortfolio();
        return true;
    });
}

void f_port::tellGone(const QString& notDone) {
    const QString read = shown_.texts[0].trimmed();
    const QString gone = RecordGoneText(
        read.isEmpty() ? QStringLiteral("il Portafoglio") : QStringLiteral("il Portafoglio \"%1\"").arg(read), notDone);
    // It may be the active one: that is active no more before the card moves on.
    ForgetGoneActivePortfolio();
    DataGridWindow::ShowApplicationMessage(QStringLiteral("Data error event hit err:") + cursor_.dropGone(gone));
}

bool f_port::scegli_Click() {
    const qint32 rn = currentRN();
    if (rn == 0)
        return false;
    // Another copy may have deleted it since the card read it: a gone portfolio is made active by nothing.
    if (const PortfolioCardRead read = ReadPortfolioCard(DataDatabase(), rn); read.result && !read.card) {
        tellGone(QStringLiteral("non è stato reso attivo"));
        return false;
    }
    MManager::ActivePortfolioRN = rn;
    MManager::ActivePortfolioName = txtFields[0]->text();
    MManager::ActivePortfolioManager = txtFields[1]->text();
    ShowStatus(PortfolioStatusText(MManager::ActivePortfolioName, MManager::ActivePortfolioManager));
    // The chooser lists the active portfolio's securities first: it builds its tree afresh.
    DiscardSecurityChooser();
    return true;
}

void f_port::lista_Click() {
    if (currentRN() == 0 || ShowCommandTip(2, QStringLiteral("03.02.01.00")) != -1)
        return;
    if (!scegli_Click())
        return;
    ExecRegisteredWindow(QLatin1String(PortfolioNames::SecuritiesList));
}

void f_port::closeEvent(QCloseEvent* event) {
    unsetCursor();
    if (!settleOnClose()) {
        event->ignore();
        return;
    }
    event->accept();
}
