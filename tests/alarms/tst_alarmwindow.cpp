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
#include <QScrollArea>
#include <QScrollBar>
#include <QFontMetricsF>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// Collects only the alarm windows that are showing, so a window that has been closed drops out
// even before it is deleted. The order follows QApplication's list of top-level widgets, so
// callers that need a particular window pick it by its content.
QList<f_alarm*> alarmWindows() {
    QList<f_alarm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<f_alarm*>(w); a && a->isVisible())
            out << a;
    return out;
}

// Run after each test function through cleanup(), so every test starts with no alarm window on
// screen.
void closeAll() {
    for (f_alarm* a : alarmWindows())
        a->close();
    // Closing leaves deletions pending. Delivering them now destroys windows that delete
    // themselves on close before the next test looks at the top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Both sides are converted to one pixel format, so that QCOMPARE compares pixels rather than the
// formats the pixmaps happen to hold.
QImage imageOf(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }

// What the user reads of a word-wrapped label: the lines (start and length in its text) as laid out
// at its width whose box lies wholly inside the part of the label that shows (within a scrolled
// box, say) and inside the window, in order.
QList<std::pair<int, int>> shownLines(const QLabel* l, const QWidget* window) {
    // Lines are laid out at the contents width, which is the width the label wraps its text at.
    const QRect room = l->contentsRect();
    const QRect visible = l->visibleRegion().boundingRect() & room;
    // The painted part of the label is mapped into window coordinates and clipped to the window.
    // It is then widened by half a pixel on each side, so a line whose fractional edges fall on a
    // pixel boundary still counts as inside.
    const QRectF seen = QRectF(QRect(l->mapTo(window, visible.topLeft()), visible.size()) & window->rect())
                            .adjusted(-0.5, -0.5, 0.5, 0.5);
    // A line break of the text ends its line, as the label draws it.
    QTextLayout layout(QString(l->text()).replace(QLatin1Char('\n'), QChar::LineSeparator), l->font(), l);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    QList<std::pair<int, int>> shown;
    qreal y = 0;
    layout.beginLayout();
    // Each line takes the full contents width and sits directly under the previous one, with y
    // summing the line heights.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        // Only the text's own width is used, so a short line is not required to fit a width it
        // does not fill.
        const QRectF box(QPointF(l->mapTo(window, room.topLeft())) + QPointF(0, line.y()),
                         QSizeF(line.naturalTextWidth(), line.height()));
        // A line that is even partly clipped is left out, so any cut line makes shownText come up
        // short of the message.
        if (seen.contains(box))
            shown << std::pair(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return shown;
}

// The style's scroll bar width, used to bound how wide the text box may be beside its bar.
int scrollBarExtent(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// The text of the lines shown, without the invisible break marks.
QString shownText(const QLabel* l, const QWidget* window) {
    // The lines are joined with nothing between them. A line break in the message is still part of
    // the text that mid() returns.
    QString shown;
    for (const auto& [start, length] : shownLines(l, window))
        shown += l->text().mid(start, length);
    return shown.remove(QChar(0x200B));
}
} // namespace

// Each slot is a test function, and cleanup() runs after every one of them.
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
    void noteTallerThanTheScreenScrolls();
    void soundFileDelivered();
    void testsRaiseWindows();
    void updateRunsTheTests();
};

// Each row maps an alarm kind to the objectName of the one picture label expected to show; for
// example kind 0 (stop loss) shows image2.
void TestAlarmWindow::kinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("image");
    QTest::newRow("stop loss") << 0 << QStringLiteral("image2");
    QTest::newRow("take profit") << 1 << QStringLiteral("image1");
    QTest::newRow("broken downward") << 2 << QStringLiteral("image3");
    QTest::newRow("broken upward") << 3 << QStringLiteral("image4");
}

// Exactly one window must open. Only the label named in the row is visible, and the window icon at
// 32x32 equals that label's picture. The window is neither modal nor parented.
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

// Kind 9 has no row in the table. The window must keep the icon and the label visibility of a
// freshly constructed f_alarm.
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

