#include "archive/datagrid.h"
#include "core/activeportfolio.h"
#include "core/datawork.h"
#include "core/lockwait.h"
#include "core/statement.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/numbertext.h"
#include "core/typeddate.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <cmath>
#include <limits>

namespace {
Result failure(int number, const QString& description) {
    return Result::failure(QString::number(number) + QLatin1Char(' ') + description);
}

// The engine's failure in the program's words, without the engine's number, which tells a user
// nothing.
Result engineFailure(const QSqlError& e) {
    return Result::failure(StatementErrorText(e));
}

// A write refused for a fault of the file rather than of the row (another copy holds it, it cannot be
// written, the disk is full) or because other work holds the connection: what was typed stays, to be
// stored when the row is left again.
bool refusedForNow(const Result& r) {
    return !r && (IsFileFailureText(r.error()) || r.error() == BusyWithOtherWorkText());
}

// Writes made from events turned inside other work would join that work's transaction.
Result writableNow() {
    return InsideWorkTurn() ? Result::failure(BusyWithOtherWorkText()) : Result::success();
}

bool HeldInLong(double v) {
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

QString EmptiedCellText(const QString& column) {
    return QStringLiteral("Valore mancante per %1: la cella non può restare vuota").arg(column);
}

Result mismatch(const QString& column, const QString& typed) {
    return failure(TypeMismatchNumber,
                   QStringLiteral("Tipo non corrispondente: \"%1\" non è un valore di %2.").arg(typed, column));
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A typed value as the column stores it; nullopt when it is not of the column's kind. Empty text is
// Null for every kind but text.
std::optional<QVariant> storedValue(ColumnKind kind, const QString& typed) {
    if (kind == ColumnKind::Text)
        return QVariant(typed);
    if (typed.trimmed().isEmpty())
        return QVariant();
    switch (kind) {
    case ColumnKind::Number:
        if (const auto n = ReadTypedNumber(typed))
            return QVariant(*n);
        return std::nullopt;
    case ColumnKind::Date:
        if (const auto d = GridDate(typed))
            return QVariant(*d);
        return std::nullopt;
    case ColumnKind::YesNo:
        if (const auto b = GridYesNo(typed))
            return QVariant(*b);
        return std::nullopt;
    case ColumnKind::Text:
        break;
    }
    return QVariant(typed);
}

// " Like " on a typed pattern: the typed "%", "_" and "\" stand for themselves, "*" and "?" are
// the wildcards.
QString likePattern(const QString& typed) {
    QString out;
    for (const QChar c : typed) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('_');
        else
            out += c;
    }
    return out;
}

const QStringList& comparisonOperators() {
    static const QStringList ops = {QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<="),
                                    QStringLiteral(">"), QStringLiteral("<"),  QStringLiteral("<>")};
    return ops;
}
} // namespace

QString ColumnShownName(const GridColumn& column) {
    QString caption = column.caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    caption = caption.trimmed();
    return caption.isEmpty() ? column.field : caption;
}

QString KeptForNowText() {
    return QStringLiteral(": la riga non è stata memorizzata; i valori digitati restano nella griglia, per riprovare");
}

std::optional<QString> GridDate(const QString& text) {
    static const QRegularExpression shape(QStringLiteral(R"(^\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{2}|\d{4})\s*$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900; // the two-digit years of the usual regional window
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return DbDate(d);
}

std::optional<int> GridYesNo(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("-1") || t == QLatin1String("true") || t == QLatin1String("vero") ||
        t == QStringLiteral("sì") || t == QLatin1String("si") || t == QLatin1String("1"))
        return -1;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("falso") ||
        t == QLatin1String("no"))
        return 0;
    return std::nullopt;
}

FilterSql BuildFilterSql(const FilterConditions& conditions, const QList<GridColumn>& columns) {
    FilterSql out;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const FilterCondition& c = conditions[i];
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [&](const GridColumn& g) { return g.field == c.column; });
        if (column == columns.end()) {
            out.result = failure(UnknownColumnNumber, QStringLiteral("Colonna sconosciuta: %1.").arg(c.column));
            return out;
        }
        QString condition;
        if (c.op.trimmed().compare(QLatin1String("Like"), Qt::CaseInsensitive) == 0) {
            condition = quoted(column->field) + QStringLiteral(" LIKE ? ESCAPE '\\'");
            out.values << likePattern(c.value);
        } else if (comparisonOperators().contains(c.op)) {
            const std::optional<QVariant> v = storedValue(column->kind, c.value);
            if (!v || v->isNull()) {
                out.result = mismatch(column->field, c.value);
                return out;
            }
            condition = quoted(column->field) + QLatin1Char(' ') + c.op + QStringLiteral(" ?");
            out.values << *v;
        } else {
            out.result = failure(TypeMismatchNumber, QStringLiteral("Operatore sconosciuto: %1.").arg(c.op));
            return out;
        }
        if (i > 0)
            out.sql += c.joiner.compare(QLatin1String("Or"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" OR ")
                                                                                        : QStringLiteral(" AND ");
        out.sql += condition;
    }
    return out;
}

DataGridModel::DataGridModel(QSqlDatabase db, GridQuery query, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), db_(db), query_(std::move(query)), columns_(std::move(columns)) {}

