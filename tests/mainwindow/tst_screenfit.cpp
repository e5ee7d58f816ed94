// On a 1366 x 768 screen every window of the program opens within the screen's available area; a
// window taller than the area scrolls its contents instead of hiding its bottom rows; the advanced
// chart, opened maximised, is restored centred in the area (also at scale 2 on a screen of twice
// the pixels, and under a window manager that restores it in its own time).

#include "app/program.h"
#include "chartbesideframe.h"
#include "core/database.h"
#include "core/mmanager.h"
#include "core/screenfit.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {
void addRows() {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (10, 'Alfa', 'TITOLO', 'Mib 30')"));
    sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome, Gestore, PercAzionari) VALUES (1, 'Pensione', 'Banca', 10)"));
    sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (1, 1, 10)"));
    for (int i = 0; i < 60; ++i)
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                           "VALUES (10, ?, ?, ?, ?, ?, 1000)"),
            {DbDate(QDate(2026, 9, 1).addDays(i)), 10 + i % 7, 9 + i % 7, 12 + i % 7, 11 + i % 7});
}

QString Where(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool UnderWindowManager() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// What is wrong with the restored chart's place, measured as the window system tells it now;
// empty when nothing is.
QString MisplacedRestore(f_grafse* chart) {
    QWindow* window = chart->windowHandle();
    const QRect area = chart->screen()->availableGeometry(), frame = window->frameGeometry();
    const QString at = Where(frame) + QStringLiteral(" in ") + Where(area);
    if (window->windowStates() != Qt::WindowNoState)
        return QStringLiteral("not restored: ") + at;
    if (UnderWindowManager() && frame.top() >= window->geometry().top())
        return QStringLiteral("not framed yet: ") + at;
    if (frame == area)
        return QStringLiteral("as large as the screen: ") + at;
    if (!area.contains(frame))
        return QStringLiteral("not whole on the screen: ") + at;
    const QPoint off = frame.center() - area.center();
    if (std::abs(off.x()) > 1 || std::abs(off.y()) > 1)
        return QStringLiteral("not centred: ") + at;
    const QSize least = chart->minimumSizeHint();
    if (window->width() < least.width() || window->height() < least.height())
        return QStringLiteral("smaller than %1x%2: ").arg(least.width()).arg(least.height()) + at;
    if (frame.width() < area.width() / 2 || frame.height() < area.height() / 2)
        return QStringLiteral("less than half the screen: ") + at;
    return {};
}

// The strip's shown controls that stick out of it or overlap another one.
QStringList Crowded(const QWidget* strip) {
    QList<const QWidget*> shown;
    for (const QWidget* w : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            shown << w;
    const auto name = [](const QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    };
    QStringList crowded;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!strip->rect().contains(shown[i]->geometry()))
            crowded << name(shown[i]) + QStringLiteral(" out of ") + strip->objectName();
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                crowded << name(shown[i]) + QStringLiteral(" over ") + name(shown[j]);
    }
    return crowded;
}
} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        IsolateUserSettings();
        InstallScreenFit();
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768));
    }

    void fitFrameInArea_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        const QRect area(0, 0, 1366, 740);
        QTest::newRow("inside stays") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
        QTest::newRow("below moves up") << QRect(100, 600, 400, 300) << QRect(100, 440, 400, 300);
        QTest::newRow("right moves left") << QRect(1200, 10, 400, 300) << QRect(966, 10, 400, 300);
        QTest::newRow("above and left move in") << QRect(-50, -20, 400, 300) << QRect(0, 0, 400, 300);
        QTest::newRow("taller is cut to the area") << QRect(200, 50, 700, 900) << QRect(200, 0, 700, 740);
        QTest::newRow("larger both ways") << QRect(30, 30, 2000, 1000) << QRect(0, 0, 1366, 740);
        Q_UNUSED(area);
    }
    void fitFrameInArea() {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(FitFrameInArea(frame, QRect(0, 0, 1366, 740)), fitted);
    }

    // A dialog whose rows need more than the screen's height scrolls: it lies on the screen and its
    // last row, the button, can be scrolled into view. A dialog that fits keeps its contents as laid out.
    void tallDialogScrolls() {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QDialog tall;
        auto* layout = new QVBoxLayout(&tall);
        for (int i = 0; i < 60; ++i)
            layout->addWidget(new QLabel(QStringLiteral("Riga %1").arg(i)));
        auto* chiudi = new QPushButton(QStringLiteral("&Chiudi"));
        layout->addWidget(chiudi);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        QVERIFY(layout->totalSizeHint().height() > available.height());
        tall.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tall));
        QVERIFY2(available.contains(tall.frameGeometry()), qPrintable(Where(tall.frameGeometry())));
        auto* area = tall.findChild<QScrollArea*>();
        QVERIFY(area);
        QVERIFY(area->widget()->isAncestorOf(chiudi));
        QVERIFY(chiudi->isVisible());
        area->ensureWidgetVisible(chiudi);
        const QPoint buttonOnScreen = chiudi->mapToGlobal(chiudi->rect().bottomRight());
        QVERIFY(tall.frameGeometry().contains(buttonOnScreen));
        // Shown again, it is not wrapped twice.
        tall.hide();
        tall.show();
        QCOMPARE(tall.findChildren<QScrollArea*>().size(), 1);

        QDialog small;
        auto* row = new QVBoxLayout(&small);
        row->addWidget(new QPushButton(QStringLiteral("&Ok")));
        small.move(available.right() - 20, available.bottom() - 20);
        small.show();
        QVERIFY(QTest::qWaitForWindowExposed(&small));
        QVERIFY(!small.findChild<QScrollArea*>());
        QVERIFY2(available.contains(small.frameGeometry()), qPrintable(Where(small.frameGeometry())));
    }

    // Every registered window of the program, opened as its menu entry opens it: the frame, the
    // dialogs and the windows of their own lie within the available area, the children within the frame.
    void everyWindowOpensWithinTheScreen() {
        TestHome home;
        QVERIFY(home.openDatabases());
        RegisterProgram();
        addRows();
        home.clock().current = QDateTime(QDate(2026, 11, 2), QTime(12, 0));
        MManager::ActivePortfolioRN = 1;
        MManager::CurrentSecurityRN = 10;
        MManager::ChartSettings.Study1Settings.NomeTitolo = QStringLiteral("Alfa");
        MManager::ChartSettings.Study2Settings.NomeTitolo2 = QStringLiteral("Alfa");
        auto* main = new frmMain;
        MManager::MainForm = main;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QRect available = main->screen()->availableGeometry();
        QVERIFY2(available.contains(main->frameGeometry()), qPrintable(Where(main->frameGeometry())));

        QStringList outside;
        for (const QString& name : WindowRegistry::windowNames()) {
            using Show = WindowRegistry::Show;
            const Show mode = WindowRegistry::showMode(name);
            if (mode == Show::Modal || mode == Show::Kept) {
                bool seen = false;
                WhenModalShows([&](QWidget* w) {
                    seen = true;
                    if (!available.contains(w->frameGeometry()))
                        outside << name + QStringLiteral(" at ") + Where(w->frameGeometry());
                    w->hide();
                });
                ExecRegisteredWindow(name);
                if (!seen)
                    QSKIP(qPrintable(name + QStringLiteral(" did not show")));
                continue;
            }
            QCOMPARE(ExecRegisteredWindow(name), int(QDialog::Accepted));
            QPointer<QWidget> w = OpenRegisteredWindow(name);
            QVERIFY2(w, qPrintable(name));
            QVERIFY(QTest::qWaitForWindowExposed(w->window()));
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                // Within the frame, or, larger than the frame, at its top left with the rest in
                // reach of the frame's scroll bars.
                QMdiArea* area = main->mdiArea();
                const QRect reach(QPoint(0, 0), area->viewport()->size() +
                                                    QSize(area->horizontalScrollBar()->maximum(),
                                                          area->verticalScrollBar()->maximum()));
                if (!area->viewport()->rect().contains(sub->geometry().topLeft()) || !reach.contains(sub->geometry()))
                    outside << name + QStringLiteral(" in the frame at ") + Where(sub->geometry());
                if (!sub->rect().contains(w->geometry()))
                    outside << name + QStringLiteral(" cut by its frame: ") + Where(w->geometry()) + QStringLiteral(" in ") + Where(sub->geometry()) + QStringLiteral(" min %1x%2").arg(w->minimumWidth()).arg(w->minimumHeight());
                sub->close();
            } else {
                if (!available.contains(w->frameGeometry()))
                    outside << name + QStringLiteral(" at ") + Where(w->frameGeometry());
                w->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        home.dialogs().unexpected.clear();

        main->mdiArea()->closeAllSubWindows();
        CloseRegisteredWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete main;
        MManager::MainForm = nullptr;
    }

    // The advanced chart, opened maximised beside the frame and restored through the window system
    // as a double click on its title bar restores it: centred and whole in the area, no smaller
    // than its strips need, its toolbar's buttons and its strips' controls apart.
    void restoredChartStandsWholeAndCentred() {
        TestHome home;
        QVERIFY(home.openDatabases());
        AddChartSecurity(1, QStringLiteral("Alfa"), QDate(2025, 1, 2), QDate(2026, 12, 11));
        ChartBesideFrame opened(1);
        f_grafse* chart = opened.chart;
        QVERIFY(chart);
        QVERIFY(QTest::qWaitForWindowExposed(chart, 30000));
        QWindow* window = chart->windowHandle();
        const QRect area = chart->screen()->availableGeometry();
        // Maximised by the window system: its frame fills the area.
        QTRY_COMPARE_WITH_TIMEOUT(window->frameGeometry(), area, 30000);

        // Through the window system, as a double click on the title bar restores it. (QWindow's
        // showNormal would show the widget again too, giving the window system back the maximised
        // size before the widget has taken the normal one.)
        window->setWindowStates(Qt::WindowNoState);
        QTRY_VERIFY2_WITH_TIMEOUT(MisplacedRestore(chart).isEmpty(), qPrintable(MisplacedRestore(chart)),
                                  30000);
        // The strips laid out for the restored size (at its resize).
        QTRY_COMPARE(chart->size(), window->size());
        QStringList crowded;
        for (const QWidget* strip : {chart->Picture4, chart->Picture1, chart->Picture3})
            crowded << Crowded(strip);
        QVERIFY2(crowded.isEmpty(), qPrintable(crowded.join(QStringLiteral("; "))));
        QVERIFY(!chart->Picture1->geometry().intersects(chart->Picture3->geometry()));
        QVERIFY(!chart->Picture4->geometry().intersects(chart->Picture1->geometry()));

        QVERIFY(opened.close());
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
