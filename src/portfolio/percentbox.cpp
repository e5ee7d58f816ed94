/*
 * Keeps the typed text in editText_ and swaps what the line edit shows when the focus changes. The
 * showing_ flag keeps those swaps from being taken as typing.
 */
#include "portfolio/percentbox.h"
#include "core/numbertext.h"

PercentBox::PercentBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (showing_)
            return;
        editText_ = text;
        Q_EMIT editTextChanged();
    });
}

QString PercentBox::DisplayText(const QString& editText) {
    const std::optional<double> n = ReadTypedNumber(editText);
    if (!n)
        return editText;
    const double v = *n;
    // Example: "-5" reads as -5 and shows as "(5.00)"; "12.5" shows as "12.50".
    return v < 0 ? QLatin1Char('(') + QString::number(-v, 'f', 2) + QLatin1Char(')') : QString::number(v, 'f', 2);
}

void PercentBox::display(const QString& text) {
    showing_ = true;
    setText(text);
    showing_ = false;
}

void PercentBox::setEditText(const QString& text) {
    editText_ = text;
    // While the box has the focus it shows the typed text untouched, so the caret edits exactly
    // what was typed.
    display(hasFocus() ? text : DisplayText(text));
    Q_EMIT editTextChanged();
}

void PercentBox::setValue(const QVariant& value) {
    // Up to 15 significant digits in 'g' form, so 12.5 becomes "12.5" and not "12.500000".
    setEditText(value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 15));
}

std::optional<QVariant> PercentBox::value() const {
    const QString t = editText_.trimmed();
    if (t.isEmpty())
        return QVariant();
    const std::optional<double> n = ReadTypedNumber(t);
    return n ? std::optional<QVariant>(*n) : std::nullopt;
}

void PercentBox::focusInEvent(QFocusEvent* event) {
    display(editText_);
    QLineEdit::focusInEvent(event);
}

void PercentBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    display(DisplayText(editText_));
}