int DataGridModel::columnOf(const QString& field) const {
    for (qsizetype i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

FilterFields DataGridModel::filterFields() const {
    FilterFields out;
    for (const GridColumn& c : columns_)
        out.append({c.field, c.kind});
    return out;
}

Result DataGridModel::run(const QList<FilterSql>& filters, const QString& sortField, bool descending, bool keepTyped) {
    QString sql = QStringLiteral("SELECT * FROM (") + query_.select;
    if (!query_.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + query_.where;
    sql += QStringLiteral(") AS grid");
    QVariantList values = query_.whereValues;
    QStringList conditions;
    for (const FilterSql& f : filters) {
        conditions << QLatin1Char('(') + f.sql + QLatin1Char(')');
        values += f.values;
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    QStringList order;
    if (!sortField.isEmpty())
        order << quoted(sortField) + (descending ? QStringLiteral(" DESC") : QString());
    if (!query_.defaultOrder.isEmpty())
        order << query_.defaultOrder;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));

    const LockRefusalScope step; // one wait for the file's count and the rows
    // Filtered, the rows read are not all those the mark covers: the mark reads them itself.
    const bool markRead = readRowsMark_ && filters.isEmpty();
    fileRead_.begin(db_, markRead);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return engineFailure(q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return engineFailure(q.lastError());
    QList<int> positions;
    const QSqlRecord record = q.record();
    for (const GridColumn& c : columns_) {
        const int at = record.indexOf(c.field);
        if (at < 0)
            return failure(UnknownColumnNumber, QStringLiteral("Colonna sconosciuta: %1.").arg(c.field));
        positions << at;
    }
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(positions.size());
        for (int at : positions)
            row << q.value(at);
        rows << row;
    }
    if (q.lastError().isValid())
        return engineFailure(q.lastError());
    if (markRead)
        fileRead_.rowsRead(readRowsMark_(rows));

    const Held had = held();
    const QHash<int, int> typedTo =
        keepTyped ? placeTyped(rows, typedCell_ ? typedCell_() : QModelIndex()) : QHash<int, int>();
    const auto moved = [&typedTo](const auto& byRow) {
        std::remove_cvref_t<decltype(byRow)> to;
        for (auto it = byRow.constBegin(); it != byRow.constEnd(); ++it)
            if (typedTo.contains(it.key()))
                to.insert(typedTo[it.key()], it.value());
        return to;
    };
    const QScopedValueRollback again(readingAgain_, keepTyped);
    beginResetModel();
    rows_ = std::move(rows);
    edits_ = moved(edits_);
    heldHooks_ = moved(heldHooks_);
    newRows_ = moved(newRows_);
    QSet<int> keptForNow;
    for (const int row : std::as_const(keptForNow_))
        if (typedTo.contains(row))
            keptForNow.insert(typedTo[row]);
    keptForNow_ = keptForNow;
    gone_.clear();
    filters_ = filters;
    sortField_ = sortField;
    descending_ = descending;
    fileRead_.done();
    endResetModel();
    Q_EMIT queried();
    tellIfSettled(had);
    return Result::success();
}

QHash<int, int> DataGridModel::placeTyped(QList<QVariantList>& rows, const QModelIndex& typing) const {
    QList<int> typed = editedRows();
    for (auto it = newRows_.constBegin(); it != newRows_.constEnd(); ++it)
        if (!typed.contains(it.key()))
            typed << it.key();
    // A cell being typed is a value left in its row: a record the filters now leave out keeps its row,
    // where its write stores the text or says why not. Only a record the file no longer holds goes.
    const int typingRow = typing.isValid() && typing.row() < rows_.size() && !typed.contains(typing.row())
                              ? typing.row()
                              : -1;
    if (typingRow >= 0)
        typed << typingRow;
    std::sort(typed.begin(), typed.end());
    QHash<int, int> to;
    if (typed.isEmpty())
        return to;
    const int keyAt = keyColumn();
    QHash<QString, int> read;
    for (qsizetype i = 0; keyAt >= 0 && i < rows.size(); ++i)
        read.insert(rows[i][keyAt].toString(), static_cast<int>(i));
    // A number the file hands out again may name another record now: the typed row is the record read
    // again only where the fields that name it with its number are still those it was typed on.
    const auto sameRecord = [&](int row, int at) {
        return std::all_of(identity_.cbegin(), identity_.cend(), [&](const QString& field) {
            const int column = columnOf(field);
            return column < 0 || rows_[row][column] == rows[at][column];
        });
    };
    QList<int> unlisted, started;
    for (const int row : std::as_const(typed)) {
        const QVariant key = isNewRow(row) ? QVariant() : rowKey(row);
        const auto at = key.isValid() ? read.constFind(key.toString()) : read.constEnd();
        if (isNewRow(row))
            started << row;
        else if (at != read.constEnd() && sameRecord(row, *at))
            to.insert(row, *at);
        else if (row != typingRow || recordStored(row, typing.column()))
            unlisted << row;
    }
    // A record the file no longer lists keeps its place, as read, until its user leaves it: the write
    // then tells it gone with what was typed.
    for (const int row : std::as_const(unlisted)) {
        const int at = std::min(row, static_cast<int>(rows.size()));
        rows.insert(at, rows_[row]);
        for (auto it = to.begin(); it != to.end(); ++it)
            if (it.value() >= at)
                ++it.value();
        to.insert(row, at);
    }
    // The records started and not stored yet stay below the stored ones, in their order.
    for (const int row : std::as_const(started)) {
        to.insert(row, static_cast<int>(rows.size()));
        rows.append(rows_[row]);
    }
    return to;
}

bool DataGridModel::recordStored(int row, int column) const {
    const GridColumn& g = columns_[column];
    const int key = columnOf(g.keyField);
    if (!g.editable() || key < 0)
        return true;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?%3")
                       .arg(quoted(g.table), quoted(g.keyColumn.isEmpty() ? g.keyField : g.keyColumn),
                            identityCondition())))
        return true;
    q.addBindValue(rows_[row][key]);
    bindIdentity(q, row);
    return !q.exec() || q.next() || q.lastError().isValid();
}

