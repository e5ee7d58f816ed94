/*
 * Gives the record windows their shared frame. The window is deleted when closed and its open flag
 * is tracked. It has a button row led by the three record buttons and text fields named by index.
 * The record rules stay in cursor_: the navigation bar's requests and the add button go straight
 * to it. The member supplies the update and delete handlers and decides what to do with
 * settleOnClose's answer.
 */
#include "archive/recordwindow.h"
#include "core/helpers.h"
#include "core/childwindow.h"
#include "archive/recordnavigator.h"
#include "core/mmanager.h"
#include "core/openflag.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* RecordFieldBox(const RecordFieldRow& row, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("txtFields%1").arg(row.index));
    box->setMaxLength(row.maxLength);
    box->setToolTip(QString::fromUtf8(row.tip));
    return box;
}

// Finds the label only when the field's parent lays it out in a QFormLayout. Otherwise it returns
// empty text. Example: "Nome :" folds to "Nome :", loses the colon and becomes "Nome " before the
// final trim gives "Nome".
QString FormLabelOf(QWidget* field) {
    QWidget* holder = field->parentWidget();
    auto* form = holder ? qobject_cast<QFormLayout*>(holder->layout()) : nullptr;
    auto* label = form ? qobject_cast<QLabel*>(form->labelForField(field)) : nullptr;
    QString text = label ? label->text().simplified() : QString();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

RecordWindow::RecordWindow(QLatin1String name, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setWindowTitle(title);
    setWindowFlags(FixedChildWindowFlags);
    setAttribute(Qt::WA_DeleteOnClose);
    TrackWindowOpen(this, MManager::ChildWindowOpen);
}

// The three record buttons always come first, then the member's own. The connections follow
// DialogButtonRow because the buttons are made there through the member addresses listed. Update
// and delete reach the member's overrides through virtual dispatch.
QHBoxLayout* RecordWindow::recordButtonRow(std::initializer_list<DialogButton> more) {
    QList<DialogButton> buttons = {
        {&cmdAdd, QStringLiteral("&Nuovo"), QStringLiteral("Svuota Tutti i Campi per Inserire una Nuova Scheda"), false,
         "cmdAdd"},
        {&cmdDelete, QStringLiteral("&Elimina"), QStringLiteral("Elimina la Scheda Corrente"), false, "cmdDelete"},
        {&cmdUpdate, QStringLiteral("&Aggiorna"), QStringLiteral("Salva le Modifiche Apportate alla Scheda"), false,
         "cmdUpdate"}};
    buttons.append(QList<DialogButton>(more));
    QHBoxLayout* row = DialogButtonRow(this, buttons);
    connect(cmdAdd, &QPushButton::clicked, this, &RecordWindow::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &RecordWindow::cmdDelete_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &RecordWindow::cmdUpdate_Click);
    return row;
}

// The bar is connected before the cursor starts, so a request from the first shown record already
// reaches moveTo.
bool RecordWindow::startRecords(RecordNavigator* bar, RecordCursorHooks hooks) {
    connect(bar, &RecordNavigator::moveRequested, this, &RecordWindow::moveTo);
    cursor_ = RecordCursor(bar, std::move(hooks));
    cursor_.start();
    return cursor_.loaded().ok();
}

void RecordWindow::cmdAdd_Click() {
    // The window's focus proxy is its first field.
    if (cursor_.add())
        setFocus();
}

// True means the close may go on: either the store succeeded or nothing needed storing. A refused
// store with nothing typed left keeps the window. Otherwise the user's answer decides.
bool RecordWindow::settleOnClose() {
    if (cursor_.storeIfChanged())
        return true;
    // A store that met another copy's change left nothing typed but shows the record as stored now:
    // the window stays, for the user to see it.
    if (!cursor_.changed())
        return false;
    return ConfirmDefaultNo(QStringLiteral("I valori digitati nella scheda non sono stati memorizzati e restano nella "
                                           "finestra: chiudendola andranno persi. Chiudere comunque?"));
}
