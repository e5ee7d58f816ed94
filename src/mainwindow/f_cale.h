#pragma once
// The date picker. A caller sets CalendarCallerCode and CalendarTarget and runs it
// modally. CalendarTarget holds the start date: a date, a "dd/mm/yyyy" text, or the
// caller's date box itself (a QObject* with a "text" property, which the picker
// reads and, for the codes that fill a box, writes back as "dd/mm/yyyy").
// A double-click or Enter on a day chooses: exec() returns Accepted and
// CalendarTarget holds the chosen QDate. Esc cancels: exec() returns Rejected,
// CalendarTarget is emptied and no action runs.

#include <QDate>
#include <QDialog>
#include <QPointer>

class QCalendarWidget;

// The days the picker offers: every one has a four-digit year.
inline const QDate kFirstPickableDate(1000, 1, 1);
inline const QDate kLastPickableDate(9999, 12, 31);

enum class CalendarAction { None, FillBox, ShowQuote };
// What the picker does after a choice for a caller code.
CalendarAction CalendarActionFor(qint16 code);
// A date written as day, month and year ("15/03/2002"); invalid when it is not one.
QDate ParseShownDate(const QString& text);
// The start date that CalendarTarget carries; invalid when it carries none.
QDate CalendarStartDate(const QVariant& target);

class f_cale : public QDialog {
    Q_OBJECT
public:
    explicit f_cale(QWidget* parent = nullptr);

    QCalendarWidget* Calendar1 = nullptr;

    void Calendar1_DblClick(const QDate& date);

public Q_SLOTS:
    void reject() override;

private:
    void Form_Load();
    QPointer<QObject> box_; // the caller's date box, when CalendarTarget named one
};
