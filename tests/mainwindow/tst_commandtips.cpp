// The delivered command tips name their command as the user sees it: a menu entry's caption, or
// the text, tool tip or label of the control in the window that passes the tip.

#include "app/program.h"
#include "core/database.h"
#include "core/windowregistry.h"
#include "mainwindow/menutree.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

namespace {

// A caption as it reads: no mnemonic, no trailing dots or colon, no number of a numbered control
// ("Società di Gestione Fondi n. 1:" names the five lists of its kind).
QString Spoken(QString text) {
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    static const QRegularExpression tail(QStringLiteral("(\\s*(\\.\\.\\.|:|\\bn\\.\\s*\\d+))+$"));
    text.remove(tail);
    return text.trimmed();
}

// Every name that the window shows for its controls.
QSet<QString> NamesShownBy(QWidget* window) {
    QSet<QString> names;
    const auto add = [&names](const QString& text) {
        if (!Spoken(text).isEmpty())
            names.insert(Spoken(text));
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        add(w->toolTip());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(b->text());
        else if (auto* l = qobject_cast<QLabel*>(w))
            add(l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(g->title());
    }
    for (QAction* a : window->findChildren<QAction*>()) {
        add(a->text());
        add(a->toolTip());
    }
    return names;
}

// The windows whose controls pass a tip that no main-menu entry passes.
const QMap<QString, QStringList>& TipWindows() {
    static const QMap<QString, QStringList> windows = [] {
        QMap<QString, QStringList> m;
        m[QStringLiteral("01.01.01.00")] = {QStringLiteral("f_setupprn")};
        m[QStringLiteral("03.02.01.00")] = {QStringLiteral("f_port")};
        m[QStringLiteral("03.04.01.00")] = {QStringLiteral("f_oper")};
        for (const char* code : {"04.01.01.00", "04.01.02.00"})
            m[QLatin1String(code)] = {QStringLiteral("frmTitoli"), QStringLiteral("f_grafse")};
        m[QStringLiteral("04.01.01.01")] = {QStringLiteral("frmParametriTitoli"), QStringLiteral("f_grafse")};
        for (const char* code : {"04.01.01.02", "04.01.01.03", "04.01.01.04", "04.01.01.05"})
            m[QLatin1String(code)] = {QStringLiteral("frmParametriTitoli")};
        m[QStringLiteral("06.01.01.00")] = {QStringLiteral("f_segf")};
        m[QStringLiteral("06.02.01.00")] = {QStringLiteral("f_anap")};
        for (int i = 1; i <= 28; ++i)
            m[QStringLiteral("06.03.%1.00").arg(i, 2, 10, QLatin1Char('0'))] = {QStringLiteral("f_grafse")};
        m[QStringLiteral("3.1.1.1")] = {QStringLiteral("frmGenetico")};
        m[QStringLiteral("3.1.1.4")] = {QStringLiteral("frmGenetico")};
        m[QStringLiteral("4.3")] = {QStringLiteral("f_alist")};
        return m;
    }();
    return windows;
}

struct Tip {
    QString code, title, text;
};

QList<Tip> DeliveredTips() {
    QList<Tip> tips;
    QSqlQuery q(ConfigDatabase());
    if (q.exec(QStringLiteral("SELECT IDComando, Descrizione, Messaggio FROM ToolTip ORDER BY RN")))
        while (q.next())
            tips.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return tips;
}

} // namespace

class TestCommandTips : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each tip is written for its own command: no two alike, none the old line that only said
    // "Continua runs it", and each a short explanation of two to four sentences.
    void everyTipIsItsOwn() {
        TestHome home;
        QVERIFY(home.openDatabases());
        const QList<Tip> tips = DeliveredTips();
        QVERIFY(!tips.isEmpty());
        QSet<QString> titles, texts;
        static const QRegularExpression sentenceEnd(QStringLiteral("[.!?](\\s|$)"));
        for (const Tip& t : tips) {
            const QByteArray what = t.code.toUtf8();
            QVERIFY2(!titles.contains(t.title), what.constData());
            QVERIFY2(!texts.contains(t.text), what.constData());
            titles.insert(t.title);
            texts.insert(t.text);
            QVERIFY2(!t.text.contains(QStringLiteral("viene eseguito premendo Continua")), what.constData());
            QVERIFY2(!t.text.contains(QStringLiteral("Premere Annulla per tornare indietro")), what.constData());
            QVERIFY2(!t.title.contains(QStringLiteral("comando ") + t.code), what.constData());
            const qsizetype sentences = t.text.count(sentenceEnd);
            QVERIFY2(sentences >= 2 && sentences <= 4, what.constData());
        }
    }

    // A tip's title is its command's name, or the names of the controls that share it joined by
    // " / ": a menu entry's caption, else the name the window shows for one of its controls.
    void everyTipNamesItsCommand() {
        TestHome home;
        QVERIFY(home.openDatabases());
        RegisterProgram();
        QMap<QString, QSet<QString>> names;
        for (const MainMenu::Entry& e : MainMenu::Entries())
            if (e.kind == MainMenu::Kind::Command && e.level)
                names[QString::fromLatin1(e.id)].insert(Spoken(QString::fromUtf8(e.caption)));
        QMap<QString, QSet<QString>> shownBy;
        for (auto it = TipWindows().cbegin(); it != TipWindows().cend(); ++it)
            for (const QString& window : it.value()) {
                if (!shownBy.contains(window)) {
                    QWidget* w = WindowRegistry::createWindow(window);
                    QVERIFY2(w, qPrintable(window));
                    shownBy[window] = NamesShownBy(w);
                    delete w;
                }
                names[it.key()] += shownBy[window];
            }

        for (const Tip& t : DeliveredTips()) {
            const QByteArray what = (t.code + QStringLiteral(": ") + t.title).toUtf8();
            QVERIFY2(names.contains(t.code), what.constData());
            for (const QString& part : t.title.split(QStringLiteral(" / ")))
                QVERIFY2(names[t.code].contains(part), what.constData());
        }
    }
};

QTEST_MAIN(TestCommandTips)
#include "tst_commandtips.moc"
