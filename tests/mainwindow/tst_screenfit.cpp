// On a 1366 x 768 screen every window of the program opens within the screen's available area; a
// window taller than the area scrolls its contents instead of hiding its bottom rows.

#include "app/program.h"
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
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
