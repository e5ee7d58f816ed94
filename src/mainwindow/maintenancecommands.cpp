#include "core/activeportfolio.h"
#include "core/cascades.h"
#include "core/datawork.h"
#include "core/lockwait.h"
#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/quotechanges.h"
#include "core/seams.h"
#include "core/securityparams.h"
#include "core/sqlitestore.h"
#include "core/statement.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "mainwindow/menutree.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <chrono>
#include <optional>
#include <sqlite3.h>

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

// A failure's cause, and that the command left the database as it was.
QString nothingChanged(const QString& cause) {
    return cause + QStringLiteral("\nNessuna modifica è stata apportata al DataBase.");
}

// What the user is told of a maintenance command that failed: the engine's words, and that the
// command's transaction left the database as it was.
void showFailure(const Result& r) {
    if (!r.ok())
        ShowError(nothingChanged(r.error()));
}

// The bar at `permille` tenths of a percent: the main window's bar takes them all, so that it
// moves at the largest archives; another host hears the whole percent.
void setProgressPermille(int permille) {
    if (auto* frame = dynamic_cast<frmMain*>(MManager::MainForm))
        frame->setProgressOf(permille, 1000);
    else
        SetProgress(permille / 10);
}

// How far a step on a worker has come, as it tells the window from its thread: tenths of a
// percent, or below 0 where it cannot tell. A step that has told nothing for a while cannot tell
// either (it waits for the disk or for another holder of the file, or runs one long statement):
// the bar is busy then, rather than standing still at the last value. A value told since the
// window last looked is shown once first, however late it looks: the bar tells how far the step
// came before it fell silent.
class StepProgress {
public:
    explicit StepProgress(int permille = -1) { tell(permille); }
    void tell(int permille) {
        permille_ = permille;
        toldAt_ = now();
        ++tells_;
    }
    // On the window's thread; true when the bar shows something else than before.
    bool show() {
        const int tells = tells_;
        const int permille = permille_;
        const bool unseen = tells != seenTells_;
        seenTells_ = tells;
        const int shown = permille < 0 || (!unseen && now() - toldAt_ > kSilentNs) ? -1 : permille;
        if (shown == shown_)
            return false;
        shown_ = shown;
        if (shown < 0)
            SetProgressBusy();
        else
            setProgressPermille(shown);
        return true;
    }

private:
    static constexpr qint64 kSilentNs = 100'000'000;
    static qint64 now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::atomic<int> permille_;
    std::atomic<qint64> toldAt_;
    std::atomic<int> tells_{0};
    int seenTells_ = 0;
    int shown_ = -2;
};

