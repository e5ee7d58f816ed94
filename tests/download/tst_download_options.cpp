// The download options window: what it loads, what Ok and Annulla store, the minutes box and
// the fund-company lists.

#include "core/database.h"
#include "core/frmttip.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/optionrows.h"
#include "core/windowregistry.h"
#include "download/downloadoptions.h"
#include "download/f_setupprn.h"
#include "download/registerdownload.h"
#include "support/lockholder.h"
#include "support/refusedreads.h"
#include "support/testsupport.h"
#include "core/lockwait.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <optional>

namespace {
QString storedPassword() {
    QSqlQuery q(ConfigDatabase());
    return q.exec(QStringLiteral("SELECT \"Default\" FROM TradingSystems")) && q.next() ? q.value(0).toString()
                                                                                      : QStringLiteral("<none>");
}

// Opens the window as the menu does and lets `act` work on it before it closes.
void withWindow(const std::function<void(f_setupprn*)>& act) {
    // Set only inside the hook, and only when the modal widget really is the options window; if
    // the window never shows or another one shows, the QVERIFY below fails.
    bool shown = false;
    // The hook is installed before the window is opened so that it runs while the window is shown;
    // the test works on the window only through `act`.
    WhenModalShows([&](QWidget* w) {
        auto* window = qobject_cast<f_setupprn*>(w);
        shown = window != nullptr;
        if (window)
            act(window);
        // `act` usually ends with Ok or Annulla, which close the window; this closes a window that
        // `act` left open, so that opening it returns.
        if (w->isVisible())
            w->close();
    });
    ExecRegisteredWindow(QLatin1String(Names::DownloadOptionsWindow));
    // A failing QVERIFY here leaves only this helper, but QTest still marks the calling test as
    // failed.
    QVERIFY(shown);
}

// Each test builds its own home with the databases open and the download windows registered, so
// Names::DownloadOptionsWindow can be opened by name; without databases nothing can run, hence
// qFatal.
struct OptionsHome {
    TestHome home;
    OptionsHome() {
        if (!home.openDatabases())
            qFatal("databases");
        RegisterDownload();
    }
};
} // namespace

class TestDownloadOptions : public QObject {
    Q_OBJECT
private slots:
    // Five lists are checked: the third has 58 items and the others 56, and each starts with an
    // empty item.
    void companyLists() {
        for (int combo = 1; combo <= 5; ++combo) {
            const QStringList items = FundCompanyItems(combo);
            QCOMPARE(items.size(), combo == 3 ? 58 : 56);
            QCOMPARE(items.first(), QString());
            // The loop starts at 2 and compares each item with the one before, so the empty first
            // item is left out of the order check. The strict `< 0` also refuses two names that
            // differ only in case.
            for (qsizetype i = 2; i < items.size(); ++i)
                QVERIFY2(items[i - 1].compare(items[i], Qt::CaseInsensitive) < 0, qPrintable(items[i]));
        }
        const QStringList third = FundCompanyItems(3);
        // Neighbour checks pin the third list's order, for example "Comit As M" right after
        // "Cisalpina".
        QCOMPARE(third.at(third.indexOf("Cisalpina") + 1), QStringLiteral("Comit As M"));
        QCOMPARE(third.at(third.indexOf("SPaolo Imi") + 1), QStringLiteral("Spazio Fin"));
        QVERIFY(!third.contains("UniCredit"));
        QVERIFY(FundCompanyItems(1).contains("F&F Fondi"));
    }

