// The security parameter editor.

#include "archive/frmparametrititoli.h"
#include "archive/parameterrow.h"
#include "archive/recordnavigator.h"
#include "archivefixture.h"
#include "core/frmttip.h"
#include "core/lockwait.h"
#include "support/lockholder.h"
#include "support/othercopy.h"
#include "support/typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

#include <optional>

namespace {
void addTwo() {
    addSecurity(3, QStringLiteral("Alfa"), QStringLiteral("TITOLO"), QStringLiteral("Mib 30"));
    addSecurity(6, QStringLiteral("Beta"), QStringLiteral("INDICE"), QVariant());
    sql(QStringLiteral("UPDATE Titoli SET TipoTSPr = -1, GGMediaM1 = 33 WHERE RN = 6"));
}

// SecurityParams as LoadSecurityParams gives it for the row; none, with the reason in the test's
// output, when the read fails (so a comparison with it fails).
std::optional<SecurityParamsRecord> paramsOf(qint32 rn) {
    const SecurityParamsRecord kept = MManager::SecurityParams;
    const qint32 current = MManager::CurrentSecurityRN;
    MManager::CurrentSecurityRN = rn;
    const Result read = LoadSecurityParams();
    std::optional<SecurityParamsRecord> out;
    if (read)
        out = MManager::SecurityParams;
    else
        qWarning("the parameters of security %d could not be read: %s", int(rn), qPrintable(read.error()));
    MManager::SecurityParams = kept;
    MManager::CurrentSecurityRN = current;
    return out;
}
// Answers the next command tip: Continua or Annulla.
void answerTip(bool go) {
    WhenModalShows([go](QWidget* w) {
        auto* tip = qobject_cast<frmTTip*>(w);
        QVERIFY(tip);
        QTest::mouseClick(go ? tip->cmdOK : tip->annulla, Qt::LeftButton);
    });
}

// Stands in for the optimiser's and the alarms' windows: records the security it was opened for.
class Opened : public QDialog {
public:
    static inline QList<QPair<QString, qint32>> seen;
    Opened(const QString& name, QWidget* parent) : QDialog(parent) {
        seen.append({name, MManager::CurrentSecurityRN});
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};
} // namespace

class TestParameters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each control writes its own column.
    void eachControlWritesItsColumn() {
        ArchiveFixture f;
        addTwo();
        MManager::CurrentSecurityRN = 3;
        frmParametriTitoli w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Impostazione Parametri del Titolo:  Alfa  [Mib 30]"));
        int n = 0;
        for (const ParameterBinding& b : ParameterBindings()) {
            switch (b.kind) {
            case ParameterBinding::Check:
                w.chkFields[b.index]->setChecked(!w.chkFields[b.index]->isChecked());
                break;
            case ParameterBinding::Text:
                w.txtFields[b.index]->setText(QString::number(100 + n));
                break;
            case ParameterBinding::Combo:
                w.combo1->setEditText(QStringLiteral("OBV"));
                break;
            }
            ++n;
        }
        const std::optional<QVariantMap> before = ReadParameterRow(DataDatabase(), 3);
        w.cmdChiudi->click();
        const std::optional<QVariantMap> after = ReadParameterRow(DataDatabase(), 3);
        QVERIFY(before && after);
        n = 0;
        for (const ParameterBinding& b : ParameterBindings()) {
            const QString column = QLatin1String(b.column);
            const QVariant stored = after->value(column);
            switch (b.kind) {
            case ParameterBinding::Check:
                QCOMPARE(stored.toInt(), before->value(column).toInt() != 0 ? 0 : -1);
                break;
            case ParameterBinding::Text:
                QVERIFY2(stored.toDouble() == 100 + n, qPrintable(column));
                break;
            case ParameterBinding::Combo:
                QCOMPARE(stored.toString(), QStringLiteral("OBV"));
                break;
            }
            ++n;
        }
        // The other security is untouched; SecurityParams holds the row.
        QCOMPARE(ReadParameterRow(DataDatabase(), 6)->value(QStringLiteral("GGMediaM1")).toInt(), 33);
        QCOMPARE(MManager::SecurityParams.GGMediaM1, 101); // the second binding
    }

