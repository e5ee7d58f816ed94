#pragma once
// The rules of the securities archive window: its order, its kind and basket lists, and the
// storing of one security's card.

#include "archive/datagrid.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

// The archive's order: kind, basket, name (and the key, so equal names keep one order).
inline constexpr char ArchiveOrder[] = "Tipo, Paniere, Nome, RN";

// One security of the archive as the quote editor steps through them.
struct ArchiveSecurity {
    qint32 rn = 0;
    QString nome, paniere, tipo;
    bool operator==(const ArchiveSecurity&) const = default;
};
// Every security in the archive's order; nullopt when the table could not be read (`failure`, when
// given, then says why), never an empty archive.
std::optional<QList<ArchiveSecurity>> ListArchiveSecurities(QSqlDatabase db, QString* failure = nullptr);
// Where security `rn` stands in `list`; -1 when it is not there.
int IndexOfSecurity(const QList<ArchiveSecurity>& list, qint32 rn);
// One security as the archive lists it (a Null field stays a null text); nullopt when there is no such
// security, or when it could not be read (`failure`, when given, says why).
std::optional<ArchiveSecurity> ReadArchiveSecurity(QSqlDatabase db, qint32 rn, QString* failure = nullptr);

// The security now in the place of `gone` (as the archive listed it before its deletion) in the
// archive's order: the first listed after it, else the last before it; 0 when the archive lists none.
// Without `gone`, the archive's first. Every window on a deleted security moves to that one.
struct ArchiveStep {
    Result result;
    qint32 rn = 0;
};
ArchiveStep ArchiveSecurityInPlace(QSqlDatabase db, const std::optional<ArchiveSecurity>& gone);
const QStringList& SecurityKinds();   // the four kinds, "TITOLO" first
const QStringList& SecurityBaskets(); // the 39 baskets offered, "Mib 30" first

// The fields of the card, in this order.
inline constexpr std::array<const char*, 10> SecurityCardFields = {
    "Nome", "Paniere", "Tipo", "Commento", "Ticker1", "Ticker2", "Ticker3", "Ticker4", "Ticker5", "Ticker6"};

// The values to store, one per field of SecurityCardFields (Null leaves the field without a value).
using SecurityCard = std::array<QVariant, SecurityCardFields.size()>;

// The card as "&Aggiorna" stores it: every text trimmed, one blank when empty, but the basket and
// Ticker3 as typed (empty: no value).
SecurityCard CleanedSecurityCard(const SecurityCard& typed);
// Field i of SecurityCardFields so cleaned.
QVariant CleanedCardField(size_t i, const QVariant& typed);

// One security of the archive window: its key and its card as stored.
struct ArchiveCard {
    qint32 rn = 0;
    SecurityCard card;
};
// Every security's card in the archive's order; nullopt when the table could not be read (`failure`,
// when given, then says why).
std::optional<QList<ArchiveCard>> ReadArchiveCards(QSqlDatabase db, QString* failure = nullptr);
// One security's card as the file holds it now; nullopt when there is no such security, or when it
// could not be read (`failure`, when given, says why).
std::optional<ArchiveCard> ReadArchiveCard(QSqlDatabase db, qint32 rn, QString* failure = nullptr);
// The name the security chooser's tree lists security `rn` under, for a message about a pick of it;
// empty when the loaded tree lists none.
QString ListedSecurityName(qint32 rn);

struct StoredSecurity {
    Result result;
    qint32 rn = 0;
};
// Adds a security with the card; gives its RN. A card the window read is stored through
// StoreEditedFields (core/editedfields.h), its changed fields only.
StoredSecurity AddSecurityCard(QSqlDatabase db, const SecurityCard& card);

// Every column of Titoli in the table's order for the securities grid: written back to Titoli by
// RN, which is locked and hidden. A number cell cannot be emptied. nullopt when the columns could not
// be read (`failure`, when given, then says why), never an empty list for a failed read.
std::optional<QList<GridColumn>> SecuritiesGridColumns(QSqlDatabase db, QString* failure = nullptr);
