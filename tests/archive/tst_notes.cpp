// The trading notes window.

#include "archive/f_note.h"
#include "archive/frmtitoli.h"
#include "archivefixture.h"
#include "core/lockwait.h"
#include "core/securityparams.h"
#include "support/lockholder.h"
#include "support/othercopy.h"
#include "support/typing.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

namespace {
QList<QVariantList> notesOf(qint32 rn) {
    return rows(QStringLiteral("SELECT OperativitaBreve, NoteBreve, OperativitaLungo, NoteLungo FROM Titoli "
                               "WHERE RN = %1")
                    .arg(rn));
}
// A notes window that shows, as a user would meet it: typed into and closed with "&Chiudi"; counted.
struct NotesTypist {
    explicit NotesTypist(QStringView text) {
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, text] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* notes = qobject_cast<f_note*>(top);
                if (!notes || !notes->isVisible() || !notes->windowHandle())
                    continue;
                ++shown;
                ClickThrough(notes->t_noteb);
                TypeInWindow(notes->windowHandle(), text);
                ClickThrough(notes->cmdChiudi);
            }
        });
        timer.start(20);
    }
    int shown = 0;
    QTimer timer;
};
} // namespace

class TestNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        sql(QStringLiteral(
            "UPDATE Titoli SET OperativitaBreve = 'Entrare', NoteBreve = ' vecchia ' WHERE RN = 4"));
        MManager::CurrentSecurityRN = 4;
        f_note w;
        // Both lists offer the twelve words, the blank last; what is stored shows.
        QStringList words;
        for (int i = 0; i < w.combo2->count(); ++i)
            words << w.combo2->itemText(i);
        QCOMPARE(words, QStringList({"Fuori", "Fuori (Attenzione)", "Attenzione", "Attenzione (Entrare)",
                                     "Entrare", "Mantenere", "Mantenere (Attenzione)", "Accumulare", "Neutri",
                                     "Attenzione (Uscire)", "Uscire", " "}));
        QCOMPARE(w.combo1->currentText(), QStringLiteral("Entrare"));
        QCOMPARE(w.t_noteb->toPlainText(), QStringLiteral(" vecchia "));
        QCOMPARE(w.t_notel->toPlainText(), QString());
        // The notes are in a regular face inside the bold dialog.
        QVERIFY(w.font().bold());
        QVERIFY(!w.t_noteb->font().bold());
        QVERIFY(!w.t_notel->font().bold());
        QVERIFY2(WidgetsInAnotherFamily(w).isEmpty(), qPrintable(WidgetsInAnotherFamily(w).join('\n')));

        // Esc does nothing; "&Chiudi" stores trimmed, a typed word as typed, empty as one blank.
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.combo2->setEditText(QStringLiteral("  Vendere subito  "));
        w.combo1->setCurrentIndex(11);
        w.cmdChiudi->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(notesOf(4), QList<QVariantList>({{" ", "vecchia", "Vendere subito", " "}}));
    }

    void noteLimit() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        MManager::CurrentSecurityRN = 4;
        f_note w;
        w.show();
        w.t_noteb->setFocus();
        w.t_noteb->insertPlainText(QString(1024, QLatin1Char('a')));
        QTest::keyClick(w.t_noteb, Qt::Key_B);
        QCOMPARE(w.t_noteb->toPlainText(), QString(1024, QLatin1Char('a')));
        // A paste past the limit keeps its beginning; deleting makes room again.
        w.t_notel->insertPlainText(QString(1000, QLatin1Char('x')) + QString(30, QLatin1Char('y')));
        QCOMPARE(w.t_notel->toPlainText(), QString(1000, QLatin1Char('x')) + QString(24, QLatin1Char('y')));
        QTest::keyClick(w.t_noteb, Qt::Key_Backspace);
        QTest::keyClick(w.t_noteb, Qt::Key_B);
        QCOMPARE(w.t_noteb->toPlainText(), QString(1023, QLatin1Char('a')) + QLatin1Char('b'));
        w.cmdChiudi->click();
        QCOMPARE(notesOf(4)[0][1].toString().size(), 1024);
    }

    // Tab and Shift+Tab in a note move between the fields, as in every form, and type no tab: what is
    // typed after Tab from the short-term note goes to the long-term word and note and is stored there.
    void tabMovesBetweenFields() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        MManager::CurrentSecurityRN = 4;
        f_note w;
        QVERIFY(ShowActive(w));
        QWindow* window = w.windowHandle();
        ClickThrough(w.t_noteb);
        TypeInWindow(window, u"breve");
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(w.combo2->hasFocus());
        TypeInWindow(window, u"Tenere");
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(w.t_notel->hasFocus());
        TypeInWindow(window, u"lunga");
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(w.combo2->hasFocus());
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(w.t_noteb->hasFocus());
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(w.combo1->hasFocus());
        QCOMPARE(w.t_noteb->toPlainText(), QStringLiteral("breve"));
        QCOMPARE(w.t_notel->toPlainText(), QStringLiteral("lunga"));
        ClickThrough(w.cmdChiudi);
        QVERIFY(!w.isVisible());
        QCOMPARE(notesOf(4), (QList<QVariantList>{{" ", "breve", "Tenere", "lunga"}}));
    }

    void unknownSecurityStoresNothing() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        const QList<QVariantList> before = rows(QStringLiteral("SELECT * FROM Titoli"));
        for (qint32 rn : {0, 99}) {
            MManager::CurrentSecurityRN = rn;
            f_note w;
            QCOMPARE(w.t_noteb->toPlainText(), QString());
            QCOMPARE(w.combo1->currentText(), QString());
            w.t_noteb->setPlainText(QStringLiteral("nota"));
            w.cmdChiudi->click();
        }
        QCOMPARE(rows(QStringLiteral("SELECT * FROM Titoli")), before);
    }
    // Another copy holds the whole file as the archive's notes button is clicked: the notes window is
    // not shown empty, the message names what could not be read, and nothing is stored over the notes
    // (a notes window that showed anyway is typed into and closed with "&Chiudi", as a user would).
    void notesItCannotReadAreNotOverwritten() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        sql(QStringLiteral("UPDATE Titoli SET OperativitaBreve = 'Entrare', NoteBreve = 'da tenere' WHERE RN = 4"));
        const QList<QVariantList> stored = notesOf(4);
        ProgramFrame frame;
        QCOMPARE(ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive)), int(QDialog::Accepted));
        auto* archive = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        QVERIFY(archive);
        QVERIFY(QTest::qWaitForWindowActive(&frame.main.frame));
        NotesTypist typist(u"sovrascritta");
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            ClickThrough(archive->note);
        }
        QTest::qWait(100);
        QCOMPARE(typist.shown, 0);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("le note di trading del titolo")));
        QCOMPARE(notesOf(4), stored);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // "&Chiudi" while another copy holds the file for writing: the window stays open with what was typed
    // and says which notes were not stored; the file keeps the old ones. Once the copy is done, a
    // second "&Chiudi" stores them.
    void aRefusedSaveKeepsWhatWasTyped() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        sql(QStringLiteral("UPDATE Titoli SET NoteBreve = 'vecchia' WHERE RN = 4"));
        const QList<QVariantList> stored = notesOf(4);
        MManager::CurrentSecurityRN = 4;
        f_note w;
        QVERIFY(ShowActive(w));
        ClickThrough(w.t_notel);
        TypeInWindow(w.windowHandle(), u"nuova");
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 3000);
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            ClickThrough(w.cmdChiudi);
            QVERIFY(w.isVisible());
            QCOMPARE(notesOf(4), stored);
        }
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") +
                     StoreRefusedText(QStringLiteral("le note di trading di Mib30"), QString(), true));
        QCOMPARE(w.t_noteb->toPlainText(), QStringLiteral("vecchia"));
        QCOMPARE(w.t_notel->toPlainText(), QStringLiteral("nuova"));
        ClickThrough(w.cmdChiudi);
        QVERIFY(!w.isVisible());
        QCOMPARE(notesOf(4), (QList<QVariantList>{{" ", "vecchia", " ", "nuova"}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Notes only looked at, closed while another copy writes: the store is refused after the busy time,
    // and the window closes all the same, without a word; the file keeps the notes as they were.
    void notesLookedAtCloseDuringAnotherCopysWrite() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        sql(QStringLiteral("UPDATE Titoli SET NoteBreve = ' vecchia ' WHERE RN = 4"));
        const QList<QVariantList> stored = notesOf(4);
        MManager::CurrentSecurityRN = 4;
        f_note w;
        QVERIFY(ShowActive(w));
        SetLockWaitTime(DataDatabase(), 500);
        {
            LockHolder other(MManager::DataDatabasePath, 3000);
            QVERIFY(other.tookTheLock());
            ClickThrough(w.cmdChiudi);
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(notesOf(4), stored);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Opened from the archive and closed unchanged, the notes are stored again: trimmed, an empty field
    // as one blank.
    void closedUnchangedStoresTrimmed() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        sql(QStringLiteral("UPDATE Titoli SET NoteBreve = '  vecchia  ' WHERE RN = 4"));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Titoli WHERE OperativitaBreve IS NULL AND "
                                     "OperativitaLungo IS NULL AND NoteLungo IS NULL")),
                 (QList<QVariantList>{{1}}));
        ProgramFrame frame;
        QCOMPARE(ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive)), int(QDialog::Accepted));
        auto* archive = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        QVERIFY(archive);
        QVERIFY(QTest::qWaitForWindowActive(&frame.main.frame));
        bool closed = false;
        WhenModalShows([&closed](QWidget* w) {
            auto* notes = qobject_cast<f_note*>(w);
            QVERIFY(notes);
            QCOMPARE(notes->t_noteb->toPlainText(), QStringLiteral("  vecchia  "));
            ClickThrough(notes->cmdChiudi);
            closed = !notes->isVisible();
        });
        ClickThrough(archive->note);
        QVERIFY(closed);
        QCOMPARE(notesOf(4), (QList<QVariantList>{{" ", "vecchia", " ", " "}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy changes Mib30's notes after the window read them. A note it changed that the user did
    // not touch survives the user's "&Chiudi"; a note both changed is told, shown as stored and not
    // written, the window staying open, and written by the next "&Chiudi" once typed again.
    void aSaveKeepsAnotherCopysChanges() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        sql(QStringLiteral("UPDATE Titoli SET NoteBreve = 'breve', NoteLungo = 'lunga' WHERE RN = 4"));
        MManager::CurrentSecurityRN = 4;
        const auto byAnotherCopy = [](const char* column, const char* value) {
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("UPDATE Titoli SET %1 = '%2' WHERE RN = 4")
                                                                     .arg(QLatin1String(column), QLatin1String(value))));
        };
        const auto typeAtEnd = [](f_note& w, QStringView text) {
            ClickThrough(w.t_noteb);
            QTest::keyClick(w.windowHandle(), Qt::Key_End, Qt::ControlModifier);
            TypeInWindow(w.windowHandle(), text);
        };
        {
            f_note w;
            QVERIFY(ShowActive(w));
            byAnotherCopy("NoteLungo", "lunga di B");
            typeAtEnd(w, u" di A");
            ClickThrough(w.cmdChiudi);
            QVERIFY(!w.isVisible());
            QCOMPARE(notesOf(4), (QList<QVariantList>{{" ", "breve di A", " ", "lunga di B"}}));
        }
        f_note w;
        QVERIFY(ShowActive(w));
        byAnotherCopy("NoteBreve", "breve di B");
        typeAtEnd(w, u" ancora");
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        ClickThrough(w.cmdChiudi);
        QVERIFY(w.isVisible());
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo Mib30 è stato modificato da un'altra finestra o da un'altra copia del programma dopo che la "
                                "finestra lo aveva letto: Note (Analisi di Breve Periodo), qui digitato \"breve di A "
                                "ancora\". Nulla è stato memorizzato: la finestra mostra quel campo come è memorizzato "
                                "ora, con le altre modifiche digitate; salvando di nuovo, quanto mostra sarà memorizzato."));
        QCOMPARE(w.t_noteb->toPlainText(), QStringLiteral("breve di B"));
        QCOMPARE(notesOf(4), (QList<QVariantList>{{" ", "breve di B", " ", "lunga di B"}}));
        typeAtEnd(w, u" e A");
        ClickThrough(w.cmdChiudi);
        QVERIFY(!w.isVisible());
        QCOMPARE(notesOf(4), (QList<QVariantList>{{" ", "breve di B e A", " ", "lunga di B"}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes the security while its notes are open: "&Chiudi" says the notes were not
    // stored, since the security is gone, and closes; no row comes back.
    void notesOfASecurityDeletedMeanwhile() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        MManager::CurrentSecurityRN = 4;
        f_note w;
        QVERIFY(ShowActive(w));
        ClickThrough(w.t_noteb);
        TypeInWindow(w.windowHandle(), u"nuova");
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 4")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        ClickThrough(w.cmdChiudi);
        QVERIFY(!w.isVisible());
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo Mib30 non è più nell'archivio: le note di trading non sono "
                                "state memorizzate."));
        QVERIFY(rows(QStringLiteral("SELECT RN FROM Titoli")).isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deleted Mib30 before its notes are asked for. From the archive's card the click says
    // at once that Mib30 is gone and the card moves on to Nasdaq; opened for it another way (the chart
    // keeps its security current), the notes window does not open, saying why. No notes window is ever
    // shown to type into, and no row comes back.
    void notesOfASecurityAlreadyDeleted() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        addSecurity(5, QStringLiteral("Nasdaq"), QStringLiteral("INDICE"), QVariant());
        ProgramFrame frame;
        QCOMPARE(ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive)), int(QDialog::Accepted));
        auto* archive = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        QVERIFY(archive);
        QVERIFY(QTest::qWaitForWindowActive(&frame.main.frame));
        QCOMPARE(archive->currentRN(), 4);
        QVERIFY(LoadSecurityParams().ok());
        NotesTypist typist(u"persa");
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 4")));

        f.home.dialogs().expectMessage(QMessageBox::Ok);
        ClickThrough(archive->note);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:") + SecurityGoneText(QStringLiteral("il titolo Mib30"),
                                                                                 QStringLiteral("Nasdaq")));
        QCOMPARE(archive->currentRN(), 5);

        // The chart keeps its security current, its parameters read before the deletion: the refusal
        // names it as the card did.
        MManager::CurrentSecurityRN = 4;
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        bool refused = false;
        ExecRegisteredWindow(QLatin1String(Names::TradingNotes), &frame.main.frame, &refused);
        QVERIFY(refused);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("le note di trading del titolo"),
                                                              QStringLiteral("il titolo Mib30 non è più nell'archivio")));
        QTest::qWait(100);
        QCOMPARE(typist.shown, 0);
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli")), QList<QVariantList>({{5}}));
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
