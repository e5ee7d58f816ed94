/*
 * Stores the edited fields of a record by reading, checking and writing in one transaction, and
 * words the message for fields changed elsewhere. StoreEditedFields reads the listed columns and
 * compares each typed value with the file's value and with the value the window read, both in the
 * field's form. It collects the clashes, works out the derived fields from the merged row, and
 * writes only the columns that differ in one UPDATE. SameStoredValue is the equality used at each
 * step, and ChangedMeanwhileText turns the clashes into the window's message.
 */
#include "core/editedfields.h"
#include "core/database.h"
#include "core/statement.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
bool isNumber(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A long typed text quoted in full would bury the message.
QString quoted(const QString& text) {
    constexpr int longest = 60;
    // A text of 75 characters keeps its first 60, with one closing mark added before the quote.
    return QLatin1Char('"') + (text.size() > longest ? text.left(longest) + QChar(0x2026) : text) + QLatin1Char('"');
}
} // namespace

bool SameStoredValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // 2 and 2.0 are equal here. A string and a number fall through to text, so "5" equals 5.
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

bool EditedFieldsStore::showsStored(const QList<EditedField>& fields, int i) const {
    // After a failure, as after clashes, the fields the user did not touch and the clashing fields
    // show the file's value, and the other typed ones stay.
    return stored() || !fields[i].value || clashes.contains(i);
}

EditedFieldsStore StoreEditedFields(QSqlDatabase db, const QString& table, qint32 rn, const QList<EditedField>& fields,
                                    bool settle) {
    EditedFieldsStore out;
    // The read and the write under one lock: no copy can change the row between the check and the write.
    Transaction t(db);
    if (!t.begun()) {
        out.result = t.begun();
        return out;
    }
    QStringList columns;
    for (const EditedField& f : fields)
        columns << f.column;
    QSqlQuery q(db);
    // The columns come in the field order, so q.value(i) matches fields[i].
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE RN = ?").arg(columns.join(QStringLiteral(", ")), table));
    if (out.result = RunStatement(q, {rn}); !out.result)
        return out;
    if (!q.next()) {
        out.result = Result::failure(RecordGoneFailure());
        return out;
    }
    QStringList sets;
    QVariantList values;
    // The record as it will stand once written, for the fields worked out from the others.
    QVariantList merged;
    for (int i = 0; i < fields.size(); ++i) {
        const EditedField& f = fields[i];
        const auto formed = [&f](const QVariant& v) { return f.form ? f.form(v) : v; };
        out.now << q.value(i);
        merged << out.now[i];
        // Derived fields wait for the second pass. An untouched field is skipped unless settle
        // rewrites it in its form.
        if (f.derive || (!f.value && !(settle && f.form)))
            continue;
        const QVariant value = f.value ? *f.value : formed(out.now[i]);
        merged[i] = value;
        // No write and no clash when the file already holds this value, even if another copy
        // stored it.
        if (SameStoredValue(out.now[i], value))
            continue; // stored so already
        // Judged in the field's form: with a trimming form, a value read as " ABC" and now stored
        // as "ABC" is no clash.
        if (f.value && !SameStoredValue(formed(out.now[i]), formed(f.read)))
            out.clashes << i;
        sets << f.column + QStringLiteral(" = ?");
        values << value;
    }
    // Ends the read before the update runs on the same connection.
    q.finish();
    for (int i = 0; i < fields.size(); ++i) {
        if (!fields[i].derive)
            continue;
        // merged now holds every typed and settled value, so the derivation sees the record as it
        // will be written.
        merged[i] = fields[i].derive(merged, out.now[i]);
        if (SameStoredValue(out.now[i], merged[i]))
            continue;
        sets << fields[i].column + QStringLiteral(" = ?");
        values << merged[i];
    }
    // A single clash keeps the other changes unwritten too.
    if (!out.clashes.isEmpty() || sets.isEmpty())
        return out; // nothing to write; the transaction ends without a change
    // The record's number goes last, for the WHERE placeholder.
    values << rn;
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE RN = ?").arg(table, sets.join(QStringLiteral(", "))));
    if (out.result = RunRecordUpdate(update, values); !out.result)
        return out;
    if (out.result = t.commit(); !out.result)
        return out;
    // now takes the written values only after the commit succeeds.
    out.now = merged;
    return out;
}

QString ChangedMeanwhileText(const QString& record, const QList<EditedField>& fields, const QList<int>& clashes) {
    QStringList named;
    for (int i : clashes) {
        const EditedField& f = fields[i];
        named << (f.typed.isEmpty() ? f.label : QStringLiteral("%1, qui digitato %2").arg(f.label, quoted(f.typed)));
    }
    // The closing words follow the count: one clash is named in the singular, more in the plural.
    return QStringLiteral("%1 è stato modificato da un'altra finestra o da un'altra copia del programma dopo che la "
                          "finestra lo aveva letto: %2. "
                          "Nulla è stato memorizzato: la finestra mostra %3 ora, con le altre modifiche digitate; "
                          "salvando di nuovo, quanto mostra sarà memorizzato.")
        .arg(record, named.join(QStringLiteral("; ")),
             clashes.size() == 1 ? QStringLiteral("quel campo come è memorizzato")
                                 : QStringLiteral("quei campi come sono memorizzati"));
}
