// The security chooser: its tree, the show/hide protocol that keeps it, and the return of a
// pick to the caller's "Ritorno_<code>" command.

#include "archive/chooserreturn.h"
#include "archive/choosertree.h"
#include "archive/f_scegli2.h"
#include "archivefixture.h"
#include "core/lockwait.h"
#include "core/quotechanges.h"
#include "core/securityparams.h"
#include "core/statement.h"
#include "support/lockholder.h"
#include "support/othercopy.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {
// Every kind of security; a Null share basket sorts first: its node "(Non Specificato)" is "ar1".
void fillArchive() {
    addSecurity(1, QStringLiteral("Alfa"), QStringLiteral("TITOLO"), QStringLiteral("Dell'Orto"));
    addSecurity(2, QStringLiteral("Beta"), QStringLiteral("TITOLO"), QVariant());
    addSecurity(3, QStringLiteral("Gamma"), QStringLiteral("TITOLO"), QStringLiteral("Zeta"), -1);
    addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QStringLiteral("Italia"));
    addSecurity(5, QStringLiteral("Dollaro"), QStringLiteral("VALUTA"), QVariant());
    addSecurity(6, QStringLiteral("Fondo Uno"), QStringLiteral("FONDO"), QStringLiteral("Azionari"));
    addSecurity(7, QStringLiteral("Fondo Due"), QStringLiteral("FONDO"), QVariant());
    // Portfolio 9 holds Gamma twice; portfolio 8 is not the active one.
    addChooserPortfolio(8, QStringLiteral("Pensione"));
    addChooserPortfolio(9, QStringLiteral("Risparmio"));
    addMember(9, 1, 3);
    addMember(9, 2, 1);
    addMember(9, 3, 3);
    addMember(8, 1, 4);
}

const QString kGamma = QStringLiteral("Zeta    Gamma    (TITOLO)");

QList<ChooserNode> expectedTree() {
    using namespace ChooserImage;
    return {
        {{}, "p", "Titoli del Portafoglio Corrente", SpecialGroup, 0}, // 1
        {"p", {}, kGamma, Trading, 3},
        {"p", {}, "Dell'Orto    Alfa    (TITOLO)", Share, 1},
        {"p", {}, kGamma, Trading, 3},
        {{}, "a", "Titoli", ClosedGroup, 0}, // 5
        {"a", "ar1", "(Non Specificato)", OpenGroup, 0},
        {"ar1", {}, "Beta", Share, 2},
        {"a", "ar2", "Dell'Orto", OpenGroup, 0},
        {"ar2", {}, "Alfa", Share, 1},
        {"a", "ar3", "Zeta", OpenGroup, 0}, // 10
        {"ar3", {}, "Gamma", Trading, 3},
        {{}, "i", "Indici", ClosedGroup, 0},
        {"i", {}, "Mib30", Index, 4},
        {{}, "v", "Valute", ClosedGroup, 0},
        {"v", {}, "Dollaro", Currency, 5}, // 15
        {{}, "f", "Fondi Comuni", ClosedGroup, 0},
        {"f", "fa", "Elenco Alfabetico", ClosedGroup, 0},
        {"fa", {}, "Fondo Due       ( )", Fund, 7},
        {"fa", {}, "Fondo Uno       (Azionari)", Fund, 6},
        {"f", "ft", "Elenco Tipologie", OpenGroup, 0}, // 20
        {"ft", "if1", "(Non Specificato)", OpenGroup, 0},
        {"if1", {}, "Fondo Due", Fund, 7},
        {"ft", "if2", "Azionari", OpenGroup, 0},
        {"if2", {}, "Fondo Uno", Fund, 6},
        {{}, "trad", "Tutti i Titoli con Flag per il Trading", SpecialGroup, 0}, // 25
        {"trad", {}, kGamma, Trading, 3},
    };
}

