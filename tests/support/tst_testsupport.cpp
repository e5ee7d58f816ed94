// The promises of the test support: what a test forgets or leaves undone fails it, without the
// test having to check. Tests that break them on purpose run first with their output kept in a
// file; the checks below read which of them failed and why.

#include "core/helpers.h"
#include "core/seams.h"
#include "core/windowregistry.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
QString gBrokenLog;
bool gLateActRan = false;
bool gSecondHomeAnswered = false;

QWidget* plainWindow(QWidget* parent) { return new QWidget(parent); }
} // namespace

// Each function breaks one promise and must fail; none checks anything itself at the end.
class BrokenTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unexpectedDialog() {
        TestHome home;
        // Answered at once with its escape button and recorded.
        QCOMPARE(ConfirmDefaultNo(QStringLiteral("nessuno risponde")), false);
        QCOMPARE(home.dialogs().unexpected.size(), 1);
    }

    void unusedAnswer() {
        TestHome home;
        home.dialogs().expectMessage(QMessageBox::Ok);
    }

    void modalThatNeverShows() {
        TestHome home;
        WhenModalShows([](QWidget*) {}, 50);
        QTest::qWait(300);
    }

    void modalStillAwaitedAtTheEnd() {
        TestHome home;
        WhenModalShows([](QWidget*) { gLateActRan = true; });
    }

    void modalWithoutHome() { WhenModalShows([](QWidget*) {}); }

    // A test that failed before its home went: the next one's home is made while it is alive, and
    // the one left over goes after it. The new home's seams stay in place.
    void secondHomeWhileOneIsAlive() {
        auto left = std::make_unique<TestHome>();
        TestHome home;
        left.reset();
        home.dialogs().expectMessage(QMessageBox::Yes);
        gSecondHomeAnswered = ConfirmDefaultNo(QStringLiteral("risponde la seconda"));
    }

    // After homes have come and gone: their scripted seams must not linger.
    void seamWithoutHome_data() {
        QTest::addColumn<int>("seam");
        QTest::newRow("message box") << 0;
        QTest::newRow("address") << 1;
        QTest::newRow("clock") << 2;
        QTest::newRow("sound") << 3;
    }
    void seamWithoutHome() {
        QFETCH(int, seam);
        switch (seam) {
        case 0:
            QCOMPARE(ConfirmDefaultNo(QStringLiteral("nessuno risponde")), false);
            break;
        case 1:
            QVERIFY(!Seams::shell().openUrl(QUrl(QStringLiteral("https://www.example.org"))));
            break;
        case 2:
            Seams::clock().pause(1000);
            break;
        case 3:
            Seams::sound().playWav(QStringLiteral("allarme.wav"));
            break;
        }
    }
};

class TestSupport : public QObject {
    Q_OBJECT

    // Function (with its data tag) -> failure message, from the log of BrokenTests.
    static QHash<QString, QString> brokenFailures() {
        QFile log(gBrokenLog);
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        static const QRegularExpression fail(
            QStringLiteral("^FAIL!  : BrokenTests::(\\w+\\([^)]*\\)) (.*)$"));
        QHash<QString, QString> found;
        for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = fail.match(line);
            if (m.hasMatch())
                found[m.captured(1)] += m.captured(2);
        }
        return found;
    }

private Q_SLOTS:
    void brokenPromisesFailTheTest_data() {
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unexpected dialog")
            << "unexpectedDialog()" << "unexpected message box: nessuno risponde";
        QTest::newRow("unused answer") << "unusedAnswer()" << "1 scripted answer(s) never asked for";
        QTest::newRow("modal times out") << "modalThatNeverShows()" << "no modal window showed within 50 ms";
        QTest::newRow("modal awaited at the end") << "modalStillAwaitedAtTheEnd()" << "never showed";
        QTest::newRow("modal without home")
            << "modalWithoutHome()" << "WhenModalShows with no TestHome alive";
        QTest::newRow("second home") << "secondHomeWhileOneIsAlive()" << "a second TestHome while one is alive";
        QTest::newRow("message box without home")
            << "seamWithoutHome(message box)" << "a dialog with no TestHome alive: message box: nessuno";
        QTest::newRow("address without home")
            << "seamWithoutHome(address)" << "an address opened with no TestHome";
        QTest::newRow("clock without home") << "seamWithoutHome(clock)" << "a pause with no TestHome alive";
        QTest::newRow("sound without home") << "seamWithoutHome(sound)" << "a sound played with no TestHome";
    }
    void brokenPromisesFailTheTest() {
        QFETCH(QString, test);
        QFETCH(QString, reason);
        const QHash<QString, QString> failures = brokenFailures();
        QVERIFY2(failures.contains(test), qPrintable(test + QStringLiteral(" did not fail")));
        QVERIFY2(failures[test].contains(reason), qPrintable(failures[test]));
    }

    void modalWindowIsAnswered() {
        TestHome home;
        QString seen;
        WhenModalShows([&seen](QWidget* w) {
            seen = w->objectName();
            static_cast<QDialog*>(w)->accept();
        });
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("f_prova"));
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(seen, QStringLiteral("f_prova"));
    }

    // The second waiter answers the window the first one opens from inside the first window.
    void waitersTakeTurns() {
        TestHome home;
        QDialog outer;
        auto* open = new QPushButton(&outer);
        QDialog inner(&outer);
        connect(open, &QPushButton::clicked, &inner, [&inner]() { inner.exec(); });
        QStringList order;
        WhenModalShows([&](QWidget* w) {
            order << QStringLiteral("outer");
            QCOMPARE(w, &outer);
            open->click();
            outer.accept();
        });
        WhenModalShows([&](QWidget* w) {
            order << QStringLiteral("inner");
            QCOMPARE(w, &inner);
            inner.reject();
        });
        QCOMPARE(outer.exec(), int(QDialog::Accepted));
        QCOMPARE(order, QStringList({QStringLiteral("outer"), QStringLiteral("inner")}));
        QCOMPARE(inner.result(), int(QDialog::Rejected));
    }

    // The home made while another was alive answers with its own script once the other has gone.
    void secondHomeKeepsItsSeams() { QVERIFY(gSecondHomeAnswered); }

    // A waiter left by a test that has ended never writes into that test's variables.
    void leftWaiterNeverRunsLater() {
        TestHome home;
        QDialog dialog;
        QTimer::singleShot(300, &dialog, &QDialog::reject);
        dialog.exec();
        QVERIFY(!gLateActRan);
    }

    void homeStartsAndEndsWithAnEmptyRegistry() {
        WindowRegistry::registerWindow(QStringLiteral("f_prima"), plainWindow);
        {
            TestHome home;
            QVERIFY(!WindowRegistry::hasWindow(QStringLiteral("f_prima")));
            WindowRegistry::registerWindow(QStringLiteral("f_durante"), plainWindow);
        }
        QVERIFY(!WindowRegistry::hasWindow(QStringLiteral("f_durante")));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir logs;
    gBrokenLog = logs.filePath(QStringLiteral("broken.txt"));
    BrokenTests broken;
    const QString output = gBrokenLog + QStringLiteral(",txt");
    QTest::qExec(&broken, {QString::fromLocal8Bit(argv[0]), QStringLiteral("-o"), output});
    TestSupport support;
    return QTest::qExec(&support, argc, argv);
}

#include "tst_testsupport.moc"
