// The command-tip gate and its window.

#include "core/commandtip.h"
#include "core/database.h"
#include "core/frmttip.h"
#include "core/mmanager.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {
// The command code most tests use. Its ToolTip row is expected to have a title containing
// "Aggiorna il DataBase" and a Flag of -1 until the tip window switches it off.
const QString kCode = QStringLiteral("02.04.00.00");
// The information text shown, with the main caption as title, when a code has no ToolTip row.
const QString kMissing =
    QStringLiteral("Suggerimenti non disponibili per il comando selezionato, consultare la "
                   "Documentazione Online per l'approfondimento.");

// Reads the Flag of the code's ToolTip row. It returns 99 when the query fails or finds no row, so
// a missing row differs from the 0 and -1 the tests expect; a NULL Flag reads as 0 through toInt.
int tipFlag(const QString& code) {
    QSqlQuery q(ConfigDatabase());
    q.prepare(QStringLiteral("SELECT Flag FROM ToolTip WHERE IDComando = ?"));
    q.addBindValue(code);
    return q.exec() && q.next() ? q.value(0).toInt() : 99;
}

// Switches the three help levels. ShowCommandTip consults only the one matching the level it is
// given.
void setLevels(bool l1, bool l2, bool l3) {
    MManager::HelpLevels.FlagLivello1 = l1;
    MManager::HelpLevels.FlagLivello2 = l2;
    MManager::HelpLevels.FlagLivello3 = l3;
}

// What the tip window does when it shows: the button or key to press, and ticks of Check1 before.
enum class Press { Continua, Annulla, Esc, Enter };
// Registers a handler for the next modal window, which must be a frmTTip. It records that the
// window showed and, on request, its title, then clicks Check1 `ticks` times before the chosen
// button or key. Two ticks leave the box as it was, but the data rows still expect the flag
// written.
void answerTip(Press press, int ticks, bool* shown, QString* title = nullptr) {
    WhenModalShows([=](QWidget* w) {
        auto* tip = qobject_cast<frmTTip*>(w);
        QVERIFY(tip);
        *shown = true;
        if (title)
            *title = tip->l_title->text();
        for (int i = 0; i < ticks; ++i)
            QTest::mouseClick(tip->Check1, Qt::LeftButton);
        switch (press) {
        case Press::Continua:
            QTest::mouseClick(tip->cmdOK, Qt::LeftButton);
            break;
        case Press::Annulla:
            QTest::mouseClick(tip->annulla, Qt::LeftButton);
            break;
        case Press::Esc:
            QTest::keyClick(tip, Qt::Key_Escape);
            break;
        case Press::Enter:
            QTest::keyClick(tip, Qt::Key_Return);
            break;
        }
    });
}

} // namespace

