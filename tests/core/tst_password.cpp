// The access password: the prompt's and the change dialog's rules, the prompt in
// start-up, and what the configuration database holds of it.

#include "core/database.h"
#include "core/f_cha.h"
#include "core/f_ts.h"
#include "core/mmanager.h"
#include "core/password.h"
#include "core/secrets.h"
#include "core/startup.h"
#include "core/windowregistry.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

namespace {
// Reads the stored hash from the "Default" column of TradingSystems, quoted because DEFAULT is an
// SQL keyword. A failed query or an empty table gives an empty string, so tests can compare the
// value before and after a change.
QString storedDefault() {
    QSqlQuery q(ConfigDatabase());
    if (!q.exec(QStringLiteral("SELECT \"Default\" FROM TradingSystems")) || !q.next())
        return {};
    return q.value(0).toString();
}

// A hash in the form the first versions stored: "pbkdf2-sha256$iterations$salt$key". The stored
// count is what a check repeats, so a small one keeps the test quick.
QString pbkdf2Hash(const QString& secret) {
    // A fixed salt and a fixed count make the result the same on every call; the 32-byte key is as
    // long as a SHA-256 output.
    const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUtf8(), salt, 1000, 32);
    return QStringLiteral("pbkdf2-sha256$1000$%1$%2")
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

// A stand-in main window, so start-up can be run to its end.
void registerPlainFrame() {
    // Start-up looks the main window up under "frmMain"; this factory returns a bare widget with
    // that object name, which frameShown and deleteFrames look for.
    WindowRegistry::registerWindow(QStringLiteral("frmMain"), [](QWidget* p) {
        auto* w = new QWidget(p);
        w->setObjectName(QStringLiteral("frmMain"));
        return w;
    });
}

// Deletes every top-level widget named frmMain, so a frame made by one start-up cannot satisfy a
// later frameShown check.
void deleteFrames() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            delete w;
}

bool frameShown() {
    const QWidgetList all = QApplication::topLevelWidgets();
    // True only for a frmMain top-level widget that is also visible; one that was made but is
    // hidden does not count.
    return std::any_of(all.cbegin(), all.cend(), [](QWidget* w) {
        return w->objectName() == QLatin1String("frmMain") && w->isVisible();
    });
}
} // namespace

class TestPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changeDialogShowsItsWholeCaption() {
        TestHome home;
        // Built without opening the databases: the caption check needs only the widgets.
        f_cha dialog;
        QVERIFY(ShowsWholeCaption(dialog));
    }

    // Both windows have a fixed border: neither can be stretched.
    void passwordWindowsHaveAFixedSize() {
        TestHome home;
        // The prompt loads the stored password when it is constructed
        // (promptRefusesUntilTheRightPassword relies on this), so the databases must be open
        // before it.
        QVERIFY(home.openDatabases());
        f_ts prompt;
        QVERIFY(HasFixedSizeForItsContents(prompt));
        f_cha dialog;
        QVERIFY(HasFixedSizeForItsContents(dialog));
    }

    void promptRule_data() {
        // Read together, the rows give the rule: blanks around the stored and the typed text are
        // dropped, case and inner blanks count, and an empty password takes any all-blank entry at
        // the prompt but never unlocks from the command line.
        QTest::addColumn<QString>("newPassword"); // as typed in the change dialog
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<bool>("commandLine");
        QTest::newRow("exact") << "Borsa2026"
                               << "Borsa2026" << true << true;
        QTest::newRow("blanks around the entry") << "Borsa2026"
                                                 << "  Borsa2026 " << true << true;
        QTest::newRow("case differs") << "Borsa2026"
                                      << "borsa2026" << false << false;
        QTest::newRow("inner blank counts") << "Borsa2026"
                                            << "Borsa 2026" << false << false;
        QTest::newRow("empty entry") << "Borsa2026"
                                     << "" << false << false;
        QTest::newRow("stored with blanks") << "  Borsa  "
                                            << "Borsa" << true << true;
        QTest::newRow("empty password, empty entry") << ""
                                                     << "" << true << false;
        QTest::newRow("empty password, blanks") << "   "
                                                << "    " << true << false;
        QTest::newRow("empty password, a word") << ""
                                                << "x" << false << false;
    }
    void promptRule() {
        QFETCH(QString, newPassword);
        QFETCH(QString, entry);
        QFETCH(bool, prompt);
        QFETCH(bool, commandLine);
        // StoredPasswordForm turns the dialog's text into what is hashed, and both checks run
        // against the same hash, just as at start-up.
        const QString stored = HashSecret(StoredPasswordForm(newPassword));
        QCOMPARE(PasswordMatches(entry, stored), prompt);
        QCOMPARE(CommandLineUnlocks(entry, stored), commandLine);
    }

    // Hashes of the first versions' form still verify; a new hash names its algorithm and is made
    // at libsodium's interactive limits, and one made weaker is due for replacement.
    void storedForms() {
        const QString old = pbkdf2Hash(QStringLiteral("analista"));
        QVERIFY(VerifySecret(QStringLiteral("analista"), old));
        QVERIFY(!VerifySecret(QStringLiteral("Analista"), old));
        QVERIFY(SecretNeedsRehash(old));
        const QString weak = HashSecret(QStringLiteral("analista")); // this run's minimum limits
        QCOMPARE(ProgramSecretHashCost(), SecretHashCost::Interactive);
        // SetSecretHashCost returns the cost in force before, so the guard puts the run's cheaper
        // setting back when the function ends, even after a failed check.
        const SecretHashCost testCost = SetSecretHashCost(ProgramSecretHashCost());
        const auto restore = qScopeGuard([testCost] { SetSecretHashCost(testCost); });
        const QString now = HashSecret(QStringLiteral("analista"));
        // The PHC string names the algorithm and its version, then 65536 KiB of memory, two passes
        // and one lane; the salt and the key follow.
        QVERIFY2(now.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(now));
        QVERIFY(VerifySecret(QStringLiteral("analista"), now));
        // A trailing blank makes VerifySecret fail: dropping the blanks belongs to PasswordMatches
        // and CommandLineUnlocks, not to the hash check.
        QVERIFY(!VerifySecret(QStringLiteral("analista "), now));
        QVERIFY(!SecretNeedsRehash(now));
        QVERIFY(VerifySecret(QStringLiteral("analista"), weak));
        QVERIFY(SecretNeedsRehash(weak));
        // Each damaged value must be refused: no hash at all, a bare algorithm tag, both forms cut
        // short, and the password itself stored in place of a hash.
        for (const QString& damaged : {QString(), QStringLiteral("$argon2id$"), now.chopped(3), old.chopped(3),
                                       QStringLiteral("analista")})
            QVERIFY(!VerifySecret(QStringLiteral("analista"), damaged));
    }

    // A password stored in the old form is replaced by today's at the next entry that passes,
    // at the prompt or on the command line; a refused entry changes nothing.
    void oldHashIsUpgradedOnEntry_data() {
        QTest::addColumn<bool>("commandLine");
        QTest::newRow("prompt") << false;
        QTest::newRow("command line") << true;
    }
    void oldHashIsUpgradedOnEntry() {
        QFETCH(bool, commandLine);
        TestHome home;
        QVERIFY(home.openDatabases());
        const QString old = pbkdf2Hash(QStringLiteral("Segreta"));
        QSqlQuery set(ConfigDatabase());
        set.prepare(QStringLiteral("UPDATE TradingSystems SET \"Default\" = ?"));
        set.addBindValue(old);
        QVERIFY(set.exec());
        // The row and the in-memory copy both start in the old form, so the test can see each of
        // them replaced.
        MManager::AccessPassword = old;
        if (commandLine) {
            // Case counts even for the old form, while blanks around the entry are dropped.
            QVERIFY(!CommandLineUnlocks(QStringLiteral("segreta"), old));
            QVERIFY(CommandLineUnlocks(QStringLiteral(" Segreta "), old));
            UpgradeAccessPasswordHash(QStringLiteral(" Segreta "), old); // what start-up does next
        } else {
            f_ts prompt;
            prompt.text_1->setText(QStringLiteral("segreta"));
            // The wrong entry raises one message, and the stored hash must still be the old one
            // after it.
            home.dialogs().expectMessage(QMessageBox::Ok);
            prompt.ok->click();
            QCOMPARE(storedDefault(), old);
            prompt.text_1->setText(QStringLiteral("Segreta"));
            prompt.ok->click();
            QCOMPARE(prompt.result(), int(QDialog::Accepted));
        }
        // Whichever path passed, the row and MManager::AccessPassword both hold the new argon2id
        // hash, and it keeps the case rule of the old one.
        const QString upgraded = storedDefault();
        QVERIFY(upgraded.startsWith(QStringLiteral("$argon2id$")));
        QCOMPARE(MManager::AccessPassword, upgraded);
        QVERIFY(PasswordMatches(QStringLiteral("Segreta"), upgraded));
        QVERIFY(!PasswordMatches(QStringLiteral("segreta"), upgraded));
        // Today's form is kept as it is at the next entry.
        UpgradeAccessPasswordHash(QStringLiteral("Segreta"), upgraded);
        QCOMPARE(storedDefault(), upgraded);
        VERIFY_DIALOGS_DONE(home);
    }

    void promptRefusesUntilTheRightPassword() {
        TestHome home;
        QVERIFY(home.openDatabases());
        MManager::AccessPassword.clear();
        f_ts prompt;
        QVERIFY(VerifySecret(ConfiguredFirstPassword(), MManager::AccessPassword)); // read again at load
        // The prompt shows the configured first password in its label, and a fresh configuration
        // database accepts exactly that word.
        QCOMPARE(prompt.Label2[1]->text(), ConfiguredFirstPassword());
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Digitazione Password ..."));
        // With no close button, and with Esc ignored below, Ok with the right password is the only
        // way to accept.
        QVERIFY(!(prompt.windowFlags() & Qt::WindowCloseButtonHint));
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));

        // Thirteen characters typed, twelve kept, each shown as "#".
        QTest::keyClicks(prompt.text_1, QStringLiteral("abcdefghijklm"));
        QCOMPARE(prompt.text_1->text(), QStringLiteral("abcdefghijkl"));
        QCOMPARE(prompt.text_1->displayText(), QString(12, QLatin1Char('#')));

        // One critical message titled with the main caption; the prompt stays open afterwards.
        home.dialogs().expectMessage(QMessageBox::Ok);
        prompt.ok->click();
        QCOMPARE(home.dialogs().shown.size(), 1);
        const Dialogs::Message& m = home.dialogs().shown.first();
        QCOMPARE(m.text, QStringLiteral("Password non valida, reinserire !!!"));
        QCOMPARE(m.title, MManager::MainCaption);
        QCOMPARE(m.icon, Dialogs::Icon::Critical);
        QVERIFY(prompt.isVisible());
        QCOMPARE(prompt.text_1->text(), QStringLiteral("abcdefghijkl")); // the text stays

        // Neither Esc nor the title bar lets start-up go on.
        QTest::keyClick(prompt.text_1, Qt::Key_Escape);
        QVERIFY(prompt.isVisible());
        // close() returns false: the prompt refuses the close event itself, not only the Esc key.
        QVERIFY(!prompt.close());
        QVERIFY(prompt.isVisible());

        // Blanks on both sides on purpose: the entry is trimmed before the check, so this one
        // still passes.
        prompt.text_1->setText(QStringLiteral(" ") + ConfiguredFirstPassword() + QStringLiteral("  "));
        QTest::keyClick(prompt.text_1, Qt::Key_Return); // Ok is the default button
        QVERIFY(!prompt.isVisible());
        QCOMPARE(prompt.result(), int(QDialog::Accepted));
        VERIFY_DIALOGS_DONE(home);
    }

    void annullaEndsStartUpWithNothingOpen() {
        TestHome home;
        // Installs the program's files into the test home first, and lists them so the end can
        // show that Annulla leaves the folder as it was.
        QVERIFY(MManager::InstallAppFolder(home.path()));
        const QStringList before = QDir(home.path()).entryList(QDir::Files);
        // WhenModalShows acts on the next modal window, which at start-up is the password prompt,
        // and presses its annulla button.
        WhenModalShows([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("annulla"))->click(); });
        QVERIFY(!MManager::Main());
        QVERIFY(!MManager::MainForm);
        QVERIFY(!frameShown());
        QVERIFY(!DataDatabase().isOpen());
        QVERIFY(!ConfigDatabase().isOpen());
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), before); // no settings file written
        VERIFY_DIALOGS_DONE(home);
    }

    void changeDialog_data() {
        // The two fields are compared exactly: case or one extra blank refuses them. Only after
        // they match are the surrounding blanks dropped from what is stored, and two empty fields
        // store an empty password.
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("entryAfter"); // accepted by the next prompt when stored
        QTest::newRow("equal") << "Nuova1"
                               << "Nuova1" << true << "Nuova1";
        QTest::newRow("blanks around are dropped") << "  Nuova1 "
                                                   << "  Nuova1 " << true << "Nuova1";
        QTest::newRow("both empty") << ""
                                    << "" << true << "";
        QTest::newRow("case differs") << "Nuova1"
                                      << "nuova1" << false << "";
        QTest::newRow("blanks differ") << "Nuova1"
                                       << "Nuova1 " << false << "";
    }
    void changeDialog() {
        QFETCH(QString, pwd);
        QFETCH(QString, ver);
        QFETCH(bool, stored);
        QFETCH(QString, entryAfter);
        TestHome home;
        QVERIFY(home.openDatabases());
        const QString before = storedDefault();
        const QString accessBefore = MManager::AccessPassword;
        f_cha dialog;
        dialog.show();
        QVERIFY(dialog.t_pwd->text().isEmpty() && dialog.t_ver->text().isEmpty());
        // Thirteen digits typed leave twelve, the same limit the prompt has.
        QTest::keyClicks(dialog.t_pwd, QStringLiteral("1234567890123"));
        QCOMPARE(dialog.t_pwd->text().size(), 12);
        dialog.t_pwd->setText(pwd);
        dialog.t_ver->setText(ver);
        if (!stored)
            home.dialogs().expectMessage(QMessageBox::Ok);
        dialog.ok->click();
        if (stored) {
            QVERIFY(!dialog.isVisible());
            const QString hash = storedDefault();
            QVERIFY(hash != before);
            // The new hash must accept the trimmed text, refuse the configured first password and
            // not hold the password in plain; an empty password is skipped there, because every
            // string contains it.
            QVERIFY(PasswordMatches(entryAfter, hash));
            QVERIFY(!PasswordMatches(ConfiguredFirstPassword(), hash));
            if (!pwd.trimmed().isEmpty())
                QVERIFY(!hash.contains(pwd.trimmed()));
            QCOMPARE(MManager::AccessPassword, accessBefore); // counts from the next start
        } else {
            QVERIFY(dialog.isVisible());
            QCOMPARE(home.dialogs().shown.last().text,
                     QStringLiteral("Nuova Password e Verifica discordanti, reinserire !!!"));
            QCOMPARE(home.dialogs().shown.last().icon, Dialogs::Icon::Critical);
            // On refusal both fields keep what was typed and the stored row is untouched.
            QCOMPARE(dialog.t_pwd->text(), pwd);
            QCOMPARE(dialog.t_ver->text(), ver);
            QCOMPARE(storedDefault(), before);
        }
        VERIFY_DIALOGS_DONE(home);
    }

    void changeThatCannotBeStoredIsReported() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // With no row left in TradingSystems the new hash has nowhere to go; the dialog still
        // closes and reports one critical message starting with "Errore: ".
        QVERIFY(QSqlQuery(ConfigDatabase()).exec(QStringLiteral("DELETE FROM TradingSystems")));
        f_cha dialog;
        dialog.show();
        dialog.t_pwd->setText(QStringLiteral("Nuova1"));
        dialog.t_ver->setText(QStringLiteral("Nuova1"));
        home.dialogs().expectMessage(QMessageBox::Ok);
        dialog.ok->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(home.dialogs().shown.size(), 1);
        QVERIFY(home.dialogs().shown.first().text.startsWith(QStringLiteral("Errore: ")));
        QCOMPARE(home.dialogs().shown.first().icon, Dialogs::Icon::Critical);
        VERIFY_DIALOGS_DONE(home);
    }

    void annullaInTheChangeDialogStoresNothing() {
        TestHome home;
        QVERIFY(home.openDatabases());
        const QString before = storedDefault();
        f_cha dialog;
        dialog.show();
        dialog.t_pwd->setText(QStringLiteral("altra"));
        dialog.t_ver->setText(QStringLiteral("altra"));
        // Annulla closes the dialog even with two matching texts typed, and the stored hash stays.
        dialog.annulla->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(storedDefault(), before);
    }

    void nextStartWantsTheNewPassword() {
        TestHome home;
        registerPlainFrame();
        QVERIFY(home.openDatabases());
        // Stored with blanks around it, as the dialog would store it; the prompt later accepts it
        // without them.
        QVERIFY(StoreAccessPassword(QStringLiteral(" Segreta ")));
        // Closed so that Main opens the databases itself, as at a real start.
        CloseDatabases();
        QString label;
        // The handler records the label first, then answers twice; the refused first answer is the
        // single expected message.
        WhenModalShows([&label](QWidget* w) {
            auto* prompt = static_cast<f_ts*>(w);
            label = prompt->Label2[1]->text();
            prompt->text_1->setText(ConfiguredFirstPassword()); // the old word is refused now
            prompt->ok->click();
            prompt->text_1->setText(QStringLiteral("Segreta"));
            prompt->ok->click();
        });
        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(MManager::Main());
        QVERIFY(frameShown());
        // The label still shows the configured first password after that word has stopped working.
        QCOMPARE(label, ConfiguredFirstPassword());
        QCOMPARE(home.dialogs().shown.size(), 1);
        deleteFrames();
        VERIFY_DIALOGS_DONE(home);
    }
};

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
