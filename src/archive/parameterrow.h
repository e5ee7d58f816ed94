#pragma once
// The rules of the security parameter editor: which control edits which Titoli column, reading and
// storing those columns of one row, and the hook through which the optimiser's windows fill the
// primary system's boxes of the open editor.

#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>
#include <functional>
#include <optional>

class QObject;

// The editor's controls: check boxes chkFields(n) hold -1/0, text boxes txtFields(n) numbers.
struct ParameterBinding {
    enum Kind { Check, Text, Combo } kind;
    int index; // n of chkFields(n) or txtFields(n); 0 for the combo
    const char* column;
    bool whole = true; // a text box's whole number (else a decimal)
    const char* label = nullptr; // the control's name in a message (UTF-8)
};
const QList<ParameterBinding>& ParameterBindings();

// What a text box's binding stores from the typed text: the number in its column's kind (a day
// count a 16-bit integer, a threshold a single), or why it is refused. An emptied box is refused
// when the column holds a value (every parameter is read by the analyses, so it would store Null);
// over a column that holds none it stores nothing, and `value` is invalid. A refusal names the box
// by its label.
struct ParameterText {
    QVariant value;
    QString refusal;
};
ParameterText ReadParameterText(const ParameterBinding& binding, const QString& text, const QVariant& stored);

// A stored value in the form the editor stores its control's value: a check box's -1/0, a day count a
// whole number, a threshold a single; one the control would refuse as it is.
QVariant SettledParameter(const ParameterBinding& binding, const QVariant& stored);

// The bound columns of the row with Nome and Paniere; nullopt when there is no such row, or when it
// could not be read (`failure`, when given, then says why).
std::optional<QVariantMap> ReadParameterRow(QSqlDatabase db, qint32 rn, QString* failure = nullptr);
// MManager::SecurityParams from the row as stored, but for Ticker1 (a Null or unreadable column
// keeps its member).
void ReloadSecurityParamsFrom(qint32 rn);

// The optimiser's accepted primary-system values into the open editor's boxes: RSI days, RSI
// threshold, ROC days and ROC average days when SecurityParams.TipoTSPr is non-zero, else the two
// averages' days. Nothing when no editor is open.
void SetPrimarySystemBoxes(const QList<double>& values);
// The editor installs itself while it exists.
void InstallPrimarySystemBoxes(QObject* editor, std::function<void(const QList<double>&)> fill);