Result DataGridModel::select() {
    return run({}, QString(), false);
}

Result DataGridModel::requery() {
    return run(filters_, sortField_, descending_, true);
}

Result DataGridModel::sortBy(const QString& field, bool descending) {
    const int column = columnOf(field);
    if (column < 0)
        return failure(UnknownColumnNumber, QStringLiteral("Colonna sconosciuta: %1.").arg(field.trimmed()));
    return run(filters_, columns_[column].field, descending);
}

Result DataGridModel::addFilter(const FilterConditions& conditions) {
    if (conditions.isEmpty())
        return Result::success();
    FilterSql f = BuildFilterSql(conditions, columns_);
    if (!f.result)
        return f.result;
    QList<FilterSql> filters = filters_;
    filters << f;
    return run(filters, sortField_, descending_);
}

QList<Result> DataGridModel::commitRows(const QList<int>& rows, bool settling) {
    // One step for the user: the held checks' reads and the write wait for another copy once.
    const LockRefusalScope step;
    const Held had = held();
    QList<Result> results;
    QList<Write> writes;
    for (const int row : rows) {
        results << Result::success();
        // Values typed in while other work held the data are checked now, before they are written; a
        // value the check refuses was told and goes. Left, the row's other values stay for the next try.
        if (heldHooks_.contains(row) && !InsideWorkTurn() && !runHeldHooks(row) && !settling) {
            results.last() = Result::failure(QString());
            continue;
        }
        if (keptForNow_.remove(row) && !settling) {
            results.last() = Result::failure(QString()); // told as its value was typed
            continue;
        }
        const auto pending = edits_.constFind(row);
        if (pending == edits_.constEnd())
            continue;
        Write w{results.size() - 1, row, *pending, {}, {}, isNewRow(row)};
        if (w.adding) {
            w.values = newRowValues(row, w.changes);
            // Incomplete, the record stays in the grid to be completed; refused, it goes.
            if (const Result r = typedRequired(w.values); !r) {
                results.last() = r;
                continue;
            }
            Result r = Result::success();
            if (insertCheck_ && !insertCheck_(w.values))
                r = Result::failure(QString()); // told already
            else
                r = requiredGiven(w.values);
            if (!r) {
                results.last() = r;
                w.done = true;
            }
        }
        writes << w;
    }

    // Every row first, then what is worked out from the file as they leave it, in one transaction. A
    // row whose worked-out values are refused is left out and the others written again without it.
    bool again = false;
    const auto attempt = [&]() -> Result {
        again = false;
        committed_.clear();
        Transaction transaction(db_);
        if (!transaction.begun())
            return transaction.begun();
        QList<Write*> written, waiting;
        for (Write& w : writes) {
            w.more.clear();
            if (!w.done)
                waiting << &w;
        }
        // A row refused for itself may be waiting for another row of the same write (the day another
        // row moves away from): it is tried again after the others, as long as a pass stores one more.
        for (bool progress = true; progress && !waiting.isEmpty();) {
            progress = false;
            QList<Write*> refused;
            for (Write* w : std::as_const(waiting)) {
                Savepoint unit(db_, QStringLiteral("grid_row"));
                if (!unit.begun())
                    return unit.begun();
                Result r = w->adding ? insertNewRow(w->row, w->values) : updateRow(w->row, w->changes, &w->gone);
                if (const GoneOwner owner = GoneOwnerOf(r); owner != GoneOwner::None) {
                    // The security or portfolio went: nothing of the row can be stored, now or later.
                    r = ownerGoneFailure(owner, w->row, w->changes);
                    w->gone = !w->adding;
                    w->done = true;
                    results[w->at] = r;
                    continue;
                }
                if (!r) {
                    if (refusedForNow(r))
                        return r;
                    // The unit is undone, the other rows go on.
                    results[w->at] = w->gone ? r : rowRefused(*w, r);
                    if (w->gone)
                        w->done = true;
                    else
                        refused << w;
                    continue;
                }
                if (const Result kept = unit.commit(); !kept)
                    return kept;
                results[w->at] = Result::success();
                written << w;
                progress = true;
            }
            waiting = refused;
        }
        for (Write* w : std::as_const(waiting))
            w->done = true;
        for (Write* w : std::as_const(written)) {
            if (!afterWrite_)
                break;
            Result r = afterWrite_(w->row, w->changes, w->more);
            if (r && !w->more.isEmpty())
                r = updateRow(w->row, w->more, nullptr, false); // the row just written is this write's own
            if (!r) {
                if (!refusedForNow(r)) {
                    results[w->at] = rowRefused(*w, r);
                    w->done = true;
                    again = true;
                }
                return r;
            }
        }
        return transaction.commit();
    };
    Result all = writableNow();
    if (all && std::any_of(writes.cbegin(), writes.cend(), [](const Write& w) { return !w.done; })) {
        do
            all = attempt();
        while (again);
        if (all)
            runCommitted();
    }
    committed_.clear();

    QList<int> dropped; // refused new records, taken out once every row is settled
    QStringList changedTables;
    for (Write& w : writes) {
        Result& r = results[w.at];
        if (!w.done && !all)
            r = refusedForNow(all) ? Result::failure(all.error() + KeptForNowText()) : all;
        if (!r && r.error().endsWith(KeptForNowText())) {
            if (w.adding)
                clearNewKey(w.row); // the insert was rolled back with the write
            continue; // what was typed stays, for another try
        }
        const int row = w.row;
        edits_.remove(row);
        heldHooks_.remove(row);
        if (r) {
            for (const QHash<int, QVariant>* values : {&w.changes, &w.more})
                for (auto it = values->constBegin(); it != values->constEnd(); ++it)
                    rows_[row][it.key()] = it.value();
            if (!w.adding)
                showInRowsOfSameRecord(row, w.changes);
        }
        if (w.adding) {
            newRows_.remove(row);
            if (!r) {
                dropped << row;
                continue;
            }
        }
        if (w.gone)
            gone_.insert(row);
        if (r) {
            const auto changed = [&changedTables](const QString& table) {
                if (!table.isEmpty() && !changedTables.contains(table))
                    changedTables << table;
            };
            // A new record is one INSERT into its table, the values typed in it among its columns.
            if (w.adding)
                changed(insertTable_);
            else
                for (auto it = w.changes.constBegin(); it != w.changes.constEnd(); ++it)
                    changed(columns_[it.key()].table);
            for (auto it = w.more.constBegin(); it != w.more.constEnd(); ++it)
                changed(columns_[it.key()].table);
        }
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    // The marked row below stays where it is: the rows under a refused record move up to it.
    std::sort(dropped.begin(), dropped.end(), std::greater<int>());
    for (const int row : std::as_const(dropped))
        removeShownRow(row);
    tellIfSettled(had);
    if (!changedTables.isEmpty())
        Q_EMIT stored(changedTables);
    return results;
}

void DataGridModel::showInRowsOfSameRecord(int row, const QHash<int, QVariant>& written) {
    const QModelIndex typing = typedCell_ ? typedCell_() : QModelIndex();
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const GridColumn& g = columns_[it.key()];
        const int key = columnOf(g.keyField);
        if (g.table.isEmpty() || key < 0 || rows_[row][key].isNull())
            continue;
        const QVariant& record = rows_[row][key];
        const auto keyColumnOf = [](const GridColumn& c) { return c.keyColumn.isEmpty() ? c.keyField : c.keyColumn; };
        for (int c = 0; c < columns_.size(); ++c) {
            const GridColumn& shown = columns_[c];
            const int shownKey = columnOf(shown.keyField);
            if (shown.table != g.table || shown.column != g.column || keyColumnOf(shown) != keyColumnOf(g) || shownKey < 0)
                continue;
            for (int r = 0; r < rows_.size(); ++r) {
                // A value typed there, kept or being typed, stays as typed.
                if (r == row || isNewRow(r) || gone_.contains(r) || cellChanged(r, c) ||
                    (typing.row() == r && typing.column() == c) || rows_[r][shownKey] != record || rows_[r][c] == it.value())
                    continue;
                rows_[r][c] = it.value();
                Q_EMIT dataChanged(index(r, c), index(r, c));
            }
        }
    }
}

