#pragma once
// The store of a record a window read earlier and the user edited: only the fields the user changed
// are written, so that what another copy stored meanwhile in the others stays. A field the user
// changed that another copy changed too since the window read it is not written over in silence: that
// save stores nothing of the record, and the window shows the field as the file holds it now, with
// the user's other changes as typed, for a second save to store.

#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

struct EditedField {
    QString column;
    QString label;  // as the window shows it beside the field, for the message
    QVariant read;  // the file's value when the window read the record
    // What to store when the user changed the field; none when the user did not touch it.
    std::optional<QVariant> value;
    QString typed;  // the user's change as the window shows it, quoted by the message (empty: none)
    // The form the window stores the field's values in (trimmed, one blank when empty, ...): two values
    // alike in it are the same to the window, so another copy's save that changed only the form changed
    // nothing. None: the values as stored.
    std::function<QVariant(const QVariant&)> form = nullptr;
    // A field the window works out from the others (a type word from percentages): given the values the
    // record holds once the write is done, in the order given, and its own stored value, what it must
    // hold. It is written whenever that differs, never typed and never a clash.
    std::function<QVariant(const QVariantList& merged, const QVariant& stored)> derive = nullptr;
};

struct EditedFieldsStore {
    // A failure stores nothing; IsRecordGone (core/statement.h) tells a record no longer in the file.
    Result result;
    // The fields as the file holds them now, after the write, in the order given (on a success).
    QVariantList now;
    // The fields the user and another copy both changed (their places in the order given): nothing
    // of the record was stored.
    QList<int> clashes;
    bool stored() const { return result.ok() && clashes.isEmpty(); }
    // Whether the window shows field `i` as the file holds it now: after a store every field; after
    // clashes every field but the user's other changes, which stay as typed.
    bool showsStored(const QList<EditedField>& fields, int i) const;
};

// Whether two values of a field are the same as stored (a Null only equals a Null; numbers by value).
bool SameStoredValue(const QVariant& a, const QVariant& b);

// Stores, in one transaction, the changed `fields` of the row of `table` whose RN is `rn`, after
// reading them all: unless another copy changed one of them since it was read (`clashes`). `settle`:
// for a save that stores every field in its form, the untouched ones too, as the file holds them now
// so formed (another copy's values stay).
EditedFieldsStore StoreEditedFields(QSqlDatabase db, const QString& table, qint32 rn, const QList<EditedField>& fields,
                                    bool settle = false);

// What the window says when a store met `clashes`: the record ("il titolo ALFA", "il Portafoglio
// "Pensione"") and each field by its label, with what was typed there.
QString ChangedMeanwhileText(const QString& record, const QList<EditedField>& fields, const QList<int>& clashes);
