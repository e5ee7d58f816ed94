#pragma once
// The securities archive: one Titoli row at a time in the archive's order, with its name, basket,
// kind, comment and six tickers. Moving to another record stores the fields the user changed as they
// stand; "&Aggiorna" stores them cleaned; a refused store keeps what was typed and names it. A field
// another copy changed meanwhile is shown as stored then; one both changed stores nothing and is told.
// MManager::CurrentSecurityRN follows the record on screen. An archive that cannot be read does not
// open; read again (after the grid) it leaves the window on its record. After a deletion of securities
// it reads the archive again, and a record that went leaves the window on the one that followed it; a
// security made, renamed or moved elsewhere reads it again too. A record is shown as the file holds it
// when the card moves to it; one another copy deleted is told, and the card shows the one in its place.

#include "archive/recordwindow.h"
#include "archive/securitycard.h"
#include "core/filereading.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordNavigator;

class frmTitoli : public RecordWindow {
    Q_OBJECT
public:
    explicit frmTitoli(QWidget* parent = nullptr);

    std::array<QLineEdit*, 8> txtFields{};
    QComboBox* combo1 = nullptr; // Tipo
    QComboBox* combo2 = nullptr; // Paniere
    QPushButton* parametri = nullptr;
    QPushButton* note = nullptr;
    QPushButton* griglia = nullptr;
    QPushButton* scegli = nullptr;
    QPushButton* cmdClose = nullptr;
    RecordNavigator* navigator = nullptr; // the data control's bar, "Record: n di m"

    void cmdUpdate_Click() override;
    void cmdDelete_Click() override;
    void griglia_Click();
    void note_Click();
    void parametri_Click();
    void scegli_Click();

    // Moves to the security; one not among the records read makes the card read them again, and one
    // still not there is told: false.
    bool moveToSecurity(qint32 rn);
    // Reads the archive again and shows the security (the first record when it is gone or 0); when
    // it cannot be read, stays on the record shown and says so.
    void reread(qint32 rn);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* fieldControl(size_t i) const; // the box of field i of SecurityCardFields
    QString fieldText(size_t i) const;
    void setFieldText(size_t i, const QString& text);
    SecurityCard typedCard() const;
    void showCard(const SecurityCard& card);
    void fillRecord(int row);
    // Stores the card: a new one whole, one read before by the fields the user changed (`cleaned`:
    // the others cleaned as stored now); a field another copy changed too meanwhile stores nothing and
    // is told (StoreEditedFields).
    bool store(const SecurityCard& card, bool cleaned = false);
    // The archive's list holds security `rn` as the file does now; a change of its place is announced.
    void keepListedAsStored(qint32 rn, const SecurityCard& card);
    // A save that found its security gone: told, the card on the one in its place; false.
    bool dropTypedGoneSecurity();
    // A save that met another copy's change of a field the user typed too (`text` says so, `now` is
    // the record as stored): the archive read again, the card kept as it stands, and what else another
    // copy changed sent to the other windows after the message; false.
    bool tellClash(qint32 rn, const SecurityCard& now, const QString& text);
    // After the archive was read again under a card being typed: the fields the user left show the
    // record as stored now.
    void showStoredUntyped();
    void datPrimaryRS_Reposition();
    // Another copy or a command deleted the security on screen: the archive read again, the record
    // that followed it shown, and the message that says so (`notStored`: what was typed and lost,
    // empty when nothing was).
    // `target`: a record the card was moving to, gone, in place of the one on screen.
    QString dropGoneSecurity(const QString& notStored, std::optional<qint32> target = std::nullopt);
    // Before a window on the card's security opens: one another copy deleted is told and the card moves
    // on as after a deletion; false then.
    bool securityStillStored();
    // The card of a record as the file holds it now, for its fill; a security gone, a failure that
    // IsRecordGone tells.
    Result readCard(qint32 rn);
    // After a change of the archive's securities (FollowSecurityChanges): a deletion as followDeletion,
    // else the keys read again.
    void followChanges(bool deleted);
    // Says what the security's deletion did to the card; met at the card's own step, the other windows
    // learn it (TellSecurityGone).
    void tellGone(const QString& text);
    // After the card read the archive again at its own step: what another copy changed since `before`
    // (a security made, renamed, moved or deleted; `changed`: one renamed or moved found already) is
    // sent to the other windows (AnnounceChangeFound).
    void announceFound(const QList<ArchiveCard>& before, bool changed = false);
    // After a deletion of securities (QuoteChanges::securitiesDeleted): the card stored when typed,
    // then the archive read again, the window on its record or on the one that followed it.
    void followDeletion();
    // The archive read afresh into records_; a failure when it cannot be read,
    // but right after a write records_ as written.
    RecordKeys readKeys();
    // Says, when the archive could not be read after a write, that the write (`done`) stands.
    void tellIfNotReadAfterWrite(const QString& done);
    // At an activation after another copy changed the file: the archive read again, a card being typed
    // kept as it stands, one not typed shown as stored; what changed is sent to the other windows.
    void readAgainAfterAnotherCopy();

    QList<ArchiveCard> records_; // the archive as read, in its order
    FileReading fileRead_;       // the file as records_ was read
    bool written_ = false;       // records_ holds a write the file has and the next read must show
    QString notReadAfterWrite_;  // why the read after a write failed, until said
    SecurityCard shown_; // the card as shown, to tell whether the user changed it
    SecurityCard read_;  // the card as the file held it then, to tell whether another copy changed it
    bool followingDeletion_ = false; // the card stays open, and says where it is now
    bool listedChanged_ = false; // a move read its card renamed or moved by another copy
    qint32 madeCurrent_ = 0;     // the record the card last made current
};