Result DataGridModel::updateRow(int row, const QHash<int, QVariant>& values, bool* gone, bool identity) {
    // One UPDATE per table and key, in the order the columns stand.
    struct Target {
        QString table, keyField, keyColumn;
        QStringList columns;
        QVariantList values;
    };
    QList<Target> targets;
    for (int c = 0; c < columns_.size(); ++c) {
        if (!values.contains(c))
            continue;
        const GridColumn& g = columns_[c];
        auto t = std::find_if(targets.begin(), targets.end(),
                              [&](const Target& x) { return x.table == g.table && x.keyField == g.keyField; });
        if (t == targets.end()) {
            targets.append({g.table, g.keyField, g.keyColumn.isEmpty() ? g.keyField : g.keyColumn, {}, {}});
            t = targets.end() - 1;
        }
        t->columns << quoted(g.column) + QStringLiteral(" = ?");
        t->values << values.value(c);
    }
    for (const Target& t : targets) {
        const int keyColumn = columnOf(t.keyField);
        if (keyColumn < 0)
            return failure(UnknownColumnNumber, QStringLiteral("Colonna sconosciuta: %1.").arg(t.keyField));
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                      .arg(quoted(t.table), t.columns.join(QStringLiteral(", ")), quoted(t.keyColumn),
                           identity ? identityCondition() : QString()));
        for (const QVariant& v : t.values)
            q.addBindValue(v);
        q.addBindValue(rows_[row][keyColumn]);
        if (identity)
            bindIdentity(q, row);
        if (!q.exec())
            return engineFailure(q.lastError());
        // Another copy deleted the record since it was read: nothing of the row is written. Gone
        // with its security or portfolio, it is told as that, once, with where the window goes.
        if (q.numRowsAffected() == 0) {
            if (const Result owners = ownersStored(row, t.table); GoneOwnerOf(owners) != GoneOwner::None)
                return owners;
            if (gone)
                *gone = true;
            return Result::failure(goneText(row, values));
        }
    }
    return Result::success();
}

QString DataGridModel::identityCondition() const {
    QString condition;
    for (const QString& field : identity_)
        if (columnOf(field) >= 0)
            condition += QStringLiteral(" AND %1 IS ?").arg(quoted(field));
    return condition;
}

void DataGridModel::bindIdentity(QSqlQuery& query, int row) const {
    for (const QString& field : identity_)
        if (const int column = columnOf(field); column >= 0)
            query.addBindValue(rows_[row][column]);
}