class TestCommandTip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void levelOffAsksNothing_data() {
        QTest::addColumn<int>("level");
        QTest::newRow("level 1 off") << 1;
        QTest::newRow("level 2 off") << 2;
        QTest::newRow("level 3 off") << 3;
        QTest::newRow("level 0") << 0;
        QTest::newRow("level 4") << 4;
    }
    // Levels 1 to 3 are each switched off alone; 0 and 4 have no switch at all. In every row the
    // call returns -1 (go on), TipResult stays 0, and nothing is shown.
    void levelOffAsksNothing() {
        QFETCH(int, level);
        TestHome home;
        QVERIFY(home.openDatabases());
        // The other levels on: only the command's own level counts.
        setLevels(level != 1, level != 2, level != 3);
        // A code without a row would be reported if the table were looked at.
        QCOMPARE(ShowCommandTip(static_cast<qint16>(level), QStringLiteral("99.99.99.99")), qint16(-1));
        QCOMPARE(ShowCommandTip(static_cast<qint16>(level), kCode), qint16(-1));
        QCOMPARE(MManager::TipResult, qint16(0));
        QVERIFY(home.dialogs().shown.isEmpty());
        VERIFY_DIALOGS_DONE(home);
    }

    // A code with no row, with every level on, shows one information box answered with Ok. The
    // command still goes on (-1).
    void unknownCodeIsReportedAndGoesOn() {
        TestHome home;
        QVERIFY(home.openDatabases());
        setLevels(true, true, true);
        home.dialogs().expectMessage(QMessageBox::Ok);
        QCOMPARE(ShowCommandTip(2, QStringLiteral("99.99.99.99")), qint16(-1));
        QCOMPARE(home.dialogs().shown.size(), 1);
        QCOMPARE(home.dialogs().shown[0].text, kMissing);
        QCOMPARE(home.dialogs().shown[0].title, MManager::MainCaption);
        QCOMPARE(home.dialogs().shown[0].icon, Dialogs::Icon::Information);
        VERIFY_DIALOGS_DONE(home);
    }

    // With the ToolTip table dropped the lookup fails. The command still goes on (-1) and no
    // message is shown, since none was expected.
    void brokenTableNeverCancels() {
        TestHome home;
        QVERIFY(home.openDatabases());
        setLevels(true, true, true);
        QSqlQuery(ConfigDatabase()).exec(QStringLiteral("DROP TABLE ToolTip"));
        QCOMPARE(ShowCommandTip(3, kCode), qint16(-1));
        VERIFY_DIALOGS_DONE(home);
    }

    // A Flag of 0 and a NULL Flag both count as switched off: the call returns -1 without showing
    // the tip window.
    void switchedOffTipIsNotShown() {
        TestHome home;
        QVERIFY(home.openDatabases());
        setLevels(true, true, true);
        QSqlQuery(ConfigDatabase())
            .exec(QStringLiteral("UPDATE ToolTip SET Flag = 0 WHERE IDComando = '02.04.00.00'"));
        QCOMPARE(ShowCommandTip(3, kCode), qint16(-1));
        QSqlQuery(ConfigDatabase())
            .exec(QStringLiteral("UPDATE ToolTip SET Flag = NULL WHERE IDComando = '02.04.00.00'"));
        QCOMPARE(ShowCommandTip(3, kCode), qint16(-1));
        VERIFY_DIALOGS_DONE(home);
    }

    // answer is what ShowCommandTip returns and TipResult holds: -1 runs the command, 0 cancels
    // it. flagAfter is the row's Flag afterwards; -1 means untouched, 0 switched off. Enter and
    // Esc both answer as Continua.
    void tipWindowAnswers_data() {
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("flagAfter");
        QTest::newRow("Continua") << int(Press::Continua) << 0 << -1 << -1;
        QTest::newRow("Enter is Continua") << int(Press::Enter) << 0 << -1 << -1;
        QTest::newRow("Esc is Continua") << int(Press::Esc) << 0 << -1 << -1;
        QTest::newRow("Annulla") << int(Press::Annulla) << 0 << 0 << -1;
        QTest::newRow("tick then Annulla") << int(Press::Annulla) << 1 << 0 << 0;
        QTest::newRow("tick, untick, Continua") << int(Press::Continua) << 2 << -1 << 0;
    }
    void tipWindowAnswers() {
        QFETCH(int, press);
        QFETCH(int, ticks);
        QFETCH(int, answer);
        QFETCH(int, flagAfter);
        TestHome home;
        QVERIFY(home.openDatabases());
        // Only level 3 is on, matching the level passed below, so the tip window must show for the
        // test to pass.
        setLevels(false, false, true);
        bool shown = false;
        QString title;
        answerTip(static_cast<Press>(press), ticks, &shown, &title);
        QCOMPARE(ShowCommandTip(3, kCode), qint16(answer));
        QVERIFY(shown);
        QVERIFY2(title.contains(QStringLiteral("Aggiorna il DataBase")), qPrintable(title));
        QCOMPARE(MManager::TipResult, qint16(answer));
        QCOMPARE(tipFlag(kCode), flagAfter);
        // With the Flag now 0 the gate no longer looks at the window, so a second call goes on at
        // once.
        if (flagAfter == 0) // switched off: the next call shows nothing
            QCOMPARE(ShowCommandTip(3, kCode), qint16(-1));
        VERIFY_DIALOGS_DONE(home);
    }

    // Checks the window's fixed texts, that Continua is the default button, and that the title bar
    // has no close button. An Esc or a close therefore goes through the dialog's own handling.
    void tipWindowLooksAsDesigned() {
        frmTTip tip(1, QStringLiteral("Titolo"), QStringLiteral("Testo del suggerimento"));
        QCOMPARE(tip.windowTitle(), QStringLiteral("Suggerimenti sul Comando ..."));
        QCOMPARE(tip.cmdOK->text(), QStringLiteral("&Continua"));
        QCOMPARE(tip.cmdOK->toolTip(), QStringLiteral("Chiudi la finestra ed esegui il Comando"));
        QVERIFY(tip.cmdOK->isDefault());
        QCOMPARE(tip.annulla->text(), QStringLiteral("&Annulla"));
        QCOMPARE(tip.annulla->toolTip(), QStringLiteral("Chiudi la finestra senza eseguire il Comando"));
        QCOMPARE(tip.Check1->text(), QStringLiteral("Non visualizzare più questo messaggio in futuro"));
        QCOMPARE(tip.l_title->text(), QStringLiteral("Titolo"));
        QCOMPARE(tip.l_text->text(), QStringLiteral("Testo del suggerimento"));
        QVERIFY(tip.l_text->wordWrap());
        QVERIFY(!(tip.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // At the window's own width every text shows whole: long titles and the check box wrap.
    void tipWindowTextsFit_data() {
        // Builds rows from the delivered table: the longest title, the longest text, and the
        // shortest text with its own title. A made-up one-word tip and a title long enough to wrap
        // are added to these.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        TestHome home;
        QVERIFY(home.openDatabases());
        QSqlQuery q(ConfigDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT Descrizione, Messaggio FROM ToolTip")));
        QString longestTitle, longestText, shortestTitle, shortestText;
        while (q.next()) {
            if (q.value(0).toString().size() > longestTitle.size())
                longestTitle = q.value(0).toString();
            if (q.value(1).toString().size() > longestText.size())
                longestText = q.value(1).toString();
            // The first row seeds the shortest text, since the empty start value would otherwise
            // never be beaten.
            if (shortestText.isEmpty() || q.value(1).toString().size() < shortestText.size()) {
                shortestTitle = q.value(0).toString();
                shortestText = q.value(1).toString();
            }
        }
        QTest::newRow("longest delivered") << longestTitle << longestText;
        QTest::newRow("shortest delivered") << shortestTitle << shortestText;
        QTest::newRow("one word") << QStringLiteral("Titolo") << QStringLiteral("Testo");
        // The phrase repeated five times gives a title that must wrap over several lines at the
        // fixed width.
        QTest::newRow("three-line title") << QStringLiteral("Opzioni di Aggiornamento dei Dati ").repeated(5)
                                          << QStringLiteral("Testo");
    }
    void tipWindowTextsFit() {
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestHome home;
        QVERIFY(home.openDatabases());
        frmTTip tip(1, title, text);
        tip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tip));
        // The width is fixed, so every wrap below happens at 480 pixels.
        QCOMPARE(tip.width(), 480);
        // The white panel is as tall as its texts need: a short tip leaves no empty space in it.
        QWidget* panel = tip.l_text->parentWidget();
        // The panel must be no taller than its height-for-width, allowing one pixel for rounding,
        // so a short tip leaves no blank band.
        QVERIFY2(panel->height() <= panel->heightForWidth(panel->width()) + 1,
                 qPrintable(QStringLiteral("%1 > %2").arg(panel->height()).arg(panel->heightForWidth(panel->width()))));
        // Collects every label with text, plus the check box, whose text must also show whole.
        QList<QWidget*> texts;
        for (QLabel* l : tip.findChildren<QLabel*>())
            if (!l->text().isEmpty())
                texts.append(l);
        texts.append(tip.Check1);
        for (QWidget* w : std::as_const(texts)) {
            const QString what = w->property("text").toString();
            QVERIFY2(tip.rect().contains(QRect(w->mapTo(&tip, QPoint(0, 0)), w->size())), qPrintable(what));
            // Wrapping widgets must be at least as tall as their width needs; the others at least
            // as wide as their size hint.
            if (w->hasHeightForWidth())
                QVERIFY2(w->height() >= w->heightForWidth(w->width()), qPrintable(what));
            else
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(what));
        }
        QVERIFY(tip.l_title->wordWrap());
        // A click on the check box's text ticks it, as on the box.
        QTest::mouseClick(tip.Check1, Qt::LeftButton, {}, QPoint(tip.Check1->width() - 5, tip.Check1->height() - 3));
        QVERIFY(tip.Check1->isChecked());
        VERIFY_DIALOGS_DONE(home);
    }
};

QTEST_MAIN(TestCommandTip)
#include "tst_commandtip.moc"