// Keeps the main window alive through a long step: the status text and the bar are painted at
// once, then at least every 50 ms. Between rows of a step (`yield`) the bar takes the step's value
// and the event loop runs every 50 ms, so a click is answered (refused by the busy state); inside
// one statement on the data connection the status and the bar, at the last value given, are
// repainted from the engine's progress handler, which must not touch the connection. A part that
// cannot tell how far it is and would hold the window (the opening count, the commit) runs on a
// worker with the connection lent (`lend`): the bar is busy and the window runs its events. So
// does each security of a basket (`lendPart`), the bar at the basket's value until it runs long.
class KeepAlive {
public:
    explicit KeepAlive(sqlite3* db = nullptr) : db_(db) {
        // The events first: the question that started the command goes from the screen at once.
        TurnEvents();
        pumped_.start();
        paint();
        if (db_)
            sqlite3_progress_handler(db_, 1000, &KeepAlive::onProgress, this);
    }
    ~KeepAlive() {
        if (db_)
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    // Between rows: the bar at `permille` at once, the events every 50 ms. The two clocks are
    // apart: a paint from inside a statement must not put off the events.
    void yield(int permille) {
        permille_ = permille;
        setProgressPermille(permille);
        if (pumped_.elapsed() < kPaintMs)
            return;
        pumped_.start();
        TurnEvents();
        paint();
    }
    // The status and the bar as they are now.
    void paint() {
        painted_.start();
        if (MManager::MainForm)
            MManager::MainForm->repaintStatus();
    }
    // While the step runs on a connection of its own: every event, since nothing of the window's
    // may use the data connection only through the engine's locks; input is refused by the busy
    // state. The bar shows how far the step has told it is; while the step waits for another copy's
    // lock, the status says so.
    void wait(StepProgress& progress, bool waitingForLock) {
        sayWaitingForLock(waitingForLock);
        show(progress);
        TurnEvents();
        paintIfDue();
    }
    // The status says that the step waits for another copy's lock, or shows the step's own text
    // again.
    void sayWaitingForLock(bool waiting) {
        if (waiting == waitingForLock_)
            return;
        waitingForLock_ = waiting;
        if (waiting) {
            ownStatus_ = MManager::MainForm ? MManager::MainForm->statusText() : QString();
            ShowStatus(WaitingForLockText());
        } else {
            ShowStatus(ownStatus_);
        }
        paint();
    }
    // `work` on a worker with the data connection lent to it, the bar busy (or as `progress` tells,
    // when given), while this thread runs the events (input refused, timers held); an event that
    // reaches for the connection meanwhile waits for it to come back.
    Result lend(const std::function<Result()>& work, StepProgress* progress = nullptr) {
        if (!progress) {
            SetProgressBusy();
            paint();
        }
        DataConnectionLoan loan;
        return RunOffThread(
            [&work, &loan] {
                const Result r = work();
                loan.end();
                return r;
            },
            [this, progress] {
                if (progress)
                    show(*progress);
                TurnEvents();
                paintIfDue();
            });
    }
    // A part of a step that told how far the step is before it: the bar keeps that value, and is
    // busy once the part has run for a while.
    Result lendPart(const std::function<Result()>& work) {
        StepProgress progress(permille_);
        return lend(work, &progress);
    }
    void paintIfDue() {
        if (painted_.elapsed() >= kPaintMs)
            paint();
    }

private:
    static constexpr int kPaintMs = 50;
    // A change of the bar is painted at once: its next paint may be 50 ms away.
    void show(StepProgress& progress) {
        if (progress.show())
            paint();
    }
    static int onProgress(void* self) {
        auto* alive = static_cast<KeepAlive*>(self);
        // A part that runs on a worker reaches here too: only the window's thread paints (and reads
        // the clock it sets).
        if (QThread::currentThread() == qApp->thread() && alive->painted_.elapsed() >= kPaintMs) {
            setProgressPermille(alive->permille_);
            alive->paint();
        }
        return 0;
    }

    sqlite3* db_;
    int permille_ = 0;
    QElapsedTimer painted_;
    QElapsedTimer pumped_;
    bool waitingForLock_ = false;
    QString ownStatus_;
};

// The command's transaction takes the write lock as it begins, as every transaction does; while
// another copy holds it, the window runs its events under the busy state (core/lockwait.h).
using CommandTransaction = SqliteTransaction;

// A command's work under the busy state, in one transaction on the data connection: it happens
// whole or not at all, and a failure is shown once the busy state has ended. A deletion drops the
// chooser first, so that its next use lists what is left. True when it succeeded.
bool runInTransaction(const QString& status, bool deletes, const std::function<Result(KeepAlive&)>& work) {
    Result done;
    {
        BusyScope busy(status);
        if (!busy.acquired())
            return false;
        if (deletes)
            DiscardSecurityChooser();
        sqlite3* db = SqliteHandle(DataDatabase());
        KeepAlive alive(db);
        CommandTransaction transaction(db);
        done = transaction.begun();
        if (done.ok())
            done = work(alive);
        // The commit writes every page the command changed and waits for the disk, longer than
        // the window may wait for its events.
        if (done.ok())
            done = alive.lend([&transaction] { return transaction.commit(); });
    }
    showFailure(done);
    return done.ok();
}

bool runDeletion(const QString& status, const std::function<Result(KeepAlive&)>& work) {
    return runInTransaction(status, true, work);
}

// A step that is one long statement, on a connection of its own while the window waits. A step
// that tells how far it is gets the bar at its value (in tenths of a percent); another has the bar
// busy, since its length is unknown.
Result runOffWindowThread(KeepAlive& alive,
                          const std::function<Result(QSqlDatabase, const std::function<void(int)>&)>& work) {
    if (!DataDatabase().isOpen())
        return Result::failure(QStringLiteral("il DataBase non è aperto."));
    // The worker waits for another holder of the file as long as the program's own connection.
    const int busyTimeoutMs = LockWaitTime(DataDatabase());
    StepProgress progress;
    SetProgressBusy();
    alive.paint();
    const Result done = RunOnOwnConnection(
        DataDatabase().databaseName(),
        [&work, &progress](QSqlDatabase db) { return work(db, [&progress](int p) { progress.tell(p); }); },
        [&alive, &progress](bool waitingForLock) { alive.wait(progress, waitingForLock); },
        busyTimeoutMs);
    alive.sayWaitingForLock(false);
    return done;
}

// A deletion that is one long statement: the data connection stays idle, out of any transaction,
// so that the worker's connection can write.
bool runLongDeletion(const QString& status, const std::function<Result(QSqlDatabase)>& work) {
    Result done;
    {
        BusyScope busy(status);
        if (!busy.acquired())
            return false;
        DiscardSecurityChooser();
        KeepAlive alive;
        done = runOffWindowThread(alive, [&work](QSqlDatabase db, const std::function<void(int)>&) { return work(db); });
    }
    showFailure(done);
    return done.ok();
}

void m_copress() {
    if (refusedWhileDataWindowOpen("Chiudere tutte le Finestre prima di Compattare ..."))
        return;
    Result compacted;
    {
        BusyScope busy(QStringLiteral("Compattazione del DataBase di Velantis in corso ..."));
        if (!busy.acquired())
            return;
        KeepAlive alive;
        compacted = runOffWindowThread(alive, CompactDatabase);
    }
    if (compacted.ok())
        return;
    // A missing file is named as such; any other cause (a file held, full or read-only) left the
    // database as it was.
    Dialogs::Message warning;
    warning.text = QStringLiteral("Errore: ") +
                   (QFileInfo(MManager::DataDatabasePath).isFile()
                        ? nothingChanged(compacted.error())
                        : compacted.error() + QStringLiteral(" Non trovo il Data Base ") + MManager::DataDatabasePath);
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
    if (!ConfirmDefaultNo(
            QStringLiteral("Verranno eliminate tutte le Entità Grafiche dei Titoli.  Continuare ?")))
        return;
    runDeletion(QStringLiteral("Eliminazione delle Entità Grafiche dal DataBase di Velantis in corso ..."),
                [](KeepAlive&) { return DeleteAllRowsOf(DataDatabase(), "ElementiGrafici"); });
}

void m_delvalgg() {
    if (!allowedAndConfirmed(
            QStringLiteral("Verranno eliminate tutti i valori di un determinato Giorno dalle Serie "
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
                [day = chosen.toDate()](KeepAlive&) { return DeleteQuotesOfDay(DataDatabase(), day); });
}

// The question, then the chooser with the caller's code: the security picked, or 0 when either
// was cancelled. The chooser has gone away from the screen when this returns.
qint32 confirmAndPick(const QString& question, qint16 chooserCode) {
    if (!ConfirmDefaultNo(question))
        return 0;
    MManager::ChooserCallerCode = chooserCode;
    const qint32 rn = ShowSecurityChooser(MainWidget());
    if (rn != 0)
        TurnEvents();
    return rn;
}

void m_delvalt() {
    const qint32 rn = confirmAndPick(
        QStringLiteral("Verrà eliminata tutta la Serie Storica del Titoli selezionato.  Continuare ?"), 0);
    if (rn == 0)
        return;
    if (runDeletion(QStringLiteral("Eliminazione Serie Storica e Grafici del Titolo in corso ..."),
                    [rn](KeepAlive&) { return DeleteSecurityQuotes(DataDatabase(), rn); }))
        AnnounceQuotesChanged(rn);
}

void m_delval() {
    if (!allowedAndConfirmed(
            QStringLiteral("Verranno eliminate tutte le Serie Storiche dei Titoli.  Continuare ?")))
        return;
    // Emptying the largest table is one long statement. Nothing was deleted after a failure:
    // there is nothing to compact either.
    if (runLongDeletion(QStringLiteral("Eliminazione Serie Storiche dal DataBase di Velantis in corso ..."),
                        [](QSqlDatabase db) { return DeleteAllRowsOf(db, "Valori"); }))
        compactAsFromMenu();
}

void m_elimp() {
    const qint32 before = MManager::CurrentSecurityRN;
    const qint32 rn =
        confirmAndPick(QStringLiteral("Verranno eliminati tutti i Titoli con i relativi Dati, Entità "
                                      "Grafiche, Parametri ed Impostazioni, Continuare ?"),
                       23);
    if (rn == 0)
        return;
    const bool deleted = runDeletion(QStringLiteral("Eliminazione Titoli dal DataBase di Velantis in corso ..."),
                [rn](KeepAlive& alive) {
                    QString failure;
                    const std::optional<QVariant> basket = BasketOfSecurity(rn, &failure);
                    if (!basket)
                        return Result::failure(failure);
                    // Each security's statements run on a worker: the first of them, at a large
                    // archive, would hold the window for a second.
                    return DeleteBasketCascade(
                        DataDatabase(), *basket,
                        [&alive](const QString& nome, int done, int of) {
                            ShowStatus(QStringLiteral("Eliminazione in corso.  Titolo: ") + nome);
                            alive.yield(999 * done / qMax(of, 1));
                            alive.paint(); // each security named and counted as it begins
                        },
                        [&alive](const std::function<Result()>& part) { return alive.lendPart(part); });
                });
    if (deleted) {
        // The pick only named the basket, which is gone: the security current before stays so,
        // when it is still stored.
        MManager::CurrentSecurityRN = SecurityIsStored(before) ? before : 0;
        AnnounceQuotesChanged();
        AnnounceSecuritiesDeleted();
    }
}

void m_svuota() {
    if (!allowedAndConfirmed(
            QStringLiteral("Verranno eliminati tutti i Portafogli ed i Titoli con i relativi Dati, "
                           "Entità Grafiche, Parametri ed Impostazioni, Continuare ?")))
        return;
    if (!runLongDeletion(QStringLiteral("Svuotamento del DataBase di Velantis in corso ..."), EmptyDataDatabase))
        return;
    // No portfolio is left to be active; the compaction's end shows the first panel as it now is.
    LeaveActivePortfolio();
    // The windows that may stay open meanwhile (the advanced chart) say their security is gone.
    AnnounceSecuritiesDeleted();
    compactAsFromMenu();
}

void m_diff() {
    if (!ConfirmDefaultYes(
            QStringLiteral("Il Calcolo di tutte le Differenze tra i Valori potrebbe impiegarci "
                           "diversi secondi, Continuare ?")))
        return;
    if (runInTransaction(
            QStringLiteral("Ricalcolo di tutte le Differenze Percentuali ..."), false, [](KeepAlive& alive) {
                // The count and the pass run on a worker: a write that waits for the disk would
                // hold the window. The bar is busy for the count, then as the pass tells.
                StepProgress told;
                return RecomputeAllDifferences(
                    DataDatabase(), [&told](int permille) { told.tell(permille); }, nullptr,
                    [&alive, &told](const std::function<Result()>& part) { return alive.lend(part, &told); });
            }))
        AnnounceQuotesChanged();
}

// Every row of `table` deleted, the open lists of it emptied, or the failure told.
void deleteAllRows(const char* table) {
    const Result done = DeleteAllRowsOf(DataDatabase(), table);
    showFailure(done);
    if (done)
        AnnounceRowsChanged({QLatin1String(table)});
}

void m_cancsltp() {
    if (ConfirmDefaultNo(QStringLiteral("Vuoi cancellare tutti gli Stop Loss e Take Profit impostati ?")))
        deleteAllRows("SLeTP");
}

void m_cancal() {
    if (ConfirmDefaultNo(QStringLiteral("Vuoi cancellare tutti gli Allarmi scattati ?")))
        deleteAllRows("Allarmi");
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