QString DataGridModel::rowName(int row) const {
    return rowName_ ? rowName_(row) : QStringLiteral("la riga %1").arg(row + 1);
}

QString DataGridModel::notStoredText(const QHash<int, QVariant>& changes, const QString& ofRow) const {
    // Values the program works out (a locked column written with the row) are no typed values.
    const auto typed = std::count_if(changes.keyBegin(), changes.keyEnd(), [this](int c) { return !columns_[c].locked; });
    const QString of = ofRow.isEmpty() ? QString() : QStringLiteral(" per ") + ofRow;
    return typed > 1 ? QStringLiteral("i valori digitati%1 non sono stati memorizzati").arg(of)
                     : QStringLiteral("il valore digitato%1 non è stato memorizzato").arg(of);
}

QString DataGridModel::goneText(int row, const QHash<int, QVariant>& changes) const {
    return QStringLiteral("%1 non è più %2: %3.").arg(rowName(row), rowsKeptIn_, notStoredText(changes));
}

QString DataGridModel::typedValueGoneText(int row, int column) const {
    const QHash<int, QVariant> typed{{column, QVariant()}};
    // A member whose security was deleted is not merely out of its portfolio: told as its write
    // would tell it.
    if (const GoneOwner owner = GoneOwnerOf(ownersStored(row, columns_[column].table)); owner != GoneOwner::None)
        return RecordGoneText(ownerNameOf(owner, row), notStoredText(typed));
    return goneText(row, typed);
}

Result DataGridModel::ownersStored(int row, const QString& table) const {
    QVariantMap stored;
    for (int c = 0; c < columns_.size(); ++c)
        stored.insert(columns_[c].field, rows_[row][c]);
    return OwnersStored(db_, table, stored);
}

QString DataGridModel::ownerNameOf(GoneOwner owner, int row) const {
    const QString name = ownerName_ ? ownerName_(owner, row) : QString();
    if (!name.isEmpty())
        return name;
    return owner == GoneOwner::Portfolio ? QStringLiteral("il portafoglio") : QStringLiteral("il titolo");
}

Result DataGridModel::rowRefused(const Write& w, const Result& reason) const {
    if (reason.error().isEmpty())
        return reason; // told already
    QString text = reason.error();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (w.adding && newRecordRefusal_)
        text = newRecordRefusal_(w.values, text);
    // A refused new record goes; a stored row shows its stored values again.
    return Result::failure(text + QStringLiteral(": ") +
                           (w.adding ? QStringLiteral("il nuovo record non è stato memorizzato")
                                     : notStoredText(w.changes, rowName(w.row))));
}

Result DataGridModel::ownerGoneFailure(GoneOwner owner, int row, const QHash<int, QVariant>& changes) {
    const QString name = ownerNameOf(owner, row);
    if (owner == GoneOwner::Portfolio)
        ForgetGoneActivePortfolio(); // it may be the active one
    ownerGone_ = RecordGoneText(name, notStoredText(changes));
    goneOwner_ = owner;
    return Result::failure(ownerGone_);
}

bool DataGridModel::takeRowsGone() {
    if (!std::exchange(ownerGone_, QString()).isEmpty() && gone_.isEmpty())
        return true;
    if (gone_.isEmpty())
        return false;
    QList<int> gone = gone_.values();
    gone_.clear();
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    for (const int row : gone)
        if (row >= 0 && row < rows_.size() && !isNewRow(row))
            removeShownRow(row);
    return true;
}

void DataGridModel::keepForNow(int row, const QString& reason) {
    keptForNow_.insert(row);
    Q_EMIT refused(reason + KeptForNowText());
    // Only the action under way passes over the row: once its events are done, a leave writes it.
    QTimer::singleShot(0, this, [this] { keptForNow_.clear(); });
}

QList<int> DataGridModel::editedRows() const {
    QList<int> rows = edits_.keys();
    for (auto it = heldHooks_.constBegin(); it != heldHooks_.constEnd(); ++it)
        if (!rows.contains(it.key()))
            rows << it.key();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGridModel::discardEdits() {
    if (edits_.isEmpty() && heldHooks_.isEmpty() && newRows_.isEmpty())
        return;
    const Held had = held();
    beginResetModel();
    edits_.clear();
    heldHooks_.clear();
    keptForNow_.clear();
    QList<int> started = newRows_.keys();
    std::sort(started.begin(), started.end(), std::greater<int>());
    for (const int row : std::as_const(started))
        rows_.removeAt(row);
    newRows_.clear();
    endResetModel();
    tellIfSettled(had);
}

DataGridModel::Held DataGridModel::held() const {
    return {hasEdits(), newRows_.size()};
}

void DataGridModel::tellIfSettled(Held had) {
    if (newRows_.size() < had.started)
        Q_EMIT startedRecordsLeft();
    if (had.edits && !hasEdits())
        Q_EMIT editsSettled();
}

void DataGridModel::setInsert(QString table, std::function<QVariantMap()> defaults) {
    insertTable_ = std::move(table);
    insertDefaults_ = std::move(defaults);
}

void DataGridModel::startNewRow() {
    QVariantList row(columns_.size());
    const QVariantMap defaults = insertDefaults_ ? insertDefaults_() : QVariantMap();
    for (int c = 0; c < columns_.size(); ++c) {
        const GridColumn& g = columns_[c];
        const QString target = g.table == insertTable_ ? g.column : g.field;
        if (defaults.contains(target))
            row[c] = defaults.value(target);
    }
    // The marked row becomes the record being typed, and a marked row stands below it at once, for
    // the next record: the rows above and the current cell stay where they are.
    const int started = static_cast<int>(rows_.size());
    beginInsertRows({}, started + 1, started + 1);
    rows_.append(row);
    newRows_.insert(started, defaults);
    endInsertRows();
    Q_EMIT headerDataChanged(Qt::Vertical, started, started); // no longer marked "*"
}

int DataGridModel::pendingNewRow() const {
    int last = -1;
    for (auto it = newRows_.constBegin(); it != newRows_.constEnd(); ++it)
        last = std::max(last, it.key());
    return last;
}

QVariantMap DataGridModel::newRowValues(int row, const QHash<int, QVariant>& edits) const {
    QVariantMap values = newRows_.value(row);
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it)
        if (columns_[it.key()].table == insertTable_)
            values.insert(columns_[it.key()].column, it.value());
    return values;
}

