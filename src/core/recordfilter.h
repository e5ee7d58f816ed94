#pragma once
// The record filter's request and answer (MManager::FilterSourceRecordset, MManager::FilterText):
// the grid hands over its columns, the filter dialog gives back a list of conditions. The grid
// turns the conditions into SQL itself, with its own column names and bound values, so no typed
// text ever becomes part of a statement.

#include <QList>
#include <QString>

// How a grid column's values are read, shown and compared (SQLite keeps dates as text).
enum class ColumnKind { Text, Number, Date, YesNo };

// A column the filter may name.
struct FilterField {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    bool operator==(const FilterField&) const = default;
};
using FilterFields = QList<FilterField>;

// One row of the filter: "And"/"Or" with the rows above (empty for the first), the column, one of
// "=", ">=", "<=", ">", "<", "<>", " Like ", and the value as typed.
struct FilterCondition {
    QString joiner;
    QString column;
    QString op;
    QString value;
    bool operator==(const FilterCondition&) const = default;
};
// Empty: no filter (the dialog was cancelled or no field was chosen).
using FilterConditions = QList<FilterCondition>;
