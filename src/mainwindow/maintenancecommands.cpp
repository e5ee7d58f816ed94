#include "core/cascades.h"
#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/quotechanges.h"
#include "core/seams.h"
#include "core/windowregistry.h"
#include "mainwindow/maintenance.h"
#include "mainwindow/menutree.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QSqlQuery>

namespace {
const char kCloseWindows[] = "Chiudere tutte le Finestre prima effettuare operazioni sul DataBase ...";

// True (after the refusal) while a data window is open.
bool refusedWhileDataWindowOpen(const char* text) {
    if (!MManager::ChildWindowOpen)
        return false;
    ShowRefusal(QString::fromUtf8(text));
    return true;
}

// The commands that refuse while a data window is open, then ask their question.
bool allowedAndConfirmed(const QString& question) {
    return !refusedWhileDataWindowOpen(kCloseWindows) && ConfirmDefaultNo(question);
}

void paintStatus(const QString& text) {
    ShowStatus(text);
    if (MManager::MainForm)
        MManager::MainForm->repaintStatus();
}

// A deletion under the busy state. The chooser goes first, so that its next use lists what is
// left. The command reports no failure: the deletion's transaction is then rolled back whole.
void runDeletion(const QString& status, const std::function<Result()>& work) {
    BusyScope busy(status);
    if (!busy.acquired())
        return;
    DiscardSecurityChooser();
    (void)work();
    AnnounceQuotesChanged();
}

void m_copress() {
    if (refusedWhileDataWindowOpen("Chiudere tutte le Finestre prima di Compattare ..."))
        return;
    Result compacted;
    {
        BusyScope busy(QStringLiteral("Compattazione del DataBase di Velantis in corso ..."));
        if (!busy.acquired())
            return;
        compacted = CompactDatabase(DataDatabase());
    }
    if (compacted.ok())
        return;
    Dialogs::Message warning;
    warning.text = QStringLiteral("Errore: ") + compacted.error() + QStringLiteral(" Non trovo il Data Base ") +
                   MManager::DataDatabasePath;
    warning.title = QStringLiteral("Applicazione Velantis ...");
    warning.icon = Dialogs::Icon::Exclamation;
    Seams::dialogs().messageBox(warning);
}

// The compaction as its menu entry runs it: tip gate, refusal and all.
void compactAsFromMenu() {
    const MainMenu::Entry* entry = MainMenu::FindEntry("m_copress");
    if (entry->level != 0 && ShowCommandTip(entry->level, QString::fromLatin1(entry->id)) != -1)
        return;
    m_copress();
}

void m_delgrat() {
    if (!ConfirmDefaultNo(QStringLiteral("Verranno eliminate tutte le Entità Grafiche dei Titoli.  Continuare ?")))
        return;
    runDeletion(QStringLiteral("Eliminazione delle Entità Grafiche dal DataBase di Velantis in corso ..."),
                [] { return DeleteAllRowsOf(DataDatabase(), "ElementiGrafici"); });
}

void m_delvalgg() {
    if (!allowedAndConfirmed(QStringLiteral("Verranno eliminate tutti i valori di un determinato Giorno dalle Serie "
                                            "Storiche dei Titoli.  Continuare ?")))
        return;
    MManager::CalendarCallerCode = 3;
    MManager::CalendarTarget = Seams::clock().today();
    // Only a day chosen in the picker is deleted; a closed picker leaves every quote.
    if (ExecRegisteredWindow(QLatin1String(Names::DatePicker)) != QDialog::Accepted)
        return;
    const QVariant chosen = MManager::CalendarTarget;
    if (chosen.typeId() != QMetaType::QDate || !chosen.toDate().isValid())
        return;
    runDeletion(QStringLiteral("Eliminazione Valori dal DataBase di Velantis in corso ..."),
                [day = chosen.toDate()] { return DeleteQuotesOfDay(DataDatabase(), day); });
}

// The question, then the chooser with the caller's code: the security picked, or 0 when either
// was cancelled. The chooser has gone away from the screen when this returns.
qint32 confirmAndPick(const QString& question, qint16 chooserCode) {
    if (!ConfirmDefaultNo(question))
        return 0;
    MManager::ChooserCallerCode = chooserCode;
    const qint32 rn = ShowSecurityChooser(MainWidget());
    if (rn != 0)
        QCoreApplication::processEvents();
    return rn;
}

void m_delvalt() {
    const qint32 rn =
        confirmAndPick(QStringLiteral("Verrà eliminata tutta la Serie Storica del Titoli selezionato.  Continuare ?"), 0);
    if (rn == 0)
        return;
    runDeletion(QStringLiteral("Eliminazione Serie Storica e Grafici del Titolo in corso ..."),
                [rn] { return DeleteSecurityQuotes(DataDatabase(), rn); });
}

void m_delval() {
    if (!allowedAndConfirmed(QStringLiteral("Verranno eliminate tutte le Serie Storiche dei Titoli.  Continuare ?")))
        return;
    runDeletion(QStringLiteral("Eliminazione Serie Storiche dal DataBase di Velantis in corso ..."),
                [] { return DeleteAllRowsOf(DataDatabase(), "Valori"); });
    compactAsFromMenu();
}

// The basket of a security; a missing row or a Null basket is the empty text.
QString basketOf(qint32 rn) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT Paniere FROM Titoli WHERE RN = ?"));
    q.addBindValue(rn);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

void m_elimp() {
    const qint32 rn = confirmAndPick(QStringLiteral("Verranno eliminati tutti i Titoli con i relativi Dati, Entità "
                                                    "Grafiche, Parametri ed Impostazioni, Continuare ?"),
                                     23);
    if (rn == 0)
        return;
    runDeletion(QStringLiteral("Eliminazione Titoli dal DataBase di Velantis in corso ..."), [rn] {
        return DeleteBasketCascade(DataDatabase(), basketOf(rn), [](const QString& nome) {
            paintStatus(QStringLiteral("Eliminazione in corso.  Titolo: ") + nome);
        });
    });
}

void m_svuota() {
    if (!allowedAndConfirmed(QStringLiteral("Verranno eliminati tutti i Portafogli ed i Titoli con i relativi Dati, "
                                            "Entità Grafiche, Parametri ed Impostazioni, Continuare ?")))
        return;
    runDeletion(QStringLiteral("Svuotamento del DataBase di Velantis in corso ..."),
                [] { return EmptyDataDatabase(DataDatabase()); });
    compactAsFromMenu();
}

void m_diff() {
    if (!ConfirmDefaultYes(QStringLiteral("Il Calcolo di tutte le Differenze tra i Valori potrebbe impiegarci "
                                          "diversi secondi, Continuare ?")))
        return;
    BusyScope busy(QStringLiteral("Ricalcolo di tutte le Differenze Percentuali ..."));
    if (!busy.acquired())
        return;
    QElapsedTimer shown;
    shown.start();
    (void)RecomputeAllDifferences(DataDatabase(), [&shown](int percent) {
        // The bar moves and is painted now and then; no input is handled meanwhile.
        if (shown.elapsed() < 50)
            return;
        shown.restart();
        SetProgress(percent);
        if (MManager::MainForm)
            MManager::MainForm->repaintStatus();
    });
    AnnounceQuotesChanged();
}

void m_cancsltp() {
    if (ConfirmDefaultNo(QStringLiteral("Vuoi cancellare tutti gli Stop Loss e Take Profit impostati ?")))
        (void)DeleteAllRowsOf(DataDatabase(), "SLeTP");
}

void m_cancal() {
    if (ConfirmDefaultNo(QStringLiteral("Vuoi cancellare tutti gli Allarmi scattati ?")))
        (void)DeleteAllRowsOf(DataDatabase(), "Allarmi");
}
} // namespace

void RegisterMaintenanceCommands() {
    using WindowRegistry::registerCommand;
    registerCommand(QStringLiteral("m_copress"), m_copress);
    registerCommand(QStringLiteral("m_delgrat"), m_delgrat);
    registerCommand(QStringLiteral("m_delvalgg"), m_delvalgg);
    registerCommand(QStringLiteral("m_delvalt"), m_delvalt);
    registerCommand(QStringLiteral("m_delval"), m_delval);
    registerCommand(QStringLiteral("m_elimp"), m_elimp);
    registerCommand(QStringLiteral("m_svuota"), m_svuota);
    registerCommand(QStringLiteral("m_diff"), m_diff);
    registerCommand(QStringLiteral("m_cancsltp"), m_cancsltp);
    registerCommand(QStringLiteral("m_cancal"), m_cancal);
}