// A cell the row needs that was never typed would take the table's default (a close of 0, say): every
// one missing is named at once, in the grid's order.
Result DataGridModel::typedRequired(const QVariantMap& values) const {
    QStringList missing;
    for (const GridColumn& c : columns_) {
        if (!c.required || !c.editable() || c.table != insertTable_)
            continue;
        const QVariant v = values.value(c.column);
        if (v.isNull() || v.toString().trimmed().isEmpty())
            missing << ColumnShownName(c);
    }
    if (missing.isEmpty())
        return Result::success();
    if (missing.size() == 1)
        return Result::failure(
            QStringLiteral("Manca il valore di %1: il nuovo record non è stato memorizzato.").arg(missing.first()));
    const QString last = missing.takeLast();
    return Result::failure(QStringLiteral("Mancano i valori di %1 e %2: il nuovo record non è stato memorizzato.")
                               .arg(missing.join(QStringLiteral(", ")), last));
}

Result DataGridModel::insertNewRow(int row, const QVariantMap& values) {
    // The security or portfolio the record belongs to, read in the write's own transaction.
    if (Result r = OwnersStored(db_, insertTable_, values); !r)
        return r;
    QStringList names, marks;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        names << quoted(it.key());
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db_);
    q.prepare(names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(insertTable_))
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quoted(insertTable_), names.join(QStringLiteral(", ")),
                                         marks.join(QStringLiteral(", "))));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return engineFailure(q.lastError());
    if (const int key = newKeyColumn(); key >= 0)
        rows_[row][key] = q.lastInsertId(); // the new key, where the grid shows it
    for (const QString& field : identity_) // and what names the row with it, as stored
        if (const int column = columnOf(field); column >= 0)
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                if (it.key().compare(field, Qt::CaseInsensitive) == 0)
                    rows_[row][column] = it.value();
    return Result::success();
}

int DataGridModel::newKeyColumn() const {
    for (const GridColumn& g : columns_)
        if (g.table == insertTable_ && !g.keyField.isEmpty())
            return columnOf(g.keyField);
    return -1;
}

void DataGridModel::clearNewKey(int row) {
    if (const int key = newKeyColumn(); key >= 0 && row >= 0 && row < rows_.size())
        rows_[row][key] = QVariant();
}

bool DataGridModel::newRowIncomplete(int row) const {
    return isNewRow(row) && !typedRequired(newRowValues(row, edits_.value(row))).ok();
}

// A field the table cannot store empty (NOT NULL without a default) is named before the insert,
// in the grid's caption where it shows it.
Result DataGridModel::requiredGiven(const QVariantMap& values) const {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(insertTable_))))
        return Result::success(); // the insert says what is wrong
    while (q.next()) {
        const QString name = q.value(1).toString();
        // A key the engine numbers itself is no field to type.
        const bool ownKey = q.value(5).toInt() > 0 && q.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        if (q.value(3).toInt() == 0 || !q.value(4).isNull() || ownKey)
            continue;
        bool given = false;
        for (auto it = values.constBegin(); it != values.constEnd() && !given; ++it)
            given = it.key().compare(name, Qt::CaseInsensitive) == 0 && !it.value().isNull() &&
                    !it.value().toString().trimmed().isEmpty();
        if (given)
            continue;
        QString caption = name;
        for (const GridColumn& c : columns_)
            if (c.table == insertTable_ && c.column.compare(name, Qt::CaseInsensitive) == 0)
                caption = ColumnShownName(c);
        return Result::failure(QStringLiteral("Manca il valore di %1: il nuovo record non è stato memorizzato.").arg(caption));
    }
    return Result::success();
}

int DataGridModel::keyColumn() const {
    QString key = deleteKey_;
    for (qsizetype c = 0; key.isEmpty() && c < columns_.size(); ++c)
        if (columns_[c].editable())
            key = columns_[c].keyField;
    return key.isEmpty() ? -1 : columnOf(key);
}

QVariant DataGridModel::rowKey(int row) const {
    if (isNewRow(row))
        return {};
    const int key = keyColumn();
    return key < 0 ? QVariant() : readValue(row, key);
}

QVariantList DataGridModel::rowRecord(int row) const {
    const QVariant key = rowKey(row);
    if (!key.isValid())
        return {};
    QVariantList record{key};
    for (const QString& field : identity_)
        if (const int column = columnOf(field); column >= 0)
            record << readValue(row, column);
    return record;
}

void DataGridModel::setDelete(QString table, QString keyColumn, QString keyField) {
    deleteTable_ = std::move(table);
    deleteKeyColumn_ = std::move(keyColumn);
    deleteKey_ = std::move(keyField);
}