    void sidesAndTradingBox() {
        ArchiveFixture f;
        addTwo();
        MManager::CurrentSecurityRN = 3;
        LoadSecurityChooser();
        frmParametriTitoli w;
        QVERIFY(!w.rsiRocSide->isEnabled());
        QVERIFY(w.averagesSide->isEnabled());
        w.chkFields[0]->click();
        QVERIFY(w.rsiRocSide->isEnabled());
        QVERIFY(!w.averagesSide->isEnabled());
        // The trading box takes effect at once and drops the chooser.
        QVERIFY(MManager::ChooserLoaded);
        w.chkFields[7]->click();
        QCOMPARE(MManager::SecurityParams.FlagTrading, 1);
        QVERIFY(!MManager::ChooserLoaded);
        // A value the column cannot take, or a number read two ways, is refused and the editor stays.
        w.show();
        for (QLineEdit* box : {w.txtFields[0], w.txtFields[26]}) {
            const QString kept = box->text();
            box->setText(box == w.txtFields[0] ? QStringLiteral("venti") : QStringLiteral("1,2,3"));
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            w.cmdChiudi->click();
            QVERIFY(w.isVisible());
            QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Data error event hit err:")));
            box->setText(kept);
        }
        // The decimal comma, as everywhere a number is typed.
        w.txtFields[0]->setText(QStringLiteral("20"));
        w.txtFields[26]->setText(QStringLiteral("2,5"));
        w.cmdChiudi->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(ReadParameterRow(DataDatabase(), 3)->value(QStringLiteral("NSTDDEVBollinger")).toDouble(), 2.5);
    }

