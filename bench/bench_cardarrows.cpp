// The archive card's arrows through an archive of 200 securities, with the quote editor and the
// securities grid open beside it as a user has them: each click on "Vai al Record successivo" (then
// back on "precedente") delivered through the frame's window, the card's whole step (the check of what
// was typed, its read of the card as stored now, the bar). Against a bare prepared SELECT of the same
// card by its key on the same connection. Timed in the thread's own processor time (the machine is
// shared), the wall clock beside it: bench_cardarrows [securities rounds].

#include "archive/recordnavigator.h"
#include "benchtiming.h"
#include "benchwindows.h"
#include "core/database.h"

#include <QSqlQuery>
#include <QToolButton>

#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    const BenchApplication app(argc, argv);
    const int securities = app.argument(1, 200, 2);
    const int rounds = app.argument(2, 5);

    const ArchiveBench bench(securities);
    if (!bench.ready())
        return 1;
    frmTitoli* card = bench.windows->card;
    bench.frame->main.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(card->parentWidget()));

    const QString last = QStringLiteral("Record: %1 di %1").arg(securities);
    const QString first = QStringLiteral("Record: 1 di %1").arg(securities);
    Timings click;
    for (int r = 0; r < rounds; ++r) {
        for (QToolButton* arrow : {card->navigator->moveNext, card->navigator->movePrevious}) {
            const Stopwatch watch;
            for (int i = 1; i < securities; ++i)
                ClickThroughWindow(arrow);
            click.add(watch, securities - 1);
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
    std::printf("card arrow, one click: %.3f ms processor time (median), %.3f ms wall clock (median)\n",
                Median(click.cpu), Median(click.wall));
    std::printf("bare SELECT of one card: %.4f ms; the click costs %.0f of them\n", bare, Median(click.cpu) / bare);
    return 0;
}