void DataGridModel::abandonNewRow(int row) {
    if (isNewRow(row))
        removeShownRow(row); // what was typed in it goes with it
}

Result DataGridModel::deleteRecord(int row) {
    if (isNewRow(row)) {
        abandonNewRow(row); // not stored yet: dropping it is the whole delete
        return Result::success();
    }
    const int keyColumn = columnOf(deleteKey_);
    if (deleteTable_.isEmpty() || keyColumn < 0 || row < 0 || row >= rows_.size())
        return Result::success();
    if (const Result r = writableNow(); !r)
        return r;
    const LockRefusalScope step; // one wait for the deletion and what follows from it
    committed_.clear();
    bool gone = false;
    const Result deleted = [&]() -> Result {
        Transaction transaction(db_);
        if (!transaction.begun())
            return transaction.begun();
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?%3")
                      .arg(quoted(deleteTable_), quoted(deleteKeyColumn_), identityCondition()));
        q.addBindValue(rows_[row][keyColumn]);
        bindIdentity(q, row);
        if (!q.exec())
            return engineFailure(q.lastError());
        // Another copy deleted it first (its number maybe given to another record since): nothing is
        // deleted, and the grid is read again. Gone with its security or portfolio, it is told as that,
        // as a write of it would be.
        if (q.numRowsAffected() == 0) {
            gone = true;
            if (const GoneOwner owner = GoneOwnerOf(ownersStored(row, deleteTable_)); owner != GoneOwner::None)
                return Result::failure(RecordGoneText(ownerNameOf(owner, row), QStringLiteral("nulla è stato eliminato")));
            return Result::failure(QStringLiteral("%1 non è più %2: nulla è stato eliminato.").arg(rowName(row), rowsKeptIn_));
        }
        if (afterDelete_)
            if (const Result r = afterDelete_(row); !r)
                return r;
        return transaction.commit();
    }();
    if (deleted)
        runCommitted();
    committed_.clear();
    if (gone)
        gone_.insert(row); // taken out with the others at takeRowsGone()
    if (!deleted && !gone && !deleted.error().isEmpty()) {
        // Named as the user knows the record, whatever kept it.
        QString reason = deleted.error();
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        return Result::failure(QStringLiteral("%1: %2 resta %3.").arg(reason, rowName(row), rowsKeptIn_));
    }
    if (!deleted)
        return deleted;
    removeShownRow(row);
    Q_EMIT stored({deleteTable_});
    return Result::success();
}

void DataGridModel::runCommitted() {
    for (const std::function<void()>& then : std::exchange(committed_, {}))
        then();
}

void DataGridModel::removeShownRow(int row) {
    // The rows below move up, with what was typed in them.
    const auto shift = [row](auto& byRow) {
        std::remove_reference_t<decltype(byRow)> shifted;
        for (auto it = byRow.constBegin(); it != byRow.constEnd(); ++it)
            if (it.key() != row)
                shifted.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
        byRow = shifted;
    };
    const auto shiftSet = [row](QSet<int>& rows) {
        QSet<int> shifted;
        for (const int r : rows)
            if (r != row)
                shifted.insert(r > row ? r - 1 : r);
        rows = shifted;
    };
    const Held had = held();
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    shift(edits_);
    shift(heldHooks_);
    shiftSet(keptForNow_);
    shiftSet(gone_);
    shift(newRows_);
    endRemoveRows();
    tellIfSettled(had);
}

void DataGridModel::showStored(int row, int column, const QVariant& value) {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size())
        return;
    rows_[row][column] = value;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

void DataGridModel::setStoredValue(int row, int column, const QVariant& value) {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size())
        return;
    edits_[row][column] = value;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

QVariant DataGridModel::readValue(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size())
        return {};
    return rows_[row][column];
}

