// The alarm window, the alarms raised through it, and the run of the tests after an update.

#include "alarms/f_alarm.h"
#include "alarms/registeralarms.h"
#include "alarmsfixture.h"
#include "core/names.h"
#include "core/startup.h"
#include "import/metastockupdate.h"
#include "support/windowtexts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>

namespace {
QList<f_alarm*> alarmWindows() {
    QList<f_alarm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<f_alarm*>(w); a && a->isVisible())
            out << a;
    return out;
}

void closeAll() {
    for (f_alarm* a : alarmWindows())
        a->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage imageOf(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }

// What the user reads of a word-wrapped label: its lines as laid out at its width, those whose
// box lies wholly inside the label and the window, in order, without the invisible break marks.
QString shownText(const QLabel* l, const QWidget* window) {
    const QRect room = l->contentsRect();
    const QRectF seen = QRectF(QRect(l->mapTo(window, room.topLeft()), room.size()) & window->rect())
                            .adjusted(-0.5, -0.5, 0.5, 0.5);
    QTextLayout layout(l->text(), l->font(), l);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    QString shown;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        const QRectF box(QPointF(l->mapTo(window, room.topLeft())) + QPointF(0, line.y()),
                         QSizeF(line.naturalTextWidth(), line.height()));
        if (seen.contains(box))
            shown += l->text().mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return shown.remove(QChar(0x200B));
}
} // namespace

class TestAlarmWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { closeAll(); }
    void kinds_data();
    void kinds();
    void otherKindKeepsItsPicture();
    void threeAlarmsThreeWindows();
    void layoutAndClose();
    void longNoteShowsWhole_data();
    void longNoteShowsWhole();
    void soundFileDelivered();
    void testsRaiseWindows();
    void updateRunsTheTests();
};

void TestAlarmWindow::kinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("image");
    QTest::newRow("stop loss") << 0 << QStringLiteral("image2");
    QTest::newRow("take profit") << 1 << QStringLiteral("image1");
    QTest::newRow("broken downward") << 2 << QStringLiteral("image3");
    QTest::newRow("broken upward") << 3 << QStringLiteral("image4");
}

void TestAlarmWindow::kinds() {
    QFETCH(int, kind);
    QFETCH(QString, image);
    AlarmsFixture f;
    ShowAlarm(QStringLiteral("testo"), QStringLiteral("titolo"), qint16(kind));
    const QList<f_alarm*> windows = alarmWindows();
    QCOMPARE(windows.size(), 1);
    f_alarm* w = windows[0];
    for (QLabel* l : {w->image1, w->image2, w->image3, w->image4})
        QCOMPARE(l->isVisible(), l->objectName() == image);
    auto* shown = w->findChild<QLabel*>(image);
    QVERIFY(!shown->pixmap().isNull());
    QCOMPARE(imageOf(w->windowIcon().pixmap(32, 32)), imageOf(shown->pixmap()));
    QCOMPARE(w->windowTitle(), QStringLiteral("titolo"));
    QCOMPARE(w->msgtext->text(), QStringLiteral("testo"));
    QVERIFY(!w->isModal());
    QVERIFY(!w->parentWidget());
}

void TestAlarmWindow::otherKindKeepsItsPicture() {
    AlarmsFixture f;
    ShowAlarm(QStringLiteral("testo"), QStringLiteral("titolo"), 9);
    f_alarm* w = alarmWindows().value(0);
    QVERIFY(w);
    f_alarm loaded;
    QCOMPARE(imageOf(w->windowIcon().pixmap(32, 32)), imageOf(loaded.windowIcon().pixmap(32, 32)));
    for (const char* name : {"image1", "image2", "image3", "image4"})
        QCOMPARE(w->findChild<QLabel*>(QLatin1String(name))->isHidden(),
                 loaded.findChild<QLabel*>(QLatin1String(name))->isHidden());
    QCOMPARE(w->windowTitle(), QStringLiteral("titolo"));
}

void TestAlarmWindow::threeAlarmsThreeWindows() {
    AlarmsFixture f;
    ShowAlarm(QStringLiteral("uno"), QStringLiteral("A"), 0);
    ShowAlarm(QStringLiteral("due"), QStringLiteral("A"), 1);
    ShowAlarm(QStringLiteral("tre"), QStringLiteral("A"), 2);
    QList<f_alarm*> windows = alarmWindows();
    QCOMPARE(windows.size(), 3);
    const QString ding = f.home.path() + QStringLiteral("ding.wav");
    QCOMPARE(f.home.sound().played, (QStringList{ding, ding, ding}));
    // All at the same place.
    QCOMPARE(windows[0]->pos(), windows[1]->pos());
    QCOMPARE(windows[1]->pos(), windows[2]->pos());
    // Closing one leaves the others; a closed window is gone.
    f_alarm* first = nullptr;
    for (f_alarm* w : windows)
        if (w->msgtext->text() == QLatin1String("uno"))
            first = w;
    QPointer<f_alarm> closing = first;
    QTest::mouseClick(first->cmdChiudi, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closing.isNull());
    windows = alarmWindows();
    QCOMPARE(windows.size(), 2);
}

