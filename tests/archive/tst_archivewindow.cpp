// The securities archive window and its grid.

#include "archive/datagridview.h"
#include "archive/f_grid.h"
#include "archive/f_gridtit.h"
#include "archive/frmparametrititoli.h"
#include "support/gridcheck.h"
#include "archive/f_scegli2.h"
#include "archive/frmtitoli.h"
#include "archive/recordnavigator.h"
#include "archivefixture.h"
#include "core/lockwait.h"
#include "core/quotestore.h"
#include "support/typing.h"
#include "support/lockholder.h"
#include "support/othercopy.h"
#include "support/statementcount.h"

#include <QComboBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

namespace {
const char* const kHistoryTables[] = {"ElementiGrafici", "DatiGenetico", "SLeTP", "Allarmi",
                                      "Valori", "TitoliPortafoglio", "Operazioni"};

void addHistory(qint32 rn) {
    for (const char* table : kHistoryTables) {
        if (QLatin1String(table) == QLatin1String("Valori"))
            sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data) VALUES (?, '2002-01-31')"), {rn});
        else
            sql(QStringLiteral("INSERT INTO %1 (RNTitolo) VALUES (?)").arg(QLatin1String(table)), {rn});
    }
}

// Rows per table that refer to the security.
QList<int> history(qint32 rn) {
    QList<int> out;
    for (const char* table : kHistoryTables)
        out << rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RNTitolo = %2").arg(QLatin1String(table)).arg(rn))
                   .value(0)
                   .value(0)
                   .toInt();
    return out;
}

const QList<int> kFull = {1, 1, 1, 1, 1, 1, 1};
const QList<int> kNone = {0, 0, 0, 0, 0, 0, 0};

// Two indices and a share, shown in the archive's order: 7 Alfa, 5 Beta (INDICE), then 9 (TITOLO).
void addThree() {
    addSecurity(5, QStringLiteral("Beta"), QStringLiteral("INDICE"), QStringLiteral("Indici"));
    addSecurity(9, QStringLiteral("Gamma"), QStringLiteral("TITOLO"), QStringLiteral("Mib 30"));
    addSecurity(7, QStringLiteral("Alfa"), QStringLiteral("INDICE"), QStringLiteral("Indici"));
}

// The archive opened in the frame as Ctrl+G opens it, on Alfa (7) of addThree.
frmTitoli* openArchive(ProgramFrame& frame) {
    if (ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive)) != QDialog::Accepted)
        return nullptr;
    auto* w = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
    if (w && !QTest::qWaitForWindowActive(&frame.main.frame))
        return nullptr;
    return w;
}

// The quote editor and the archive card open together in the frame, the securities grid too when
// asked, each on the list it read; clicks go through the frame's window.
struct ListWindows {
    ProgramFrame& frame;
    QPointer<f_grid> editor;
    frmTitoli* card = nullptr;
    QPointer<f_gridtit> grid;
    ListWindows(ProgramFrame& f, bool withGrid) : frame(f) {
        if (ExecRegisteredWindow(QStringLiteral("f_grid")) != QDialog::Accepted)
            return;
        editor = qobject_cast<f_grid*>(OpenRegisteredWindow(QStringLiteral("f_grid")));
        card = openArchive(frame);
        if (!withGrid || !card)
            return;
        ClickThrough(card->griglia);
        grid = qobject_cast<f_gridtit*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesGrid)));
    }
    bool open(bool withGrid) const { return editor && card && (!withGrid || grid); }
    QWindow* window() const { return frame.main.frame.windowHandle(); }
    void click(QWidget* w) const {
        QTest::mouseClick(window(), Qt::LeftButton, {}, w->mapTo(&frame.main.frame, w->rect().center()));
    }
    void bringForward(QWidget* w) const {
        frame.main.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    }
};

// The next chooser shown picks security `rn` and closes with its Ok, clicked through its window;
// `meanwhile` runs as it shows (another copy's change while the user picks).
void PickWhenChooserShows(qint32 rn, const std::function<void()>& meanwhile = {}) {
    WhenModalShows([rn, meanwhile](QWidget* shown) {
        auto* chooser = qobject_cast<f_scegli2*>(shown);
        QVERIFY(chooser);
        if (meanwhile)
            meanwhile();
        for (qsizetype i = 0; i < ChooserNodes().size(); ++i)
            if (ChooserNodes()[i].tag == rn)
                chooser->tree->setCurrentItem(chooser->node(static_cast<qint32>(i + 1)));
        QTest::mouseClick(chooser->windowHandle(), Qt::LeftButton, {}, chooser->ok->mapTo(chooser, chooser->ok->rect().center()));
    });
}
} // namespace

class TestArchiveWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void browse() {
        ArchiveFixture f;
        addThree();
        frmTitoli w;
        QCOMPARE(w.combo1->count(), 4);
        QCOMPARE(w.combo2->count(), 39);
        QCOMPARE(w.combo2->itemText(38), QStringLiteral("Sicav"));
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("Alfa"));
        QCOMPARE(w.combo2->currentText(), QStringLiteral("Indici"));
        QCOMPARE(w.navigator->text(), QStringLiteral("Record: 1 di 3"));
        QCOMPARE(MManager::CurrentSecurityRN, 7);
        w.navigator->moveLast->click();
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("Gamma"));
        QCOMPARE(w.combo2->currentText(), QStringLiteral("Mib 30"));
        QCOMPARE(w.navigator->text(), QStringLiteral("Record: 3 di 3"));
        QCOMPARE(MManager::CurrentSecurityRN, 9);
        // Moving stores the controls as they stand, untrimmed.
        w.txtFields[3]->setText(QStringLiteral(" nota "));
        w.navigator->movePrevious->click();
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(rows(QStringLiteral("SELECT Commento FROM Titoli WHERE RN = 9")), (QList<QVariantList>{{" nota "}}));
    }

    // Opened in the frame, the card starts in "Nome:" and Tab follows the boxes as they stand.
    void firstFocusAndTabOrder() {
        ArchiveFixture f;
        addThree();
        QMdiArea area;
        auto* w = new frmTitoli;
        area.addSubWindow(w)->show();
        area.show();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        area.setActiveSubWindow(area.subWindowList().first());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtFields[0]));
        const QList<QWidget*> expected = {w->combo2,       w->combo1,       w->txtFields[3], w->txtFields[4],
                                          w->txtFields[5], w->txtFields[1], w->txtFields[6], w->txtFields[7],
                                          w->txtFields[2]};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void save_data() {
        QTest::addColumn<int>("box"); // txtFields index, or -1 for the basket
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("empty name") << 0 << "" << "Nome" << QVariant(" ");
        QTest::newRow("Ticker1 trimmed") << 4 << "  AB.MI  " << "Ticker1" << QVariant("AB.MI");
        QTest::newRow("Ticker3 as typed") << 1 << "  ab  " << "Ticker3" << QVariant("  ab  ");
        QTest::newRow("Ticker3 empty") << 1 << "" << "Ticker3" << QVariant();
        QTest::newRow("basket as typed") << -1 << " Miei Titoli " << "Paniere" << QVariant(" Miei Titoli ");
        QTest::newRow("empty basket") << -1 << "" << "Paniere" << QVariant();
    }

    void save() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        ArchiveFixture f;
        addThree();
        LoadSecurityChooser();
        QVERIFY(MManager::ChooserLoaded);
        frmTitoli w;
        w.cmdAdd->click();
        QCOMPARE(w.txtFields[0]->text(), QString());
        w.txtFields[0]->setText(QStringLiteral("Nuovo"));
        w.combo1->setEditText(QStringLiteral("FONDO"));
        if (box >= 0)
            w.txtFields[box]->setText(typed);
        else
            w.combo2->setEditText(typed);
        w.cmdUpdate->click();
        const QList<QVariantList> saved =
            rows(QStringLiteral("SELECT RN, %1 FROM Titoli WHERE RN NOT IN (5, 7, 9)").arg(field));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0][1].isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(saved[0][1], stored);
        // The stored record stays on screen, and the chooser is dropped.
        QCOMPARE(MManager::CurrentSecurityRN, saved[0][0].toInt());
        QCOMPARE(w.navigator->text().right(4), QStringLiteral("di 4"));
        QVERIFY(!MManager::ChooserLoaded);
    }

    void refusedSave() {
        ArchiveFixture f;
        addThree();
        sql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Titoli BEGIN SELECT RAISE(ABORT, 'rifiutato'); END"));
        frmTitoli w;
        w.txtFields[0]->setText(QStringLiteral("Altro"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.cmdUpdate->click();
        // The message names what was not stored; the card keeps what was typed.
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:rifiutato: non è stato possibile memorizzare la scheda di "
                                "Altro. Quanto digitato resta nella finestra."));
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("Altro"));
        // Moving on is refused too, and the record stays.
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.navigator->moveNext->click();
        QCOMPARE(w.navigator->text(), QStringLiteral("Record: 1 di 3"));
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("Altro"));
        sql(QStringLiteral("DROP TRIGGER refuse"));
    }

    void remove() {
        ArchiveFixture f;
        addThree();
        addHistory(7);
        addHistory(5);
        frmTitoli w;
        QCOMPARE(MManager::CurrentSecurityRN, 7);
        // No changes nothing.
        f.home.dialogs().expectMessage(QMessageBox::No);
        w.cmdDelete->click();
        QCOMPARE(f.home.dialogs().shown.last().defaultButton, QMessageBox::No);
        QCOMPARE(history(7), kFull);
        // A delete the database refuses leaves everything.
        sql(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Titoli BEGIN SELECT RAISE(ABORT, 'no'); END"));
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.cmdDelete->click();
        QCOMPARE(f.home.dialogs().shown.last().text, QStringLiteral("Errore: no: il titolo Alfa non è stato eliminato."));
        QCOMPARE(history(7), kFull);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Titoli")).value(0).value(0).toInt(), 3);
        sql(QStringLiteral("DROP TRIGGER refuse"));
        // Yes removes the security and its history only; the one that followed shows.
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w.cmdDelete->click();
        QCOMPARE(history(7), kNone);
        QCOMPARE(history(5), kFull);
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(w.navigator->text(), QStringLiteral("Record: 1 di 2"));
        // Deleting the last record shows the new last one.
        w.navigator->moveLast->click();
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w.cmdDelete->click();
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(MManager::CurrentSecurityRN, 5);
    }

    void chooserAndNotes() {
        ArchiveFixture f;
        addThree();
        frmTitoli w;
        QVERIFY(w.note->isEnabled());
        QVERIFY(w.parametri->isEnabled());
        // The chooser's pick moves the window.
        WhenModalShows([](QWidget* w) {
            auto* chooser = qobject_cast<f_scegli2*>(w);
            QVERIFY(chooser);
            const QList<ChooserNode>& nodes = ChooserNodes();
            for (qsizetype i = 0; i < nodes.size(); ++i)
                if (nodes[i].tag == 9)
                    chooser->tree->setCurrentItem(chooser->node(static_cast<qint32>(i + 1)));
            chooser->ok_Click();
        });
        MManager::CurrentSecurityRN = 0;
        w.scegli_Click();
        QCOMPARE(MManager::ChooserCallerCode, 0);
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("Gamma"));
        // The notes open on the record on screen, whatever another window set meanwhile.
        MManager::CurrentSecurityRN = 5;
        qint32 seen = 0;
        WhenModalShows([&seen](QWidget* notes) {
            seen = MManager::CurrentSecurityRN;
            QMetaObject::invokeMethod(notes, "done", Q_ARG(int, 1));
        });
        w.note_Click();
        QCOMPARE(seen, 9);
    }

    // The grid: the archive's rows in its order, cells stored as typed, and on close the archive
    // window shows the grid's current security.
    void grid() {
        ArchiveFixture f;
        addThree();
        ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive));
        QPointer<frmTitoli> archive =
            qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        QVERIFY(archive);
        archive->griglia->click();
        QPointer<f_gridtit> g = qobject_cast<f_gridtit*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesGrid)));
        QVERIFY(g);
        DataGridModel* m = g->grid->model();
        QTableView* view = g->grid->grdDataGrid;
        QCOMPARE(m->columns().first().field, QStringLiteral("RN"));
        QVERIFY(view->isColumnHidden(0));
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(m->value(0, QStringLiteral("Nome")).toString(), QStringLiteral("Alfa"));
        QCOMPARE(m->value(2, QStringLiteral("Nome")).toString(), QStringLiteral("Gamma"));
        // Every caption and value whole; the grid opens as wide as its many columns allow on screen.
        QVERIFY(QTest::qWaitForWindowExposed(g));
        QVERIFY2(CutColumns(view, false).isEmpty(), qPrintable(CutColumns(view, false)));
        const int commission = m->columnOf(QStringLiteral("TSCommissInFisse"));
        QVERIFY(commission > 0);
        QVERIFY(m->setData(m->index(1, m->columnOf(QStringLiteral("Nome"))), QStringLiteral(" Beta bis ")));
        QVERIFY(m->setData(m->index(1, commission), QStringLiteral("2.5")));
        view->setCurrentIndex(m->index(1, 1));
        g->close();
        QTRY_VERIFY(!g);
        QCOMPARE(rows(QStringLiteral("SELECT Nome, TSCommissInFisse FROM Titoli WHERE RN = 5")),
                 (QList<QVariantList>{{" Beta bis ", 2.5}}));
        QCOMPARE(archive->txtFields[0]->text(), QStringLiteral(" Beta bis "));
        QCOMPARE(MManager::CurrentSecurityRN, 5);
        archive->close();
    }

    // Another copy holds the whole data file: the archive does not open as "Record: 0 di 0" but says what
    // it could not read, and opens once the copy is done.
    // A card typed and closed while another copy writes: the refused store is told, then the close asks;
    // kept, the window stays with what was typed; given up, it closes and the file is as it was.
    void typedCardKeptOrGivenUpAtTheClose() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        frmTitoli* w = openArchive(frame);
        QVERIFY(w);
        QPointer<frmTitoli> archive = w;
        QWindow* window = frame.main.frame.windowHandle();
        w->txtFields[0]->setFocus();
        QTRY_VERIFY(w->txtFields[0]->hasFocus());
        QTest::keyClick(window, Qt::Key_End);
        QTest::keyClick(window, Qt::Key_X);
        const QList<QVariantList> before = rows(QStringLiteral("SELECT Nome FROM Titoli ORDER BY RN"));
        SetLockWaitTime(DataDatabase(), 500);
        {
            LockHolder other(MManager::DataDatabasePath, 4000);
            QVERIFY(other.tookTheLock());
            for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
                f.home.dialogs().expectMessage(QMessageBox::Ok);
                f.home.dialogs().expectMessage(answer);
                QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCOMPARE(bool(archive), answer == QMessageBox::No);
                QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("I valori digitati nella scheda")));
                if (archive)
                    QCOMPARE(archive->txtFields[0]->text(), QStringLiteral("Alfax"));
            }
        }
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Titoli ORDER BY RN")), before);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes the security on screen while a change is typed: the move stores nothing,
    // says that the security is gone and goes on to the record asked for; a close after the same on
    // that record says so and closes. No deleted row comes back.
    void cardOfASecurityDeletedMeanwhile() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        frmTitoli* w = openArchive(frame);
        QVERIFY(w);
        QPointer<frmTitoli> archive = w;
        QWindow* window = frame.main.frame.windowHandle();
        const auto typeInto = [&](QLineEdit* box) {
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClick(window, Qt::Key_End);
            QTest::keyClick(window, Qt::Key_X);
        };
        const auto gone = [](const char* nome) {
            return QStringLiteral("Data error event hit err:il titolo %1 non è più nell'archivio: le modifiche della "
                                  "scheda non sono state memorizzate.")
                .arg(QLatin1String(nome));
        };
        typeInto(w->txtFields[3]);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 7")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          w->navigator->moveNext->mapTo(&frame.main.frame, w->navigator->moveNext->rect().center()));
        QCOMPARE(f.home.dialogs().shown.last().text, gone("Alfa"));
        QCOMPARE(w->navigator->text(), QStringLiteral("Record: 1 di 2"));
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(MManager::CurrentSecurityRN, 5);

        typeInto(w->txtFields[3]);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 5")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!archive);
        QCOMPARE(f.home.dialogs().shown.last().text, gone("Beta"));
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli WHERE Commento IS NULL")), (QList<QVariantList>{{9}}));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Titoli")), (QList<QVariantList>{{1}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The card, the securities grid and the quote editor open together, each on the list it read: a
    // security an import makes, a name typed in the grid, a security the card makes reach each of the
    // others, their bars counting it and their boxes naming it as stored.
    void everyListOfSecuritiesLearnsAChange() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        const ListWindows w(frame, true);
        QVERIFY(w.open(true));
        const QPointer<f_grid>& editor = w.editor;
        frmTitoli* card = w.card;
        const QPointer<f_gridtit>& g = w.grid;
        DataGridModel* m = g->grid->model();
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 1 di 3"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 3"));

        // An import makes Delta, a share of "Mib 30" listed before Gamma.
        QVERIFY(AddImportedSecurity(DataDatabase(), QStringLiteral("Delta"), QStringLiteral("TITOLO"),
                                    QStringLiteral("Mib 30"), 1, QStringLiteral("DLT")) > 0);
        QTRY_COMPARE(card->navigator->text(), QStringLiteral("Record: 1 di 4"));
        QTRY_COMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 4"));
        QTRY_COMPARE(m->rowCount(), 4);
        QCOMPARE(m->value(2, QStringLiteral("Nome")).toString(), QStringLiteral("Delta"));

        // Alfa renamed in the grid: the card and the editor on it name it so, and stay on it.
        QWindow* window = frame.main.frame.windowHandle();
        QTableView* view = g->grid->grdDataGrid;
        view->setFocus();
        view->setCurrentIndex(m->index(0, m->columnOf(QStringLiteral("Nome"))));
        QTRY_VERIFY(view->hasFocus());
        RetypeCurrentCell(window, u"Alfa Nuova");
        QTest::keyClick(window, Qt::Key_Down); // leaving the row writes it
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = 7")), (QList<QVariantList>{{"Alfa Nuova"}}));
        QTRY_COMPARE(card->txtFields[0]->text(), QStringLiteral("Alfa Nuova"));
        QTRY_COMPARE(editor->fields[0]->text(), QStringLiteral("Alfa Nuova"));
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 1 di 4"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 4"));

        // The card makes Epsilon, an index of "Indici" listed after Beta.
        ClickThrough(card->cmdAdd);
        QTRY_VERIFY(card->txtFields[0]->hasFocus());
        TypeInWindow(window, u"Epsilon");
        card->combo2->setFocus();
        QTRY_VERIFY(card->combo2->hasFocus());
        TypeInWindow(window, u"Indici");
        card->combo1->setFocus();
        QTRY_VERIFY(card->combo1->hasFocus());
        TypeInWindow(window, u"INDICE");
        ClickThrough(card->cmdUpdate);
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 3 di 5"));
        QTRY_COMPARE(m->rowCount(), 5);
        QCOMPARE(m->value(2, QStringLiteral("Nome")).toString(), QStringLiteral("Epsilon"));
        QTRY_COMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 5"));
        w.bringForward(editor);
        w.click(editor->navigator->moveNext);
        w.click(editor->navigator->moveNext);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Epsilon"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 3 di 5"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The card, the securities grid and the quote editor open together; another copy makes a security,
    // then deletes some. Whichever window meets it (the editor's pick through the chooser, the card's
    // arrow onto a gone one, the grid's row of a gone one), the others follow: their counts, their
    // arrows and their rows; a window on a gone one tells where it is now in one message after the
    // finder's own.
    void whatOneWindowMeetsTheOthersFollow() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        const ListWindows w(frame, true);
        QVERIFY(w.open(true));
        const QPointer<f_grid>& editor = w.editor;
        frmTitoli* card = w.card;
        const QPointer<f_gridtit>& g = w.grid;
        DataGridModel* m = g->grid->model();
        QWindow* window = w.window();
        const auto click = [&w](QWidget* button) { w.click(button); };
        const auto bringForward = [&w](QWidget* shown) { w.bringForward(shown); };

        // Another copy makes Delta, a share of "Mib 30" listed before Gamma; the editor picks it.
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("INSERT INTO Titoli (Nome, Tipo, Paniere) VALUES ('Delta', 'TITOLO', 'Mib 30')")));
        const qint32 delta = rows(QStringLiteral("SELECT RN FROM Titoli WHERE Nome = 'Delta'")).value(0).value(0).toInt();
        PickWhenChooserShows(delta);
        bringForward(editor);
        click(editor->scegli);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Delta"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 3 di 4"));
        QTRY_COMPARE(card->navigator->text(), QStringLiteral("Record: 1 di 4"));
        QTRY_COMPARE(m->rowCount(), 4);
        bringForward(card);
        click(card->navigator->moveNext);
        click(card->navigator->moveNext);
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Delta"));
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 3 di 4"));

        // Another copy renames Alfa "Zeta"; the card's arrow onto it shows it in its place, and the
        // editor's first security is Beta.
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("UPDATE Titoli SET Nome = 'Zeta' WHERE RN = 7")));
        click(card->navigator->moveFirst);
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Zeta"));
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 2 di 4"));
        bringForward(editor);
        click(editor->navigator->moveFirst);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 4"));
        QTRY_COMPARE(m->value(1, QStringLiteral("Nome")).toString(), QStringLiteral("Zeta"));

        // Another copy deletes Beta and Gamma. The card's arrow onto Gamma says so; the editor on Beta
        // moves on, told in one message after the card's; the grid drops both.
        bringForward(card);
        click(card->navigator->moveNext);
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Delta"));
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN IN (5, 9)")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        click(card->navigator->moveNext);
        QTRY_VERIFY(f.home.dialogs().allAnswered());
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Data error event hit err:il titolo Gamma non è più nell'archivio: la finestra mostra ora Delta."));
        QCOMPARE(f.home.dialogs().shown[1].text,
                 QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre finestre che ne mostravano "
                                "uno:\n\n- Modifica/Inserimento di tutti i Valori: Beta non è più nell'archivio: ora mostra Zeta."));
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Delta"));
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 2 di 2"));
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Zeta"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 2"));
        QTRY_COMPARE(m->rowCount(), 2);

        // Another copy deletes Zeta; a comment typed on its row of the grid says so, the editor on it
        // moves on, told after it, and the card and the editor count what is stored.
        bringForward(g);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 7")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QTableView* view = g->grid->grdDataGrid;
        view->setFocus();
        view->setCurrentIndex(m->index(0, m->columnOf(QStringLiteral("Commento"))));
        QTRY_VERIFY(view->hasFocus());
        RetypeCurrentCell(window, u"nota");
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(f.home.dialogs().allAnswered());
        QCOMPARE(f.home.dialogs().shown.size(), 4);
        QCOMPARE(f.home.dialogs().shown[2].text,
                 QStringLiteral("Errore: il titolo Zeta non è più nell'archivio: il valore digitato non è stato memorizzato."));
        QCOMPARE(f.home.dialogs().shown[3].text,
                 QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre finestre che ne mostravano "
                                "uno:\n\n- Modifica/Inserimento di tutti i Valori: Zeta non è più nell'archivio: ora mostra Delta."));
        QTRY_COMPARE(m->rowCount(), 1);
        QTRY_COMPARE(card->navigator->text(), QStringLiteral("Record: 1 di 1"));
        QTRY_COMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 1"));
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Titoli")), (QList<QVariantList>{{"Delta"}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The card, the quote editor and the securities grid open together. Brought forward with nothing
    // changed by another copy, none reads the archive again. Another copy makes NUOVO B in a basket of
    // its own; the next look of one of them (brought forward, or the grid's "&Rileggi") reads it, and the
    // others learn it from that window: their counts, the card's arrows and the grid's rows reach it, and
    // what the card's user typed stays typed.
    void anotherCopysSecurityIsSeenAtTheNextLook_data() {
        QTest::addColumn<int>("look");
        QTest::newRow("the card brought forward") << 0;
        QTest::newRow("the quote editor brought forward") << 1;
        QTest::newRow("the grid brought forward") << 2;
        QTest::newRow("the grid's Rileggi") << 3;
    }
    void anotherCopysSecurityIsSeenAtTheNextLook() {
        QFETCH(int, look);
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        const ListWindows w(frame, true);
        QVERIFY(w.open(true));
        frmTitoli* card = w.card;
        f_grid* editor = w.editor;
        f_gridtit* g = w.grid;
        DataGridModel* m = g->grid->model();
        {
            const StatementCount reads(DataDatabase(), "Titoli");
            for (QWidget* shown : std::initializer_list<QWidget*>{card, editor, g, card})
                w.bringForward(shown);
            QCoreApplication::processEvents();
            QCOMPARE(reads.count(), 0);
        }
        // Nor after another copy's quote and level, before each window's look and the chooser's show:
        // they touch no security.
        const auto cancelChooser = [&w] {
            WhenModalShows([](QWidget* chooser) { ClickThrough(qobject_cast<f_scegli2*>(chooser)->abbandona); });
            w.click(w.card->scegli);
        };
        cancelChooser(); // its tree read once
        {
            // The look's own statement names the table in its count of writes: rows read are "FROM Titoli".
            const StatementCount reads(DataDatabase(), "FROM Titoli");
            int day = 1;
            for (QWidget* shown : std::initializer_list<QWidget*>{editor, g, card, editor}) {
                QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                         QStringLiteral("INSERT INTO Valori (RNTitolo, Data) VALUES (5, '2002-02-%1')").arg(day++, 2, 10, QLatin1Char('0'))));
                QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("INSERT INTO SLeTP (RNTitolo) VALUES (9)")));
                w.bringForward(shown);
                QCoreApplication::processEvents();
            }
            QCOMPARE(reads.count(), 0);
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("INSERT INTO Valori (RNTitolo, Data) VALUES (5, '2002-03-01')")));
            cancelChooser();
            QCOMPARE(reads.count(), 0);
        }
        const QList<QVariantList> comment = rows(QStringLiteral("SELECT Commento FROM Titoli WHERE RN = 7"));
        card->txtFields[3]->setFocus();
        QTRY_VERIFY(card->txtFields[3]->hasFocus());
        TypeInWindow(w.window(), u"nota");

        QWidget* finder = look == 0 ? static_cast<QWidget*>(card) : look == 1 ? static_cast<QWidget*>(editor) : g;
        w.bringForward(look == 3 ? g : look == 0 ? static_cast<QWidget*>(editor) : card);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("INSERT INTO Titoli (Nome, Tipo, Paniere) VALUES ('NUOVO B', 'TITOLO', 'AAA B')")));
        if (look == 3)
            w.click(g->cmdRefresh);
        else
            w.bringForward(finder);
        QTRY_COMPARE(card->navigator->text(), QStringLiteral("Record: 1 di 4"));
        QTRY_COMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 4"));
        QTRY_COMPARE(m->rowCount(), 4);
        QCOMPARE(m->value(2, QStringLiteral("Nome")).toString(), QStringLiteral("NUOVO B"));
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Alfa"));
        QCOMPARE(card->txtFields[3]->text(), QStringLiteral("nota"));
        QCOMPARE(rows(QStringLiteral("SELECT Commento FROM Titoli WHERE RN = 7")), comment);
        w.bringForward(editor);
        w.click(editor->navigator->moveNext);
        w.click(editor->navigator->moveNext);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("NUOVO B"));
        QCOMPARE(editor->fields[1]->text(), QStringLiteral("AAA B"));
        w.bringForward(card);
        w.click(card->navigator->moveNext); // stores the comment typed
        w.click(card->navigator->moveNext);
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("NUOVO B"));
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 3 di 4"));
        QCOMPARE(rows(QStringLiteral("SELECT Commento FROM Titoli WHERE RN = 7")), (QList<QVariantList>{{"nota"}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A card being typed brought forward after another copy changed its record: the fields its user has
    // not typed show the file's values, the typed name stays, and the save stores both without a clash.
    void aTypedCardShowsAnotherCopysFieldsAtItsLook() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        const ListWindows w(frame, false);
        QVERIFY(w.open(false));
        frmTitoli* card = w.card;
        w.bringForward(card);
        card->txtFields[0]->setFocus();
        QTRY_VERIFY(card->txtFields[0]->hasFocus());
        QTest::keyClick(w.window(), Qt::Key_End);
        TypeInWindow(w.window(), u"XY");

        w.bringForward(w.editor);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("UPDATE Titoli SET Commento = 'di B', Ticker1 = 'TB' WHERE RN = 7")));
        w.bringForward(card);
        QTRY_COMPARE(card->txtFields[3]->text(), QStringLiteral("di B"));
        QCOMPARE(card->txtFields[4]->text(), QStringLiteral("TB"));
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("AlfaXY"));
        w.click(card->cmdUpdate);
        QCOMPARE(rows(QStringLiteral("SELECT Nome, Commento, Ticker1 FROM Titoli WHERE RN = 7")),
                 (QList<QVariantList>{{"AlfaXY", "di B", "TB"}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A comment typed in the securities grid, its row not left; the card stores a ticker of the same
    // security. The grid follows the card's notice without writing the typed row: it shows the ticker
    // stored and the comment as typed, which its user's leaving the row then stores.
    void aNoticeNeverWritesTheGridsTypedRow() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        const ListWindows w(frame, true);
        QVERIFY(w.open(true));
        frmTitoli* card = w.card;
        f_gridtit* g = w.grid;
        DataGridModel* m = g->grid->model();
        QTableView* view = g->grid->grdDataGrid;
        QWindow* window = w.window();
        w.bringForward(g);
        const int comment = m->columnOf(QStringLiteral("Commento"));
        view->setFocus();
        view->setCurrentIndex(m->index(0, comment)); // Alfa
        QTRY_VERIFY(view->hasFocus());
        RetypeCurrentCell(window, u"xyz");
        QTest::keyClick(window, Qt::Key_Return);

        w.bringForward(card);
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Alfa"));
        card->txtFields[4]->setFocus();
        QTRY_VERIFY(card->txtFields[4]->hasFocus());
        TypeInWindow(window, u"TK");
        w.click(card->cmdUpdate);
        QTRY_COMPARE(m->value(0, QStringLiteral("Ticker1")).toString(), QStringLiteral("TK"));
        QCOMPARE(rows(QStringLiteral("SELECT Ticker1 FROM Titoli WHERE RN = 7")), (QList<QVariantList>{{"TK"}}));
        QVERIFY(rows(QStringLiteral("SELECT Commento FROM Titoli WHERE RN = 7")).value(0).value(0) != QStringLiteral("xyz"));
        QCOMPARE(m->value(0, QStringLiteral("Nome")).toString(), QStringLiteral("Alfa"));
        QCOMPARE(m->data(m->index(0, comment)).toString(), QStringLiteral("xyz"));
        QVERIFY(m->rowChanged(0));

        w.bringForward(g);
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(rows(QStringLiteral("SELECT Commento, Ticker1 FROM Titoli WHERE RN = 7")), (QList<QVariantList>{{"xyz", "TK"}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A look is the program's, not the user's: another copy holding the whole file holds no window
    // brought forward (the look tries again at the next), and the grid read again after another
    // copy's change keeps its current cell on its record.
    void aLookNeitherWaitsNorMovesTheUser() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        const ListWindows w(frame, true);
        QVERIFY(w.open(true));
        f_gridtit* g = w.grid;
        DataGridModel* m = g->grid->model();
        QTableView* view = g->grid->grdDataGrid;
        w.bringForward(g);
        const int comment = m->columnOf(QStringLiteral("Commento"));
        view->setCurrentIndex(m->index(2, comment));
        const QVariant onRecord = m->value(2, QStringLiteral("RN"));
        w.bringForward(w.card);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("INSERT INTO Titoli (Nome, Tipo, Paniere) VALUES ('AAA PRIMO', 'INDICE', 'AAA')")));
        {
            SetLockWaitTime(DataDatabase(), 2000);
            LockHolder other(MManager::DataDatabasePath, 6000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            const LockWaits waits;
            w.bringForward(w.editor);
            w.bringForward(g);
            QCoreApplication::processEvents();
            QCOMPARE(waits.count(), 0);
            QCOMPARE(m->rowCount(), 3); // not known yet
        }
        w.bringForward(w.card);
        w.bringForward(g);
        QTRY_COMPARE(m->rowCount(), 4);
        QCOMPARE(m->value(view->currentIndex().row(), QStringLiteral("RN")), onRecord);
        QCOMPARE(view->currentIndex().column(), comment);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The card's pick of a security another copy deleted since the chooser read its tree: the pick is
    // cancelled, and the quote editor on that security moves on, told in one message after the pick's.
    void aPickOfAGoneSecurityReachesTheOthers() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        const ListWindows w(frame, false);
        QVERIFY(w.open(false));
        const QPointer<f_grid>& editor = w.editor;
        frmTitoli* card = w.card;
        w.bringForward(editor);
        w.click(editor->navigator->moveNext);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Beta"));
        // Deleted while the chooser, its tree listing Beta, shows.
        PickWhenChooserShows(5, [] {
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 5")));
        });
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.bringForward(card);
        ClickThrough(card->scegli);
        QTRY_VERIFY(f.home.dialogs().allAnswered());
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: il titolo Beta non è più nell'archivio: la scelta è stata annullata."));
        QCOMPARE(f.home.dialogs().shown[1].text,
                 QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre finestre che ne mostravano "
                                "uno:\n\n- Modifica/Inserimento di tutti i Valori: Beta non è più nell'archivio: ora mostra Gamma."));
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Gamma"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 2 di 2"));
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Alfa"));
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 1 di 2"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A name and a trading flag written in the securities grid: the chooser's tree, read before, lists
    // the new name and the new trading list at its next showing.
    void aGridWriteReachesTheChooser() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        frmTitoli* card = openArchive(frame);
        QVERIFY(card);
        QWindow* window = frame.main.frame.windowHandle();
        QList<ChooserNode> listed;
        const auto pickNothing = [&] {
            WhenModalShows([&listed](QWidget* shown) {
                auto* chooser = qobject_cast<f_scegli2*>(shown);
                QVERIFY(chooser);
                listed = ChooserNodes();
                QTest::mouseClick(chooser->windowHandle(), Qt::LeftButton, {},
                                  chooser->abbandona->mapTo(chooser, chooser->abbandona->rect().center()));
            });
            ClickThrough(card->scegli);
            QTRY_VERIFY(!listed.isEmpty());
        };
        pickNothing();
        ClickThrough(card->griglia);
        QPointer<f_gridtit> g = qobject_cast<f_gridtit*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesGrid)));
        QVERIFY(g);
        DataGridModel* m = g->grid->model();
        QTableView* view = g->grid->grdDataGrid;
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        view->setCurrentIndex(m->index(2, m->columnOf(QStringLiteral("Nome")))); // Gamma
        RetypeCurrentCell(window, u"Gamma Nuova");
        view->setCurrentIndex(m->index(1, m->columnOf(QStringLiteral("FlagTrading")))); // Beta
        RetypeCurrentCell(window, u"1");
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(rows(QStringLiteral("SELECT RN, Nome, FlagTrading FROM Titoli ORDER BY RN")),
                 (QList<QVariantList>{{5, "Beta", 1}, {7, "Alfa", 0}, {9, "Gamma Nuova", 0}}));

        listed.clear();
        frame.main.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(card->parentWidget()));
        pickNothing();
        QStringList names, trading;
        for (const ChooserNode& node : std::as_const(listed)) {
            names << node.nome;
            if (node.parent == QLatin1String("trad"))
                trading << node.nome;
        }
        QVERIFY2(names.contains(QStringLiteral("Gamma Nuova")) && !names.contains(QStringLiteral("Gamma")),
                 qPrintable(names.join(QLatin1Char(','))));
        QCOMPARE(trading, QStringList{QStringLiteral("Beta")});
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes the security on the card: "Modifica dei Parametri Tecnici del Titolo", as
    // the notes' button, says so and moves the card on, opening nothing. The card's arrows onto a
    // security another copy deleted say so and read the archive again; one it renamed shows as stored.
    void cardOnSecuritiesAnotherCopyChanged() {
        ArchiveFixture f;
        addThree();
        addSecurity(11, QStringLiteral("Delta"), QStringLiteral("TITOLO"), QStringLiteral("Mib 30"));
        ProgramFrame frame;
        frmTitoli* w = openArchive(frame);
        QVERIFY(w);
        QWindow* window = frame.main.frame.windowHandle();
        const auto click = [&](QWidget* button) {
            QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(&frame.main.frame, button->rect().center()));
        };
        // A parameter editor that opens is counted and closed.
        int parametersOpened = 0;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&parametersOpened] {
            if (auto* editor = qobject_cast<frmParametriTitoli*>(QApplication::activeModalWidget())) {
                ++parametersOpened;
                editor->reject();
            }
        });
        closer.start(50);
        const auto told = [](const char* gone, const char* now) {
            return QStringLiteral("Data error event hit err:il titolo %1 non è più nell'archivio: la finestra mostra ora %2.")
                .arg(QLatin1String(gone), QLatin1String(now));
        };

        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 7")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        click(w->parametri);
        QTest::qWait(200);
        QCOMPARE(parametersOpened, 0);
        QCOMPARE(f.home.dialogs().shown.last().text, told("Alfa", "Beta"));
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(w->navigator->text(), QStringLiteral("Record: 1 di 3"));
        QCOMPARE(MManager::CurrentSecurityRN, 5);

        // Next onto Delta, deleted: the card goes on to Gamma, in its place, and counts what is stored.
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 11")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        click(w->navigator->moveNext);
        QCOMPARE(f.home.dialogs().shown.last().text, told("Delta", "Gamma"));
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Gamma"));
        QCOMPARE(w->navigator->text(), QStringLiteral("Record: 2 di 2"));
        QCOMPARE(MManager::CurrentSecurityRN, 9);

        // Back onto Beta, renamed: shown as stored, and a move on stores nothing back over it.
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("UPDATE Titoli SET Nome = 'Beta bis' WHERE RN = 5")));
        click(w->navigator->movePrevious);
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Beta bis"));
        click(w->navigator->moveNext);
        QCOMPARE(rows(QStringLiteral("SELECT RN, Nome FROM Titoli ORDER BY RN")),
                 (QList<QVariantList>{{5, "Beta bis"}, {9, "Gamma"}}));

        // The parameters of a security still stored open on it.
        click(w->parametri);
        QTRY_COMPARE(parametersOpened, 1);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy changes Alfa after the card read it. A field it changed that the user did not touch
    // survives the user's "&Aggiorna" and shows as stored; a field both changed is told at the save
    // ("&Aggiorna", the arrow to the next record, the close), shown as stored and not written, the card
    // staying on it, and written by the next "&Aggiorna" once typed again.
    void aSaveKeepsAnotherCopysChanges_data() {
        QTest::addColumn<QString>("field"); // typed by the user
        QTest::addColumn<QString>("label"); // as the card shows it
        QTest::addColumn<QString>("other"); // changed by another copy only
        QTest::addColumn<int>("save");      // of the field both changed: 0 "&Aggiorna", 1 next, 2 the close
        QTest::newRow("name") << "Nome" << "Nome" << "Commento" << 0;
        QTest::newRow("basket") << "Paniere" << "Paniere" << "Nome" << 1;
        QTest::newRow("comment") << "Commento" << "Commento" << "Nome" << 2;
    }
    void aSaveKeepsAnotherCopysChanges() {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(QString, other);
        QFETCH(int, save);
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        frmTitoli* w = openArchive(frame);
        QVERIFY(w);
        QWindow* window = frame.main.frame.windowHandle();
        const QHash<QString, QWidget*> boxes = {
            {QStringLiteral("Nome"), w->txtFields[0]}, {QStringLiteral("Paniere"), w->combo2},
            {QStringLiteral("Commento"), w->txtFields[3]}};
        const auto shown = [&](const QString& column) {
            QWidget* box = boxes[column];
            return box == w->combo2 ? w->combo2->currentText() : qobject_cast<QLineEdit*>(box)->text();
        };
        const auto typeAtEnd = [&](const QString& column, QStringView text) {
            boxes[column]->setFocus();
            QTRY_VERIFY(boxes[column]->hasFocus());
            QTest::keyClick(window, Qt::Key_End);
            TypeInWindow(window, text);
        };
        const auto stored = [](const QString& column) {
            return rows(QStringLiteral("SELECT %1 FROM Titoli WHERE RN = 7").arg(column)).value(0).value(0).toString();
        };
        const auto byAnotherCopy = [](const QString& column, const QString& value) {
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                     QStringLiteral("UPDATE Titoli SET %1 = '%2' WHERE RN = 7").arg(column, value)));
        };

        // Another copy's change of a field the user leaves is kept, and the card shows it. Its
        // "&Aggiorna" leaves the fields it did not type cleaned, a blank where empty: no change of them.
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("UPDATE Titoli SET Commento = ' ', Ticker1 = ' ' WHERE RN = 7")));
        byAnotherCopy(other, QStringLiteral("Indici B"));
        const QString typed = shown(field) + QStringLiteral("a");
        typeAtEnd(field, u"a");
        ClickThrough(w->cmdUpdate);
        QCOMPARE(stored(other), QStringLiteral("Indici B"));
        QCOMPARE(stored(field), typed);
        QCOMPARE(shown(other), QStringLiteral("Indici B"));
        QCOMPARE(shown(field), typed);

        // Both change the field: told, the record named as stored now, shown as stored, not written.
        byAnotherCopy(field, QStringLiteral("Indici B2"));
        const QString nome = stored(QStringLiteral("Nome"));
        typeAtEnd(field, u"x");
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QPointer<frmTitoli> card = w;
        if (save == 0)
            ClickThrough(w->cmdUpdate);
        else if (save == 1)
            ClickThrough(w->navigator->moveNext);
        else
            QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(card);
        QCOMPARE(w->currentRN(), 7);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:il titolo %1 è stato modificato da un'altra finestra o da un'altra copia del programma "
                                "dopo che la finestra lo aveva letto: %2, qui digitato \"%3\". Nulla è stato memorizzato: "
                                "la finestra mostra quel campo come è memorizzato ora, con le altre modifiche digitate; "
                                "salvando di nuovo, quanto mostra sarà memorizzato.")
                     .arg(nome, label, typed + QLatin1Char('x')));
        QCOMPARE(stored(field), QStringLiteral("Indici B2"));
        QCOMPARE(shown(field), QStringLiteral("Indici B2"));
        QCOMPARE(stored(other), QStringLiteral("Indici B"));

        // Typed again, the next "&Aggiorna" stores it.
        typeAtEnd(field, u"y");
        ClickThrough(w->cmdUpdate);
        QCOMPARE(stored(field), QStringLiteral("Indici B2y"));
        QCOMPARE(shown(field), QStringLiteral("Indici B2y"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy renames the card's security, changes its comment and deletes two others; the user
    // types a comment and saves. The clash names the record as stored now, the card counts and steps
    // through what is stored, and the quote editor on a deleted security learns it, told after the
    // card's message.
    void aSaveThatMeetsAnotherCopysChangesReadsTheArchive() {
        ArchiveFixture f;
        addThree();
        addSecurity(11, QStringLiteral("Delta"), QStringLiteral("TITOLO"), QStringLiteral("Mib 30"));
        addSecurity(13, QStringLiteral("Epsilon"), QStringLiteral("TITOLO"), QStringLiteral("Mib 30"));
        ProgramFrame frame;
        const ListWindows w(frame, false);
        QVERIFY(w.open(false));
        frmTitoli* card = w.card;
        f_grid* editor = w.editor;
        w.bringForward(editor);
        for (int i = 0; i < 3; ++i)
            w.click(editor->navigator->moveNext);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Epsilon"));
        w.bringForward(card);
        w.click(card->navigator->moveNext);
        w.click(card->navigator->moveNext);
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Delta"));
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 3 di 5"));

        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("UPDATE Titoli SET Nome = 'Delta Spa', Commento = 'altrove' WHERE RN = 11")));
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN IN (5, 13)")));
        card->txtFields[3]->setFocus();
        QTRY_VERIFY(card->txtFields[3]->hasFocus());
        TypeInWindow(w.window(), u"nota");
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.click(card->cmdUpdate);
        QTRY_VERIFY(f.home.dialogs().allAnswered());
        QTest::qWait(50); // whatever the other windows' follow would still tell
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Data error event hit err:il titolo Delta Spa è stato modificato da un'altra finestra o da "
                                "un'altra copia del programma dopo che la finestra lo aveva letto: Commento, qui digitato "
                                "\"nota\". Nulla è stato memorizzato: la finestra mostra quel campo come è memorizzato ora, "
                                "con le altre modifiche digitate; salvando di nuovo, quanto mostra sarà memorizzato."));
        QCOMPARE(f.home.dialogs().shown[1].text,
                 QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre finestre che ne mostravano "
                                "uno:\n\n- Modifica/Inserimento di tutti i Valori: Epsilon non è più nell'archivio: ora "
                                "mostra Gamma."));
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Delta Spa"));
        QCOMPARE(card->txtFields[3]->text(), QStringLiteral("altrove"));
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 2 di 3"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 3 di 3"));

        // Its arrow goes on to a stored security, saying nothing.
        w.click(card->navigator->moveNext);
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Gamma"));
        QCOMPARE(card->navigator->text(), QStringLiteral("Record: 3 di 3"));
        QCOMPARE(rows(QStringLiteral("SELECT Nome, Commento FROM Titoli WHERE RN = 11")),
                 (QList<QVariantList>{{"Delta Spa", "altrove"}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The securities grid writes the comment of the card's security: the card shows it in a field its
    // user has not typed, with a name typed there or not, and its own save of the comment afterwards
    // is no clash.
    void aGridWriteShowsOnTheCard_data() {
        QTest::addColumn<QString>("typedName"); // typed at the end of the card's name before the write
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("a name typed") << QStringLiteral(" bis");
    }
    void aGridWriteShowsOnTheCard() {
        QFETCH(QString, typedName);
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        const ListWindows w(frame, true);
        QVERIFY(w.open(true));
        frmTitoli* card = w.card;
        const QPointer<f_gridtit>& g = w.grid;
        QWindow* window = w.window();
        if (!typedName.isEmpty()) {
            w.bringForward(card);
            card->txtFields[0]->setFocus();
            QTRY_VERIFY(card->txtFields[0]->hasFocus());
            QTest::keyClick(window, Qt::Key_End);
            TypeInWindow(window, typedName);
        }

        w.bringForward(g);
        DataGridModel* m = g->grid->model();
        QTableView* view = g->grid->grdDataGrid;
        view->setFocus();
        view->setCurrentIndex(m->index(0, m->columnOf(QStringLiteral("Commento")))); // Alfa
        QTRY_VERIFY(view->hasFocus());
        RetypeCurrentCell(window, u"dalla griglia");
        QTest::keyClick(window, Qt::Key_Down); // leaving the row writes it
        QCOMPARE(rows(QStringLiteral("SELECT Commento FROM Titoli WHERE RN = 7")), (QList<QVariantList>{{"dalla griglia"}}));
        QTRY_COMPARE(card->txtFields[3]->text(), QStringLiteral("dalla griglia"));
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Alfa") + typedName);

        w.bringForward(card);
        card->txtFields[3]->setFocus();
        QTRY_VERIFY(card->txtFields[3]->hasFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        TypeInWindow(window, u"dalla scheda");
        ClickThrough(card->cmdUpdate);
        QCOMPARE(rows(QStringLiteral("SELECT Nome, Commento FROM Titoli WHERE RN = 7")),
                 (QList<QVariantList>{{QStringLiteral("Alfa") + typedName, "dalla scheda"}}));
        QCOMPARE(card->txtFields[3]->text(), QStringLiteral("dalla scheda"));
        // And the way back: the grid shows what the card stored.
        QTRY_COMPARE(m->value(0, QStringLiteral("Commento")).toString(), QStringLiteral("dalla scheda"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    void anArchiveItCannotReadDoesNotOpen() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        QCOMPARE(OpenWhileFileHeld(f.home, QLatin1String(Names::SecuritiesArchive)), int(QDialog::Rejected));
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("l'archivio dei titoli")));
        QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        QTRY_VERIFY(frame.main.area->subWindowList().isEmpty());
        frmTitoli* w = openArchive(frame);
        QVERIFY(w);
        QCOMPARE(w->navigator->text(), QStringLiteral("Record: 1 di 3"));
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Alfa"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // "in Griglia" while another copy holds the whole file, a little longer than one busy time (the
    // columns' read refused, the rows' read would find it free) and longer than two: one wait, the grid
    // does not open (no frame of row numbers without columns), and the message names what was not read.
    void aGridItCannotReadDoesNotOpen_data() {
        QTest::addColumn<int>("holdMs");
        QTest::newRow("hold ends after one busy time") << 1500;
        QTest::newRow("hold longer than two") << 4000;
    }
    void aGridItCannotReadDoesNotOpen() {
        QFETCH(int, holdMs);
        constexpr int busyMs = 1000;
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        frmTitoli* w = openArchive(frame);
        QVERIFY(w);
        SetLockWaitTime(DataDatabase(), busyMs);
        {
            LockHolder other(MManager::DataDatabasePath, holdMs, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            QElapsedTimer took;
            took.start();
            const LockWaits waits;
            ClickThrough(w->griglia);
            QVERIFY2(took.elapsed() >= busyMs - 100, qPrintable(QString::number(took.elapsed())));
            QCOMPARE(waits.count(), 1);
        }
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("l'archivio dei titoli")));
        QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::SecuritiesGrid)));
        QTRY_COMPARE(frame.main.area->subWindowList().size(), 1); // the archive alone
        // The file free, the grid opens with the archive's columns and rows.
        ClickThrough(w->griglia);
        auto* g = qobject_cast<f_gridtit*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesGrid)));
        QVERIFY(g);
        QCOMPARE(g->grid->model()->rowCount(), 3);
        QVERIFY(g->grid->model()->columnOf(QStringLiteral("Nome")) > 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The quote editor over an archive whose securities cannot be read for another reason than a lock:
    // it does not open as an editor of no security, and the message says why.
    void aQuoteEditorOverAnUnreadableArchiveDoesNotOpen() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        sql(QStringLiteral("ALTER TABLE Titoli DROP COLUMN Commento"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("database error")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QCOMPARE(ExecRegisteredWindow(QStringLiteral("f_grid")), int(QDialog::Rejected));
        const QString text = f.home.dialogs().shown.value(0).text;
        QVERIFY2(text.startsWith(QStringLiteral("Errore: ")) && text.contains(QStringLiteral("Commento")) &&
                     text.endsWith(QStringLiteral(": non è stato possibile leggere l'archivio dei titoli, e la "
                                                  "finestra non è stata aperta.")),
                 qPrintable(text));
        QVERIFY(!OpenRegisteredWindow(QStringLiteral("f_grid")));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The archive read again as the grid closes, and the chooser's pick, refused by another copy: the
    // card, "Record: n di m" and the current security stay on the record shown, and the message says so.
    void aReadItCannotDoLeavesTheRecord() {
        ArchiveFixture f;
        addThree();
        ProgramFrame frame;
        frmTitoli* w = openArchive(frame);
        QVERIFY(w);
        SetLockWaitTime(DataDatabase(), 1000);
        const auto onAlfa = [w] {
            QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Alfa"));
            QCOMPARE(w->navigator->text(), QStringLiteral("Record: 1 di 3"));
            QCOMPARE(MManager::CurrentSecurityRN, 7);
        };

        ClickThrough(w->griglia);
        QPointer<f_gridtit> g = qobject_cast<f_gridtit*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesGrid)));
        QVERIFY(g);
        g->grid->grdDataGrid->setCurrentIndex(g->grid->model()->index(2, 1)); // Gamma
        MManager::CurrentSecurityRN = 5; // as another window may leave it
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            g->parentWidget()->close(); // the grid's close box in the frame
        }
        QTRY_VERIFY(!g);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + MoveRefusedText(QStringLiteral("l'archivio dei titoli")));
        onAlfa();

        // The pick of Gamma, whose read is refused, leaves the archive on Alfa too.
        LoadSecurityChooser();
        std::optional<LockHolder> other;
        WhenModalShows([&other](QWidget* shown) {
            auto* chooser = qobject_cast<f_scegli2*>(shown);
            QVERIFY(chooser);
            for (qsizetype i = 0; i < ChooserNodes().size(); ++i)
                if (ChooserNodes()[i].tag == 9)
                    chooser->tree->setCurrentItem(chooser->node(static_cast<qint32>(i + 1)));
            other.emplace(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other->tookTheLock());
            QTest::mouseClick(chooser->windowHandle(), Qt::LeftButton, {},
                              chooser->ok->mapTo(chooser, chooser->ok->rect().center()));
        });
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        ClickThrough(w->scegli);
        other.reset();
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LockRefusalText() +
                     QStringLiteral(": non è stato possibile leggere il titolo scelto, e la scelta è stata annullata."));
        onAlfa();
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"