QString describe(const QList<ChooserNode>& nodes) {
    QStringList lines;
    for (int i = 0; i < nodes.size(); ++i)
        lines << QStringLiteral("%1 %2/%3 '%4' img%5 tag%6")
                     .arg(i + 1)
                     .arg(nodes[i].parent, nodes[i].key, nodes[i].text)
                     .arg(nodes[i].image)
                     .arg(nodes[i].tag);
    return lines.join(QLatin1Char('\n'));
}

f_scegli2* loadedChooser() {
    return qobject_cast<f_scegli2*>(OpenRegisteredWindow(QLatin1String(Names::SecurityChooser)));
}

// Shows the chooser and lets `act` drive it; returns what ShowSecurityChooser answers.
qint32 showAnd(std::function<void(f_scegli2*)> act) {
    WhenModalShows([act](QWidget* w) { act(qobject_cast<f_scegli2*>(w)); });
    return ShowSecurityChooser();
}

void select(f_scegli2* c, int index) {
    c->tree->setCurrentItem(c->node(index));
}
} // namespace

class TestChooser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void treeOfEveryKind() {
        ArchiveFixture f;
        fillArchive();
        const QList<ChooserNode> built = BuildChooserTree(DataDatabase(), 9);
        QCOMPARE(describe(built), describe(expectedTree()));

        // The window shows and publishes the same nodes, each under its parent.
        MManager::ActivePortfolioRN = 9;
        auto* chooser = qobject_cast<f_scegli2*>(LoadSecurityChooser());
        QVERIFY(chooser);
        QVERIFY(MManager::ChooserLoaded);
        QCOMPARE(describe(ChooserNodes()), describe(built));
        QCOMPARE(chooser->tree->topLevelItemCount(), 6);
        QCOMPARE(chooser->node(6)->parent(), chooser->node(5));
        QCOMPARE(chooser->node(7)->parent(), chooser->node(6));
        QCOMPARE(chooser->node(24)->parent(), chooser->node(23));
        QCOMPARE(chooser->node(24)->text(0), QStringLiteral("Fondo Uno"));
        QCOMPARE(chooser->node(22)->parent(), chooser->node(21));
        QCOMPARE(chooser->node(21)->text(0), QStringLiteral("(Non Specificato)"));

