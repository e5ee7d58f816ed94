// The trading notes window.

#include "archive/f_note.h"
#include "archivefixture.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
QList<QVariantList> notesOf(qint32 rn) {
    return rows(QStringLiteral("SELECT OperativitaBreve, NoteBreve, OperativitaLungo, NoteLungo FROM Titoli "
                               "WHERE RN = %1")
                    .arg(rn));
}
} // namespace

class TestNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        sql(QStringLiteral(
            "UPDATE Titoli SET OperativitaBreve = 'Entrare', NoteBreve = ' vecchia ' WHERE RN = 4"));
        MManager::CurrentSecurityRN = 4;
        f_note w;
        // Both lists offer the twelve words, the blank last; what is stored shows.
        QStringList words;
        for (int i = 0; i < w.combo2->count(); ++i)
            words << w.combo2->itemText(i);
        QCOMPARE(words, QStringList({"Fuori", "Fuori (Attenzione)", "Attenzione", "Attenzione (Entrare)",
                                     "Entrare", "Mantenere", "Mantenere (Attenzione)", "Accumulare", "Neutri",
                                     "Attenzione (Uscire)", "Uscire", " "}));
        QCOMPARE(w.combo1->currentText(), QStringLiteral("Entrare"));
        QCOMPARE(w.t_noteb->toPlainText(), QStringLiteral(" vecchia "));
        QCOMPARE(w.t_notel->toPlainText(), QString());
        // The notes are in a regular face inside the bold dialog.
        QVERIFY(w.font().bold());
        QVERIFY(!w.t_noteb->font().bold());
        QVERIFY(!w.t_notel->font().bold());
        QVERIFY2(WidgetsInAnotherFamily(w).isEmpty(), qPrintable(WidgetsInAnotherFamily(w).join('\n')));

        // Esc does nothing; "&Chiudi" stores trimmed, a typed word as typed, empty as one blank.
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.combo2->setEditText(QStringLiteral("  Vendere subito  "));
        w.combo1->setCurrentIndex(11);
        w.cmdChiudi->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(notesOf(4), QList<QVariantList>({{" ", "vecchia", "Vendere subito", " "}}));
    }

    void noteLimit() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        MManager::CurrentSecurityRN = 4;
        f_note w;
        w.show();
        w.t_noteb->setFocus();
        w.t_noteb->insertPlainText(QString(1024, QLatin1Char('a')));
        QTest::keyClick(w.t_noteb, Qt::Key_B);
        QCOMPARE(w.t_noteb->toPlainText(), QString(1024, QLatin1Char('a')));
        // A paste past the limit keeps its beginning; deleting makes room again.
        w.t_notel->insertPlainText(QString(1000, QLatin1Char('x')) + QString(30, QLatin1Char('y')));
        QCOMPARE(w.t_notel->toPlainText(), QString(1000, QLatin1Char('x')) + QString(24, QLatin1Char('y')));
        QTest::keyClick(w.t_noteb, Qt::Key_Backspace);
        QTest::keyClick(w.t_noteb, Qt::Key_B);
        QCOMPARE(w.t_noteb->toPlainText(), QString(1023, QLatin1Char('a')) + QLatin1Char('b'));
        w.cmdChiudi->click();
        QCOMPARE(notesOf(4)[0][1].toString().size(), 1024);
    }

    void unknownSecurityStoresNothing() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Mib30"), QStringLiteral("INDICE"), QVariant());
        const QList<QVariantList> before = rows(QStringLiteral("SELECT * FROM Titoli"));
        for (qint32 rn : {0, 99}) {
            MManager::CurrentSecurityRN = rn;
            f_note w;
            QCOMPARE(w.t_noteb->toPlainText(), QString());
            QCOMPARE(w.combo1->currentText(), QString());
            w.t_noteb->setPlainText(QStringLiteral("nota"));
            w.cmdChiudi->click();
        }
        QCOMPARE(rows(QStringLiteral("SELECT * FROM Titoli")), before);
    }
};

QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