    // A box emptied through the window system is refused by "&Chiudi" with its own message and the
    // row keeps its value; a column that holds no value already may stay empty.
    void emptiedBoxIsRefused() {
        ArchiveFixture f;
        addTwo();
        sql(QStringLiteral("UPDATE Titoli SET GGMediaM2 = NULL WHERE RN = 3"));
        MManager::CurrentSecurityRN = 3;
        frmParametriTitoli w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWindow* window = w.windowHandle();
        const auto click = [&](QWidget* widget) {
            QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapTo(&w, widget->rect().center()));
        };
        QCOMPARE(w.txtFields[2]->text(), QString());
        click(w.txtFields[0]);
        QTRY_VERIFY(w.txtFields[0]->hasFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        click(w.cmdChiudi);
        QVERIFY(w.isVisible());
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:Valore mancante per Giorni Base (Media Mobile 1): il campo non "
                                "può restare vuoto"));
        QCOMPARE(ReadParameterRow(DataDatabase(), 3)->value(QStringLiteral("GGMediaM1")).toInt(), 20);
        QVERIFY(w.txtFields[0]->hasFocus());
        TypeInWindow(window, u"25");
        click(w.cmdChiudi);
        QTRY_VERIFY(!w.isVisible());
        const std::optional<QVariantMap> stored = ReadParameterRow(DataDatabase(), 3);
        QCOMPARE(stored->value(QStringLiteral("GGMediaM1")).toInt(), 25);
        QVERIFY(stored->value(QStringLiteral("GGMediaM2")).isNull());
    }

    // A number typed through the window system that its column cannot hold (a day count beyond 16
    // bits, a threshold beyond single precision or held by it as 0), or an emptied box, is refused by
    // "&Chiudi" in the words every writer uses: nothing stored, the box keeping its text. A number it
    // holds is stored as the column keeps it and shown again as typed.
    void typedNumberMustFitItsColumn_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored"); // the column afterwards
        QTest::addColumn<QString>("refusal");
        const QString notHeld = QStringLiteral(": valore che l'archivio non può contenere");
        // A refusal names the box by the label beside it, with its row or heading where the label is shared.
        const QString days = QStringLiteral("GGMediaM1");
        const QString daysBox = QStringLiteral("Giorni Base (Media Mobile 1)");
        const QString deviations = QStringLiteral("NSTDDEVBollinger");
        const QString deviationsBox = QStringLiteral("Num. Deviazioni Std (Bollinger Bands)");
        const QString threshold = QStringLiteral("TSSecSogliaPercRSI");
        const QString thresholdBox = QStringLiteral("RSI (Soglia % rispetto Min/Max)");
        QTest::newRow("days emptied") << 0 << days << "" << 20.0
                                      << QStringLiteral("Valore mancante per %1: il campo non può restare vuoto").arg(daysBox);
        QTest::newRow("days abc") << 0 << days << "abc" << 20.0
                                  << QStringLiteral("Valore non valido per %1: abc").arg(daysBox);
        QTest::newRow("days 1e39") << 0 << days << "1e39" << 20.0 << daysBox + QStringLiteral(" 1e+39") + notHeld;
        QTest::newRow("days 40000") << 0 << days << "40000" << 20.0 << daysBox + QStringLiteral(" 40000") + notHeld;
        QTest::newRow("days -32769") << 0 << days << "-32769" << 20.0 << daysBox + QStringLiteral(" -32769") + notHeld;
        QTest::newRow("days 32767") << 0 << days << "32767" << 32767.0 << QString();
        QTest::newRow("RSI days abc") << 6 << QStringLiteral("GGBaseRSI") << "abc" << 14.0
                                      << QStringLiteral("Valore non valido per Giorni Base (RSI): abc");
        QTest::newRow("deviations emptied")
            << 26 << deviations << "" << 2.0
            << QStringLiteral("Valore mancante per %1: il campo non può restare vuoto").arg(deviationsBox);
        QTest::newRow("deviations 1e39") << 26 << deviations << "1e39" << 2.0
                                         << deviationsBox + QStringLiteral(" 1e+39") + notHeld;
        QTest::newRow("deviations 1e-50") << 26 << deviations << "1e-50" << 2.0
                                          << deviationsBox + QStringLiteral(" 1e-50") + notHeld;
        QTest::newRow("deviations 2,5") << 26 << deviations << "2,5" << 2.5 << QString();
        QTest::newRow("threshold -4e38") << 24 << threshold << "-4e38" << 10.0
                                         << thresholdBox + QStringLiteral(" -4e+38") + notHeld;
        QTest::newRow("threshold 0,1") << 24 << threshold << "0,1" << double(0.1f) << QString();
    }
    void typedNumberMustFitItsColumn() {
        QFETCH(int, box);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, refusal);
        ArchiveFixture f;
        addTwo();
        MManager::CurrentSecurityRN = 3;
        auto* w = new frmParametriTitoli;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWindow* window = w->windowHandle();
        const auto click = [&](QWidget* widget) {
            QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapTo(w, widget->rect().center()));
        };
        click(w->txtFields[box]);
        QTRY_VERIFY(w->txtFields[box]->hasFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        TypeInWindow(window, typed);
        if (!refusal.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        click(w->cmdChiudi);
        QCOMPARE(ReadParameterRow(DataDatabase(), 3)->value(column).toDouble(), stored);
        if (!refusal.isEmpty()) {
            QVERIFY(w->isVisible());
            QCOMPARE(f.home.dialogs().shown.last().text, QStringLiteral("Data error event hit err:") + refusal);
            QCOMPARE(w->txtFields[box]->text(), typed);
            QVERIFY(w->txtFields[box]->hasFocus());
            VERIFY_DIALOGS_DONE(f.home);
            delete w;
            return;
        }
        QTRY_VERIFY(!w->isVisible());
        delete w;
        // Shown again as typed, not as the single's double.
        frmParametriTitoli again;
        QCOMPARE(again.txtFields[box]->text(), QString(typed).replace(QLatin1Char(','), QLatin1Char('.')));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy changes Alfa's parameters after the editor read them. A box it changed that the user
    // did not touch survives the user's "&Chiudi"; a box both changed is told, shown as stored and not
    // written, the editor staying open, and written by the next "&Chiudi" once typed again.
    void aSaveKeepsAnotherCopysChanges() {
        ArchiveFixture f;
        addTwo();
        sql(QStringLiteral("UPDATE Titoli SET GGMediaM1 = 20, GGBaseRSI = 14 WHERE RN = 3"));
        MManager::CurrentSecurityRN = 3;
        const auto byAnotherCopy = [](const char* column, int value) {
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("UPDATE Titoli SET %1 = %2 WHERE RN = 3")
                                                                     .arg(QLatin1String(column)).arg(value)));
        };
        const auto stored = [](const char* column) {
            return ReadParameterRow(DataDatabase(), 3)->value(QLatin1String(column)).toInt();
        };
        const auto retype = [](frmParametriTitoli& w, QStringView text) {
            ClickThrough(w.txtFields[0]);
            QTRY_VERIFY(w.txtFields[0]->hasFocus());
            QTest::keyClick(w.windowHandle(), Qt::Key_A, Qt::ControlModifier);
            TypeInWindow(w.windowHandle(), text);
        };
        {
            frmParametriTitoli w;
            QVERIFY(ShowActive(w));
            byAnotherCopy("GGBaseRSI", 9);
            retype(w, u"21");
            ClickThrough(w.cmdChiudi);
            QTRY_VERIFY(!w.isVisible());
            QCOMPARE(stored("GGMediaM1"), 21);
            QCOMPARE(stored("GGBaseRSI"), 9);
        }
        frmParametriTitoli w;
        QVERIFY(ShowActive(w));
        byAnotherCopy("GGMediaM1", 30);
        retype(w, u"22");
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        ClickThrough(w.cmdChiudi);
        QVERIFY(w.isVisible());
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:il titolo Alfa è stato modificato da un'altra finestra o da un'altra copia del "
                                "programma dopo che la finestra lo aveva letto: Giorni Base (Media Mobile 1), qui "
                                "digitato \"22\". Nulla è stato memorizzato: la finestra mostra quel campo come è "
                                "memorizzato ora, con le altre modifiche digitate; salvando di nuovo, quanto mostra sarà "
                                "memorizzato."));
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("30"));
        QCOMPARE(stored("GGMediaM1"), 30);
        retype(w, u"23");
        ClickThrough(w.cmdChiudi);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(stored("GGMediaM1"), 23);
        QCOMPARE(stored("GGBaseRSI"), 9);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Moving to another row and closing leaves SecurityParams at the row of CurrentSecurityRN.
    void navigationAndClose() {
        ArchiveFixture f;
        addTwo();
        MManager::CurrentSecurityRN = 3;
        frmParametriTitoli w;
        QCOMPARE(w.navigator->text(), QStringLiteral("Record: 1 di 2"));
        w.txtFields[2]->setText(QStringLiteral("77"));
        w.navigator->moveNext->click();
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("33"));
        QCOMPARE(MManager::SecurityParams.GGMediaM2, 77); // the row left, as stored
        QVERIFY(w.rsiRocSide->isEnabled());
        // The optimiser's values go into the side of the security loaded last.
        MManager::SecurityParams.TipoTSPr = 0;
        SetPrimarySystemBoxes({12.4, 40.6});
        QCOMPARE(w.txtFields[15]->text(), QStringLiteral("12"));
        QCOMPARE(w.txtFields[18]->text(), QStringLiteral("41"));
        w.show();
        w.reject(); // the close box saves too
        QCOMPARE(ReadParameterRow(DataDatabase(), 6)->value(QStringLiteral("TSPrGGMediaM1")).toInt(), 12);
        QCOMPARE(MManager::CurrentSecurityRN, 3);
        QVERIFY(MManager::SecurityParams == paramsOf(3));
    }

    // Cancelled tips open nothing and save nothing; the windows opened work on the row shown.
    void tipsAndCalls() {
        ArchiveFixture f;
        addTwo();
        for (const char* name : {"frmGenetico", "frmDataGrid", "f_gridsl"})
            WindowRegistry::registerWindow(QLatin1String(name), [name](QWidget* p) {
                return new Opened(QLatin1String(name), p);
            });
        Opened::seen.clear();
        MManager::HelpLevels.FlagLivello2 = true;
        MManager::CurrentSecurityRN = 3;
        frmParametriTitoli w;
        w.navigator->moveNext->click();
        w.txtFields[0]->setText(QStringLiteral("44"));
        // The equity-line box: a cancelled tip leaves the flag and puts the box back.
        answerTip(false);
        w.chkFields[4]->click();
        QCOMPARE(MManager::CumulativeEquityFlag, 0);
        QVERIFY(!w.chkFields[4]->isChecked());
        answerTip(true);
        w.chkFields[4]->click();
        QCOMPARE(MManager::CumulativeEquityFlag, 1);
        // elabora and consulta: either tip cancelled ends the command.
        answerTip(false);
        w.elabora->click();
        answerTip(true);
        answerTip(false);
        w.consulta->click();
        answerTip(false);
        w.imposta->click();
        QVERIFY(Opened::seen.isEmpty());
        QCOMPARE(ReadParameterRow(DataDatabase(), 6)->value(QStringLiteral("GGMediaM1")).toInt(), 33);
        // imposta opens without saving; elabora saves first; both on the row shown.
        answerTip(true);
        w.imposta->click();
        QCOMPARE(ReadParameterRow(DataDatabase(), 6)->value(QStringLiteral("GGMediaM1")).toInt(), 33);
        answerTip(true);
        answerTip(true);
        w.elabora->click();
        QCOMPARE(ReadParameterRow(DataDatabase(), 6)->value(QStringLiteral("GGMediaM1")).toInt(), 44);
        QCOMPARE(Opened::seen, (QList<QPair<QString, qint32>>{{"f_gridsl", 6}, {"frmGenetico", 6}}));
        QCOMPARE(MManager::CurrentSecurityRN, 3);
        MManager::HelpLevels.FlagLivello2 = false;
        w.cmdChiudi->click();
    }

    // Another copy holds the file. The editor does not open with boxes that would pass for the
    // parameters; open, a move is refused in one wait and stays on its row with what was typed; a
    // "&Chiudi" refused for writing keeps the window and what was typed, and names the parameters not
    // stored, which a second "&Chiudi" stores once the copy is done.
    void refusedLoadMoveAndSave() {
        ArchiveFixture f;
        addTwo();
        MManager::CurrentSecurityRN = 3;
        SetLockWaitTime(DataDatabase(), 1000);
        const QString stored = QStringLiteral("Data error event hit err:") +
                               StoreRefusedText(QStringLiteral("i parametri di Alfa"), QString(), true);
        QCOMPARE(OpenWhileFileHeld(f.home, QLatin1String(Names::SecurityParamsEditor)), int(QDialog::Rejected));
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("i parametri del titolo")));

        frmParametriTitoli w;
        QVERIFY(ShowActive(w));
        QWindow* window = w.windowHandle();
        ClickThrough(w.txtFields[0]);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        TypeInWindow(window, u"44");
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            const LockWaits waits;
            ClickThrough(w.navigator->moveNext);
            QCOMPARE(waits.count(), 1);
        }
        QCOMPARE(f.home.dialogs().shown.last().text, stored);
        QCOMPARE(w.navigator->text(), QStringLiteral("Record: 1 di 2"));
        QCOMPARE(w.shownRN(), 3);
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("44"));
        {
            LockHolder other(MManager::DataDatabasePath, 3000);
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            ClickThrough(w.cmdChiudi);
            QVERIFY(w.isVisible());
        }
        QCOMPARE(f.home.dialogs().shown.last().text, stored);
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("44"));
        QCOMPARE(ReadParameterRow(DataDatabase(), 3)->value(QStringLiteral("GGMediaM1")).toInt(), 20);
        ClickThrough(w.cmdChiudi);
        QVERIFY(!w.isVisible());
        QCOMPARE(ReadParameterRow(DataDatabase(), 3)->value(QStringLiteral("GGMediaM1")).toInt(), 44);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // An editor only looked at moves at once while another copy writes (nothing to store); its
    // "&Chiudi", which stores the row again, is refused after the busy time and closes all the same,
    // without a word, the file keeping the row.
    void untouchedEditorMovesAndClosesDuringAnotherCopysWrite() {
        ArchiveFixture f;
        addTwo();
        MManager::CurrentSecurityRN = 3;
        const std::optional<SecurityParamsRecord> read = paramsOf(3);
        QVERIFY(read);
        const SecurityParamsRecord opener = *read;
        MManager::SecurityParams = opener;
        const QList<QVariantList> before = rows(QStringLiteral("SELECT * FROM Titoli"));
        frmParametriTitoli w;
        QVERIFY(ShowActive(w));
        SetLockWaitTime(DataDatabase(), 500);
        {
            LockHolder other(MManager::DataDatabasePath, 3000);
            QVERIFY(other.tookTheLock());
            LockWaits waits;
            ClickThrough(w.navigator->moveNext);
            QCOMPARE(w.navigator->text(), QStringLiteral("Record: 2 di 2"));
            QCOMPARE(waits.count(), 0);
            waits.restart();
            ClickThrough(w.cmdChiudi);
            QVERIFY(!w.isVisible());
            // One wait for the store and the parameters read again, which the window's own keep.
            QCOMPARE(waits.count(), 1);
            QVERIFY(MManager::SecurityParams == opener);
        }
        QCOMPARE(rows(QStringLiteral("SELECT * FROM Titoli")), before);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // "&Chiudi" stores the row even when nothing was changed: a threshold the file holds beyond single
    // precision is stored as the single the box shows.
    void closeStoresUnchangedRow() {
        ArchiveFixture f;
        addTwo();
        sql(QStringLiteral("UPDATE Titoli SET TSSecSogliaPercRSI = 0.1 WHERE RN = 3"));
        MManager::CurrentSecurityRN = 3;
        frmParametriTitoli w;
        QVERIFY(ShowActive(w));
        ClickThrough(w.cmdChiudi);
        QVERIFY(!w.isVisible());
        QCOMPARE(ReadParameterRow(DataDatabase(), 3)->value(QStringLiteral("TSSecSogliaPercRSI")).toDouble(),
                 double(0.1f));
        QVERIFY(MManager::SecurityParams == paramsOf(3));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes the row on screen: the move after a change says that its parameters were not
    // stored, since the security is gone, and goes on to the row asked for; no row comes back.
    void rowDeletedMeanwhile() {
        ArchiveFixture f;
        addTwo();
        MManager::CurrentSecurityRN = 3;
        frmParametriTitoli w;
        QVERIFY(ShowActive(w));
        ClickThrough(w.txtFields[0]);
        QTest::keyClick(w.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        TypeInWindow(w.windowHandle(), u"44");
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 3")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        ClickThrough(w.navigator->moveNext);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:il titolo Alfa non è più nell'archivio: i parametri non "
                                "sono stati memorizzati."));
        QCOMPARE(w.navigator->text(), QStringLiteral("Record: 1 di 1"));
        QCOMPARE(w.shownRN(), 6);
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("33"));
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli")), (QList<QVariantList>{{6}}));
        ClickThrough(w.cmdChiudi);
        QVERIFY(!w.isVisible());
        VERIFY_DIALOGS_DONE(f.home);
    }

    void securityNotArchived() {
        ArchiveFixture f;
        addTwo();
        MManager::CurrentSecurityRN = 99;
        const QList<QVariantList> before = rows(QStringLiteral("SELECT * FROM Titoli"));
        frmParametriTitoli w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Impostazione Parametri del Titolo ..."));
        w.txtFields[0]->setText(QStringLiteral("5"));
        w.cmdChiudi->click();
        QCOMPARE(rows(QStringLiteral("SELECT * FROM Titoli")), before);
    }
};

QTEST_MAIN(TestParameters)
#include "tst_parameters.moc"
