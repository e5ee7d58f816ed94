#include "mainwindow/f_cale.h"
#include "core/dialogbuttons.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/seams.h"
#include "core/typeddate.h"
#include "mainwindow/quotelookup.h"

#include <algorithm>

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTableView>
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

QDate ReadPickerDate(const QString& text) {
    const QDate day = ReadTypedDate(text);
    if (!day.isValid() || day < kFirstPickableDate || day > kLastPickableDate)
        return {};
    return day;
}

QString PickerDateRefusal(const QString& shown) {
    const bool blank = std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
    const QString what = blank ? QStringLiteral("Nessuna data scritta !!!")
                               : QStringLiteral("\"%1\" non è una data !!!").arg(shown);
    return what + QStringLiteral("   Scrivere ") + QLatin1String(TypedDateExpected) + QLatin1Char('.');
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
    // Only days that a date box writes and reads back as "dd/mm/yyyy".
    Calendar1->setDateRange(kFirstPickableDate, kLastPickableDate);
    // The calendar's own keyboard editing follows the locale's short format, a two-digit year, and
    // turns a half-typed date into its first day: a typed date goes to a box of our own instead.
    Calendar1->setDateEditEnabled(false);
    days_ = Calendar1->findChild<QTableView*>();
    if (days_)
        days_->installEventFilter(this);
    typedDate = new QLineEdit(Calendar1);
    typedDate->setObjectName(QStringLiteral("typedDate"));
    typedDate->setInputMask(QStringLiteral("99/99/9999;_"));
    typedDate->setAlignment(Qt::AlignCenter);
    typedDate->setToolTip(QStringLiteral("Scrivere la Data come gg/mm/aaaa e premere Invio (Esc per tornare al Calendario)"));
    typedDate->installEventFilter(this);
    typedDate->hide();
    // While the text is a day, the calendar shows it.
    connect(typedDate, &QLineEdit::textEdited, this, [this] {
        if (const QDate day = ReadPickerDate(typedDate->text()); day.isValid())
            Calendar1->setSelectedDate(day);
    });
    connect(Calendar1, &QCalendarWidget::clicked, this, &f_cale::closeTypedDate);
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

bool f_cale::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == days_) {
        // While the box is open every key is the box's.
        if (typedDate->isVisible()) {
            QCoreApplication::sendEvent(typedDate, event);
            return true;
        }
        const QString text = key->text();
        if (text.size() == 1 && text.front().isDigit() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            startTypedDate(text);
            return true;
        }
    } else if (watched == typedDate) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            typedDate_Enter();
            return true;
        case Qt::Key_Escape:
            closeTypedDate();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void f_cale::startTypedDate(const QString& firstDigit) {
    typedDate->clear();
    // Over the foot of the grid of days, as wide as a whole date.
    const int width = typedDate->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    const int height = typedDate->sizeHint().height();
    const QRect grid(days_->mapTo(Calendar1, QPoint(0, 0)), days_->size());
    typedDate->setGeometry(grid.center().x() - width / 2, grid.bottom() - height - 2, width, height);
    typedDate->show();
    typedDate->raise();
    typedDate->setFocus();
    typedDate->setCursorPosition(0);
    typedDate->insert(firstDigit);
}

void f_cale::closeTypedDate() {
    if (!typedDate->isVisible())
        return;
    typedDate->hide();
    if (days_)
        days_->setFocus();
}

void f_cale::typedDate_Enter() {
    const QDate day = ReadPickerDate(typedDate->text());
    if (!day.isValid()) {
        // Nothing is chosen: the box keeps its text to be mended.
        ShowRefusal(PickerDateRefusal(typedDate->displayText()));
        typedDate->setFocus();
        return;
    }
    Calendar1->setSelectedDate(day);
    closeTypedDate();
    Calendar1_DblClick(day);
}

void f_cale::reject() {
    // Closed without a choice: no date must look chosen, so a caller that acts on
    // the date (a deletion, a purchase) finds none and does nothing.
    MManager::CalendarTarget = QVariant();
    QDialog::reject();
}