        // A group whose query fails stays empty; the rest is still built.
        sql(QStringLiteral("DROP TABLE TitoliPortafoglio"));
        QList<ChooserNode> withoutMembers = expectedTree();
        withoutMembers.remove(1, 3);
        QCOMPARE(describe(BuildChooserTree(DataDatabase(), 9)), describe(withoutMembers));
    }

    // Each basket as stored is a node of its own with its securities alone: a trailing blank, blanks
    // only, the empty text and no basket (Null, "(Non Specificato)") are four baskets, besides "Q".
    void basketsAsStored() {
        ArchiveFixture f;
        addSecurity(1, QStringLiteral("Gamma"), QStringLiteral("TITOLO"), QStringLiteral("Q "));
        addSecurity(2, QStringLiteral("Delta"), QStringLiteral("TITOLO"), QStringLiteral("Q"));
        addSecurity(3, QStringLiteral("Omega"), QStringLiteral("TITOLO"), QStringLiteral("   "));
        addSecurity(4, QStringLiteral("Zeta"), QStringLiteral("TITOLO"), QStringLiteral(""));
        addSecurity(5, QStringLiteral("Nullo"), QStringLiteral("TITOLO"), QVariant());
        QList<ChooserNode> shares;
        for (const ChooserNode& n : BuildChooserTree(DataDatabase(), 0))
            if (n.parent == QLatin1String("a") || n.parent.startsWith(QLatin1String("ar")))
                shares << n;
        using namespace ChooserImage;
        const QList<ChooserNode> expected{
            {"a", "ar1", "(Non Specificato)", OpenGroup, 0}, {"ar1", {}, "Nullo", Share, 5},
            {"a", "ar2", "", OpenGroup, 0},                  {"ar2", {}, "Zeta", Share, 4},
            {"a", "ar3", "   ", OpenGroup, 0},               {"ar3", {}, "Omega", Share, 3},
            {"a", "ar4", "Q", OpenGroup, 0},                 {"ar4", {}, "Delta", Share, 2},
            {"a", "ar5", "Q ", OpenGroup, 0},                {"ar5", {}, "Gamma", Share, 1},
        };
        QCOMPARE(describe(shares), describe(expected));
    }

    // A name longer than the window shows whole: the tree scrolls sideways instead of cutting it.
    void longNamesShowWhole() {
        ArchiveFixture f;
        addSecurity(1, QStringLiteral("Fondo Azionario Internazionale Grandi Società dei Paesi Emergenti e di Frontiera"),
                    QStringLiteral("FONDO"), QStringLiteral("Azionari Internazionali Paesi Emergenti"));
        int shown = 0, needed = 0, room = 0;
        showAnd([&](f_scegli2* c) {
            c->tree->expandAll();
            QCoreApplication::processEvents();
            shown = c->tree->columnWidth(0);
            needed = static_cast<const QAbstractItemView*>(c->tree)->sizeHintForColumn(0);
            room = c->tree->viewport()->width();
            c->abbandona->click();
        });
        QVERIFY(needed > room);
        QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 < %2").arg(shown).arg(needed)));
    }

    void emptyDatabaseGivesTheGroups() {
        ArchiveFixture f;
        QStringList keys;
        for (const ChooserNode& n : BuildChooserTree(DataDatabase(), 0))
            keys << n.key;
        QCOMPARE(keys, QStringList({"p", "a", "i", "v", "f", "fa", "ft", "trad"}));

        // Ok on a group does nothing and the window stays open; Esc does nothing either.
        bool stayed = false;
        QStringList otherFamilies;
        const qint32 answer = showAnd([&](f_scegli2* c) {
            select(c, 2);
            c->ok->click();
            QTest::keyClick(c, Qt::Key_Escape);
            stayed = c->isVisible();
            otherFamilies = WidgetsInAnotherFamily(*c);
            c->abbandona->click();
        });
        QVERIFY(stayed);
        QVERIFY2(otherFamilies.isEmpty(), qPrintable(otherFamilies.join('\n')));
        QCOMPARE(answer, 0);
    }

    void keptBetweenUses() {
        ArchiveFixture f;
        fillArchive();
        MManager::ActivePortfolioRN = 9;
        QPointer<f_scegli2> first;
        QCOMPARE(showAnd([&](f_scegli2* c) {
                     first = c;
                     c->tree->expandItem(c->node(12));
                     select(c, 13);
                     c->ok->click();
                 }),
                 4);
        QCOMPARE(MManager::ChosenNodeIndex, 13);
        QCOMPARE(MManager::ChosenSecurityText, QStringLiteral("Italia    Mib30    (INDICE)"));
        QVERIFY(first && !first->isVisible());

        // Shown again: the same window, selection and open group; Ok alone repeats the pick.
        bool same = false;
        QCOMPARE(showAnd([&](f_scegli2* c) {
                     same = c == first && c->selectedNodeIndex() == 13 && c->node(12)->isExpanded();
                     c->ok->click();
                 }),
                 4);
        QVERIFY(same);

        // The tree has the focus on the kept node: the arrows move on from it.
        bool onKept = false;
        int afterDown = 0;
        showAnd([&](f_scegli2* c) {
            onKept = c->focusWidget() == c->tree && c->tree->currentItem() == c->node(13);
            QTest::keyClick(c->tree, Qt::Key_Down);
            afterDown = c->selectedNodeIndex();
            c->abbandona->click();
        });
        QVERIFY(onKept);
        QCOMPARE(afterDown, 14);
        showAnd([](f_scegli2* c) {
            select(c, 13);
            c->abbandona->click();
        });

        // Cancel answers 0 and spends the request; the tree keeps its state.
        MManager::ChooserCallerCode = 5;
        QCOMPARE(showAnd([](f_scegli2* c) { c->abbandona->click(); }), 0);
        QCOMPARE(MManager::CurrentSecurityRN, 0);
        QCOMPARE(MManager::ChooserCallerCode, 0);
        QCOMPARE(first->selectedNodeIndex(), 13);

        // The caption of the basket deletion.
        MManager::ChooserCallerCode = 23;
        QString caption;
        showAnd([&](f_scegli2* c) {
            caption = c->windowTitle();
            c->abbandona->click();
        });
        QCOMPARE(caption, QStringLiteral("Selezionare un Titolo qualunque del Paniere da Eliminare ..."));

        // Discarded, the next use builds a new tree with what changed meanwhile.
        addSecurity(10, QStringLiteral("Aaa"), QStringLiteral("INDICE"), QVariant());
        DiscardSecurityChooser();
        QVERIFY(!MManager::ChooserLoaded);
        QVERIFY(ChooserNodes().isEmpty());
        QString thirteenth;
        showAnd([&](f_scegli2* c) {
            same = c == first;
            thirteenth = c->node(13)->text(0);
            c->abbandona->click();
        });
        QVERIFY(!same);
        QCOMPARE(thirteenth, QStringLiteral("Aaa"));
        QVERIFY(MManager::ChooserLoaded);
    }

    // Another copy holds the whole file: the chooser does not show a tree its refused groups left empty.
    // The load waits once, says what it could not read, and the caller gets a cancelled pick; once the
    // copy is done the whole tree shows.
    void aTreeItCannotReadIsNotShown() {
        ArchiveFixture f;
        fillArchive();
        MManager::ActivePortfolioRN = 9;
        MManager::CurrentSecurityRN = 4;
        MManager::ChooserCallerCode = 20;
        SetLockWaitTime(DataDatabase(), 1000);
        // A chooser that showed anyway is cancelled, to be counted.
        int shown = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &watch, [&shown] {
            if (f_scegli2* c = loadedChooser(); c && c->isVisible()) {
                ++shown;
                c->abbandona->click();
            }
        });
        watch.start(20);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            const LockWaits waits;
            QCOMPARE(ShowSecurityChooser(), 0);
            QCOMPARE(waits.count(), 1);
        }
        watch.stop();
        QCOMPARE(shown, 0);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("l'elenco dei titoli")));
        QCOMPARE(MManager::CurrentSecurityRN, 0);
        QCOMPARE(MManager::ChooserCallerCode, 0);
        QVERIFY(!MManager::ChooserLoaded);
        QVERIFY(!loadedChooser());
        QVERIFY(ChooserNodes().isEmpty());
        QCOMPARE(showAnd([](f_scegli2* c) {
                     select(c, 13);
                     c->ok->click();
                 }),
                 4);
        QCOMPARE(describe(ChooserNodes()), describe(expectedTree()));
        VERIFY_DIALOGS_DONE(f.home);
    }

    void doubleClickPicks() {
        ArchiveFixture f;
        fillArchive();
        MManager::ActivePortfolioRN = 9;
        // On a security it picks, and the index is read after the return.
        QCOMPARE(showAnd([](f_scegli2* c) {
                     select(c, 26);
                     c->tree_DblClick(c->node(26));
                 }),
                 3);
        QCOMPARE(MManager::ChosenNodeIndex, 26);
    }

    // Code 19: the member goes into the portfolio the caller lists, numbered after its rows,
    // and the tree is rebuilt at once, so no node is then selected.
    void addingAMemberRebuildsAtOnce() {
        ArchiveFixture f;
        fillArchive();
        MManager::ActivePortfolioRN = 9;
        QPointer<f_scegli2> before = qobject_cast<f_scegli2*>(LoadSecurityChooser());
        MManager::ChooserCallerCode = 19;
        MManager::ChooserListedRows = 3;
        MManager::ChooserListedPortfolioRN = 9;
        QCOMPARE(showAnd([](f_scegli2* c) {
                     select(c, 13);
                     c->tree_DblClick(c->node(13));
                 }),
                 4);
        QCOMPARE(MManager::ChosenNodeIndex, 0);
        QCOMPARE(MManager::ChooserCallerCode, 0);
        QCOMPARE(MManager::ChooserListedRows, 0);
        QCOMPARE(rows(QStringLiteral("SELECT RNPortafoglio, NP, RNTitolo FROM TitoliPortafoglio WHERE "
                                     "RNPortafoglio = 9 AND RNTitolo = 4")),
                 QList<QVariantList>({{9, 4, 4}}));
        f_scegli2* now = loadedChooser();
        QVERIFY(now && now != before.data());
        QVERIFY(MManager::ChooserLoaded);
        QCOMPARE(now->node(5)->text(0), QStringLiteral("Italia    Mib30    (INDICE)"));

        // By Ok the index is the one the node had in the old tree; the portfolio switched
        // meanwhile does not receive the member.
        MManager::ActivePortfolioRN = 8;
        MManager::ChooserCallerCode = 19;
        MManager::ChooserListedRows = 4;
        MManager::ChooserListedPortfolioRN = 9;
        QCOMPARE(showAnd([](f_scegli2* c) {
                     select(c, 5);
                     c->ok->click();
                 }),
                 4);
        QCOMPARE(MManager::ChosenNodeIndex, 5);
        QCOMPARE(rows(QStringLiteral(
                     "SELECT RNPortafoglio, NP FROM TitoliPortafoglio WHERE RNTitolo = 4 ORDER BY NP")),
                 QList<QVariantList>({{8, 1}, {9, 4}, {9, 5}}));
    }

    void callersPartRunsOnce_data() {
        QTest::addColumn<int>("code");
        for (int code : {1, 2, 3, 10, 11, 14, 15, 18, 19, 20, 21})
            QTest::addRow("code %d", code) << code;
    }
    void callersPartRunsOnce() {
        QFETCH(int, code);
        ArchiveFixture f;
        fillArchive();
        QList<qint32> seen;
        QObject caller;
        RegisterChooserReturn(qint16(code), &caller, [&] { seen << MManager::CurrentSecurityRN; });
        if (code == 21)
            f.home.dialogs().expectInput(std::nullopt); // the level's operator box, cancelled
        MManager::ActivePortfolioRN = 9; // the portfolio code 19 adds the member to
        MManager::ChooserCallerCode = qint16(code);
        MManager::CurrentSecurityRN = 6;
        Ritorno();
        QCOMPARE(seen, QList<qint32>{6});
        QCOMPARE(MManager::ChooserCallerCode, 0);
        QCOMPARE(MManager::ChosenSecurityText, QStringLiteral("Azionari    Fondo Uno    (FONDO)"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    void returnWithoutTheCaller() {
        ArchiveFixture f;
        fillArchive();
        int runs = 0;
        {
            QObject closedWindow;
            RegisterChooserReturn(1, &closedWindow, [&] { ++runs; });
        }
        // A closed caller's part does nothing; a security no longer archived is no pick: it spends the
        // code, is told, and leaves none current.
        MManager::ChooserCallerCode = 1;
        MManager::CurrentSecurityRN = 4;
        QVERIFY(Ritorno());
        MManager::ChosenSecurityText = QStringLiteral("before");
        MManager::ChooserCallerCode = 1;
        MManager::CurrentSecurityRN = 99;
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!Ritorno());
        QCOMPARE(runs, 0);
        QCOMPARE(MManager::ChooserCallerCode, 0);
        QCOMPARE(MManager::ChosenSecurityText, QStringLiteral("before"));
        QCOMPARE(MManager::CurrentSecurityRN, 0);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo non è più nell'archivio: la scelta è stata annullata."));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The kept chooser shown again with nothing changed by another copy reads nothing; after another copy
    // made NUOVO B in a basket of its own it lists both, and the windows that walk the archive learn it.
    void anotherCopysSecurityIsListedAtTheNextShow() {
        ArchiveFixture f;
        fillArchive();
        QObject window;
        int followed = 0;
        FollowSecurityChanges(&window, [&followed](bool) { ++followed; });
        const auto cancel = [](f_scegli2* c) { ClickThrough(c->abbandona); };
        showAnd(cancel);
        const quint64 reading = ChooserTreeReading();
        showAnd(cancel);
        QCOMPARE(ChooserTreeReading(), reading);

        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("INSERT INTO Titoli (Nome, Tipo, Paniere) VALUES ('NUOVO B', 'TITOLO', 'AAA B')")));
        QStringList shown;
        showAnd([&shown](f_scegli2* c) {
            for (qint32 i = 1; c->node(i); ++i)
                shown << c->node(i)->text(0);
            ClickThrough(c->abbandona);
        });
        QVERIFY(shown.contains(QStringLiteral("AAA B")));
        QVERIFY(shown.contains(QStringLiteral("NUOVO B")));
        QTRY_COMPARE(followed, 1);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deleted Alfa after this copy's chooser read its tree with Alfa selected. However this
    // copy learns it, the chooser it kept neither lists nor preselects Alfa when it shows next. The pick
    // itself is one way: Alfa, still listed, picked for a new level is told gone by name, and nothing of
    // the pick happens (no box, no row, no caller's part).
    void aSecurityLearntGoneLeavesTheTree_data() {
        QTest::addColumn<int>("how");
        QTest::addRow("its pick") << 0;
        QTest::addRow("a row refused for it") << 1;
        QTest::addRow("its notes window") << 2;
        QTest::addRow("a window that checked it") << 3;
    }
    void aSecurityLearntGoneLeavesTheTree() {
        QFETCH(int, how);
        ArchiveFixture f;
        fillArchive();
        MManager::ActivePortfolioRN = 9;
        QCOMPARE(showAnd([](f_scegli2* c) {
                     select(c, 9);
                     ClickThrough(c->ok);
                 }),
                 1);
        const auto deleteAlfa = [] {
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 1")));
        };
        if (how != 0)
            deleteAlfa();
        switch (how) {
        case 0: {
            // Deleted while the chooser shows.
            int callersPart = 0;
            QObject caller;
            RegisterChooserReturn(21, &caller, [&callersPart] { ++callersPart; });
            MManager::ChooserCallerCode = 21;
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            bool offered = false;
            QCOMPARE(showAnd([&offered, &deleteAlfa](f_scegli2* c) {
                         offered = c->selectedNodeIndex() == 9;
                         deleteAlfa();
                         ClickThrough(c->ok);
                     }),
                     0);
            QVERIFY(offered);
            QCOMPARE(f.home.dialogs().shown.last().text,
                     QStringLiteral("Errore: il titolo Alfa non è più nell'archivio: la scelta è stata annullata."));
            QCOMPARE(callersPart, 0);
            QCOMPARE(MManager::ChooserCallerCode, 0);
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM SLeTP")), QList<QVariantList>({{0}}));
            break;
        }
        case 1:
            QCOMPARE(GoneOwnerOf(AddLevel(DataDatabase(), 1, QStringLiteral("<="), 1.0f, QString())),
                     GoneOwner::Security);
            break;
        case 2: {
            MManager::CurrentSecurityRN = 1;
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            bool refused = false;
            ExecRegisteredWindow(QLatin1String(Names::TradingNotes), nullptr, &refused);
            QVERIFY(refused);
            break;
        }
        default:
            QVERIFY(SecurityIsDeleted(1));
            break;
        }
        QList<qint32> listed;
        int selected = -1;
        showAnd([&](f_scegli2* c) {
            for (const ChooserNode& n : ChooserNodes())
                listed << n.tag;
            selected = c->selectedNodeIndex();
            c->abbandona->click();
        });
        QVERIFY(!listed.isEmpty());
        QVERIFY(!listed.contains(1));
        QCOMPARE(selected, 0);
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestChooser)
#include "tst_chooser.moc"
