#pragma once
// The date picker. A caller sets CalendarCallerCode and CalendarTarget and runs it
// modally. CalendarTarget holds the start date: a date, a "dd/mm/yyyy" text, or the
// caller's date box itself (a QObject* with a "text" property, which the picker
// reads and, for the codes that fill a box, writes back as "dd/mm/yyyy").
// A double-click or Enter on a day chooses: exec() returns Accepted and
// CalendarTarget holds the chosen QDate. Esc cancels: exec() returns Rejected,
// CalendarTarget is emptied and no action runs.
// A digit typed on the calendar opens a box for a whole date, day, month and year as the
// program writes them ("15/03/2012"); Enter there chooses that day, or refuses a text that is
// no day and leaves the picker open; Esc closes the box.

#include <QDate>
#include <QDialog>
#include <QPointer>

class QCalendarWidget;
class QLineEdit;
class QTableView;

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
// A date typed in the picker's box ("15/03/2012", day and month of one or two digits, a year of
// four or two); invalid when it is no day the picker offers.
QDate ReadPickerDate(const QString& text);
// The refusal of a typed text that is no date: it quotes the text (as the box shows it) and says
// what is expected.
QString PickerDateRefusal(const QString& shown);

class f_cale : public QDialog {
    Q_OBJECT
public:
    explicit f_cale(QWidget* parent = nullptr);

    QCalendarWidget* Calendar1 = nullptr;
    QLineEdit* typedDate = nullptr; // shown while a date is typed

    void Calendar1_DblClick(const QDate& date);
    void typedDate_Enter();

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void startTypedDate(const QString& firstDigit);
    void closeTypedDate();
    QTableView* days_ = nullptr; // the calendar's grid of days
    QPointer<QObject> box_; // the caller's date box, when CalendarTarget named one
};