// Three calls open three separate windows, and each call plays the fixture's ding.wav once.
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
    // The QPointer becomes null once the window is destroyed, which proves that the click deleted
    // it rather than just hiding it.
    QPointer<f_alarm> closing = first;
    QTest::mouseClick(first->cmdChiudi, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closing.isNull());
    windows = alarmWindows();
    QCOMPARE(windows.size(), 2);
}

// A long message with the designed title must keep the designed 499x61 size. Equal minimum and
// maximum sizes mean the user cannot resize the window.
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
    // The phrase is repeated until the text has at least 300 characters, then cut to exactly 300.
    // The quotes and the apostrophe must come through the plain-text label unchanged.
    QString words = QStringLiteral("Nota \"lunga\"; l'SL");
    while (words.size() < 300)
        words += QStringLiteral(" va rivisto dopo la trimestrale e il taglio del dividendo");
    QTest::newRow("short note") << QStringLiteral("Nota breve") << true;
    QTest::newRow("300 characters") << words.left(300) << false;
    // A word with no blank gives the wrap no break opportunity, yet the test still requires every
    // character to be shown.
    QTest::newRow("300 characters without a blank") << QString(300, QLatin1Char('x')) << false;
}

// A quote of 9.25 at or below the level of 10 raises a stop-loss alarm whose message carries the
// note. Only the short note may leave the designed size.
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
    // The window may insert U+200B marks into the text. They are removed so the note can be found
    // as typed.
    const QString message = QString(w->msgtext->text()).remove(QChar(0x200B));
    QVERIFY(message.contains(note));
    const QString shown = shownText(w->msgtext, w);
    // Equality means every laid-out line of the message is wholly visible in the window, with none
    // cut or hidden.
    QCOMPARE(shown, message);
    QVERIFY(shown.contains(name));
    QVERIFY(shown.contains(AlarmValueText(9.25f) + QStringLiteral(" !!!")));
}

// A note of more lines than the screen holds: the window fits the screen, and paging down the text
// box's scroll bar with the mouse shows every line of the message in turn, the last one included.
void TestAlarmWindow::noteTallerThanTheScreenScrolls() {
    AlarmsFixture f;
    RegisterAlarms();
    // Sixty lines joined by line breaks, so the message is taller than any screen the test runs
    // on.
    QStringList note;
    for (int i = 1; i <= 60; ++i)
        note << QStringLiteral("riga %1").arg(i);
    addSecurity(1, QStringLiteral("ENI"));
    addQuote(1, QDate(2026, 12, 10), 9.25);
    addLevel(1, QStringLiteral("<="), 10, note.join(QLatin1Char('\n')));
    QVERIFY(WindowRegistry::runCommand(QLatin1String(Names::TestStopLossTakeProfit)));
    f_alarm* w = alarmWindows().value(0);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect screen = w->screen()->availableGeometry();
    QVERIFY2(screen.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                .arg(w->width()).arg(w->height())
                                                                .arg(screen.width()).arg(screen.height())));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    // A box of short lines stays as narrow as its longest line; the button stays beside it at the top.
    qreal longest = 0;
    for (const QString& line : w->msgtext->text().split(QLatin1Char('\n')))
        longest = std::max(longest, QFontMetricsF(w->msgtext->font(), w->msgtext).horizontalAdvance(line));
    // The box may be no wider than the larger of two bounds: 329 less a scroll bar width, or its
    // longest line plus both frames and 6 pixels.
    QVERIFY(w->msgtext->width() <= std::max(329 - scrollBarExtent(w), int(std::ceil(longest)) + 2 * w->msgtext->frameWidth() + 6));
    QVERIFY(w->rect().contains(w->cmdChiudi->geometry()));

    auto* area = w->findChild<QScrollArea*>();
    QVERIFY(area);
    QScrollBar* bar = area->verticalScrollBar();
    QVERIFY(bar->isVisible() && bar->maximum() > 0);
    // Collects the text start of every line seen wholly on screen at any scroll position.
    QSet<int> seen;
    const auto read = [&] {
        for (const auto& line : shownLines(w->msgtext, w))
            seen << line.first;
    };
    read();
    QVERIFY(shownText(w->msgtext, w).startsWith(QStringLiteral("Allarme Stop Loss  riga 1\nriga 2\n")));
    // At most 100 clicks, which ends the loop if the bar stops moving before it reaches its
    // maximum.
    for (int click = 0; click < 100 && bar->value() < bar->maximum(); ++click) {
        // The option mirrors the bar's current state, so the style returns where the add-page area
        // (the track below the handle) lies right now.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        const QRect page = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, bar);
        QVERIFY(!page.isEmpty());
        // The click goes through the window handle at the page area's centre, as the window system
        // delivers a real click.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, bar->mapTo(w, page.center()));
        read();
    }
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(shownText(w->msgtext, w).endsWith(QStringLiteral("riga 60  scattato sul Titolo:  ENI  al Valore:  ") +
                                              AlarmValueText(9.25f) + QStringLiteral(" !!!")));
    // Every line of the message was on screen at some place of the bar.
    QTextLayout layout(QString(w->msgtext->text()).replace(QLatin1Char('\n'), QChar::LineSeparator),
                       w->msgtext->font(), w->msgtext);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++lines) {
        line.setLineWidth(w->msgtext->contentsRect().width());
        QVERIFY2(seen.contains(line.textStart()), qPrintable(QStringLiteral("line %1 never shown").arg(lines + 1)));
    }
    layout.endLayout();
    // Each of the sixty note lines ends in a break, so there are at least 60 lines.
    QVERIFY(lines >= 60);
}

