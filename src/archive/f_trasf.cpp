/*
 * Rescales one security's stored quotes over a date span: it multiplies or divides them by a typed
 * value, or divides them by MManager::EuroRate. Form_Load shows MManager::ChosenSecurityText and
 * fills both date boxes with the span QuoteSpan finds for MManager::CurrentSecurityRN, or with
 * today when it finds none. A double-click on a date box hands that box to the date picker through
 * MManager's calendar fields. salva_Click checks the dates, the value and the divisor, then runs
 * AdjustQuoteRange under a busy indicator. It closes the window in every case except a file
 * failure, which keeps what was typed for another try.
 */
#include "archive/f_trasf.h"
#include "archive/datagrid.h"
#include "archive/quoterules.h"
#include "core/database.h"
#include "core/dialogbuttons.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/seams.h"
#include "core/statement.h"
#include "core/typeddate.h"
#include "core/windowregistry.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Gives nullopt when GridDate does not accept the text; otherwise gives DateFromDb's reading of
// that stored form.
std::optional<QDate> typedDate(const QLineEdit* box) {
    const std::optional<QString> stored = GridDate(box->text());
    if (!stored)
        return std::nullopt;
    return DateFromDb(*stored);
}

// "quotazioni di Indici Alfa (INDICE)": the security as the window shows it.
QString quotesOfSecurity() {
    // Whitespace is collapsed, and a blank text falls back to the generic wording.
    const QString shown = MManager::ChosenSecurityText.simplified();
    return shown.isEmpty() ? QStringLiteral("quotazioni del titolo") : QStringLiteral("quotazioni di %1").arg(shown);
}
} // namespace

