// The archive card's arrows through an archive of 200 securities, with the quote editor and the
// securities grid open beside it as a user has them: each click on "Vai al Record successivo" (then
// back on "precedente") delivered through the frame's window, the card's whole step (the check of what
// was typed, its read of the card as stored now, the bar). Against a bare prepared SELECT of the same
// card by its key on the same connection. Timed in the thread's own processor time (the machine is
// shared), the wall clock beside it: bench_cardarrows [securities rounds].

#include "archive/f_grid.h"
#include "archive/frmtitoli.h"
#include "archive/recordnavigator.h"
#include "archive/registerarchive.h"
#include "benchtiming.h"
#include "core/database.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "support/datarows.h"
#include "support/gridcheck.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QSqlQuery>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int securities = argc > 1 ? std::max(2, atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    TestHome home;
    if (!home.openDatabases())
        return 1;
    const QStringList kinds = {QStringLiteral("TITOLO"), QStringLiteral("INDICE")};
    for (int i = 1; i <= securities; ++i)
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, Commento, Ticker1) VALUES (?, ?, ?, ?, ?, ?)"),
            {i, QStringLiteral("Titolo %1").arg(i, 4, 10, QLatin1Char('0')), kinds[i % 2],
             QStringLiteral("Paniere %1").arg(i % 7), QStringLiteral("commento"), QStringLiteral("T%1").arg(i)});
    RegisterArchive();
    FrameMainForm main;
    MManager::MainForm = &main;
    main.frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&main.frame))
        return 1;
    ExecRegisteredWindow(QStringLiteral("f_grid"));
    ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive));
    auto* card = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
    if (!card || !OpenRegisteredWindow(QStringLiteral("f_grid")))
        return 1;
    ExecRegisteredWindow(QLatin1String(Names::SecuritiesGrid));
    main.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(card->parentWidget()));
    QWindow* window = main.frame.windowHandle();
    const auto click = [&](QWidget* button) {
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(&main.frame, button->rect().center()));
    };

    const QString last = QStringLiteral("Record: %1 di %1").arg(securities);
    const QString first = QStringLiteral("Record: 1 di %1").arg(securities);
    std::vector<double> cpu, wall;
    for (int r = 0; r < rounds; ++r) {
        for (QToolButton* arrow : {card->navigator->moveNext, card->navigator->movePrevious}) {
            QElapsedTimer t;
            t.start();
            const double start = threadMs();
            for (int i = 1; i < securities; ++i)
                click(arrow);
            cpu.push_back((threadMs() - start) / (securities - 1));
            wall.push_back(t.nsecsElapsed() / 1e6 / (securities - 1));
            if (card->navigator->text() != (arrow == card->navigator->moveNext ? last : first)) {
                std::printf("the card stopped at %s\n", qPrintable(card->navigator->text()));
                return 1;
            }
        }
    }

    // The bare read of the same cards, one by one in the archive's order.
    QList<qint32> keys;
    QSqlQuery order(DataDatabase());
    order.exec(QStringLiteral("SELECT RN FROM Titoli ORDER BY Tipo, Paniere, Nome, RN"));
    while (order.next())
        keys << order.value(0).toInt();
    QSqlQuery read(DataDatabase());
    read.prepare(QStringLiteral("SELECT Nome, Paniere, Tipo, Commento, Ticker1, Ticker2, Ticker3, Ticker4, Ticker5, "
                                "Ticker6 FROM Titoli WHERE RN = ?"));
    const double bare = medianMs(rounds, [&] {
                            for (const qint32 rn : keys) {
                                read.bindValue(0, rn);
                                read.exec();
                                read.next();
                            }
                        }) /
                        keys.size();
    std::printf("%d securities, %d rounds of %d clicks each way\n", securities, rounds, securities - 1);
    std::printf("card arrow, one click: %.3f ms processor time (median), %.3f ms wall clock (median)\n", Median(cpu),
                Median(wall));
    std::printf("bare SELECT of one card: %.4f ms; the click costs %.0f of them\n", bare, Median(cpu) / bare);
    CloseRegisteredWindows();
    MManager::MainForm = nullptr;
    return 0;
}
