#include "mainwindow/f_cale.h"
#include "core/dialogbuttons.h"
#include "core/mmanager.h"
#include "core/seams.h"
#include "core/typeddate.h"
#include "mainwindow/quotelookup.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

CalendarAction CalendarActionFor(qint16 code) {
    // 1-2 optimiser period, 5-10 line-chart options, 11-12 performance analysis,
    // 13-14 quote range adjustment, 19-20 advanced chart: each fills its caller's box.
    if ((code >= 1 && code <= 2) || (code >= 5 && code <= 14) || code == 19 || code == 20)
        return CalendarAction::FillBox;
    if (code == 4)
        return CalendarAction::ShowQuote;
    // 3 and 22 read CalendarTarget themselves; 15-18, 21 and the rest have no caller.
    return CalendarAction::None;
}

QDate ParseShownDate(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2,4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    if (m.captured(3).size() <= 2)
        year += year < 30 ? 2000 : 1900;
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

namespace {
QObject* targetBox(const QVariant& target) {
    if (target.metaType().flags() & QMetaType::PointerToQObject)
        return target.value<QObject*>();
    return nullptr;
}
} // namespace

QDate CalendarStartDate(const QVariant& target) {
    if (QObject* box = targetBox(target))
        return ParseShownDate(box->property("text").toString());
    switch (target.typeId()) {
    case QMetaType::QDate:
        return target.toDate();
    case QMetaType::QDateTime:
        return target.toDateTime().date();
    case QMetaType::QString:
        return ParseShownDate(target.toString());
    default:
        return {};
    }
}

f_cale::f_cale(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_cale"));
    setWindowTitle(QStringLiteral("Selezione Data dal Calendario ..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setToolTip(QStringLiteral("Effettuare un Doppio Click per selezionare la Data"));
    Calendar1->setGridVisible(true);
    // Its month and day names are part of the window's Italian texts, whatever the system locale.
    Calendar1->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    // Only days that a date box writes and reads back as "dd/mm/yyyy": a year typed on the keyboard
    // beyond them is held at the nearest end instead of reaching the calendar's own first day.
    Calendar1->setDateRange(kFirstPickableDate, kLastPickableDate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Calendar1);
    // 4050 x 2715 twips at 4335, 2955; never smaller than the calendar or the caption needs.
    FitCaption(this);
    setFixedSize(layout->sizeHint().expandedTo(QSize(270, 181)));
    move(289, 197);

    // Double-click and Enter both choose the day.
    connect(Calendar1, &QCalendarWidget::activated, this, &f_cale::Calendar1_DblClick);
    Form_Load();
}

void f_cale::Form_Load() {
    box_ = targetBox(MManager::CalendarTarget);
    const QDate start = CalendarStartDate(MManager::CalendarTarget);
    Calendar1->setSelectedDate(start.isValid() ? start : Seams::clock().today());
}

void f_cale::Calendar1_DblClick(const QDate& date) {
    if (!date.isValid() || date < kFirstPickableDate || date > kLastPickableDate)
        return; // no day was chosen: the picker stays open
    MManager::CalendarTarget = date;
    switch (CalendarActionFor(MManager::CalendarCallerCode)) {
    case CalendarAction::FillBox:
        if (box_)
            box_->setProperty("text", date.toString(DayMonthYearFormat));
        break;
    case CalendarAction::ShowQuote:
        ShowQuoteAtDate(date, MManager::CurrentSecurityRN);
        break;
    case CalendarAction::None:
        break;
    }
    done(QDialog::Accepted);
}

void f_cale::reject() {
    // Closed without a choice: no date must look chosen, so a caller that acts on
    // the date (a deletion, a purchase) finds none and does nothing.
    MManager::CalendarTarget = QVariant();
    QDialog::reject();
}
