#include "archive/frmtitoli.h"
#include "archive/recordnavigator.h"
#include "archive/dialogstyle.h"
#include "core/cascades.h"
#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/dialogbuttons.h"
#include "core/editedfields.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/pictures.h"
#include "core/quotechanges.h"
#include "core/securityparams.h"
#include "core/seams.h"
#include "core/statement.h"
#include "core/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// A security as a message names it, by its name as stored or shown.
QString NamedSecurity(const QVariant& nome) {
    const QString trimmed = nome.toString().trimmed();
    return trimmed.isEmpty() ? QStringLiteral("il titolo") : QStringLiteral("il titolo %1").arg(trimmed);
}

// The control of each field of the card, by the txtFields index; -1 for the two boxes.
constexpr std::array<int, SecurityCardFields.size()> kTextIndex = {0, -1, -1, 3, 4, 5, 1, 6, 7, 2};
// Nome, Paniere and Tipo, the card's first fields: what places a security in the archive's lists.
constexpr size_t kListedFields = 3;

} // namespace

frmTitoli::frmTitoli(QWidget* parent)
    : RecordWindow(QLatin1String(Names::SecuritiesArchive), QStringLiteral("Archivio Titoli ..."), parent) {

    const RecordFieldRow fieldRows[] = {
        {0, 40, "Nome:", "Nome Esteso del Titolo"},
        {3, 60, "Commento:", "Commento libero sul Titolo"},
        {4, 255, "Ticker 1   (MetaStock / ASCII Yahoo):", "Ticker 1"},
        {5, 255, "Ticker 2   (Il sole 24 Ore 24ORE Personal):", "Ticker 2"},
        {1, 255, "Ticker 3   (Yahoo Finanza Italia):", "Ticker 3"},
        {6, 255, "Ticker 4   (Zelmik Fondi / TS ed Omega Supercharts):", "Ticker 4"},
        {7, 255, "Ticker 5   (DownloadQuotes ASCII / dbStocks ASCII):", "Ticker 5"},
        {2, 255, "Ticker 6   (ASCII Borsa Italiana / MetaStock ASCII):", "Ticker 6"},
    };
    // Created in the order they stand, which is the order Tab follows.
    for (const RecordFieldRow& f : fieldRows) {
        if (f.index == 3) {
            combo2 = new QComboBox(this);
            combo2->setObjectName(QStringLiteral("combo2"));
            combo2->setToolTip(QStringLiteral("Raggruppamento o Paniere di appartenenza"));
            combo1 = new QComboBox(this);
            combo1->setObjectName(QStringLiteral("combo1"));
            combo1->setToolTip(QStringLiteral("Tipologia del Titolo"));
            for (QComboBox* c : {combo2, combo1}) {
                c->setEditable(true);
                c->setInsertPolicy(QComboBox::NoInsert);
            }
        }
        txtFields[f.index] = RecordFieldBox(f, this);
    }
    auto* frame = new QGroupBox(this);
    auto* form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Nome:"), txtFields[0]);
    form->addRow(QStringLiteral("Paniere:"), combo2);
    form->addRow(QStringLiteral("Tipo:"), combo1);
    form->addRow(QStringLiteral("Commento:"), txtFields[3]);
    for (size_t i = 2; i < std::size(fieldRows); ++i)
        form->addRow(DarkBlueLabel(QString::fromUtf8(fieldRows[i].label), frame), txtFields[fieldRows[i].index]);
    QLabel* reminder = SmallNote(
        QStringLiteral("Si ricorda di accertarsi che per ognuno dei 5 campi disponibili, il Ticker digitato non sia "
                       "già stato usato per un altro Titolo, evitando così di aggiornare il Titolo sbagliato, visto "
                       "che le procedure di importazione assegnano i dati al primo Titolo in Archivio con il Ticker "
                       "uguale a quello presente sul file da importare."),
        frame);
    form->addRow(reminder);

    const auto pictureButton = [frame](const char* name, const char* icon, const QString& tip) {
        auto* b = new QPushButton(ThemeIcon(icon), QString(), frame);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        return b;
    };
    parametri = pictureButton("parametri", "configure",
                              QStringLiteral("Visualizza la Finestra dei Parametri del Titolo"));
    note = pictureButton("note", "document-edit", QStringLiteral("Visualizza le Annotazioni per il Trading"));
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(new QLabel(QStringLiteral("Modifica dei Parametri Tecnici del Titolo:"), frame));
    pictures->addWidget(parametri);
    pictures->addSpacing(24);
    pictures->addWidget(new QLabel(QStringLiteral("Edit Annotazioni Trading:"), frame));
    pictures->addWidget(note);
    pictures->addStretch();
    form->addRow(pictures);

    navigator = new RecordNavigator(this);

    QHBoxLayout* buttons = recordButtonRow(
        {{&griglia, QStringLiteral("in &Griglia"), QStringLiteral("Apri l'Archivio Titoli in formato Griglia"), false,
          "griglia"},
         {&scegli, QStringLiteral("&Scegli Titolo"), QStringLiteral("Cerca un Titolo dalla Lista"), false, "scegli"},
         {&cmdClose, QStringLiteral("&Chiudi"), QStringLiteral("Esci dalla Finestra di Archivio Titoli"), false,
          "cmdClose"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->addWidget(navigator);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (QLineEdit* box : txtFields)
        box->setMinimumWidth(420);

    setFocusProxy(txtFields[0]);

    // Form_Load.
    combo1->addItems(SecurityKinds());
    combo2->addItems(SecurityBaskets());
    parametri->setEnabled(WindowRegistry::hasWindow(QLatin1String(Names::SecurityParamsEditor)));
    note->setEnabled(WindowRegistry::hasWindow(QLatin1String(Names::TradingNotes)));

    connect(griglia, &QPushButton::clicked, this, &frmTitoli::griglia_Click);
    connect(scegli, &QPushButton::clicked, this, &frmTitoli::scegli_Click);
    connect(note, &QPushButton::clicked, this, &frmTitoli::note_Click);
    connect(parametri, &QPushButton::clicked, this, &frmTitoli::parametri_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // The chooser's pick moves this window to the security.
    RegisterChooserReturn(14, this, [this] { moveToSecurity(MManager::CurrentSecurityRN); });
    FollowSecurityChanges(this, [this](bool deleted) { followChanges(deleted); });
    ReadAgainAtActivation(this, fileRead_, [this] { readAgainAfterAnotherCopy(); });

    RecordCursorHooks hooks{[this] { return readKeys(); }, [this](int row) { fillRecord(row); },
                            [this] { return typedCard() != shown_; }, [this] { return store(typedCard()); },
                            [this] { datPrimaryRS_Reposition(); }};
    hooks.records = QStringLiteral("l'archivio dei titoli");
    // A record is shown as the file holds it now; one another copy deleted since the archive was
    // read is told, and the card goes on to the one in its place.
    hooks.read = [this](qint32 rn) { return readCard(rn); };
    hooks.readGone = [this](qint32 rn) { tellGone(dropGoneSecurity(QString(), rn)); };
    if (!startRecords(navigator, std::move(hooks))) {
        // "Record: 0 di 0" would pass for an empty archive.
        RefuseWindowLoad(this, QStringLiteral("l'archivio dei titoli"), cursor_.loaded().error());
        return;
    }
    FitCaption(this);
    // The frame gives the focus back to the window's own focus widget when it activates it.
    txtFields[0]->setFocus();
}

RecordKeys frmTitoli::readKeys() {
    const bool written = std::exchange(written_, false);
    QString failure;
    fileRead_.begin(DataDatabase());
    if (std::optional<QList<ArchiveCard>> read = ReadArchiveCards(DataDatabase(), &failure)) {
        records_ = std::move(*read);
        fileRead_.done();
    } else if (written) {
        notReadAfterWrite_ = failure; // the write stands in records_ already
    } else {
        return RecordKeys::failure(failure);
    }
    QList<qint32> keys;
    for (const ArchiveCard& r : records_)
        keys << r.rn;
    return keys;
}

Result frmTitoli::readCard(qint32 rn) {
    if (rn == 0)
        return Result::success();
    QString failure;
    const std::optional<ArchiveCard> read = ReadArchiveCard(DataDatabase(), rn, &failure);
    if (!read)
        return Result::failure(failure.isEmpty() ? RecordGoneFailure() : failure);
    for (ArchiveCard& listed : records_) {
        if (listed.rn != rn)
            continue;
        // Renamed or moved by another copy since the archive was read: its place is read again too.
        for (size_t i = 0; i < kListedFields; ++i)
            listedChanged_ |= listed.card[i] != read->card[i];
        listed.card = read->card;
    }
    return Result::success();
}

void frmTitoli::tellIfNotReadAfterWrite(const QString& done) {
    if (notReadAfterWrite_.isEmpty())
        return;
    ShowError(std::exchange(notReadAfterWrite_, QString()) +
              QStringLiteral(": %1, ma non è stato possibile rileggere l'archivio dei titoli; la finestra mostra "
                             "quello letto prima, con questa modifica.")
                  .arg(done));
}

QWidget* frmTitoli::fieldControl(size_t i) const {
    if (kTextIndex[i] >= 0)
        return txtFields[kTextIndex[i]];
    return i == 1 ? combo2 : combo1;
}

QString frmTitoli::fieldText(size_t i) const {
    return kTextIndex[i] >= 0 ? txtFields[kTextIndex[i]]->text() : (i == 1 ? combo2 : combo1)->currentText();
}

void frmTitoli::setFieldText(size_t i, const QString& text) {
    if (kTextIndex[i] >= 0)
        txtFields[kTextIndex[i]]->setText(text);
    else
        (i == 1 ? combo2 : combo1)->setEditText(text);
}

SecurityCard frmTitoli::typedCard() const {
    SecurityCard card;
    for (size_t i = 0; i < SecurityCardFields.size(); ++i) {
        const QString text = fieldText(i);
        card[i] = text.isEmpty() ? QVariant() : QVariant(text);
    }
    return card;
}

void frmTitoli::showCard(const SecurityCard& card) {
    for (size_t i = 0; i < SecurityCardFields.size(); ++i)
        setFieldText(i, card[i].toString());
}

void frmTitoli::fillRecord(int row) {
    read_ = row >= 0 ? records_[row].card : SecurityCard{};
    showCard(read_);
    shown_ = typedCard();
}

void frmTitoli::datPrimaryRS_Reposition() {
    unsetCursor();
    // A record the card moves to becomes current; the same record read again (a change followed, a
    // save) is no pick, and leaves current what another window made current since.
    if (const qint32 rn = currentRN(); rn != 0 && rn != std::exchange(madeCurrent_, rn))
        MManager::CurrentSecurityRN = rn;
    if (std::exchange(listedChanged_, false)) {
        const QList<ArchiveCard> before = records_;
        if (cursor_.rereadKeys() == RecordCursor::KeysRead::Read)
            announceFound(before, true);
    }
}

void frmTitoli::announceFound(const QList<ArchiveCard>& before, bool changed) {
    bool deleted = false;
    changed |= before.size() != records_.size();
    QHash<qint32, qsizetype> now; // by RN: an archive of thousands is compared in one pass
    now.reserve(records_.size());
    for (qsizetype i = 0; i < records_.size(); ++i)
        now.insert(records_[i].rn, i);
    for (const ArchiveCard& was : before) {
        const auto at = now.constFind(was.rn);
        deleted |= at == now.cend();
        for (size_t i = 0; at != now.cend() && i < kListedFields; ++i)
            changed |= records_[*at].card[i] != was.card[i];
    }
    if (deleted || changed)
        AnnounceChangeFound(this, deleted);
}

bool frmTitoli::store(const SecurityCard& card, bool cleaned) {
    const bool adding = cursor_.adding();
    const qint32 rn = adding ? 0 : currentRN();
    // A card read before is stored by the fields the user changed, against the card as read, which
    // the card compares as it cleans them; a cleaned save cleans the others as the file holds them now.
    const SecurityCard typed = typedCard();
    QList<EditedField> fields;
    for (size_t i = 0; i < SecurityCardFields.size(); ++i)
        fields << EditedField{QLatin1String(SecurityCardFields[i]), FormLabelOf(fieldControl(i)), read_[i],
                              typed[i] != shown_[i] ? std::optional<QVariant>(card[i]) : std::nullopt, fieldText(i),
                              [i](const QVariant& v) { return CleanedCardField(i, v); }};
    EditedFieldsStore edit;
    StoredSecurity stored{Result::success(), rn};
    if (adding)
        stored = AddSecurityCard(DataDatabase(), card);
    else
        stored.result = (edit = StoreEditedFields(DataDatabase(), QStringLiteral("Titoli"), rn, fields, cleaned)).result;
    if (IsRecordGone(stored.result))
        return dropTypedGoneSecurity();
    if (!stored.result) {
        // The card keeps what was typed; the message names it.
        const QString nome = card[0].toString().trimmed();
        const QString what = adding ? (nome.isEmpty() ? QStringLiteral("il nuovo titolo")
                                                      : QStringLiteral("il nuovo titolo %1").arg(nome))
                                    : (nome.isEmpty() ? QStringLiteral("la scheda del titolo")
                                                      : QStringLiteral("la scheda di %1").arg(nome));
        ShowDataError(StoreRefusedText(what, stored.result.error(), true));
        return false;
    }
    SecurityCard now = card;
    if (!adding) {
        // What the file holds now, another copy's changes among it, is what the card shows and reads.
        for (size_t i = 0; i < now.size(); ++i)
            now[i] = edit.now[static_cast<int>(i)];
        read_ = now;
        showCard(now);
        shown_ = typedCard();
        for (size_t i = 0; i < now.size(); ++i)
            if (!edit.showsStored(fields, static_cast<int>(i)))
                setFieldText(i, typed[i].toString());
        if (!edit.stored())
            return tellClash(rn, now, ChangedMeanwhileText(NamedSecurity(now[0]), fields, edit.clashes));
    }
    keepListedAsStored(stored.rn, now);
    written_ = true;
    cursor_.showStored(stored.rn);
    tellIfNotReadAfterWrite(QStringLiteral("la scheda è stata memorizzata"));
    return true;
}

bool frmTitoli::dropTypedGoneSecurity() {
    // Another copy deleted the security: what was typed has no record to go to.
    tellGone(dropGoneSecurity(QStringLiteral("le modifiche della scheda non sono state memorizzate")));
    DiscardSecurityChooser(); // its tree still lists the security
    return false;
}

bool frmTitoli::tellClash(qint32 rn, const SecurityCard& now, const QString& text) {
    // The save met what another copy stored, maybe more than this record: the card's own list is
    // read again for its count and arrows, the record on screen kept as it stands.
    const QList<ArchiveCard> before = records_;
    const RecordCursor::KeysRead read = cursor_.rereadKeys();
    if (read == RecordCursor::KeysRead::RecordGone)
        return dropTypedGoneSecurity(); // deleted since the save's read
    if (read == RecordCursor::KeysRead::Refused)
        keepListedAsStored(rn, now);
    ShowDataError(text);
    // The other windows learn it after the card's message, as from any step of the card's.
    if (read == RecordCursor::KeysRead::Read)
        announceFound(before);
    return false;
}

void frmTitoli::keepListedAsStored(qint32 rn, const SecurityCard& card) {
    // The list as written, should the archive not be read again.
    const auto at = std::find_if(records_.begin(), records_.end(), [rn](const ArchiveCard& r) { return r.rn == rn; });
    // A new security, or one renamed or moved to another basket or kind, here or by another copy,
    // changes the archive's list.
    bool listChanged = at == records_.end();
    for (size_t i = 0; !listChanged && i < kListedFields; ++i)
        listChanged = !SameStoredValue(at->card[i], card[i]);
    if (at != records_.end())
        at->card = card;
    else
        records_.append({rn, card});
    if (listChanged)
        ChooserTreeOutdated(); // its tree lists the security as it was
    // The other windows show what is stored, the fields no list orders by too (the grid's comment).
    AnnounceSecuritiesChanged(this);
}

QString frmTitoli::dropGoneSecurity(const QString& notStored, std::optional<qint32> target) {
    const qint32 rn = target.value_or(currentRN());
    const auto listed = std::find_if(records_.cbegin(), records_.cend(), [rn](const ArchiveCard& c) { return c.rn == rn; });
    const QString read = !target ? shown_[0].toString().trimmed()
                                 : listed != records_.cend() ? listed->card[0].toString().trimmed() : QString();
    const QString record = NamedSecurity(read);
    // The card moves where every window on a deleted security moves: to the one now in its place.
    std::optional<qint32> inPlace;
    if (listed != records_.cend()) {
        const ArchiveStep step = ArchiveSecurityInPlace(
            DataDatabase(), ArchiveSecurity{rn, listed->card[0].toString(), listed->card[1].toString(), listed->card[2].toString()});
        if (step.result)
            inPlace = step.rn;
    }
    records_.removeIf([rn](const ArchiveCard& c) { return c.rn == rn; });
    ChooserSecurityGone();
    // Empty when the archive was read again; else what could not be read.
    const QString unread = cursor_.dropGone(QString(), inPlace, target);
    if (!unread.isEmpty())
        return (notStored.isEmpty() ? QStringLiteral("%1 non è più nell'archivio.").arg(record)
                                    : RecordGoneText(record, notStored)) +
               unread;
    // A store refused on a move or a close tells only what was lost: the card goes where it was asked.
    if (!notStored.isEmpty() && !followingDeletion_)
        return RecordGoneText(record, notStored);
    const QString now = shown_[0].toString().trimmed();
    return SecurityGoneText(record,
                            currentRN() == 0 ? QString() : now.isEmpty() ? QStringLiteral("un titolo senza nome") : now,
                            notStored);
}

void frmTitoli::tellGone(const QString& text) {
    // Following a deletion, a line of its one message; else the card's own error, and the other
    // windows learn what the card found.
    TellSecurityGone(this, QStringLiteral("Archivio Titoli"), text, [](const QString& told) { ShowDataError(told); });
}

void frmTitoli::followDeletion() {
    const LockRefusalScope step; // one wait for the store and the reads
    const QScopedValueRollback following(followingDeletion_, true);
    // What was typed is stored first; refused, it stays and was told. A card whose security went
    // with the deletion was told and left in the store.
    if (!cursor_.storeIfChanged())
        return;
    const qint32 rn = currentRN();
    if (rn != 0 && SecurityIsDeleted(rn)) {
        tellGone(dropGoneSecurity(QString()));
        return;
    }
    // Still stored: the keys again, so the bar walks over stored securities only.
    reread(rn);
}

void frmTitoli::followChanges(bool deleted) {
    if (deleted) {
        followDeletion();
        return;
    }
    // A security made, renamed or moved elsewhere: an unchanged card shows its record afresh; one
    // being typed keeps what was typed, and only its place and the count follow.
    if (!cursor_.adding() && typedCard() == shown_) {
        reread(currentRN());
        return;
    }
    const LockRefusalScope step;
    const RecordCursor::KeysRead read = cursor_.rereadKeys();
    if (read == RecordCursor::KeysRead::RecordGone)
        followDeletion(); // another copy deleted it meanwhile
    else if (read == RecordCursor::KeysRead::Read)
        showStoredUntyped();
}

void frmTitoli::showStoredUntyped() {
    const int row = cursor_.row();
    if (cursor_.adding() || row < 0 || row >= records_.size())
        return;
    // A field the user left shows what the file holds now, and is compared against it at the save;
    // one typed keeps what was typed and the value it was typed over, so a change of both is told.
    const SecurityCard& stored = records_[row].card;
    const SecurityCard typed = typedCard();
    for (size_t i = 0; i < stored.size(); ++i) {
        if (typed[i] != shown_[i])
            continue;
        read_[i] = stored[i];
        setFieldText(i, stored[i].toString());
        shown_[i] = typedCard()[i];
    }
}

void frmTitoli::readAgainAfterAnotherCopy() {
    const LockRefusalScope step;
    const QList<ArchiveCard> before = records_;
    const RecordCursor::KeysRead read = cursor_.rereadKeys();
    if (read == RecordCursor::KeysRead::RecordGone) {
        followDeletion(); // told, and the card goes on to the one in its place
        return;
    }
    if (read != RecordCursor::KeysRead::Read)
        return;
    // A card the user has not touched shows its record as stored now; one being typed, the fields its
    // user left.
    if (!cursor_.adding() && cursor_.row() >= 0 && typedCard() == shown_)
        fillRecord(cursor_.row());
    else
        showStoredUntyped();
    announceFound(before);
}

bool frmTitoli::moveToSecurity(qint32 rn) {
    if (rn != 0 && cursor_.rowOf(rn) < 0) {
        // Made since the card read the archive (by another copy): the archive again.
        const LockRefusalScope step;
        const QList<ArchiveCard> before = records_;
        const RecordCursor::KeysRead read = cursor_.rereadKeys();
        if (read == RecordCursor::KeysRead::RecordGone)
            followDeletion();
        if (read != RecordCursor::KeysRead::Read)
            return false;
        if (cursor_.rowOf(rn) >= 0)
            announceFound(before);
        if (cursor_.rowOf(rn) < 0) {
            const QString nome = ListedSecurityName(rn);
            const QString now = shown_[0].toString().trimmed();
            tellGone(SecurityGoneText(NamedSecurity(nome),
                                      currentRN() == 0 ? QString() : now.isEmpty() ? QStringLiteral("un titolo senza nome") : now));
            return false;
        }
    }
    const int row = cursor_.rowOf(rn);
    return row >= 0 && moveTo(row);
}

void frmTitoli::reread(qint32 rn) {
    const LockRefusalScope step; // one wait for the store and the read
    // Refused, the card, the bar and the current security stay on the record shown, and it is said.
    if (!cursor_.reread(rn) && currentRN() != 0)
        MManager::CurrentSecurityRN = currentRN();
}

void frmTitoli::cmdUpdate_Click() {
    // The fields the user changed are stored cleaned (a new card whole); the others stay as read.
    const SecurityCard typed = typedCard();
    SecurityCard cleaned = CleanedSecurityCard(typed);
    for (size_t i = 0; i < cleaned.size(); ++i)
        if (currentRN() != 0 && typed[i] == shown_[i])
            cleaned[i] = typed[i];
    showCard(cleaned);
    if (cursor_.update([&] { return store(cleaned, true); }))
        DiscardSecurityChooser();
}

void frmTitoli::cmdDelete_Click() {
    if (!ConfirmDefaultNo(
            QStringLiteral("Il Titolo corrente sta per essere eliminato con tutta la sua Serie Storica. Continuare ?")))
        return;
    cursor_.removeCurrent([this](qint32 rn) {
        if (const Result r = DeleteSecurityCascade(DataDatabase(), rn); !r) {
            const QString nome = shown_[0].toString().trimmed();
            ShowError(r.error() + QStringLiteral(": il titolo %1non è stato eliminato.")
                                      .arg(nome.isEmpty() ? QString() : nome + QLatin1Char(' ')));
            return false;
        }
        records_.removeIf([rn](const ArchiveCard& c) { return c.rn == rn; });
        written_ = true;
        DiscardSecurityChooser();
        AnnounceSecuritiesDeleted(); // the other windows on it move on too
        return true;
    });
    tellIfNotReadAfterWrite(QStringLiteral("il titolo è stato eliminato"));
}

void frmTitoli::griglia_Click() {
    if (!cursor_.storeIfChanged())
        return;
    ExecRegisteredWindow(QLatin1String(Names::SecuritiesGrid));
}

bool frmTitoli::securityStillStored() {
    const qint32 rn = currentRN();
    if (rn == 0 || !SecurityIsDeleted(rn))
        return true;
    // Another copy deleted it: nothing can be kept for it, and the card moves on as after a deletion,
    // saying so, and what was typed on it, once.
    tellGone(dropGoneSecurity(typedCard() != shown_ ? QStringLiteral("le modifiche della scheda non sono state memorizzate")
                                                    : QString()));
    return false;
}

void frmTitoli::note_Click() {
    if (ShowCommandTip(2, QStringLiteral("04.01.02.00")) != -1)
        return;
    const LockRefusalScope step; // one wait for the check and the notes' read
    if (!securityStillStored())
        return;
    // The notes work on MManager::CurrentSecurityRN, which other windows may have changed meanwhile.
    MManager::CurrentSecurityRN = currentRN();
    ExecRegisteredWindow(QLatin1String(Names::TradingNotes), this);
}

void frmTitoli::parametri_Click() {
    if (ShowCommandTip(2, QStringLiteral("04.01.01.00")) != -1)
        return;
    const LockRefusalScope step; // one wait for the check and the parameters' read
    if (!securityStillStored())
        return;
    MManager::CurrentSecurityRN = currentRN();
    ExecRegisteredWindow(QLatin1String(Names::SecurityParamsEditor), this);
}

void frmTitoli::scegli_Click() {
    MManager::ChooserCallerCode = 14;
    ShowSecurityChooser(this);
    // A pick that was cancelled, could not be read or did not move the window leaves it on its record.
    if (currentRN() != 0)
        MManager::CurrentSecurityRN = currentRN();
}

void frmTitoli::closeEvent(QCloseEvent* event) {
    unsetCursor();
    if (!settleOnClose()) {
        event->ignore();
        return;
    }
    DiscardSecurityChooser();
    event->accept();
}