QVariant DataGridModel::value(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size())
        return {};
    const auto pending = edits_.constFind(row);
    if (pending != edits_.constEnd() && pending->contains(column))
        return pending->value(column);
    return rows_[row][column];
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size()) + (newRecordRow() >= 0 ? 1 : 0);
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString DataGridModel::displayText(const GridColumn& column, const QVariant& v) const {
    if (v.isNull())
        return QString();
    switch (column.kind) {
    case ColumnKind::Number:
        if (column.format == QLatin1String("G7")) // a single-precision value, as it was typed
            return SingleText(float(v.toDouble()), QLocale::c());
        if (!column.format.isEmpty()) {
            const qsizetype point = column.format.indexOf(QLatin1Char('.'));
            const int decimals = point < 0 ? 0 : static_cast<int>(column.format.size() - point - 1);
            if (column.price && std::abs(v.toDouble()) < 1 && v.toDouble() != 0) {
                // Three decimals would show 0.0435 as 0.043 and 0.00203 as 0.002.
                QString text = SingleText(float(v.toDouble()), QLocale::c());
                const qsizetype dot = text.indexOf(QLatin1Char('.'));
                const qsizetype shown = dot < 0 ? 0 : text.size() - dot - 1;
                if (dot < 0 && decimals > 0)
                    text += QLatin1Char('.');
                return text + QString(std::max<qsizetype>(0, decimals - shown), QLatin1Char('0'));
            }
            if (column.format.contains(QLatin1Char(','))) {
                // "#,##0.000": grouping commas and a decimal point, whatever the desktop's language.
                static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
                return grouped.toString(v.toDouble(), 'f', decimals);
            }
            return QString::number(v.toDouble(), 'f', decimals);
        }
        return v.toString();
    case ColumnKind::Date: {
        const QDate d = DateFromDb(v);
        return d.isValid()
                   ? d.toString(column.format.isEmpty() ? DayMonthYearFormat : QStringView(column.format))
                   : v.toString();
    }
    case ColumnKind::YesNo:
    case ColumnKind::Text:
        break;
    }
    return v.toString();
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const GridColumn& column = columns_[index.column()];
    const QVariant v = value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (column.kind == ColumnKind::YesNo && column.digits)
            return v.isNull() ? QString() : QString::number(v.toInt() != 0 ? 1 : 0);
        if (column.kind == ColumnKind::YesNo)
            return {};
        return displayText(column, v);
    case Qt::EditRole:
        if (v.isNull())
            return QString();
        if (column.kind == ColumnKind::YesNo && column.digits)
            return QString::number(v.toInt() != 0 ? 1 : 0);
        if (column.kind == ColumnKind::Date) {
            // Typed back day first, whatever the display format.
            const QDate d = DateFromDb(v);
            return d.isValid() ? d.toString(DayMonthYearFormat) : v.toString();
        }
        if (column.single) // typed back as the digits the single holds, not its double's tail
            return SingleText(float(v.toDouble()), QLocale::c());
        return v.toString();
    case Qt::CheckStateRole:
        if (column.kind == ColumnKind::YesNo && !column.digits)
            return v.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (column.centred)
            return QVariant::fromValue(Qt::AlignCenter);
        if (column.kind == ColumnKind::Number)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section == newRecordRow() ? QVariant(QStringLiteral("*")) : QVariant(section + 1);
    const GridColumn& c = columns_.value(section);
    return c.caption.isEmpty() ? c.field : c.caption;
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && columns_[index.column()].editable())
        f |= columns_[index.column()].kind == ColumnKind::YesNo && !columns_[index.column()].digits
                 ? Qt::ItemIsUserCheckable
                 : Qt::ItemIsEditable;
    return f;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !columns_[index.column()].editable())
        return false;
    const GridColumn& column = columns_[index.column()];
    // An empty cell of the marked row left as it was (Tab opened it, an arrow left it) is no typing:
    // it starts no record, and no check refuses it.
    if (role == Qt::EditRole && index.row() == newRecordRow() && value.toString().trimmed().isEmpty())
        return true;
    std::optional<QVariant> stored;
    if (role == Qt::CheckStateRole && column.kind == ColumnKind::YesNo)
        stored = QVariant(value.toInt() == Qt::Checked ? -1 : 0);
    else if (role == Qt::EditRole && column.digits) {
        const QString typed = value.toString().trimmed();
        if (typed == QLatin1String("1") || typed == QLatin1String("0"))
            stored = QVariant(typed == QLatin1String("1") ? -1 : 0);
    } else if (role == Qt::EditRole) {
        if (column.required && value.toString().trimmed().isEmpty()) {
            // Null would stand for a value the row cannot do without.
            if (this->value(index.row(), index.column()).isNull())
                return false; // empty it was and stays: nothing typed is lost
            Q_EMIT valueRefused(EmptiedCellText(ColumnShownName(column)));
            ++refusedValues_;
            return false;
        }
        stored = storedValue(column.kind, value.toString());
        if (stored && (column.single || column.whole) && !stored->isNull()) {
            const double typed = stored->toDouble();
            if (column.single ? !HeldInSingle(typed) : !HeldInLong(typed)) {
                Q_EMIT valueRefused(NotHeldInSingleText(ColumnShownName(column), typed));
                ++refusedValues_;
                return false;
            }
            if (column.single)
                stored = SingleValue(typed);
            else if (typed == std::trunc(typed))
                stored = QVariant(static_cast<qint32>(typed));
            else
                stored = std::nullopt; // a fraction is no value of a whole-number column
        }
    } else
        return false;
    if (!stored) {
        Q_EMIT refused(mismatch(ColumnShownName(column), value.toString()).error());
        ++refusedValues_;
        return false;
    }
    // The window's hooks may read the data. Inside another piece of work's turn of the events (an
    // editor left as the window loses the focus) the data is that work's: they run as the row is
    // written, once the work has ended.
    const bool holdHooks = (editCheck_ || afterEdit_) && InsideWorkTurn();
    if (!holdHooks && editCheck_ && !editCheck_(index.row(), index.column(), *stored)) {
        ++refusedValues_; // the check said why
        return false;
    }
    if (index.row() == newRecordRow())
        startNewRow();
    edits_[index.row()][index.column()] = *stored;
    Q_EMIT dataChanged(index, index);
    if (holdHooks)
        heldHooks_[index.row()].insert(index.column());
    else if (afterEdit_)
        afterEdit_(index.row(), index.column());
    return true;
}

bool DataGridModel::runHeldHooks(int row) {
    bool kept = true;
    for (const int column : heldHooks_.take(row)) {
        const auto edit = edits_.find(row);
        if (edit == edits_.end() || !edit->contains(column))
            continue;
        QVariant value = edit->value(column);
        if (editCheck_ && !editCheck_(row, column, value)) {
            edit->remove(column); // the cell shows its stored value again
            if (edit->isEmpty() && !isNewRow(row))
                edits_.erase(edit);
            Q_EMIT dataChanged(index(row, column), index(row, column));
            kept = false;
            continue;
        }
        edit->insert(column, value);
        Q_EMIT dataChanged(index(row, column), index(row, column));
        if (afterEdit_)
            afterEdit_(row, column);
    }
    return kept;
}