// The fixture's fresh data folder must hold ding.wav. The 12 bytes read must start with RIFF and
// end with WAVE.
void TestAlarmWindow::soundFileDelivered() {
    AlarmsFixture f; // its data folder is a first install
    QFile sound(f.home.path() + QStringLiteral("ding.wav"));
    QVERIFY(sound.open(QIODevice::ReadOnly));
    const QByteArray head = sound.read(12);
    QVERIFY(head.startsWith("RIFF") && head.endsWith("WAVE"));
    // Without the file the window still opens complete.
    sound.close();
    // With the sound file gone, the alarm must still open its window.
    QFile::remove(sound.fileName());
    ShowAlarm(QStringLiteral("testo"), QStringLiteral("titolo"), 1);
    QCOMPARE(alarmWindows().size(), 1);
}

// The quote of 9 is at or below both levels, 12 and 10, so two stop-loss alarms open two windows
// and play two sounds.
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
    // This makes the update run the alarm tests after importing. The MetaStock folder is created
    // empty, so there is nothing to import.
    MManager::Download.TestAllarmi = true;
    // An empty tree: nothing to import (which the update says), then the tests.
    MManager::MetaStock.DirMs = f.home.path() + QStringLiteral("ms");
    MManager::ChosenFolder = MManager::MetaStock.DirMs;
    QVERIFY(QDir().mkpath(MManager::MetaStock.DirMs));
    addSecurity(1, QStringLiteral("ENI"));
    addLevel(1, QStringLiteral(">"), 17, QString());
    const QDate today = f.home.clock().today();
    // The last close, 17.2, is above the level of 17. The trendline rises from 10 to 15 over five
    // days, one per day.
    addCloses(1, today.addDays(-7), {10, 11, 12, 13, 14, 15, 15.5, 17.2});
    addTrendline(1, today.addDays(-7), 10, today.addDays(-2), 15);
    // The update's message about the empty tree is answered with Ok.
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    UpdateFromMetaStockTree();
    // Each alarm is stored as a row in Allarmi and opens its own window.
    QCOMPARE(rows(QStringLiteral("SELECT Tipo FROM Allarmi ORDER BY ID")),
             (QList<QVariantList>{{"Take Profit"}, {"Cross-Up"}}));
    QCOMPARE(alarmWindows().size(), 2);
}

// Creates the application and runs every test slot of the class.
QTEST_MAIN(TestAlarmWindow)
#include "tst_alarmwindow.moc"
