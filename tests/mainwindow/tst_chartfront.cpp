// The advanced chart, a window of its own beside the frame, on the screen of an X server with a
// window manager: after another security is picked in the chooser it opened, the chart is the
// window in front and the active one, not the frame.

#include "archive/f_scegli2.h"
#include "chartbesideframe.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include "support/windowmanager.h" // last: Xlib's names

namespace {
Display* xDisplay() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The client windows as the window manager stacks them, bottom first.
QList<WId> stacking() {
    Display* display = xDisplay();
    const Atom property = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    QList<WId> windows;
    if (property != None &&
        XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &left, &data) == Success &&
        data) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            windows << WId(ids[i]);
    }
    if (data)
        XFree(data);
    return windows;
}

// Whether `front` stands above `behind` in the window manager's stacking.
bool above(const QWidget* front, const QWidget* behind) {
    const QList<WId> order = stacking();
    const qsizetype f = order.indexOf(front->winId()), b = order.indexOf(behind->winId());
    return f >= 0 && b >= 0 && f > b;
}

void clickThroughWindow(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}
} // namespace

class TestChartFront : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        IsolateUserSettings();
    }

    void chartStaysInFrontAfterAPick() {
        if (!xDisplay())
            QSKIP("needs an X server with a window manager");
        TestHome home;
        QVERIFY(home.openDatabases());
        AddChartSecurity(1, QStringLiteral("Alfa"), QDate(2025, 1, 2), QDate(2026, 12, 11));
        AddChartSecurity(2, QStringLiteral("Beta"), QDate(2025, 1, 2), QDate(2026, 12, 11), 200);
        ChartBesideFrame opened(1);
        frmMain* frame = opened.frame;
        f_grafse* chart = opened.chart;
        QVERIFY(chart);
        QVERIFY(QTest::qWaitForWindowActive(chart, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(above(chart, frame), 30000);

        // Twice: the kept chooser, shown again, still leaves the chart in front.
        for (const QString& name : {QStringLiteral("Beta"), QStringLiteral("Alfa")}) {
            bool picked = false;
            WhenModalShows([&](QWidget* modal) {
                auto* chooser = qobject_cast<f_scegli2*>(modal);
                QVERIFY(chooser);
                QVERIFY(QTest::qWaitForWindowExposed(chooser, 30000));
                const QList<QTreeWidgetItem*> found =
                    chooser->tree->findItems(name, Qt::MatchContains | Qt::MatchRecursive);
                QVERIFY(!found.isEmpty());
                chooser->tree->setCurrentItem(found.first());
                clickThroughWindow(chooser->ok);
                picked = true;
            });
            clickThroughWindow(chart->butbar[8]);
            QVERIFY(picked);
            QTRY_COMPARE(chart->windowTitle().contains(name), true);
            // Whatever the window manager does once the chooser has gone.
            QVERIFY(WindowManagerCaughtUp());
            QVERIFY(above(chart, frame));
            QVERIFY(chart->isActiveWindow());
            QCOMPARE(QGuiApplication::focusWindow(), chart->windowHandle());
        }

        QVERIFY(opened.close());
    }
};

QTEST_MAIN(TestChartFront)
#include "tst_chartfront.moc"