void TestAlarmWindow::layoutAndClose() {
    AlarmsFixture f;
    ShowAlarm(QStringLiteral("Allarme Stop Loss    scattato sul Titolo:  UN TITOLO DAL NOME LUNGO  al Valore:  "
                             "12345,67 !!!"),
              QStringLiteral("Allarmi e Segnalazioni ..."), 0);
    f_alarm* w = alarmWindows().value(0);
    QVERIFY(w);
    QCOMPARE(w->size(), QSize(499, 61));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(w->cmdChiudi->isDefault());
    QCOMPARE(w->cmdChiudi->text(), QStringLiteral("&Chiudi"));
    QCOMPARE(w->cmdChiudi->toolTip(), QStringLiteral("Chiudi la finestra di Allarme"));
    QVERIFY(w->msgtext->wordWrap());
    QCOMPARE(w->msgtext->textFormat(), Qt::PlainText);
    // Enter presses "&Chiudi".
    QPointer<f_alarm> guard = w;
    w->activateWindow();
    QTest::keyClick(w, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

// A stop loss whose note is long: the window shows the whole message, the security's name and
// the value after the note included, without cutting a line; a message that fits keeps the
// window as designed.
void TestAlarmWindow::longNoteShowsWhole_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("designedSize");
    QString words = QStringLiteral("Nota \"lunga\"; l'SL");
    while (words.size() < 300)
        words += QStringLiteral(" va rivisto dopo la trimestrale e il taglio del dividendo");
    QTest::newRow("short note") << QStringLiteral("Nota breve") << true;
    QTest::newRow("300 characters") << words.left(300) << false;
    QTest::newRow("300 characters without a blank") << QString(300, QLatin1Char('x')) << false;
}

void TestAlarmWindow::longNoteShowsWhole() {
    QFETCH(QString, note);
    QFETCH(bool, designedSize);
    AlarmsFixture f;
    RegisterAlarms();
    const QString name = QStringLiteral("BANCA POPOLARE DI ESEMPIO");
    addSecurity(1, name);
    addQuote(1, QDate(2026, 12, 10), 9.25);
    addLevel(1, QStringLiteral("<="), 10, note);
    QVERIFY(WindowRegistry::runCommand(QLatin1String(Names::TestStopLossTakeProfit)));
    f_alarm* w = alarmWindows().value(0);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->size() == QSize(499, 61), designedSize);
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
    const QStringList wrong = CutOrOverlappingWindowTexts(w);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    const QString message = QString(w->msgtext->text()).remove(QChar(0x200B));
    QVERIFY(message.contains(note));
    const QString shown = shownText(w->msgtext, w);
    QCOMPARE(shown, message);
    QVERIFY(shown.contains(name));
    QVERIFY(shown.contains(AlarmValueText(9.25f) + QStringLiteral(" !!!")));
}

void TestAlarmWindow::soundFileDelivered() {
    AlarmsFixture f; // its data folder is a first install
    QFile sound(f.home.path() + QStringLiteral("ding.wav"));
    QVERIFY(sound.open(QIODevice::ReadOnly));
    const QByteArray head = sound.read(12);
    QVERIFY(head.startsWith("RIFF") && head.endsWith("WAVE"));
    // Without the file the window still opens complete.
    sound.close();
    QFile::remove(sound.fileName());
    ShowAlarm(QStringLiteral("testo"), QStringLiteral("titolo"), 1);
    QCOMPARE(alarmWindows().size(), 1);
}

void TestAlarmWindow::testsRaiseWindows() {
    AlarmsFixture f;
    RegisterAlarms();
    addSecurity(1, QStringLiteral("ENI"));
    addQuote(1, QDate(2026, 12, 10), 9);
    addLevel(1, QStringLiteral("<="), 12, QString());
    addLevel(1, QStringLiteral("<="), 10, QString());
    QVERIFY(WindowRegistry::runCommand(QLatin1String(Names::TestStopLossTakeProfit)));
    const QList<f_alarm*> windows = alarmWindows();
    QCOMPARE(windows.size(), 2);
    for (f_alarm* w : windows) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Allarmi e Segnalazioni ..."));
        QVERIFY(w->image2->isVisible());
    }
    QCOMPARE(f.home.sound().played.size(), 2);
}

void TestAlarmWindow::updateRunsTheTests() {
    AlarmsFixture f;
    RegisterAlarms();
    MManager::Download.TestAllarmi = true;
    // An empty tree: nothing to import (which the update says), then the tests.
    MManager::MetaStock.DirMs = f.home.path() + QStringLiteral("ms");
    MManager::ChosenFolder = MManager::MetaStock.DirMs;
    QVERIFY(QDir().mkpath(MManager::MetaStock.DirMs));
    addSecurity(1, QStringLiteral("ENI"));
    addLevel(1, QStringLiteral(">"), 17, QString());
    const QDate today = f.home.clock().today();
    addCloses(1, today.addDays(-7), {10, 11, 12, 13, 14, 15, 15.5, 17.2});
    addTrendline(1, today.addDays(-7), 10, today.addDays(-2), 15);
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    UpdateFromMetaStockTree();
    QCOMPARE(rows(QStringLiteral("SELECT Tipo FROM Allarmi ORDER BY ID")),
             (QList<QVariantList>{{"Take Profit"}, {"Cross-Up"}}));
    QCOMPARE(alarmWindows().size(), 2);
}

QTEST_MAIN(TestAlarmWindow)
#include "tst_alarmwindow.moc"