f_trasf::f_trasf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_trasf"));
    setWindowTitle(QStringLiteral("Trasformazione dei Valori di un Titolo o Indice ..."));
    // Unlike the chooser, this window keeps a close button, which goes through reject just as
    // Annulla does.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* heading = new QLabel(QStringLiteral("Paniere   Titolo / Indice   (Tipo)"), this);
    lab1 = new QLabel(this);
    lab1->setObjectName(QStringLiteral("lab1"));
    lab1->setFrameShape(QFrame::Box);
    lab1->setAutoFillBackground(true);
    lab1->setBackgroundRole(QPalette::ToolTipBase);
    lab1->setForegroundRole(QPalette::ToolTipText);

    auto* frame = new QGroupBox(QStringLiteral("Parametri per la trasformazione dei Valori:"), this);
    auto* form = new QFormLayout(frame);
    const auto dateBox = [this, frame](const char* name, const QString& tip) {
        auto* box = new QLineEdit(frame);
        box->setObjectName(QLatin1String(name));
        // At most ten characters; what is typed is checked only when Ok is pressed.
        box->setMaxLength(10);
        box->setToolTip(tip);
        // The dialog filters the box's events so it can catch double-clicks.
        box->installEventFilter(this);
        return box;
    };
    t_datai = dateBox("t_datai", QStringLiteral("Data Iniziale del Preriodo di Trasformazione (Doppio Click per Aprire "
                                                "il Calendario)"));
    t_dataf = dateBox("t_dataf",
                      QStringLiteral("Data Finale del Preriodo di Trasformazione (Doppio Click per Aprire il Calendario)"));
    form->addRow(QStringLiteral("Data Iniziale del Periodo da trasformare:"), t_datai);
    form->addRow(QStringLiteral("Data Finale:"), t_dataf);
    // Added in this order, Multiply first; Form_Load also checks Multiply by default.
    option3 = new QRadioButton(QStringLiteral("Moltiplica per un Valore Libero:"), frame);
    option2 = new QRadioButton(QStringLiteral("Dividi per un Valore Libero:"), frame);
    option1 = new QRadioButton(QStringLiteral("Dividi per il Valore di Cambio dell'Euro"), frame);
    form->addRow(option3);
    form->addRow(option2);
    form->addRow(option1);
    lab2 = new QLabel(QStringLiteral("Valore:"), frame);
    k_valore = new QLineEdit(frame);
    k_valore->setObjectName(QStringLiteral("k_valore"));
    k_valore->setToolTip(QStringLiteral("Valore secondo cui moltiplicare o dividere le Quote"));
    form->addRow(lab2, k_valore);

    QHBoxLayout* buttons =
        DialogButtonRow(this, {{&salva, QStringLiteral("&Ok"), QStringLiteral("Conferma i Parametri per la Trasformazione ed esegui"),
                                true, "salva"},
                               {&annulla, QStringLiteral("&Annulla"), QStringLiteral("Annullamento Operazione ed Uscita"),
                                false, "annulla"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(lab1);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // Twips to pixels at 15 per pixel: 7755 / 15 = 517 wide, 3615 / 15 = 241 high.
    resize(7755 / 15, 3615 / 15);
    FitCaption(this);

    // Each toggle re-evaluates, so the value box and its label are disabled only while the euro
    // option is checked.
    for (QRadioButton* option : {option1, option2, option3})
        connect(option, &QRadioButton::toggled, this, [this] {
            lab2->setEnabled(!option1->isChecked());
            k_valore->setEnabled(!option1->isChecked());
        });
    connect(salva, &QPushButton::clicked, this, &f_trasf::salva_Click);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the toggle connections, so checking option3 here already sets the value box's
    // state.
    Form_Load();
}

void f_trasf::Form_Load() {
    lab1->setText(MManager::ChosenSecurityText);
    option3->setChecked(true);
    QString failure;
    const auto span = QuoteSpan(DataDatabase(), MManager::CurrentSecurityRN, &failure);
    // A read failure refuses the window. An empty span with no failure means the security has no
    // quotes.
    if (!failure.isEmpty()) {
        // Today's dates would pass for a security without quotes.
        RefuseWindowLoad(this, QStringLiteral("le ") + quotesOfSecurity(), failure);
        return;
    }
    const QDate today = Seams::clock().today();
    // With no quotes, both boxes get today. Otherwise they get the first and last quote dates,
    // shown day-month-year.
    t_datai->setText((span ? span->first : today).toString(DayMonthYearFormat));
    t_dataf->setText((span ? span->second : today).toString(DayMonthYearFormat));
    // Selected so that the first keystroke replaces the date.
    t_datai->selectAll();
    t_dataf->selectAll();
}

bool f_trasf::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && (watched == t_datai || watched == t_dataf)) {
        // 13 marks the first box and 14 the last; the box itself goes along as CalendarTarget.
        // Returning true consumes the double-click.
        MManager::CalendarCallerCode = watched == t_datai ? 13 : 14;
        MManager::CalendarTarget = QVariant::fromValue<QObject*>(watched);
        ExecRegisteredWindow(QLatin1String(Names::DatePicker), this);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void f_trasf::warn(const QString& text) {
    Dialogs::Message m;
    m.text = text;
    m.title = MManager::MainCaption;
    m.icon = Dialogs::Icon::Exclamation;
    Seams::dialogs().messageBox(m);
}

void f_trasf::salva_Click() {
    const std::optional<QDate> first = typedDate(t_datai);
    const std::optional<QDate> last = typedDate(t_dataf);
    const AdjustMode mode = option1->isChecked()   ? AdjustMode::DivideByEuro
                            : option2->isChecked() ? AdjustMode::Divide
                                                   : AdjustMode::Multiply;
    // Bad dates give a warning and still close the window, with nothing changed.
    if (!first || !last) {
        warn(QStringLiteral("Date del Periodo di Trasformazione non corrette !!!    Reiserire ..."));
        accept();
        return;
    }
    // The typed value matters only when the option uses it; an empty box still means 0.
    const NumberAnswer typed =
        mode == AdjustMode::DivideByEuro
            ? NumberAnswer{NumberAnswer::Empty, 0}
            : ReadNumberAnswer(k_valore->text(),
                               QStringLiteral("il Valore della Trasformazione, ad esempio 2 oppure 0,5"));
    // Computed before the checks, but used only once the value was read and HeldInSingle accepts
    // it.
    const double divisor = AdjustmentDivisor(mode, typed.value, MManager::EuroRate);
    if (typed.kind == NumberAnswer::Refused) {
        // Already told; nothing is changed and the window closes, as after the other warnings.
    } else if (!HeldInSingle(typed.value)) {
        warn(NotHeldInSingleText(QStringLiteral("Valore"), typed.value));
    } else if (divisor == 0) {
        warn(QStringLiteral("Parametro di Trasformazione nullo !!!    Immettere un Valore Diverso ..."));
    } else {
        Result r = Result::success();
        {
            // The busy indicator ends with this block, before any message is shown.
            BusyScope busy(QStringLiteral("Trasformazione dei Valori in corso ..."));
            r = AdjustQuoteRange(DataDatabase(), MManager::CurrentSecurityRN, *first, *last, divisor);
        }
        // Only a file failure keeps the window open; the message gives the span in day-month-year
        // form.
        if (!r && IsFileFailureText(r.error())) {
            // Nothing was changed: the window stays with the dates and the value typed, to try again.
            ShowError(StoreRefusedText(QStringLiteral("la trasformazione delle %1 dal %2 al %3")
                                           .arg(quotesOfSecurity(), first->toString(DayMonthYearFormat),
                                                last->toString(DayMonthYearFormat)),
                                       r.error(), true));
            return;
        }
        // Any other failure is shown once, and the window then closes as it does after success.
        if (!r)
            ShowError(r.error());
    }
    accept();
}