    void okStoresTheControls() {
        OptionsHome h;
        const QString password = storedPassword();
        withWindow([](f_setupprn* w) {
            QCOMPARE(w->t_min->text(), QStringLiteral("30")); // the delivered row
            QVERIFY(w->ch_flag[5]->isChecked() && w->ch_flag[6]->isChecked()); // convert and import
            // combo[2] is the third list, so it has the 58 items of FundCompanyItems(3).
            QCOMPARE(w->combo[2]->count(), 58);
            // Niente clears every box first, so only the three ticked after it are set; the checks
            // below that Converti and Importa are false rely on this.
            QTest::mouseClick(w->niente, Qt::LeftButton);
            w->ch_flag[1]->setChecked(true);  // Midex page
            w->ch_flag[9]->setChecked(true);  // alarm tests
            w->ch_flag[13]->setChecked(true); // the whole Milan list
            w->t_min->setText(QStringLiteral("15"));
            // The spaces show the two stores apart: the row keeps the trimmed "Mia Soc", while
            // memory keeps " Mia Soc " as typed.
            w->combo[0]->setEditText(QStringLiteral(" Mia Soc "));
            w->combo[1]->setCurrentIndex(w->combo[1]->findText(QStringLiteral("Arca")));
            // An empty third company is stored in the row as a single space (checked below).
            w->combo[2]->setEditText(QString());
            QTest::mouseClick(w->ok, Qt::LeftButton);
        });
        const auto row = ReadTradingSystemsRow();
        QVERIFY(row);
        const DownloadOptions& d = row->download;
        QCOMPARE(d.MinutiIntAgg, qint16(15));
        QVERIFY(d.DwnldPagina2 && d.TestAllarmi && d.DwnldYahooMib);
        QVERIFY(!d.DwnldPagina1 && !d.Converti && !d.Importa && !d.CancellaTXT && !d.DwnldYahooDJI);
        QCOMPARE(d.SocFondi1, QStringLiteral("Mia Soc"));
        QCOMPARE(d.SocFondi2, QStringLiteral("Arca"));
        QCOMPARE(d.SocFondi3, QStringLiteral(" "));
        QCOMPARE(MManager::Download.SocFondi1, QStringLiteral(" Mia Soc "));
        QCOMPARE(MManager::Download.MinutiIntAgg, qint16(15));
        QVERIFY(MManager::Download.DwnldYahooMib && !MManager::Download.Converti);
        // Ok leaves the Default column of TradingSystems as it was.
        QCOMPARE(storedPassword(), password);
    }

