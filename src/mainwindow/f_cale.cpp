#include "mainwindow/f_cale.h"
#include "core/mmanager.h"
#include "core/seams.h"
#include "mainwindow/quotelookup.h"

#include <QCalendarWidget>
#include <QRegularExpression>
#include <QVBoxLayout>

CalendarAction CalendarActionFor(qint16 code) {
    switch (code) {
    case 1: case 2:                                   // optimiser period
    case 5: case 6: case 7: case 8: case 9: case 10:  // line-chart options
    case 11: case 12:                                 // performance analysis
    case 13: case 14:                                 // quote range adjustment
    case 19: case 20:                                 // advanced chart
        return CalendarAction::FillBox;
    case 4:
        return CalendarAction::ShowQuote;
    default: // 3 and 22 read CalendarTarget themselves; the rest have no caller
        return CalendarAction::None;
    }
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
    case QMetaType::QDate: return target.toDate();
    case QMetaType::QDateTime: return target.toDateTime().date();
    case QMetaType::QString: return ParseShownDate(target.toString());
    default: return {};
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Calendar1);
    // 4050 x 2715 twips at 4335, 2955; never smaller than the calendar needs.
    setFixedSize(Calendar1->sizeHint().expandedTo(QSize(270, 181)));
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
    MManager::CalendarTarget = date;
    switch (CalendarActionFor(MManager::CalendarCallerCode)) {
    case CalendarAction::FillBox:
        if (box_)
            box_->setProperty("text", date.toString(QStringLiteral("dd/MM/yyyy")));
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
