#pragma once
// A percentage box of the portfolio archive: while it has the focus it shows what is typed ("-5"),
// otherwise the display form "0.00;(0.00)" ("(5.00)"). Only the typed text is ever read.

#include <QLineEdit>
#include <QVariant>
#include <optional>

class PercentBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PercentBox(QWidget* parent = nullptr);

    QString editText() const { return editText_; }
    void setEditText(const QString& text);
    // A stored value as its edit text: the number in its shortest form, empty for Null.
    void setValue(const QVariant& value);
    // The edit text as a value to store ("12,5" and "12.5" alike): Null when empty, nullopt when it
    // is not a number.
    std::optional<QVariant> value() const;

    // "12.50", "(5.00)"; a text that is not a number stays as typed.
    static QString DisplayText(const QString& editText);

Q_SIGNALS:
    void editTextChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void display(const QString& text);
    QString editText_;
    bool showing_ = false;
};