    void minutesThatDoNotConvert_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        // Text that gives no qint16 leaves the delivered 30 in both row and memory. "40000" is
        // above 32767, so it does not convert, while "-5" converts and is stored as it is.
        QTest::newRow("empty") << "" << 30;
        QTest::newRow("word") << "abc" << 30;
        QTest::newRow("too large") << "40000" << 30;
        QTest::newRow("negative") << "-5" << -5;
    }
    void minutesThatDoNotConvert() {
        QFETCH(QString, text);
        QFETCH(int, stored);
        OptionsHome h;
        withWindow([&](f_setupprn* w) {
            w->t_min->setText(text);
            QTest::mouseClick(w->ok, Qt::LeftButton);
        });
        // The row and memory must both hold the same value after Ok.
        QCOMPARE(int(ReadTradingSystemsRow()->download.MinutiIntAgg), stored);
        QCOMPARE(int(MManager::Download.MinutiIntAgg), stored);
    }

    // Everything ticked, then Annulla: nothing stored; the next opening shows the row again,
    // not the memory's companies.
    void annullaStoresNothing() {
        OptionsHome h;
        // Memory is given values the row lacks; the window's unchecked first box and " " company
        // show that it loads the row, not memory.
        MManager::Download.SocFondi1 = QStringLiteral("In memoria");
        MManager::Download.DwnldPagina1 = true; // not in the row
        withWindow([](f_setupprn* w) {
            QVERIFY(!w->ch_flag[0]->isChecked());
            QCOMPARE(w->combo[0]->currentText(), QStringLiteral(" "));
            // Tutto ticks every box, which the loop checks one by one before Annulla.
            QTest::mouseClick(w->tutto, Qt::LeftButton);
            for (QCheckBox* c : w->ch_flag)
                QVERIFY(c->isChecked());
            QTest::mouseClick(w->annulla, Qt::LeftButton);
        });
        const DownloadOptions d = ReadTradingSystemsRow()->download;
        // The row keeps its delivered values: DwnldPagina1 and DwnldYahooDJI false, Converti true.
        QVERIFY(!d.DwnldPagina1 && !d.DwnldYahooDJI && d.Converti);
        QVERIFY(!MManager::Download.DwnldPagina1 && !MManager::Download.DwnldYahooDJI);
        // After Annulla, memory's flags match the row, while SocFondi1 keeps the text set above.
        QCOMPARE(MManager::Download.SocFondi1, QStringLiteral("In memoria"));
        // A second opening shows box 18 unticked, so Tutto's ticks were not kept anywhere.
        withWindow([](f_setupprn* w) {
            QVERIFY(!w->ch_flag[18]->isChecked());
            QTest::mouseClick(w->annulla, Qt::LeftButton);
        });
    }

    // Options another copy keeps from being read, or that a failing read does not give, are not
    // shown from memory, where Ok would store them over the file's.
    void optionsItCannotReadDoNotOpen_data() {
        QTest::addColumn<bool>("locked"); // else the row's read fails
        QTest::newRow("another copy's lock") << true;
        QTest::newRow("a failed read") << false;
    }
    void optionsItCannotReadDoNotOpen() {
        QFETCH(bool, locked);
        OptionsHome h;
        // The window's wait for the lock is set shorter than the 2000 the holder is given, so the
        // read gives up while the lock is still held.
        SetLockWaitTime(ConfigDatabase(), 500);
        // Exactly one message box is expected, answered with Ok; VERIFY_DIALOGS_DONE checks that
        // none is left over.
        h.home.dialogs().expectMessage(QMessageBox::Ok);
        int result = 0;
        {
            std::optional<LockHolder> other;
            std::optional<RefusedReads> failing;
            if (locked)
                other.emplace(MManager::ConfigDatabasePath, 2000, "BEGIN EXCLUSIVE");
            else
                failing.emplace(ConfigDatabase(), "TradingSystems");
            // The locked case proves the lock was really taken; otherwise the rejection could come
            // from something else.
            QVERIFY(!other || other->tookTheLock());
            result = ExecRegisteredWindow(QLatin1String(Names::DownloadOptionsWindow));
        }
        QCOMPARE(result, int(QDialog::Rejected)); // never shown: a modal window would wait for an answer
        // The text checked is that of the last message shown.
        const QString text = h.home.dialogs().shown.last().text;
        // A lock gives the exact refusal text. A failed read must name the options but not blame
        // "un'altra copia", since no other copy holds the lock.
        if (locked)
            QCOMPARE(text, QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("le opzioni dei download")));
        else
            QVERIFY2(text.contains(QStringLiteral("le opzioni dei download")) &&
                         !text.contains(QStringLiteral("un'altra copia")),
                     qPrintable(text));
        VERIFY_DIALOGS_DONE(h.home);
    }

    // Opening a list passes its tip; Annulla in the tip does not keep the list shut.
    void listOpensAfterItsTip() {
        OptionsHome h;
        withWindow([](f_setupprn* w) {
            // FlagLivello3 turns the tip on before the list opens. It is a shared static, so it is
            // switched back off before the window closes.
            MManager::HelpLevels.FlagLivello3 = true;
            bool tip = false;
            // This hook answers the tip with Annulla and closes any other modal window that shows.
            WhenModalShows([&tip](QWidget* t) {
                auto* window = qobject_cast<frmTTip*>(t);
                tip = window != nullptr;
                if (window)
                    QTest::mouseClick(window->annulla, Qt::LeftButton);
                else
                    t->close();
            });
            // The tip is shown while showPopup runs, so `tip` is already set when it is checked on
            // the next line.
            w->combo[3]->showPopup();
            QVERIFY(tip);
            // The list is open even though the tip was dismissed with Annulla.
            QVERIFY(w->combo[3]->view()->isVisible());
            w->combo[3]->hidePopup();
            MManager::HelpLevels.FlagLivello3 = false;
            QTest::mouseClick(w->annulla, Qt::LeftButton);
        });
    }
};

QTEST_MAIN(TestDownloadOptions)
#include "tst_download_options.moc"
