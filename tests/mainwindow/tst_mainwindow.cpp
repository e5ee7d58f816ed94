// The main window: its menu tree and toolbar, the tip gate in front of its
// commands, the guards, the registry contract, the timer, the stored position
// and the end of the program.

#include "app/program.h"
#include "core/database.h"
#include "core/frmabout.h"
#include "core/frmttip.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/qtseams.h"
#include "core/seams.h"
#include "core/startup.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/menutree.h"
#include "mainwindow/toolbarpanel.h"
#include "support/datarows.h"
#include "support/lockholder.h"
#include "support/othercopy.h"
#include "support/typing.h"
#include "support/windowclick.h"
#include "archive/datagridview.h"
#include "core/lockwait.h"
#include "support/testsupport.h"
#include "archive/f_grid.h"
#include "archive/frmtitoli.h"
#include "archive/registerarchive.h"
#include "core/names.h"
#include "portfolio/f_anap.h"
#include "portfolio/f_oper.h"
#include "signals/f_segf.h"
#include "alarms/alarmlists.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStatusBar>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <QRegularExpression>
#include <thread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#ifdef VELANTIS_TEST_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

// What the stand-ins of other subsystems saw.
struct Seen {
    QStringList log;
    qint32 chooserAnswer = 0; // CurrentSecurityRN the chooser leaves
    qint32 openerAnswer = 0;  // ActivePortfolioRN the portfolio opener leaves
    bool dataOpenAtChildClose = false;
};
Seen seen;

const char* const kModal[] = {"f_setupprn", "f_setms", "f_open",  "f_prefer",
                              "f_cha",      "f_setpr", "f_trasf", "frmAbout"};
const char* const kModeless[] = {"f_wizard", "f_port", "f_oper", "frmTitoli", "f_grid", "f_sletp",
                                 "f_alist",  "f_segf", "f_anap", "f_grafse",  "f_anaf", "f_anafp"};

// A desktop with no program to open documents or addresses.
class NoOpenerShell : public Shell {
public:
    bool openUrl(const QUrl&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
};

class ChildStandIn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void closeEvent(QCloseEvent* e) override {
        seen.dataOpenAtChildClose = DataDatabase().isOpen();
        seen.log << QStringLiteral("closed:") + objectName();
        QWidget::closeEvent(e);
    }
};

// A modal stand-in notes each showing (a kept window is shown many times) and answers at once.
class ModalStandIn : public QDialog {
public:
    ModalStandIn(const QString& name, QWidget* parent) : QDialog(parent) { setObjectName(name); }

protected:
    void showEvent(QShowEvent* e) override {
        const QString name = objectName();
        QString note = QStringLiteral("modal:") + name;
        if (name == QLatin1String("f_scegli2"))
            note += QStringLiteral(" code=%1").arg(MManager::ChooserCallerCode);
        if (name == QLatin1String("f_prefer"))
            note += QStringLiteral(" mode=%1").arg(MManager::ChartDialogMode);
        seen.log << note;
        QTimer::singleShot(0, this, [this, name]() {
            if (name == QLatin1String("f_scegli2"))
                MManager::CurrentSecurityRN = seen.chooserAnswer;
            if (name == QLatin1String("f_open"))
                MManager::ActivePortfolioRN = seen.openerAnswer;
            accept();
        });
        QDialog::showEvent(e);
    }
};

void registerStandIns() {
    using WindowRegistry::Show;
    for (const char* n : kModal) {
        const QString name = QString::fromLatin1(n);
        WindowRegistry::registerWindow(name, [name](QWidget* parent) { return new ModalStandIn(name, parent); });
    }
    WindowRegistry::registerWindow(
        QStringLiteral("f_scegli2"), [](QWidget* parent) { return new ModalStandIn(QStringLiteral("f_scegli2"), parent); },
        Show::Kept);
    for (const char* n : kModeless) {
        const QString name = QString::fromLatin1(n);
        WindowRegistry::registerWindow(
            name,
            [name](QWidget* parent) {
                auto* w = new ChildStandIn(parent);
                w->setObjectName(name);
                w->setWindowTitle(name);
                w->resize(200, 150);
                seen.log << QStringLiteral("window:") + name;
                return w;
            },
            name == QLatin1String("f_grafse") ? Show::TopLevel : Show::Child);
    }
    for (const MainMenu::Entry& e : MainMenu::Entries())
        if (e.kind == MainMenu::Kind::Command && e.run == MainMenu::Run::Work) {
            const QString name = QString::fromLatin1(e.name);
            WindowRegistry::registerCommand(name, [name]() { seen.log << QStringLiteral("run:") + name; });
        }
}

QSettings positionStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velantis"),
                     QStringLiteral("Velantis"));
}

// Every menu entry and toolbar button of the main window is enabled.
void verifyEverythingEnabled(frmMain* m) {
    m->RefreshCommands();
    for (const MainMenu::Entry& e : MainMenu::Entries())
        if (e.kind == MainMenu::Kind::Command)
            QVERIFY2(m->menuAction(QString::fromLatin1(e.name))->isEnabled(), e.name);
    for (const MainMenu::ToolbarButton& b : MainMenu::Toolbar())
        if (b.key && b.entry)
            QVERIFY2(m->toolbarButton(QString::fromLatin1(b.key))->isEnabled(), b.key);
}

void setLevels(bool on) {
    MManager::HelpLevels.FlagLivello1 = MManager::HelpLevels.FlagLivello2 =
        MManager::HelpLevels.FlagLivello3 = on;
}

// Walks the menu bar into lines: "name|caption|shortcut|level|id", "-" and "[caption" ... "]".
void walk(QMenu* menu, QStringList& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
        } else if (a->menu()) {
            out << QStringLiteral("[") + a->text();
            walk(a->menu(), out);
            out << QStringLiteral("]");
        } else {
            const MainMenu::Entry* e = MainMenu::FindEntry(a->objectName().toLatin1().constData());
            QString line =
                a->objectName() + QLatin1Char('|') + a->text() + QLatin1Char('|') + a->shortcut().toString();
            if (e && e->level)
                line += QStringLiteral("|%1|%2").arg(e->level).arg(QString::fromLatin1(e->id));
            out << line;
        }
    }
}

} // namespace

#ifdef VELANTIS_TEST_X11
// How the user comes back to a cell typed while another program is in front, or leaves it.
enum Back { Activated, FrameTitle, EditorTitle, Cell, ClosedFromBehind, ClosedFromAnotherWindow };
#endif

// What the user does with the frame's menus over a cell being typed.
enum MenuStep { ClickTitoli, ClickFile, ClickStatusBar, ClickDifferenze, ClickUscita, Escape, Alt, AltT, Down, KeyD };

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home_;
    frmMain* main_ = nullptr;

    frmMain* makeMain() {
        main_ = new frmMain;
        MManager::MainForm = main_;
        return main_;
    }
    // The main window shown large enough for every child, and active.
    bool showMainActive() {
        makeMain();
        main_->resize(1300, 900);
        main_->show();
        main_->activateWindow();
        return QTest::qWaitForWindowActive(main_, 30000); // a busy window manager takes its time
    }

    // The frame active with the quote editor open in it on Alfa, a security with stored days; the
    // windows registered by the caller. Null when either did not open.
    f_grid* showQuoteEditorOnAlfa() {
        AddPortfolioHoldingAlfa();
        MManager::CurrentSecurityRN = 10;
        if (!showMainActive() || ExecRegisteredWindow(QStringLiteral("f_grid")) != QDialog::Accepted)
            return nullptr;
        return qobject_cast<f_grid*>(OpenRegisteredWindow(QStringLiteral("f_grid")));
    }

    // Triggers an entry's action or a toolbar button with only its own tip switched on,
    // and answers the tip window. True when the tip showed.
    bool triggerThroughTip(QAction* action, qint16 level, const QString& id, bool cont) {
        QSqlQuery q(ConfigDatabase());
        q.exec(QStringLiteral("UPDATE ToolTip SET Flag = 0"));
        q.prepare(QStringLiteral("UPDATE ToolTip SET Flag = -1 WHERE IDComando = ?"));
        q.addBindValue(id);
        q.exec();
        MManager::HelpLevels.FlagLivello1 = level == 1;
        MManager::HelpLevels.FlagLivello2 = level == 2;
        MManager::HelpLevels.FlagLivello3 = level == 3;
        bool shown = false;
        WhenModalShows(
            [&shown, cont](QWidget* w) {
                auto* tip = qobject_cast<frmTTip*>(w);
                if (!tip) {
                    w->close();
                    return;
                }
                shown = true;
                QTest::mouseClick(cont ? tip->cmdOK : tip->annulla, Qt::LeftButton);
            },
            1500);
        action->trigger();
        setLevels(false);
        return shown;
    }

    // Runs the application's loop from `start` until the program ends itself: its exit code, or
    // 1 when it has not ended within five seconds. The main window is gone afterwards.
    int runUntilTheProgramEnds(const std::function<void()>& start) {
        QApplication::setQuitOnLastWindowClosed(false);
        QTimer::singleShot(0, main_, start);
        QTimer tooLong; // stopped with this function, so it cannot end a later test's loop
        tooLong.setSingleShot(true);
        connect(&tooLong, &QTimer::timeout, []() { QCoreApplication::exit(1); });
        tooLong.start(5000);
        const int code = QApplication::exec();
        QApplication::setQuitOnLastWindowClosed(true);
        main_ = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return code;
    }

    // Opens the frame, active, with one child window ("f_port") that `fill` lays out with a vertical
    // layout; the child.
    QWidget* openChildInActiveFrame(const std::function<void(QWidget*, QVBoxLayout*)>& fill) {
        registerStandIns();
        WindowRegistry::registerWindow(
            QStringLiteral("f_port"),
            [fill](QWidget* parent) {
                auto* w = new ChildStandIn(parent);
                fill(w, new QVBoxLayout(w));
                return w;
            },
            WindowRegistry::Show::Child);
        frmMain* m = makeMain();
        m->show();
        m->activateWindow();
        if (!QTest::qWaitForWindowActive(m))
            return nullptr;
        m->menuAction("m_aport")->trigger();
        return m->mdiArea()->subWindowList().first()->widget();
    }

    // A grid as a window of the program makes it, in that window inside the active frame: the real
    // window for a window's name (over a portfolio holding a security with quotes), else a plain
    // table the user selects in but does not edit. A cell with text is clicked, through the window
    // system, and `key` pressed with Ctrl.
    void gridKeepsEditingKeys(const QString& kind, Qt::Key key, const QString& outcome) {
        QWidget* window = nullptr;
        if (kind == QLatin1String("table")) {
            window = openChildInActiveFrame([](QWidget* w, QVBoxLayout* layout) {
                auto* table = new QTableWidget(3, 2, w);
                table->setEditTriggers(QAbstractItemView::NoEditTriggers);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 2; ++c)
                        table->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1,%2").arg(r).arg(c)));
                layout->addWidget(table);
            });
        } else {
            registerStandIns();
            const QMap<QString, WindowRegistry::Factory> real = {
                {QStringLiteral("f_grid"), [](QWidget* p) { return new f_grid(p); }},
                {QStringLiteral("f_oper"), [](QWidget* p) { return new f_oper(p); }},
                {QStringLiteral("f_anap"), [](QWidget* p) { return new f_anap(p); }},
                {QStringLiteral("f_segf"), [](QWidget* p) { return new f_segf(p); }},
            };
            WindowRegistry::registerWindow(kind, real.value(kind), WindowRegistry::Show::Child);
            AddPortfolioHoldingAlfa();
            MManager::ActivePortfolioRN = 1;
            MManager::CurrentSecurityRN = 10;
            QVERIFY(showMainActive());
            QCOMPARE(ExecRegisteredWindow(kind), int(QDialog::Accepted));
            window = OpenRegisteredWindow(kind);
        }
        QVERIFY(window);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            sub->showMaximized();
        // The first cell showing text, once the window has filled its grid.
        QTableView* grid = nullptr;
        QModelIndex cell;
        const auto findCell = [&] {
            for (QTableView* view : window->findChildren<QTableView*>()) {
                if (!view->isVisible() || view->selectionMode() == QAbstractItemView::NoSelection)
                    continue;
                for (int r = 0; r < view->model()->rowCount(); ++r)
                    for (int c = 0; c < view->model()->columnCount(); ++c)
                        if (const QModelIndex i = view->model()->index(r, c);
                            !view->isColumnHidden(c) && !i.data().toString().trimmed().isEmpty() &&
                            view->viewport()->rect().contains(view->visualRect(i))) {
                            grid = view;
                            cell = i;
                            return true;
                        }
            }
            return false;
        };
        QTRY_VERIFY2(findCell(), "no grid with a cell showing text");
        QWindow* frameWindow = main_->windowHandle();
        QTest::mouseClick(frameWindow, Qt::LeftButton, {},
                          grid->viewport()->mapTo(main_, grid->visualRect(cell).center()));
        QTRY_VERIFY(grid->hasFocus());
        QCOMPARE(grid->currentIndex(), cell);
        const QString text = cell.data().toString();
        QGuiApplication::clipboard()->setText(QStringLiteral("999"));
        QPointer<frmMain> frame = main_;
        seen.log.clear();
        QTest::keyClick(frameWindow, key, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_ = frame;
        QVERIFY2(main_, "the program ended");
        if (outcome != QLatin1String("grid")) {
            QCOMPARE(seen.log, QStringList{QStringLiteral("run:") + outcome});
        } else {
            QVERIFY2(seen.log.isEmpty(), qPrintable(seen.log.join(',')));
            QCOMPARE(cell.data().toString(), text);
            QVERIFY(QApplication::focusWidget() == grid); // no cell editor opened
            if (key == Qt::Key_C)
                QCOMPARE(QGuiApplication::clipboard()->text(), text);
            else if (key != Qt::Key_A) // an analysis grid copies what is selected
                QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("999"));
            const auto* model = grid->model();
            if (key == Qt::Key_A && grid->selectionMode() != QAbstractItemView::SingleSelection)
                QVERIFY(grid->selectionModel()->isSelected(model->index(0, 0)) &&
                        grid->selectionModel()->isSelected(model->index(model->rowCount() - 1,
                                                                        model->columnCount() - 1)));
        }
        main_->mdiArea()->closeAllSubWindows();
        CloseRegisteredWindows();
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        IsolateUserSettings();
    }

    void init() {
        // The close and exit tests wait out real lock times: ctest runs them as a program of their own
        // beside the rest (tests/mainwindow/CMakeLists.txt), so that neither run takes long. A test
        // skipped here has no cleanup, so nothing is made before.
        if (qEnvironmentVariable("VELANTIS_TESTS_RUN_APART").split(u',').contains(QLatin1String(QTest::currentTestFunction())))
            QSKIP("run by a test program of its own");
        seen = Seen{};
        home_ = std::make_unique<TestHome>();
        RegisterMainWindow();
        positionStore().remove(QStringLiteral("Settings"));
        QVERIFY(home_->openDatabases());
    }

    void cleanup() {
        delete main_;
        main_ = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("f_grafse"))
                delete w;
        // The home goes even when its check fails, or the next test would find it alive.
        const auto gone = qScopeGuard([this] { home_.reset(); });
        VERIFY_DIALOGS_DONE(*home_);
    }

    // The menu bar shows the table's entries in its order, with their captions and shortcuts.
    void menuBarShowsTheTable() {
        registerStandIns();
        frmMain* m = makeMain();
        QStringList tops;
        for (QAction* a : m->menuBar()->actions())
            tops << a->text();
        QCOMPARE(tops, (QStringList{"&File", "Ar&chivio", "&Portafogli", "&Titoli", "&Allarmi", "A&nalisi",
                                    "&Grafici", "&Utilità", "&Visualizza", "Fin&estre", "&Help"}));
        QStringList shown;
        for (QAction* a : m->menuBar()->actions()) {
            shown << QStringLiteral("[") + a->text();
            walk(a->menu(), shown);
            shown << QStringLiteral("]");
        }
        QStringList table;
        for (const MainMenu::Entry& e : MainMenu::Entries()) {
            switch (e.kind) {
            case MainMenu::Kind::Menu: table << QStringLiteral("[") + QString::fromUtf8(e.caption); break;
            case MainMenu::Kind::EndMenu: table << QStringLiteral("]"); break;
            case MainMenu::Kind::Separator: table << QStringLiteral("-"); break;
            case MainMenu::Kind::Command: {
                QString line = QString::fromLatin1(e.name) + QLatin1Char('|') + QString::fromUtf8(e.caption) +
                               QLatin1Char('|') +
                               (e.shortcut ? QKeySequence(QString::fromLatin1(e.shortcut)).toString() : QString());
                if (e.level)
                    line += QStringLiteral("|%1|%2").arg(e.level).arg(QString::fromLatin1(e.id));
                table << line;
                break;
            }
            }
        }
        QCOMPARE(shown, table);
        // A few entries as the user knows them.
        QVERIFY(shown.contains("m_allinea|&Aggiorna il DataBase di Velantis con una Base Dati Metastock "
                               "...|Ctrl+M|3|02.04.00.00"));
        QVERIFY(shown.contains("m_rice|&Ricerca i Valori di un Titolo ad una certa Data ...|Ctrl+R|1|04.03.00.00"));
        QVERIFY(shown.contains("mnuFileExit|&Uscita|Ctrl+X"));
        QVERIFY(m->menuAction(QStringLiteral("mnuViewToolbar"))->isChecked());
        QVERIFY(m->menuAction(QStringLiteral("mnuViewStatusBar"))->isChecked());
        QVERIFY(!m->menuAction(QStringLiteral("m_cicla"))->isChecked());
    }

    // No two entries share a shortcut; every gated entry has its tip in the delivered database;
    // every toolbar button names an existing entry, once.
    void entriesAreConsistent() {
        QSet<QString> shortcuts, names, keys, entries;
        QSqlQuery q(ConfigDatabase());
        QVERIFY(q.prepare(QStringLiteral("SELECT COUNT(*) FROM ToolTip WHERE IDComando = ?")));
        for (const MainMenu::Entry& e : MainMenu::Entries()) {
            if (e.kind != MainMenu::Kind::Command)
                continue;
            const QString name = QString::fromLatin1(e.name);
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            if (e.shortcut) {
                const QString key = QKeySequence(QString::fromLatin1(e.shortcut)).toString();
                QVERIFY2(!key.isEmpty() && !shortcuts.contains(key), qPrintable(name));
                shortcuts.insert(key);
            }
            if (e.level) {
                q.addBindValue(QString::fromLatin1(e.id));
                QVERIFY(q.exec() && q.next());
                QVERIFY2(q.value(0).toInt() == 1, qPrintable(name));
            }
            QVERIFY2((e.run != MainMenu::Run::Window && e.run != MainMenu::Run::Document) || e.window,
                     qPrintable(name));
        }
        for (const MainMenu::ToolbarButton& b : MainMenu::Toolbar()) {
            if (!b.key || !b.entry)
                continue;
            QVERIFY2(MainMenu::FindEntry(b.entry), b.entry);
            QVERIFY(!keys.contains(QString::fromLatin1(b.key)));
            QVERIFY(!entries.contains(QString::fromLatin1(b.entry)));
            keys.insert(QString::fromLatin1(b.key));
            entries.insert(QString::fromLatin1(b.entry));
        }
    }

    // Once everything an entry needs is registered, every entry and button is enabled and its
    // handler reaches the registered work.
    void registeredEntriesResolve() {
        registerStandIns();
        frmMain* m = makeMain();
        verifyEverythingEnabled(m);
        if (QTest::currentTestFailed())
            return;
        seen.chooserAnswer = 5;
        seen.openerAnswer = 7;
        sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (7, 'Sette')")); // the one the opener picks
        for (const MainMenu::Entry& e : MainMenu::Entries()) {
            if (e.kind != MainMenu::Kind::Command || (e.run != MainMenu::Run::Work && e.run != MainMenu::Run::Window))
                continue;
            if (e.question)
                home_->dialogs().expectMessage(QMessageBox::Yes);
            seen.log.clear();
            m->Click(QString::fromLatin1(e.name));
            const QString expected = e.run == MainMenu::Run::Work
                                         ? QStringLiteral("run:") + QString::fromLatin1(e.name)
                                         : QString::fromLatin1(e.window);
            QVERIFY2(!seen.log.isEmpty() && seen.log.last().contains(expected), e.name);
        }
        m->mdiArea()->closeAllSubWindows();
    }

    // The program as shipped registers something behind every menu entry and toolbar button.
    void everyEntryReachesTheProgram() {
        RegisterProgram();
        frmMain* m = makeMain();
        verifyEverythingEnabled(m);
    }

    void toolbarLayout() {
        frmMain* m = makeMain();
        auto* panel = m->findChild<ToolbarPanel*>();
        QVERIFY(panel);
        // Every button carries its entry's tip text; the placeholder at the end carries the bar.
        QCOMPARE(panel->items().size(), qsizetype(MainMenu::Toolbar().size()));
        QVERIFY(qobject_cast<QProgressBar*>(panel->items().last()));
        QCOMPARE(m->toolbarButton("uscita")->toolTip(), QStringLiteral("Uscita dal Programma"));
        QCOMPARE(m->toolbarButton("sval")->toolTip(), QStringLiteral("Ricerca il Valore di un Titolo ad una certa Data"));
        // Button 8 is the cyclic download's check button.
        QVERIFY(qobject_cast<QToolButton*>(panel->items().at(7))->defaultAction()->isCheckable());
        QCOMPARE(qobject_cast<QToolButton*>(panel->items().at(7))->defaultAction(), m->toolbarButton("cicla"));
        // At the first start's size the buttons wrap onto more rows; all of them and the bar stay on screen.
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        QCOMPARE(m->width(), m->menuBar()->sizeHint().width());
        for (QWidget* w : panel->items()) {
            QVERIFY(w->isVisible());
            QVERIFY(panel->rect().contains(w->geometry()));
        }
        QVERIFY(panel->height() > 2 * 22);
        QVERIFY(m->mdiArea()->y() >= m->toolBar()->geometry().bottom());
    }

    // Every button shows a theme picture of its own: no two commands look alike.
    void toolbarPictures() {
        frmMain* m = makeMain();
        QHash<QString, QString> byName;
        QHash<QByteArray, QString> byLook;
        for (const MainMenu::ToolbarButton& b : MainMenu::Toolbar()) {
            if (!b.entry)
                continue;
            const QIcon icon = m->toolbarButton(b.key)->icon();
            QVERIFY2(!icon.isNull(), b.key);
            QVERIFY2(!icon.name().isEmpty(), b.key);
            QVERIFY2(!byName.contains(icon.name()), qPrintable(byName.value(icon.name()) + " and " + b.key));
            byName.insert(icon.name(), QString::fromLatin1(b.key));
            // Two names can lead to one file of the theme: compare what the user sees too.
            const QImage look = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            const QByteArray pixels(reinterpret_cast<const char*>(look.constBits()), look.sizeInBytes());
            QVERIFY2(!byLook.contains(pixels), qPrintable(byLook.value(pixels) + " and " + b.key));
            byLook.insert(pixels, QString::fromLatin1(b.key));
        }
    }

    // Each toolbar key runs its menu entry's handler (seen through the entry's tip).
    void toolbarDispatch_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("entry");
        for (const MainMenu::ToolbarButton& b : MainMenu::Toolbar())
            if (b.key && b.entry && std::strcmp(b.entry, "mnuFileExit") != 0)
                QTest::newRow(b.key) << QString::fromLatin1(b.key) << QString::fromLatin1(b.entry);
    }
    void toolbarDispatch() {
        QFETCH(QString, key);
        QFETCH(QString, entry);
        registerStandIns();
        frmMain* m = makeMain();
        const MainMenu::Entry* e = MainMenu::FindEntry(entry.toLatin1().constData());
        QVERIFY(e && e->level);
        QAction* button = m->toolbarButton(key);
        QVERIFY(button && button->isEnabled());
        const QStringList before = seen.log;
        const bool wasChecked = button->isChecked();
        // Annulla in the entry's own tip: nothing runs.
        QVERIFY2(triggerThroughTip(button, e->level, QString::fromLatin1(e->id), false),
                 "no tip for the button");
        QCOMPARE(seen.log, before);
        QCOMPARE(button->isChecked(), wasChecked);
        QVERIFY(home_->shell().opened.isEmpty());
    }

    // Every gated entry passes its own level and id, and Annulla stops it.
    void cancelledTipStopsEveryEntry() {
        registerStandIns();
        frmMain* m = makeMain();
        int gated = 0;
        for (const MainMenu::Entry& e : MainMenu::Entries()) {
            if (e.kind != MainMenu::Kind::Command || !e.level)
                continue;
            ++gated;
            QAction* a = m->menuAction(QString::fromLatin1(e.name));
            QVERIFY2(a->isEnabled(), e.name);
            const bool checked = a->isChecked();
            const QStringList before = seen.log;
            QVERIFY2(triggerThroughTip(a, e.level, QString::fromLatin1(e.id), false), e.name);
            QVERIFY2(seen.log == before, e.name);
            QCOMPARE(a->isChecked(), checked);
        }
        QCOMPARE(gated, 61);
        QVERIFY(m->toolBar()->isVisible() || !m->isVisible());
        QVERIFY(home_->shell().opened.isEmpty());
        QVERIFY(m->mdiArea()->subWindowList().isEmpty());
    }

    void continuedTipRunsTheCommand() {
        registerStandIns();
        frmMain* m = makeMain();
        QVERIFY(triggerThroughTip(m->menuAction("m_allinea"), 3, "02.04.00.00", true));
        QVERIFY(triggerThroughTip(m->toolbarButton("internet"), 2, "01.03.00.00", true));
        // Two entries that share an id share one tip.
        QVERIFY(triggerThroughTip(m->menuAction("m_import5"), 3, "02.07.01.00", true));
        QCOMPARE(seen.log, (QStringList{"run:m_allinea", "run:m_internet", "run:m_import5"}));
    }

    void ungatedEntriesAskNothing() {
        registerStandIns();
        RegisterMainWindow(); // the real About box
        frmMain* m = makeMain();
        setLevels(true); // every tip on, yet none of these shows one
        m->menuAction("m_banca")->trigger();
        m->menuAction("m_agggratis")->trigger();
        QCOMPARE(home_->shell().opened.size(), 2);
        QCOMPARE(home_->shell().opened[0].host(), QStringLiteral("data.example.org"));
        QVERIFY(home_->shell().opened[0] != home_->shell().opened[1]);
        bool aboutShown = false;
        WhenModalShows([&aboutShown](QWidget* w) {
            aboutShown = qobject_cast<frmAbout*>(w) != nullptr;
            w->close();
        });
        m->menuAction("mnuHelpAbout")->trigger();
        QVERIFY(aboutShown);
    }

    void unregisteredEntriesAreDisabled() {
        frmMain* m = makeMain(); // nothing registered but the main window
        const QStringList alwaysOn = {"mnuFileExit",
                                      "m_banca",
                                      "m_agggratis",
                                      "mnuViewToolbar",
                                      "mnuViewStatusBar",
                                      "mnuWindowCascade",
                                      "mnuWindowTileHorizontal",
                                      "mnuWindowTileVertical",
                                      "mnuWindowArrangeIcons",
                                      "m_infopr",
                                      "m_manpdf",
                                      "mnuHelpAbout"};
        for (const MainMenu::Entry& e : MainMenu::Entries()) {
            if (e.kind != MainMenu::Kind::Command)
                continue;
            const QString name = QString::fromLatin1(e.name);
            QVERIFY2(m->menuAction(name)->isEnabled() == alwaysOn.contains(name), e.name);
        }
        QVERIFY(!m->toolbarButton("allinea")->isEnabled());
        QVERIFY(!m->toolbarButton("cicla")->isEnabled());
        QVERIFY(m->toolbarButton("uscita")->isEnabled());
        // A handler called by name does nothing either.
        m->Click(QStringLiteral("m_allinea"));
        QVERIFY(seen.log.isEmpty());

        // A later subsystem switches its command on by registering it.
        WindowRegistry::registerCommand("m_allinea", []() { seen.log << "run:m_allinea"; });
        m->RefreshCommands();
        QVERIFY(m->menuAction("m_allinea")->isEnabled());
        QVERIFY(m->toolbarButton("allinea")->isEnabled());
        QVERIFY(WindowRegistry::runCommand("m_allinea_Click"));
        QCOMPARE(seen.log, QStringList{"run:m_allinea"});
        // A submenu with every entry disabled is disabled too, and comes alive with one entry.
        for (const char* sub : {"m_report", "m_tuttielim", "m_impdfo"})
            QVERIFY2(!m->findChild<QMenu*>(sub)->menuAction()->isEnabled(), sub);
        WindowRegistry::registerCommand("m_import5", []() {});
        m->RefreshCommands();
        QVERIFY(m->findChild<QMenu*>("m_impdfo")->menuAction()->isEnabled());
        QVERIFY(!m->findChild<QMenu*>("m_report")->menuAction()->isEnabled());
        // A security command needs the chooser too.
        WindowRegistry::registerWindow("f_grafse", [](QWidget*) { return new QWidget; });
        m->RefreshCommands();
        QVERIFY(!m->menuAction("m_antat")->isEnabled());
    }

    void portfolioGuard_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("openerAnswer");
        QTest::addColumn<bool>("refusal");
        QTest::addColumn<QStringList>("expected");
        const QStringList noPick;
        QTest::newRow("m_allop, none chosen") << "m_allop" << 0 << true << QStringList{"modal:f_open"};
        QTest::newRow("m_anap, none chosen") << "m_anap" << 0 << true << QStringList{"modal:f_open"};
        QTest::newRow("m_anaf, none chosen") << "m_anaf" << 0 << true << QStringList{"modal:f_open"};
        QTest::newRow("m_acq, none chosen") << "m_acq" << 0 << false << QStringList{"modal:f_open"};
        QTest::newRow("m_anpc, none chosen") << "m_anpc" << 0 << false << QStringList{"modal:f_open"};
        QTest::newRow("m_allop, chosen")
            << "m_allop" << 7 << false << QStringList{"modal:f_open", "window:f_oper"};
        QTest::newRow("m_anap, chosen")
            << "m_anap" << 7 << false << QStringList{"modal:f_open", "window:f_anap"};
        QTest::newRow("m_anaf, chosen")
            << "m_anaf" << 7 << false
            << QStringList{"modal:f_open", "modal:f_scegli2 code=0", "window:f_anaf"};
        QTest::newRow("m_acq, chosen")
            << "m_acq" << 7 << false << QStringList{"modal:f_open", "modal:f_scegli2 code=22"};
        QTest::newRow("m_anpc, chosen")
            << "m_anpc" << 7 << false << QStringList{"modal:f_open", "window:f_segf"};
        QTest::newRow("m_anpc, already active") << "m_anpc" << -1 << false << QStringList{"window:f_segf"};
    }
    void portfolioGuard() {
        QFETCH(QString, entry);
        QFETCH(int, openerAnswer);
        QFETCH(bool, refusal);
        QFETCH(QStringList, expected);
        registerStandIns();
        frmMain* m = makeMain();
        sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (3, 'Tre')"));
        if (openerAnswer < 0)
            MManager::ActivePortfolioRN = 3;
        seen.openerAnswer = openerAnswer;
        seen.chooserAnswer = 12;
        if (refusal)
            home_->dialogs().expectMessage(QMessageBox::Ok);
        m->menuAction(entry)->trigger();
        QCOMPARE(seen.log, expected);
        QCOMPARE(home_->dialogs().shown.size(), refusal ? 1 : 0);
        if (refusal) {
            const Dialogs::Message& msg = home_->dialogs().shown[0];
            QCOMPARE(msg.text,
                     QStringLiteral("Accesso non consentito, Prima è necessario aprire un Portafoglio."));
            QCOMPARE(msg.icon, Dialogs::Icon::Critical);
            QCOMPARE(msg.title, MManager::MainCaption);
        }
    }

    void securityPick_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("answer"); // the question of m_trasf; 0 when none
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("m_antat cancelled") << "m_antat" << 0 << 0 << QStringList{"modal:f_scegli2 code=0"};
        QTest::newRow("m_antat") << "m_antat" << 5 << 0
                                 << QStringList{"modal:f_scegli2 code=0", "window:f_grafse"};
        QTest::newRow("m_anafp") << "m_anafp" << 5 << 0
                                 << QStringList{"modal:f_scegli2 code=0", "window:f_anafp"};
        QTest::newRow("m_rice cancelled") << "m_rice" << 0 << 0 << QStringList{"modal:f_scegli2 code=0"};
        QTest::newRow("m_rice") << "m_rice" << 5 << 0 << QStringList{"modal:f_scegli2 code=0", "run:m_rice"};
        QTest::newRow("m_trasf No") << "m_trasf" << 5 << int(QMessageBox::No) << QStringList{};
        QTest::newRow("m_trasf Yes") << "m_trasf" << 5 << int(QMessageBox::Yes)
                                     << QStringList{"modal:f_scegli2 code=0", "modal:f_trasf"};
        QTest::newRow("m_trasf Yes, cancelled")
            << "m_trasf" << 0 << int(QMessageBox::Yes) << QStringList{"modal:f_scegli2 code=0"};
    }
    void securityPick() {
        QFETCH(QString, entry);
        QFETCH(int, chosen);
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        registerStandIns();
        frmMain* m = makeMain();
        MManager::ChooserCallerCode = 22; // an earlier purchase must not leak into a plain pick
        seen.chooserAnswer = chosen;
        if (answer)
            home_->dialogs().expectMessage(static_cast<QMessageBox::StandardButton>(answer));
        m->menuAction(entry)->trigger();
        QCOMPARE(seen.log, expected);
        if (answer) {
            QCOMPARE(
                home_->dialogs().shown[0].text,
                QStringLiteral("L'opeazione selezionata trasformerà definitivamente i Valori del Titolo o "
                               "Indice selezionato, Continuare ?"));
            QCOMPARE(home_->dialogs().shown[0].defaultButton, QMessageBox::Yes);
        }
        if (entry == QLatin1String("m_antat") && chosen) {
            // The advanced chart is a window of its own, outside the frame.
            QVERIFY(m->mdiArea()->subWindowList().isEmpty());
        }
    }

    void lineChartModes() {
        registerStandIns();
        frmMain* m = makeMain();
        for (const char* e : {"m_gra", "m_gra2", "m_gra3", "mnuViewOptions"})
            m->menuAction(e)->trigger();
        m->toolbarButton("setup")->trigger(); // the line-chart options, not the printer
        QCOMPARE(seen.log,
                 (QStringList{"modal:f_prefer mode=2", "modal:f_prefer mode=3", "modal:f_prefer mode=4",
                              "modal:f_prefer mode=1", "modal:f_prefer mode=1"}));
    }

    void plainOpenersAndOneInstance() {
        registerStandIns();
        frmMain* m = makeMain();
        for (const char* e : {"m_setinter", "m_optims", "m_apri", "m_key", "m_preferen"})
            m->menuAction(e)->trigger();
        QCOMPARE(seen.log, (QStringList{"modal:f_setupprn", "modal:f_setms", "modal:f_open", "modal:f_cha",
                                        "modal:f_setpr"}));
        seen.log.clear();
        m->menuAction("m_aport")->trigger();
        m->menuAction("m_anagf")->trigger();
        m->menuAction("m_aport")->trigger();
        QCOMPARE(seen.log, (QStringList{"window:f_port", "window:frmTitoli"}));
        QCOMPARE(m->mdiArea()->subWindowList().size(), 2);
        QCOMPARE(m->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("f_port"));
        // Closed, it opens anew.
        m->mdiArea()->activeSubWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m->menuAction("m_aport")->trigger();
        QCOMPARE(seen.log.last(), QStringLiteral("window:f_port"));
        // The window list names the open child windows.
        QMenu* windows = m->findChild<QMenu*>("mnuWindow");
        Q_EMIT windows->aboutToShow();
        QStringList titles;
        for (QAction* a : windows->actions())
            titles << a->text();
        QVERIFY2(titles.contains("&1 frmTitoli") && titles.contains("&2 f_port"),
                 qPrintable(titles.join(',')));
    }

    // The advanced chart lives outside the frame: opened, or asked for again after the frame took
    // the focus or after it was minimised, it comes to the front with the focus, still maximised.
    void advancedChartComesToTheFront() {
        registerStandIns();
        seen.chooserAnswer = 9;
        frmMain* m = makeMain();
        m->show();
        QVERIFY(QTest::qWaitForWindowActive(m));
        m->menuAction("m_antat")->trigger();
        QWidget* chart = OpenRegisteredWindow(QStringLiteral("f_grafse"));
        QVERIFY(chart && chart->isWindow());
        QTRY_COMPARE(QApplication::activeWindow(), chart);
        chart->showMaximized();
        for (const bool minimised : {false, true}) {
            if (minimised)
                chart->showMinimized();
            m->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), m);
            m->menuAction("m_antat")->trigger();
            QTRY_COMPARE(QApplication::activeWindow(), chart);
            QVERIFY(!chart->isMinimized());
            QVERIFY(chart->isMaximized());
        }
        QCOMPARE(OpenRegisteredWindow(QStringLiteral("f_grafse")), chart);
    }

    // A child that names its own title-bar buttons keeps them in the frame; another gets the usual set.
    void childWindowsKeepTheirButtons() {
        registerStandIns();
        WindowRegistry::registerWindow(
            QStringLiteral("f_port"),
            [](QWidget* parent) {
                auto* w = new ChildStandIn(parent);
                w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
                return w;
            },
            WindowRegistry::Show::Child);
        frmMain* m = makeMain();
        m->menuAction("m_aport")->trigger();
        QCOMPARE(m->mdiArea()->subWindowList().size(), 1);
        const Qt::WindowFlags own = m->mdiArea()->subWindowList().first()->windowFlags();
        QVERIFY(own & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(own & Qt::WindowMaximizeButtonHint));
        m->menuAction("m_anagf")->trigger();
        QCOMPARE(m->mdiArea()->subWindowList().size(), 2);
        QVERIFY(m->mdiArea()->subWindowList().last()->windowFlags() & Qt::WindowMaximizeButtonHint);
        m->mdiArea()->closeAllSubWindows();
    }

    // Alt+letter in a child presses the child's button of that letter, not the menu of that letter;
    // a letter no button of the child has still opens the menu.
    void childButtonsComeBeforeTheMenuBar() {
        static int clicks;
        clicks = 0;
        QWidget* child = openChildInActiveFrame([](QWidget* w, QVBoxLayout* layout) {
            layout->addWidget(new QLineEdit(w));
            auto* avanti = new QPushButton(QStringLiteral("&Avanti >"), w);
            layout->addWidget(avanti);
            QObject::connect(avanti, &QPushButton::clicked, [] { ++clicks; });
        });
        QVERIFY(child);
        auto* box = child->findChild<QLineEdit*>();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(clicks, 1);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(box->text().isEmpty());
        QTest::keyClick(box, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
        main_->mdiArea()->closeAllSubWindows();
    }

    // The menu's shortcuts come before a text box's own keys: Ctrl+U and Ctrl+Y with the cursor in a
    // box of a child window run the alarm tests and leave the box as it was; a key the menu does not
    // take (Ctrl+Z) stays the box's. Where the platform binds redo to Ctrl+Y, Ctrl+Y redoes instead.
    void menuKeysComeBeforeTextBoxes_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"line", "date", "text", "combo"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void menuKeysComeBeforeTextBoxes() {
        QFETCH(QString, kind);
        QWidget* child = openChildInActiveFrame([kind](QWidget* w, QVBoxLayout* layout) {
            QWidget* box = nullptr;
            if (kind == QLatin1String("line")) {
                box = new QLineEdit(QStringLiteral("01/02/2024"), w);
            } else if (kind == QLatin1String("date")) {
                box = new QDateEdit(QDate(2024, 2, 1), w);
            } else if (kind == QLatin1String("text")) {
                box = new QPlainTextEdit(QStringLiteral("01/02/2024"), w);
            } else {
                auto* list = new QComboBox(w);
                list->setEditable(true);
                list->setEditText(QStringLiteral("01/02/2024"));
                box = list;
            }
            box->setObjectName(QStringLiteral("box"));
            layout->addWidget(box);
        });
        QVERIFY(child);
        auto* box = child->findChild<QWidget*>(QStringLiteral("box"));
        auto text = [box]() -> QString {
            if (auto* e = qobject_cast<QLineEdit*>(box))
                return e->text();
            if (auto* d = qobject_cast<QDateEdit*>(box))
                return d->text();
            if (auto* t = qobject_cast<QPlainTextEdit*>(box))
                return t->toPlainText();
            return qobject_cast<QComboBox*>(box)->currentText();
        };
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_End);
        const QString before = text();
        // Something to redo, so that Ctrl+Y would change the box were it the box's key.
        if (kind != QLatin1String("date")) {
            QTest::keyClick(box, Qt::Key_X);
            QCOMPARE(text(), before + QLatin1Char('x'));
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(text(), before);
        }
        seen.log.clear();
        QTest::keyClick(box, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
        if (QKeySequence::keyBindings(QKeySequence::Redo).contains(QKeySequence(Qt::CTRL | Qt::Key_Y))) {
            QCOMPARE(seen.log.join(","), QStringLiteral("run:m_testsl"));
            QCOMPARE(text(), kind == QLatin1String("date") ? before : before + QLatin1Char('x'));
        } else {
            QCOMPARE(seen.log.join(","), QStringLiteral("run:m_testsl,run:m_test"));
            QCOMPARE(text(), before);
        }
        main_->mdiArea()->closeAllSubWindows();
    }

    // The standard editing keys stay with a text box: Ctrl+X cuts "344.444"'s selected "444" instead
    // of ending the program, Ctrl+A selects the whole text instead of opening the portfolio opener.
    // A read-only box keeps select all, not cut; outside a text box both are the menu's again. The
    // other menu keys (Ctrl+U) win everywhere. A grid the user edits or selects in keeps them all,
    // each kind as its window makes it: Ctrl+C copies the clicked cell, Ctrl+A selects, and Ctrl+X,
    // Ctrl+V and Ctrl+Z change nothing. The keys come through the window system, as typed.
    void editingKeysStayInTextBoxes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");
        const struct {
            const char* kind;
            const char* cut;
            const char* all;
        } boxes[] = {{"line", "cut", "all"},      {"cell", "cut", "all"},   {"text", "cut", "all"},
                     {"list", "cut", "all"},      {"readonly", "exit", "all"}, {"button", "exit", "f_open"},
                     {"display grid", "exit", "f_open"}};
        for (const auto& b : boxes) {
            QTest::addRow("%s Ctrl+X", b.kind) << QString::fromLatin1(b.kind) << int(Qt::Key_X) << QString::fromLatin1(b.cut);
            QTest::addRow("%s Ctrl+A", b.kind) << QString::fromLatin1(b.kind) << int(Qt::Key_A) << QString::fromLatin1(b.all);
            QTest::addRow("%s Ctrl+U", b.kind) << QString::fromLatin1(b.kind) << int(Qt::Key_U) << QStringLiteral("m_testsl");
        }
        // The quote editor, a list window's data grid, an analysis, the signals, a plain table.
        for (const char* grid : {"f_grid", "f_oper", "f_anap", "f_segf", "table"}) {
            for (const auto& [key, name] : {std::pair{Qt::Key_X, "X"}, std::pair{Qt::Key_C, "C"},
                                            std::pair{Qt::Key_V, "V"}, std::pair{Qt::Key_A, "A"},
                                            std::pair{Qt::Key_Z, "Z"}})
                QTest::addRow("%s Ctrl+%s", grid, name) << QString::fromLatin1(grid) << int(key) << QStringLiteral("grid");
            QTest::addRow("%s Ctrl+U", grid) << QString::fromLatin1(grid) << int(Qt::Key_U) << QStringLiteral("m_testsl");
        }
    }
    void editingKeysStayInTextBoxes() {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        if (kind.startsWith(QLatin1String("f_")) || kind == QLatin1String("table")) {
            gridKeepsEditingKeys(kind, Qt::Key(key), outcome);
            return;
        }
        const QString typed = QStringLiteral("344.444");
        QWidget* child = openChildInActiveFrame([&](QWidget* w, QVBoxLayout* layout) {
            QWidget* box = nullptr;
            if (kind == QLatin1String("line") || kind == QLatin1String("readonly")) {
                auto* line = new QLineEdit(typed, w);
                line->setReadOnly(kind == QLatin1String("readonly"));
                box = line;
            } else if (kind == QLatin1String("cell") || kind == QLatin1String("display grid")) {
                auto* grid = new QTableWidget(1, 1, w);
                grid->setItem(0, 0, new QTableWidgetItem(typed));
                if (kind == QLatin1String("display grid")) {
                    // Neither edited nor selected in: its keys are the menu's.
                    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
                    grid->setSelectionMode(QAbstractItemView::NoSelection);
                }
                box = grid;
            } else if (kind == QLatin1String("text")) {
                box = new QPlainTextEdit(typed, w);
            } else if (kind == QLatin1String("list")) {
                auto* list = new QComboBox(w);
                list->setEditable(true);
                list->setEditText(typed);
                box = list;
            } else {
                box = new QPushButton(QStringLiteral("&Ok"), w);
            }
            box->setObjectName(QStringLiteral("box"));
            layout->addWidget(box);
        });
        QVERIFY(child);
        QWindow* window = main_->windowHandle();
        auto* box = child->findChild<QWidget*>(QStringLiteral("box"));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        if (auto* grid = qobject_cast<QTableWidget*>(box); grid && kind == QLatin1String("cell")) {
            grid->setCurrentCell(0, 0);
            grid->editItem(grid->item(0, 0));
            QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        }
        QWidget* focus = QApplication::focusWidget();
        // What the box shows and has selected.
        const auto state = [focus]() -> QPair<QString, QString> {
            if (auto* list = qobject_cast<QComboBox*>(focus))
                return {list->lineEdit()->text(), list->lineEdit()->selectedText()};
            if (auto* line = qobject_cast<QLineEdit*>(focus))
                return {line->text(), line->selectedText()};
            if (auto* text = qobject_cast<QPlainTextEdit*>(focus))
                return {text->toPlainText(), text->textCursor().selectedText()};
            return {};
        };
        const bool hasText = kind != QLatin1String("button") && kind != QLatin1String("display grid");
        if (hasText) {
            QTest::keyClick(window, Qt::Key_End);
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier);
            QCOMPARE(state(), qMakePair(typed, QStringLiteral("444")));
        }
        QPointer<frmMain> frame = main_;
        seen.log.clear();
        QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main_ = frame; // gone once the program has ended
        if (outcome == QLatin1String("exit")) {
            QVERIFY(!main_);
            return;
        }
        QVERIFY(main_);
        if (outcome == QLatin1String("cut")) {
            QCOMPARE(state(), qMakePair(QStringLiteral("344."), QString()));
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("444"));
            QVERIFY(seen.log.isEmpty());
        } else if (outcome == QLatin1String("all")) {
            QCOMPARE(state(), qMakePair(typed, typed));
            QVERIFY(seen.log.isEmpty());
        } else {
            QCOMPARE(seen.log, QStringList{(outcome == QLatin1String("f_open") ? QStringLiteral("modal:")
                                                                                : QStringLiteral("run:")) +
                                           outcome});
            if (hasText)
                QCOMPARE(state(), qMakePair(typed, QStringLiteral("444")));
        }
        main_->mdiArea()->closeAllSubWindows();
    }

    // Ctrl+F4 typed through the window system closes the child window in front as its close button
    // does, whatever keys the platform gives a sub-window's close (ctest runs this on an X server too,
    // where Qt gives it Ctrl+W alone): the quote editor holding a day typed on its row marked "*", only
    // its date so far, asks first and answered No stays open with the day. The child behind stays; in
    // a modal dialog over the frame, or with no child open, the key closes nothing, and no menu entry
    // runs (F4 alone is the returns analysis). Ctrl+W in a child is the wizard's entry, not a close.
    void ctrlF4ClosesTheChildInFront_data() {
        QTest::addColumn<QString>("front"); // the child in front; "dialog": a modal dialog over the card
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");     // to the question over the typed day; 0: none asked
        QTest::addColumn<QString>("closed"); // the child closed, if any
        QTest::addColumn<QString>("opened"); // the window a menu entry opened, if any
        const int f4 = Qt::Key_F4;
        const QString none;
        QTest::newRow("quote editor, day kept") << "f_grid" << f4 << int(QMessageBox::No) << none << none;
        QTest::newRow("quote editor, day given up")
            << "f_grid" << f4 << int(QMessageBox::Yes) << "f_grid" << none;
        QTest::newRow("archive card") << "frmTitoli" << f4 << 0 << "frmTitoli" << none;
        QTest::newRow("modal dialog over the card") << "dialog" << f4 << 0 << none << none;
        QTest::newRow("no child window") << none << f4 << 0 << none << none;
        QTest::newRow("Ctrl+W in the card") << "frmTitoli" << int(Qt::Key_W) << 0 << none << "f_wizard";
    }
    void ctrlF4ClosesTheChildInFront() {
        QFETCH(QString, front);
        QFETCH(int, key);
        QFETCH(int, answer);
        QFETCH(QString, closed);
        QFETCH(QString, opened);
        registerStandIns();
        RegisterArchive();
        AddPortfolioHoldingAlfa();
        MManager::CurrentSecurityRN = 10;
        QVERIFY(showMainActive());
        QWindow* window = main_->windowHandle();
        const QStringList children = front.isEmpty()
                                         ? QStringList{}
                                         : QStringList{QStringLiteral("frmTitoli"), QStringLiteral("f_grid")};
        for (const QString& name : children)
            QCOMPARE(ExecRegisteredWindow(name), int(QDialog::Accepted));
        const auto openChildren = [this] {
            QStringList names;
            for (QMdiSubWindow* sub : main_->mdiArea()->subWindowList())
                names << sub->widget()->objectName();
            return names;
        };
        QCOMPARE(openChildren(), children);
        auto* editor = qobject_cast<f_grid*>(OpenRegisteredWindow(QStringLiteral("f_grid")));
        int typedRow = -1;
        if (front == QLatin1String("f_grid")) {
            QTableView* view = editor->grid->grdDataGrid;
            typedRow = editor->grid->model()->newRecordRow();
            view->setFocus();
            view->setCurrentIndex(view->model()->index(typedRow, 1));
            QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 30000);
            TypeInWindow(window, u"31/10/2026");
            QTest::keyClick(window, Qt::Key_Tab);
            QCOMPARE(editor->grid->model()->pendingNewRow(), typedRow);
        } else if (!front.isEmpty()) {
            QWidget* card = OpenRegisteredWindow(QStringLiteral("frmTitoli"));
            main_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(card->parentWidget()));
            QTRY_VERIFY_WITH_TIMEOUT(card->isAncestorOf(QApplication::focusWidget()), 30000);
        }
        if (answer)
            home_->dialogs().expectMessage(QMessageBox::StandardButton(answer));
        seen.log.clear();
        if (front == QLatin1String("dialog")) {
            QDialog dialog(main_);
            WhenModalShows([key](QWidget* shown) {
                QVERIFY(QTest::qWaitForWindowActive(shown, 30000));
                QTest::keyClick(shown->windowHandle(), Qt::Key(key), Qt::ControlModifier);
                QVERIFY(shown->isVisible());
                static_cast<QDialog*>(shown)->reject();
            });
            dialog.exec();
        } else {
            QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main_->isVisible());
        QStringList left = children;
        left.removeOne(closed);
        if (!opened.isEmpty())
            left << opened;
        QCOMPARE(openChildren(), left);
        QCOMPARE(seen.log,
                 opened.isEmpty() ? QStringList{} : QStringList{QStringLiteral("window:") + opened});
        if (answer) {
            QCOMPARE(home_->dialogs().shown.size(), 1);
            QVERIFY(home_->dialogs().shown.first().text.contains(
                QStringLiteral("Chiudere la finestra li farebbe perdere")));
        }
        if (answer == QMessageBox::No)
            QCOMPARE(editor->grid->model()->pendingNewRow(), typedRow);
        // The windows left open go with the frame, the day typed in the editor given up unasked.
    }

    // Ctrl+F4 leaves in front the child window used before the one it closed, as the desktop's other
    // programs do, not the oldest: three lists opened one after another, then used by a click on each
    // one's title bar in another order; each Ctrl+F4 closes the one in front, and the next closes the one
    // used before it, the keys going there.
    void ctrlF4LeavesTheWindowUsedBeforeInFront() {
        registerStandIns();
        QVERIFY(showMainActive());
        const QStringList lists = {QStringLiteral("f_sletp"), QStringLiteral("f_alist"), QStringLiteral("f_oper")};
        for (int i = 0; i < lists.size(); ++i) {
            QCOMPARE(ExecRegisteredWindow(lists[i]), int(QDialog::Accepted));
            // Side by side, each title bar in sight.
            OpenRegisteredWindow(lists[i])->parentWidget()->move(i * 260, i * 40);
        }
        const auto front = [this] {
            const QMdiSubWindow* sub = main_->mdiArea()->activeSubWindow();
            return sub ? sub->widget()->objectName() : QString();
        };
        const auto open = [this] {
            QStringList names;
            for (const QMdiSubWindow* sub : main_->mdiArea()->subWindowList())
                names << sub->widget()->objectName();
            return names;
        };
        for (const QString& used : {QStringLiteral("f_alist"), QStringLiteral("f_oper"), QStringLiteral("f_sletp")}) {
            const QWidget* sub = OpenRegisteredWindow(used)->parentWidget();
            QVERIFY(ClickThroughWindowSystem(main_, sub->mapTo(main_, QPoint(sub->width() / 2, 8))));
            QTRY_COMPARE(front(), used);
        }
        QWindow* window = main_->windowHandle();
        QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(open(), (QStringList{QStringLiteral("f_alist"), QStringLiteral("f_oper")}));
        QTRY_COMPARE(front(), QStringLiteral("f_oper"));
        QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(open(), QStringList{QStringLiteral("f_alist")});
        QTRY_COMPARE(front(), QStringLiteral("f_alist"));
    }

#ifdef VELANTIS_TEST_X11
    // A cell being typed in the quote editor when another program comes in front (or the window
    // manager takes the focus a moment as it frames a window) stays open with its text as typed, and
    // the text is never dropped, whatever happens before the user is back: another copy's commit read
    // again at the editor's look, the program closed from behind the other or from another of its
    // windows. Back in the program by the frame's title bar, the editor's own title bar or the cell
    // itself, the rest of a half-typed date completes it and Down stores a close as typed; a close
    // typed on a day another copy deleted meanwhile is told gone, as its write would tell it.
    void cellTypedWhileAnotherProgramIsInFront_data() {
        QTest::addColumn<QString>("day");    // the close typed is this day's, else half a new day's date
        QTest::addColumn<QString>("typed");  // empty: the close opened, nothing typed
        QTest::addColumn<QString>("commit"); // another copy's, while the other program is in front
        QTest::addColumn<int>("back");
        QTest::addColumn<QString>("told");
        QTest::addColumn<double>("stored"); // the day's close the file holds at the end
        const QString another = QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 10 AND Data = '2026-10-01'");
        const QString day = QStringLiteral("2026-10-29");
        QTest::newRow("half a day, back in the program") << QString() << "31/1" << QString() << int(Activated)
                                                         << QString() << 0.0;
        QTest::newRow("half a day, another copy's commit, back by the frame's title bar")
            << QString() << "31/1" << another << int(FrameTitle) << QString() << 0.0;
        QTest::newRow("half a day, another copy's commit, back by the editor's title bar")
            << QString() << "31/1" << another << int(EditorTitle) << QString() << 0.0;
        QTest::newRow("a close, another copy's commit, back by the frame's title bar")
            << day << "77,5" << another << int(FrameTitle) << QString() << 77.5;
        QTest::newRow("a close, another copy's commit, back by the editor's title bar")
            << day << "77,5" << another << int(EditorTitle) << QString() << 77.5;
        QTest::newRow("a close, another copy's commit, back by the cell")
            << day << "77,5" << another << int(Cell) << QString() << 77.5;
        QTest::newRow("a close opened, nothing typed, another copy corrects it, back by the frame's title bar")
            << day << "" << QStringLiteral("UPDATE Valori SET Chiusura = 30 WHERE RNTitolo = 10 AND Data = '2026-10-29'")
            << int(FrameTitle) << QString() << 30.0;
        QTest::newRow("a close on the day another copy deletes, back by the frame's title bar")
            << day << "77,5" << QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 10 AND Data = '2026-10-29'")
            << int(FrameTitle)
            << QStringLiteral("Errore: la quotazione del 29/10/2026 non è più nell'archivio: il valore digitato non è "
                              "stato memorizzato.")
            << -1.0;
        // The newest day's number handed to the day another copy stores after deleting it: not its record.
        QTest::newRow("a close on the newest day, another copy stores the next in its number, back by the frame's title bar")
            << QStringLiteral("2026-10-30") << "77,5"
            << QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 10 AND Data = '2026-10-30'; INSERT INTO Valori "
                              "(RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) VALUES (10, '2026-10-31', 9, 8, "
                              "12, 11, 1000)")
            << int(FrameTitle)
            << QStringLiteral("Errore: la quotazione del 30/10/2026 non è più nell'archivio: il valore digitato non è "
                              "stato memorizzato.")
            << -1.0;
        QTest::newRow("a close, the program closed from behind")
            << day << "77,5" << QString() << int(ClosedFromBehind) << QString() << 77.5;
        QTest::newRow("a close, another copy's commit, the program closed from another of its windows")
            << day << "77,5" << another << int(ClosedFromAnotherWindow) << QString() << 77.5;
    }
    void cellTypedWhileAnotherProgramIsInFront() {
        QFETCH(QString, day);
        QFETCH(QString, typed);
        QFETCH(QString, commit);
        QFETCH(int, back);
        QFETCH(QString, told);
        QFETCH(double, stored);
        Display* display = XOpenDisplay(nullptr);
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !display)
            QSKIP("needs an X server with a window manager");
        const auto disconnect = qScopeGuard([display] { XCloseDisplay(display); });
        if ((back == FrameTitle || back == EditorTitle || back == Cell) &&
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        registerStandIns();
        RegisterArchive();
        f_grid* editor = showQuoteEditorOnAlfa();
        QVERIFY(editor);
        QWindow* window = main_->windowHandle();
        QTableView* view = editor->grid->grdDataGrid;
        DataGridModel* model = editor->grid->model();
        const QString path = MManager::DataDatabasePath;
        const bool close = !day.isEmpty();
        const auto rowOf = [&] {
            for (int r = 0; r < model->newRecordRow(); ++r)
                if (model->value(r, QStringLiteral("Data")).toString() == day)
                    return r;
            return -1;
        };
        // The day's close, or a new day's "Data:" on the row marked "*".
        const int row = close ? rowOf() : model->newRecordRow();
        QVERIFY(row >= 0);
        view->setFocus();
        view->setCurrentIndex(model->index(row, close ? 3 : 1));
        QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 30000);
        if (typed.isEmpty()) // opened by a double click, as to change a part of its text
            QTest::mouseDClick(window, Qt::LeftButton, {},
                               view->viewport()->mapTo(main_, view->visualRect(model->index(row, 3)).center()));
        else
            TypeInWindow(window, typed);
        QVERIFY(view->indexWidget(view->currentIndex()));
        // Another program's window, mapped over the frame's bottom right corner, clear of the title bars
        // and the cell clicked to come back: the window manager gives it the focus.
        const int screen = DefaultScreen(display);
        XSizeHints place{};
        place.flags = USPosition | USSize;
        place.x = DisplayWidth(display, screen) - 320;
        place.y = DisplayHeight(display, screen) - 220;
        place.width = 300;
        place.height = 200;
        const Window other =
            XCreateSimpleWindow(display, DefaultRootWindow(display), place.x, place.y, 300, 200, 0, 0, 0);
        XSetWMNormalHints(display, other, &place);
        XMapWindow(display, other);
        XFlush(display);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeWindow(), 30000);
        bool otherShown = true;
        const auto otherGoes = [&] {
            if (std::exchange(otherShown, false)) {
                XDestroyWindow(display, other);
                XFlush(display);
            }
        };
        const auto otherGoesAtTheEnd = qScopeGuard(otherGoes);
        for (const QString& statement : commit.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            QVERIFY(RunAsAnotherCopy(path, statement));
        const auto storedClose = [&] {
            const QList<QVariantList> read = ReadAsAnotherCopy(
                path, QStringLiteral("SELECT Chiusura FROM Valori WHERE RNTitolo = 10 AND Data = '%1'").arg(day));
            return read.isEmpty() ? -1.0 : read.first().value(0).toDouble();
        };
        if (back == ClosedFromBehind || back == ClosedFromAnotherWindow) {
            // Another window of the program used meanwhile: the focus is in it, not in the frame.
            QWidget another;
            auto* line = new QLineEdit(&another);
            if (back == ClosedFromAnotherWindow) {
                another.resize(300, 100);
                another.show();
                another.activateWindow();
                QTRY_VERIFY_WITH_TIMEOUT(line->hasFocus(), 30000);
            }
            QCOMPARE(runUntilTheProgramEnds([window] {
                         QCloseEvent closing;
                         QCoreApplication::sendEvent(window, &closing);
                     }),
                     0);
            QCOMPARE(storedClose(), stored);
            return;
        }
        const auto xClick = [](const QPoint& at) {
            return QProcess::execute(QStringLiteral("xdotool"),
                                     {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                      QStringLiteral("click"), QStringLiteral("1")}) == 0;
        };
        switch (back) {
        case Activated:
            otherGoes();
            main_->activateWindow();
            break;
        case FrameTitle: {
            const QRect frame = main_->frameGeometry();
            QVERIFY(xClick(QPoint(frame.center().x(), frame.top() + (main_->geometry().top() - frame.top()) / 2)));
            break;
        }
        case EditorTitle: {
            const QWidget* sub = editor->parentWidget();
            QVERIFY(xClick(sub->mapToGlobal(QPoint(sub->width() / 2, 8))));
            break;
        }
        case Cell:
            QVERIFY(xClick(view->viewport()->mapToGlobal(view->visualRect(model->index(row, 3)).center())));
            break;
        }
        QVERIFY(QTest::qWaitForWindowActive(main_, 30000));
        if (!told.isEmpty()) {
            home_->dialogs().expectMessage(QMessageBox::Ok);
            QTRY_COMPARE_WITH_TIMEOUT(home_->dialogs().shown.size(), 1, 30000);
            QCOMPARE(home_->dialogs().shown.first().text, told);
            QCOMPARE(view->currentIndex(), model->index(model->newRecordRow(), 1));
            QCOMPARE(storedClose(), stored);
            // The focus in the grid: a day typed at once is a new day.
            QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 30000);
            TypeInWindow(window, u"01/11/2026");
            QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(model->pendingNewRow() >= 0);
            QCOMPARE(model->data(model->index(model->pendingNewRow(), 1)).toString(), QStringLiteral("01/11/2026"));
            // The day another copy stored in the number keeps its own close.
            QCOMPARE(ReadAsAnotherCopy(path, QStringLiteral("SELECT Chiusura FROM Valori WHERE Data = '2026-10-31'")).size(),
                     commit.contains(QLatin1String("2026-10-31")) ? 1 : 0);
            QVERIFY(ReadAsAnotherCopy(path, QStringLiteral("SELECT 1 FROM Valori WHERE Chiusura = 77.5")).isEmpty());
            return;
        }
        if (typed.isEmpty()) {
            // Nothing typed: the grid shows the file's value, and the row left writes nothing over it.
            QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 30000);
            QCOMPARE(view->currentIndex(), model->index(rowOf(), 3));
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(storedClose(), stored);
            QVERIFY(home_->dialogs().shown.isEmpty());
            return;
        }
        // The cell, open with its text, has the focus.
        QTRY_VERIFY_WITH_TIMEOUT(view->indexWidget(view->currentIndex()) &&
                                     view->indexWidget(view->currentIndex())->hasFocus(),
                                 30000);
        if (close) {
            QCOMPARE(view->currentIndex(), model->index(rowOf(), 3));
            QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(storedClose(), stored);
        } else {
            TypeInWindow(window, u"0/2026");
            QTest::keyClick(window, Qt::Key_Tab);
            const int started = model->pendingNewRow();
            QVERIFY(started >= 0);
            QCOMPARE(model->data(model->index(started, 1)).toString(), QStringLiteral("31/10/2026"));
        }
        QVERIFY(home_->dialogs().shown.isEmpty());
        // The frame goes with a day being typed given up unasked.
    }
#endif

    // A menu of the frame opened over a close being typed in the quote editor and closed without a
    // choice (Escape, a click elsewhere, Alt and Escape as many times as the menu bar needs) leaves
    // the cell open with its text and caret: the keys typed next complete it. An entry chosen ends
    // the cell first, so the command sees the close typed, and the keys after it move in the grid.
    // On an X server under a window manager (xdotool), and offscreen through the frame's window.
    void menuOverACellBeingTyped_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("chosen"); // the entry the steps choose, if any
        QTest::addColumn<double>("stored");
        QTest::newRow("a click on Titoli, Escape") << QList<int>{ClickTitoli, Escape} << QString() << 22.5;
        QTest::newRow("a click on Titoli, a click on the status bar")
            << QList<int>{ClickTitoli, ClickStatusBar} << QString() << 22.5;
        QTest::newRow("a click on Titoli, a click on Titoli again")
            << QList<int>{ClickTitoli, ClickTitoli} << QString() << 22.5;
        QTest::newRow("Alt, Escape") << QList<int>{Alt, Escape} << QString() << 22.5;
        QTest::newRow("Alt, Down, Escape, Escape") << QList<int>{Alt, Down, Escape, Escape} << QString() << 22.5;
        QTest::newRow("Alt+T, Escape, Escape") << QList<int>{AltT, Escape, Escape} << QString() << 22.5;
        QTest::newRow("a click on Titoli, its entry Differenze clicked")
            << QList<int>{ClickTitoli, ClickDifferenze} << QStringLiteral("m_diff") << 22.0;
        QTest::newRow("Alt+T, D") << QList<int>{AltT, KeyD} << QStringLiteral("m_diff") << 22.0;
        QTest::newRow("a click on File, its entry Uscita clicked")
            << QList<int>{ClickFile, ClickUscita} << QStringLiteral("mnuFileExit") << 22.0;
    }
    void menuOverACellBeingTyped() {
        QFETCH(QList<int>, steps);
        QFETCH(QString, chosen);
        QFETCH(double, stored);
        const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
        if (onX && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        registerStandIns();
        RegisterArchive();
        // What the command chosen sees: the cell still open, and the close in the row.
        bool openAtCommand = true;
        QVariant closeAtCommand;
        f_grid* editor = nullptr;
        int row = -1;
        WindowRegistry::registerCommand(QStringLiteral("m_diff"), [&] {
            QTableView* grid = editor->grid->grdDataGrid;
            openAtCommand = grid->indexWidget(grid->currentIndex()) != nullptr;
            closeAtCommand = editor->grid->model()->value(row, QStringLiteral("Chiusura"));
        });
        const auto standInBack = qScopeGuard([] {
            WindowRegistry::registerCommand(QStringLiteral("m_diff"), [] { seen.log << QStringLiteral("run:m_diff"); });
        });
        editor = showQuoteEditorOnAlfa();
        QVERIFY(editor);
        QWindow* window = main_->windowHandle();
        QTableView* view = editor->grid->grdDataGrid;
        DataGridModel* model = editor->grid->model();
        const QString day = QStringLiteral("2026-10-29");
        for (int r = 0; r < model->newRecordRow(); ++r)
            if (model->value(r, QStringLiteral("Data")).toString() == day)
                row = r;
        QVERIFY(row >= 0);
        view->setFocus();
        view->setCurrentIndex(model->index(row, 3));
        QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 30000);
        TypeInWindow(window, u"22");
        const QPointer<QLineEdit> cell = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY(cell);
        const QString path = MManager::DataDatabasePath;
        const auto storedClose = [&] {
            const QList<QVariantList> read = ReadAsAnotherCopy(
                path, QStringLiteral("SELECT Chiusura FROM Valori WHERE RNTitolo = 10 AND Data = '%1'").arg(day));
            return read.isEmpty() ? -1.0 : read.first().value(0).toDouble();
        };
        const double before = storedClose();

        QMenuBar* bar = main_->menuBar();
        const auto menuTitle = [&](const char* name) {
            const QAction* title = bar->findChild<QMenu*>(QLatin1String(name))->menuAction();
            return bar->mapToGlobal(bar->actionGeometry(const_cast<QAction*>(title)).center());
        };
        const auto entry = [&](const char* name) {
            QAction* action = main_->menuAction(QLatin1String(name));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu ? menu->mapToGlobal(menu->actionGeometry(action).center()) : QPoint();
        };
        // A click through the window system, or offscreen on the window the platform would give it.
        const auto click = [&](const QPoint& at) {
            if (onX)
                return QProcess::execute(QStringLiteral("xdotool"),
                                         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                          QStringLiteral("click"), QStringLiteral("1")}) == 0;
            QWidget* to = QApplication::activePopupWidget();
            if (!to || !to->geometry().contains(at))
                to = main_;
            QTest::mouseClick(to->windowHandle(), Qt::LeftButton, {}, to->mapFromGlobal(at));
            return true;
        };
        const auto key = [&](const char* xName, Qt::Key qtKey, Qt::KeyboardModifiers modifiers = {}) {
            if (onX)
                return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(xName)}) == 0;
            QWidget* popup = QApplication::activePopupWidget();
            QTest::keyClick(popup ? popup->windowHandle() : window, qtKey, modifiers);
            return true;
        };
        const auto popupShown = [] {
            QWidget* popup = QApplication::activePopupWidget();
            return popup && popup->isVisible() && QTest::qWaitForWindowExposed(popup);
        };
        // No menu shown, and the X server's keys back in the frame: keys typed before would go to the
        // menu's window, as they would when the user types faster than the window manager.
        const auto menuGone = [&] {
            return !QApplication::activePopupWidget() && (!onX || QGuiApplication::focusWindow() == window);
        };
        QPointer<frmMain> frame = main_;
        const auto run = [&] {
            for (const int step : steps) {
                switch (step) {
                case ClickTitoli:
                case ClickFile: {
                    const bool open = QApplication::activePopupWidget();
                    QVERIFY(click(menuTitle(step == ClickFile ? "mnuFile" : "mnuTitoli")));
                    if (open)
                        QTRY_VERIFY_WITH_TIMEOUT(menuGone(), 30000);
                    else
                        QTRY_VERIFY_WITH_TIMEOUT(popupShown(), 30000);
                    break;
                }
                case ClickStatusBar: {
                    const QWidget* panel = main_->statusBar()->findChild<QLabel*>(QStringLiteral("sbPanel1"));
                    QVERIFY(click(panel->mapToGlobal(panel->rect().center())));
                    QTRY_VERIFY_WITH_TIMEOUT(menuGone(), 30000);
                    break;
                }
                case ClickDifferenze:
                case ClickUscita:
                    QVERIFY(click(entry(step == ClickUscita ? "mnuFileExit" : "m_diff")));
                    break;
                case Escape: {
                    const bool open = QApplication::activePopupWidget();
                    QVERIFY(key("Escape", Qt::Key_Escape));
                    if (open)
                        QTRY_VERIFY_WITH_TIMEOUT(menuGone(), 30000);
                    break;
                }
                case Alt:
                    QVERIFY(key("alt", Qt::Key_Alt));
                    QTRY_VERIFY_WITH_TIMEOUT(bar->hasFocus(), 30000);
                    break;
                case AltT:
                    QVERIFY(key("alt+t", Qt::Key_T, Qt::AltModifier));
                    QTRY_VERIFY_WITH_TIMEOUT(popupShown(), 30000);
                    break;
                case Down:
                    QVERIFY(key("Down", Qt::Key_Down));
                    QTRY_VERIFY_WITH_TIMEOUT(popupShown(), 30000);
                    break;
                case KeyD:
                    QVERIFY(key("d", Qt::Key_D));
                    break;
                }
            }
        };
        if (chosen == QLatin1String("mnuFileExit")) {
            QCOMPARE(runUntilTheProgramEnds(run), 0);
            QVERIFY(!frame);
            QCOMPARE(storedClose(), stored);
            return;
        }
        run();
        if (QTest::currentTestFailed())
            return;
        if (!chosen.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(closeAtCommand.isValid(), 30000);
            QVERIFY(!openAtCommand);
            QCOMPARE(closeAtCommand.toDouble(), 22.0);
            // The keys after the command move in the grid: Down leaves the row, which stores the close.
            QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 30000);
            QVERIFY(key("Down", Qt::Key_Down));
            QTRY_COMPARE_WITH_TIMEOUT(storedClose(), stored, 30000);
            return;
        }
        // The same cell, open with its text and the caret after it, has the keys.
        QTRY_VERIFY_WITH_TIMEOUT(cell && cell->hasFocus(), 30000);
        QCOMPARE(cell->text(), QStringLiteral("22"));
        QCOMPARE(cell->cursorPosition(), 2);
        QCOMPARE(view->indexWidget(view->currentIndex()), cell.data());
        QCOMPARE(storedClose(), before);
        QVERIFY(key("comma", Qt::Key_Comma));
        QVERIFY(key("5", Qt::Key_5));
        QTRY_COMPARE_WITH_TIMEOUT(cell->text(), QStringLiteral("22,5"), 30000);
        QVERIFY(key("Down", Qt::Key_Down));
        QTRY_COMPARE_WITH_TIMEOUT(storedClose(), stored, 30000);
        QVERIFY(home_->dialogs().shown.isEmpty());
    }

    // Keys typed right after the one that opens a modal box, before the window manager has made the
    // box active, act on nothing behind it: the X server holds them all before the program reads the
    // first, as when a user types quickly on a slow desktop. Ctrl+E's command tip is the box.
    void noKeyActsBehindAModalBox_data() {
        QTest::addColumn<QString>("keys"); // as xdotool names them, after ctrl+e
        QTest::newRow("Ctrl+F4: the card's close") << QStringLiteral("ctrl+F4");
        QTest::newRow("a menu key: the wizard's") << QStringLiteral("ctrl+w");
        QTest::newRow("Alt+C: the card's button Chiudi") << QStringLiteral("alt+c");
        QTest::newRow("all three") << QStringLiteral("ctrl+F4 ctrl+w alt+c");
    }
    void noKeyActsBehindAModalBox() {
        QFETCH(QString, keys);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("keys queued by the X server before the program reads them: an X server's test");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        registerStandIns();
        RegisterArchive();
        AddPortfolioHoldingAlfa();
        MManager::CurrentSecurityRN = 10;
        QVERIFY(showMainActive());
        QCOMPARE(ExecRegisteredWindow(QStringLiteral("frmTitoli")), int(QDialog::Accepted));
        QWidget* card = OpenRegisteredWindow(QStringLiteral("frmTitoli"));
        main_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(card->parentWidget()));
        QTRY_VERIFY_WITH_TIMEOUT(card->isAncestorOf(QApplication::focusWidget()), 30000);
        // The tip of Ctrl+E's entry alone.
        QSqlQuery q(ConfigDatabase());
        QVERIFY(q.exec(QStringLiteral("UPDATE ToolTip SET Flag = 0")));
        QVERIFY(q.prepare(QStringLiteral("UPDATE ToolTip SET Flag = -1 WHERE IDComando = '04.02.00.00'")));
        QVERIFY(q.exec());
        MManager::HelpLevels.FlagLivello1 = true;
        seen.log.clear();
        QStringList behind; // the children open while the box was in front, once it was active
        bool answered = false;
        WhenModalShows(
            [&](QWidget* shown) {
                auto* tip = qobject_cast<frmTTip*>(shown);
                QVERIFY(tip);
                // The X server hands the program the keys typed before the box was mapped ahead of the
                // box's activation: once the box's window has the focus, they have been read. (A box
                // over the active frame counts as active at once, to its widget and to its window.)
                QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == shown->windowHandle(), 30000);
                for (QMdiSubWindow* sub : main_->mdiArea()->subWindowList())
                    behind << sub->widget()->objectName();
                answered = true;
                QTest::mouseClick(tip->annulla, Qt::LeftButton);
            },
            30000);
        // xdotool types while this program waits for it, so every key is queued before the first is read.
        QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("1"), QStringLiteral("ctrl+e")};
        args << keys.split(QLatin1Char(' '));
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), args), 0);
        QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(behind, QStringList{QStringLiteral("frmTitoli")});
        QStringList open;
        for (QMdiSubWindow* sub : main_->mdiArea()->subWindowList())
            open << sub->widget()->objectName();
        QCOMPARE(open, QStringList{QStringLiteral("frmTitoli")}); // Annulla: the editor did not open either
        QCOMPARE(seen.log, QStringList{});
        setLevels(false);
    }

    // The frame's close asked (as Alt+F4 through the window manager) while a typed close waits for
    // another copy's lock is held until the statement has returned: the row is stored once, then the
    // program ends; with the write still refused, the editor asks before it drops the typed value, and
    // kept, the program stays open. The databases are never closed under the waiting statement.
    void frameCloseWaitsForALockWait_data() {
        QTest::addColumn<int>("busyMs");
        QTest::addColumn<int>("holdMs");
        QTest::newRow("hold ends within the wait") << 5000 << 1500;
        QTest::newRow("write refused") << 800 << 4000;
    }
    void frameCloseWaitsForALockWait() {
        QFETCH(int, busyMs);
        QFETCH(int, holdMs);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
        const bool refused = busyMs < holdMs;
        registerStandIns();
        WindowRegistry::registerWindow(QStringLiteral("f_grid"), [](QWidget* p) { return new f_grid(p); },
                                       WindowRegistry::Show::Child);
        f_grid* editor = showQuoteEditorOnAlfa();
        QVERIFY(editor);
        QTableView* view = editor->grid->grdDataGrid;
        const int row = editor->grid->currentRow() - 1; // the newest day, above the row marked "*"
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 3));
        QTRY_VERIFY(view->hasFocus());
        QWindow* window = main_->windowHandle();
        TypeInWindow(window, u"77,5");
        QTest::keyClick(window, Qt::Key_Return);
        SetLockWaitTime(DataDatabase(), busyMs);
        // Read as another copy would, also once the program has closed its databases.
        const QString path = MManager::DataDatabasePath;
        const auto storedClose = [path] {
            double close = -1;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
                db.setDatabaseName(path);
                QSqlQuery q(db);
                if (db.open() &&
                    q.exec(QStringLiteral("SELECT Chiusura FROM Valori WHERE RNTitolo = 10 AND Data = '2026-10-30'")) &&
                    q.next())
                    close = q.value(0).toDouble();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("reader"));
            return close;
        };
        const double before = storedClose();
        if (refused) {
            home_->dialogs().expectMessage(QMessageBox::Ok); // not stored: the values stay
            home_->dialogs().expectMessage(QMessageBox::No); // keep them: the editor stays
        }
        QElapsedTimer took;
        int code = -1;
        {
            LockHolder other(MManager::DataDatabasePath, holdMs);
            QVERIFY(other.tookTheLock());
            std::thread alt([window] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                QMetaObject::invokeMethod(window, [window] {
                    QCloseEvent close;
                    QCoreApplication::sendEvent(window, &close);
                }, Qt::QueuedConnection);
            });
            took.start();
            if (refused) {
                QTest::keyClick(window, Qt::Key_Up);
                QTest::qWait(2 * busyMs + 400); // the held close runs after the wait, and waits itself
            } else {
                code = runUntilTheProgramEnds([window] { QTest::keyClick(window, Qt::Key_Up); });
            }
            alt.join();
        }
        if (!refused) {
            QCOMPARE(code, 0);
            QVERIFY2(took.elapsed() >= holdMs - 100, qPrintable(QString::number(took.elapsed())));
            QVERIFY(!main_);
            QCOMPARE(storedClose(), 77.5);
            return;
        }
        QVERIFY(main_ && main_->isVisible());
        QVERIFY(OpenRegisteredWindow(QStringLiteral("f_grid")));
        QCOMPARE(home_->dialogs().shown.size(), 2);
        QVERIFY2(home_->dialogs().shown.last().text.contains(QStringLiteral("Chiudere la finestra li farebbe perdere")),
                 qPrintable(home_->dialogs().shown.last().text));
        QCOMPARE(storedClose(), before);
        QCOMPARE(editor->grid->model()->data(editor->grid->model()->index(row, 3), Qt::EditRole).toDouble(), 77.5);
        // The file free again, the next close stores the row and the frame goes.
        QVERIFY(main_->close());
        main_ = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(storedClose(), 77.5);
    }

    // The frame's close (Alt+F4 through the window manager) with the archive card holding a name typed
    // while another copy writes, and the securities grid opened from it: the card's store is refused
    // once and the card asks. Kept ("No"), the close ends there: the grid is not closed behind the
    // card's back and nothing is tried again. Given up ("Sì"), the program ends without a second try.
    // Either way one wait, one refusal, one question, and the file as it was.
    void frameCloseStopsAtTheFirstWindowThatRefuses_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("given up") << false;
    }
    void frameCloseStopsAtTheFirstWindowThatRefuses() {
        QFETCH(bool, keep);
        constexpr int busyMs = 800;
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
        registerStandIns();
        RegisterArchive();
        AddPortfolioHoldingAlfa();
        QVERIFY(showMainActive());
        QWindow* window = main_->windowHandle();
        main_->menuAction("m_anagf")->trigger();
        QPointer<frmTitoli> card =
            qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        QVERIFY(card);
        card->griglia_Click();
        QPointer<QWidget> grid = OpenRegisteredWindow(QLatin1String(Names::SecuritiesGrid));
        QVERIFY(grid);
        main_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(card->parentWidget()));
        card->txtFields[0]->setFocus();
        QTRY_VERIFY(card->txtFields[0]->hasFocus());
        QTest::keyClick(window, Qt::Key_End);
        QTest::keyClick(window, Qt::Key_X);
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Alfax"));
        SetLockWaitTime(DataDatabase(), busyMs);
        const QString path = MManager::DataDatabasePath;
        home_->dialogs().expectMessage(QMessageBox::Ok); // not stored
        home_->dialogs().expectMessage(keep ? QMessageBox::No : QMessageBox::Yes);
        const auto altF4 = [window] {
            QCloseEvent close;
            QCoreApplication::sendEvent(window, &close);
        };
        {
            LockHolder other(path, 4000);
            QVERIFY(other.tookTheLock());
            const LockWaits waits;
            if (keep)
                altF4();
            else
                QCOMPARE(runUntilTheProgramEnds(altF4), 0);
            QCOMPARE(waits.count(), 1);
        }
        QCOMPARE(home_->dialogs().shown.size(), 2);
        QVERIFY2(home_->dialogs().shown[0].text.contains(QStringLiteral("non è stato possibile memorizzare")),
                 qPrintable(home_->dialogs().shown[0].text));
        QVERIFY(home_->dialogs().shown[1].text.startsWith(QStringLiteral("I valori digitati nella scheda")));
        if (keep) {
            QVERIFY(main_ && main_->isVisible());
            QVERIFY(card && grid);
            QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Alfax"));
            QCOMPARE(main_->mdiArea()->subWindowList().size(), 2);
        } else {
            QVERIFY(!main_);
        }
        // Read as another copy would, also once the program has closed its databases.
        QString name;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(path);
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = 10")) && q.next())
                name = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        QCOMPARE(name, QStringLiteral("Alfa"));
    }

    // File › Uscita chosen with the mouse in the menu bar, the toolbar's Uscita button and the frame's
    // close (Alt+F4 through the window manager) are one close: with a text typed in the stop-loss list
    // that its cell refuses ("abc" for a value), the refusal is told once and the close ends there, the
    // program running and the list open with its level as stored; with a value the cell takes, the
    // value is stored and the program ends as before.
    void exitStopsAtTheFirstWindowThatRefuses_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        for (const char* how : {"menu", "toolbar", "frame"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, refused").arg(QLatin1String(how))))
                << QString::fromLatin1(how) << QStringLiteral("abc");
            QTest::newRow(qPrintable(QStringLiteral("%1, taken").arg(QLatin1String(how))))
                << QString::fromLatin1(how) << QStringLiteral("7");
        }
    }
    void exitStopsAtTheFirstWindowThatRefuses() {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        const bool refused = typed == QLatin1String("abc");
        registerStandIns();
        WindowRegistry::registerWindow(QStringLiteral("f_sletp"), [](QWidget* p) { return new f_sletp(p); },
                                       WindowRegistry::Show::Child);
        AddPortfolioHoldingAlfa();
        sql(QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Note, Attivo, Scattato) "
                           "VALUES (10, '<', 5, 'Perforazione al Ribasso del Supporto', -1, 0)"));
        const QString path = MManager::DataDatabasePath;
        QVERIFY(showMainActive());
        QWindow* window = main_->windowHandle();
        main_->menuAction("m_sletp")->trigger();
        const QPointer<f_sletp> list = qobject_cast<f_sletp*>(OpenRegisteredWindow(QStringLiteral("f_sletp")));
        QVERIFY(list);
        QTableView* view = list->grid->grdDataGrid;
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 4)); // Valore
        QTRY_VERIFY(view->hasFocus());
        TypeInWindow(window, typed); // the cell's editor opens with the first key and stays open
        QVERIFY(!view->hasFocus() && view->isAncestorOf(QApplication::focusWidget()));
        if (refused)
            home_->dialogs().expectMessage(QMessageBox::Ok);
        const QPointer<frmMain> frame = main_;
        const auto exit = [how, frame, window] {
            if (how == QLatin1String("menu")) {
                QMenuBar* bar = frame->menuBar();
                QAction* file = bar->actions().first();
                QTest::mouseClick(window, Qt::LeftButton, {}, bar->mapTo(frame, bar->actionGeometry(file).center()));
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu && menu == file->menu());
                QAction* uscita = frame->menuAction("mnuFileExit");
                QVERIFY(menu->actions().contains(uscita));
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(uscita).center());
            } else if (how == QLatin1String("toolbar")) {
                QToolButton* button = nullptr;
                for (QToolButton* b : frame->toolBar()->findChildren<QToolButton*>())
                    if (b->defaultAction() == frame->toolbarButton("uscita"))
                        button = b;
                QVERIFY(button && button->isVisible());
                QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(frame, button->rect().center()));
            } else {
                QCloseEvent close;
                QCoreApplication::sendEvent(window, &close);
            }
        };
        const auto stored = [path] {
            QVariant value;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
                db.setDatabaseName(path);
                QSqlQuery q(db);
                if (db.open() && q.exec(QStringLiteral("SELECT Valore FROM SLeTP")) && q.next())
                    value = q.value(0);
            }
            QSqlDatabase::removeDatabase(QStringLiteral("reader"));
            return value.toDouble();
        };
        if (!refused) {
            QCOMPARE(runUntilTheProgramEnds(exit), 0);
            QVERIFY(!frame && !list);
            QVERIFY(!DataDatabase().isOpen());
            QCOMPARE(stored(), 7.0);
            QVERIFY(home_->dialogs().shown.isEmpty());
            return;
        }
        exit();
        QTest::qWait(200); // what a close left queued has run
        QCOMPARE(home_->dialogs().shown.size(), 1);
        QCOMPARE(home_->dialogs().shown.first().text,
                 QStringLiteral("Data error event hit err:13 Tipo non corrispondente: \"abc\" non è un valore di Valore."));
        QVERIFY(frame && frame->isVisible());
        QVERIFY(list && list->isVisible());
        QCOMPARE(main_->mdiArea()->subWindowList().size(), 1);
        QVERIFY(DataDatabase().isOpen());
        QCOMPARE(view->model()->index(0, 4).data(Qt::EditRole).toDouble(), 5.0);
        QCOMPARE(stored(), 5.0);
        // The refused text stays in its cell; given up with Escape, the close asked again goes.
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(runUntilTheProgramEnds(exit), 0);
        QVERIFY(!frame && !list);
        QCOMPARE(home_->dialogs().shown.size(), 1);
    }

    // A child window closed by its own button leaves no empty frame behind, and opens anew.
    void childClosingItselfTakesItsFrame() {
        registerStandIns();
        frmMain* m = makeMain();
        m->menuAction("m_aport")->trigger();
        m->menuAction("m_anagf")->trigger();
        QCOMPARE(m->mdiArea()->subWindowList().size(), 2);
        QWidget* port = OpenRegisteredWindow(QStringLiteral("f_port"));
        QVERIFY(port);
        port->close();
        QTRY_COMPARE(m->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(m->mdiArea()->subWindowList().first()->widget()->objectName(), QStringLiteral("frmTitoli"));
        m->menuAction("m_aport")->trigger();
        QCOMPARE(m->mdiArea()->subWindowList().size(), 2);
    }

    // A modal window that deletes itself on closing, dialog or plain window.
    void selfDeletingModalWindows() {
        registerStandIns();
        WindowRegistry::registerWindow(QStringLiteral("f_setms"), [](QWidget* parent) {
            auto* d = new QDialog(parent);
            d->setAttribute(Qt::WA_DeleteOnClose);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
        QPointer<QWidget> plain;
        WindowRegistry::registerWindow(QStringLiteral("f_cha"), [&plain](QWidget*) {
            auto* w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);
            plain = w;
            QTimer::singleShot(0, w, [w]() {
                w->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            });
            return w;
        });
        frmMain* m = makeMain();
        m->menuAction("m_optims")->trigger();
        m->menuAction("m_key")->trigger();
        QVERIFY(plain.isNull());
    }

    void cyclicDownloadMirrorsTheButton() {
        registerStandIns();
        frmMain* m = makeMain();
        m->menuAction("m_cicla")->trigger();
        QVERIFY(m->menuAction("m_cicla")->isChecked());
        QVERIFY(m->toolbarButton("cicla")->isChecked());
        m->toolbarButton("cicla")->trigger();
        QVERIFY(!m->menuAction("m_cicla")->isChecked());
        QVERIFY(!m->toolbarButton("cicla")->isChecked());
    }

    void timerTicks() {
        registerStandIns();
        MManager::Download.MinutiIntAgg = 10;
        ScriptedClock& clock = home_->clock();
        const QDateTime start = clock.current;
        frmMain* m = makeMain();
        QCOMPARE(MManager::LastCyclicRun, start);
        QCOMPARE(m->panelText(4), start.toString("dd/MM/yy"));
        QCOMPARE(m->panelText(5), start.toString("hh:mm"));

        // Off: the interval still moves on, and nothing is fetched.
        clock.current = start.addSecs(11 * 60);
        m->timer1_Timer();
        QCOMPARE(MManager::LastCyclicRun, clock.current);
        QCOMPARE(m->panelText(5), clock.current.toString("hh:mm"));
        QVERIFY(seen.log.isEmpty());

        // On: the first download comes when the current interval ends, not at once.
        m->m_cicla_Click();
        clock.current = start.addSecs(15 * 60);
        m->timer1_Timer();
        QVERIFY(seen.log.isEmpty());
        clock.current = start.addSecs(22 * 60);
        m->timer1_Timer();
        QCOMPARE(seen.log, QStringList{"run:m_internet"});

        // Due inside a long operation: it waits for the first tick after it.
        MManager::Busy = true;
        clock.current = start.addSecs(33 * 60);
        m->timer1_Timer();
        clock.current = start.addSecs(33 * 60 + 5);
        m->timer1_Timer();
        QCOMPARE(seen.log.size(), 1);
        MManager::Busy = false;
        clock.current = start.addSecs(33 * 60 + 10);
        m->timer1_Timer();
        QCOMPARE(seen.log, (QStringList{"run:m_internet", "run:m_internet"}));
        // Menu work does not start inside a long operation either.
        MManager::Busy = true;
        m->menuAction("m_allinea")->trigger();
        QCOMPARE(seen.log.size(), 2);
        MManager::Busy = false;
    }

    void viewToggles() {
        frmMain* m = makeMain();
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        auto* pbar = m->findChild<QProgressBar*>("pbar1");
        QVERIFY(pbar->isVisible());
        m->menuAction("mnuViewToolbar")->trigger();
        QVERIFY(!m->toolBar()->isVisible());
        QVERIFY(!pbar->isVisible());
        QVERIFY(!m->menuAction("mnuViewToolbar")->isChecked());
        m->menuAction("mnuViewStatusBar")->trigger();
        QVERIFY(!m->statusBar()->isVisible());
        m->setStatusText("Importazione in corso");
        QCOMPARE(m->panelText(1), QStringLiteral("Importazione in corso"));
        m->menuAction("mnuViewToolbar")->trigger();
        m->menuAction("mnuViewStatusBar")->trigger();
        QVERIFY(m->toolBar()->isVisible());
        QVERIFY(pbar->isVisible());
        QVERIFY(m->statusBar()->isVisible());
        QVERIFY(m->menuAction("mnuViewStatusBar")->isChecked());
    }

    void statusPanels() {
        MManager::ActivePortfolioRN = 4;
        MManager::ActivePortfolioName = "Pensione";
        MManager::ActivePortfolioManager = "Rossi";
        frmMain* m = makeMain();
        // No portfolio is active at start, whatever the state says.
        QCOMPARE(m->panelText(1), QStringLiteral("Nessun Portafoglio Attivo."));
        QCOMPARE(m->panelText(2), QString());
        QCOMPARE(m->panelText(3), QStringLiteral("BLOC MAIUSC"));
        QCOMPARE(m->progress(), 0);

        const auto panel = [m](int i) { return m->findChild<QLabel*>(QStringLiteral("sbPanel%1").arg(i)); };
        const auto whole = [&panel](int i) { return panel(i)->width() >= panel(i)->sizeHint().width(); };
        // At the first start's size the design widths hold, and panel 1 gives way first.
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        QCOMPARE(m->size(), QSize(m->menuBar()->sizeHint().width(), 6500 / 15));
        QVERIFY(panel(1)->width() >= 1440 / 15);
        QCOMPARE(panel(2)->width(), 1500 / 15);
        QVERIFY(panel(4)->width() >= 1100 / 15);
        QVERIFY(panel(5)->width() >= 900 / 15);
        for (int i : {3, 4, 5})
            QVERIFY2(whole(i), qPrintable(panel(i)->text()));
        // As wide as a maximised frame on a 1600-pixel screen: every panel shows its whole text.
        m->resize(1600, 950);
        QTRY_COMPARE(m->width(), 1600);
        QTRY_VERIFY(whole(1));
        for (int i = 1; i <= 5; ++i)
            QVERIFY2(whole(i), qPrintable(panel(i)->text()));
    }

    void windowArrangement() {
        registerStandIns();
        frmMain* m = makeMain();
        m->resize(900, 700);
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        for (const char* e : {"m_aport", "m_anagf", "m_grid"})
            m->menuAction(e)->trigger();
        const QList<QMdiSubWindow*> subs = m->mdiArea()->subWindowList();
        QCOMPARE(subs.size(), 3);
        const QRect area = m->mdiArea()->viewport()->rect();
        m->menuAction("mnuWindowTileHorizontal")->trigger();
        for (QMdiSubWindow* s : subs)
            QCOMPARE(s->width(), area.width());
        QCOMPARE(subs[1]->y(), subs[0]->y() + subs[0]->height());
        m->toolbarButton("vert")->trigger();
        for (QMdiSubWindow* s : subs)
            QCOMPARE(s->height(), area.height());
        QCOMPARE(subs[1]->x(), subs[0]->x() + subs[0]->width());
        m->toolbarButton("casc")->trigger();
        QVERIFY(subs[1]->pos() != subs[0]->pos());
        subs[0]->showMinimized();
        subs[2]->showMinimized();
        m->menuAction("mnuWindowArrangeIcons")->trigger();
        QCOMPARE(subs[0]->pos(), QPoint(0, area.height() - subs[0]->height()));
        QCOMPARE(subs[2]->pos(), QPoint(subs[0]->width(), area.height() - subs[2]->height()));
    }

    void documents() {
        frmMain* m = makeMain();
        const QString folder = home_->path() + "Documenti/";
        QVERIFY(QFile::exists(folder + "index.htm"));
        QFile pdf(folder + "VelantisV7.pdf");
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(pdf.size() > 2000);
        QVERIFY(home_->shell().opened.isEmpty()); // FlagIntro off
        m->menuAction("m_infopr")->trigger();
        m->m_manpdf_Click();
        m->toolbarButton("aiuto")->trigger();
        QCOMPARE(home_->shell().opened, (QList<QUrl>{QUrl::fromLocalFile(folder + "index.htm"),
                                                     QUrl::fromLocalFile(folder + "VelantisV7.pdf"),
                                                     QUrl::fromLocalFile(folder + "index.htm")}));
        delete main_;
        MManager::HelpLevels.FlagIntro = true;
        makeMain();
        QCOMPARE(home_->shell().opened.size(), 4);
        QCOMPARE(home_->shell().opened.last(), QUrl::fromLocalFile(folder + "index.htm"));
    }

    // A document or an address the desktop cannot open, or a document that is gone, is named; on a
    // desktop without its opener, the program's own shell names the missing program, not the file.
    void failedOpensAreReported_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("desktop"); // "gone": the manual removed; "failing": the opener
                                              // fails; "bare": the real shell on a PATH without opener
        QTest::addColumn<QString>("message");
        const QString doc = QStringLiteral("Errore: Impossibile aprire il file %1Documenti/");
        const QString missing = QStringLiteral(" manca il programma xdg-open (pacchetto xdg-utils), con cui il "
                                               "desktop apre file e indirizzi.");
        const QString address = QStringLiteral("https://data.example.org/metastock/completa-6-mesi.zip");
        QTest::newRow("F1, no opener") << "m_infopr" << "bare"
                                       << "Errore: Per aprire %1Documenti/index.htm" + missing;
        QTest::newRow("F2, no opener") << "m_manpdf" << "bare"
                                       << "Errore: Per aprire %1Documenti/VelantisV7.pdf" + missing;
        QTest::newRow("MetaStock download, no opener") << "m_banca" << "bare"
                                                       << "Errore: Per aprire " + address + missing;
        QTest::newRow("F2, manual gone") << "m_manpdf" << "gone" << doc + "VelantisV7.pdf";
        QTest::newRow("F1, opener fails") << "m_infopr" << "failing" << doc + "index.htm";
        QTest::newRow("MetaStock download, opener fails")
            << "m_banca" << "failing" << "Errore: Impossibile aprire l'indirizzo " + address;
    }
    void failedOpensAreReported() {
        QFETCH(QString, entry);
        QFETCH(QString, desktop);
        QFETCH(QString, message);
        frmMain* m = makeMain();
        QTemporaryDir emptyFolder;
        const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER"), defaultBrowser = qgetenv("DEFAULT_BROWSER");
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            if (!browser.isEmpty())
                qputenv("BROWSER", browser);
            if (!defaultBrowser.isEmpty())
                qputenv("DEFAULT_BROWSER", defaultBrowser);
        });
        if (desktop == QLatin1String("gone")) {
            QVERIFY(QFile::remove(home_->path() + "Documenti/VelantisV7.pdf"));
        } else if (desktop == QLatin1String("failing")) {
            Seams::setShell(std::make_unique<NoOpenerShell>());
        } else {
            // Nothing to open with: no xdg-open, no browser by name or by variable.
            qputenv("PATH", QFile::encodeName(emptyFolder.path()));
            qunsetenv("BROWSER");
            qunsetenv("DEFAULT_BROWSER");
            Seams::setShell(std::make_unique<DesktopShell>());
        }
        home_->dialogs().expectMessage(QMessageBox::Ok);
        m->menuAction(entry)->trigger();
        QCOMPARE(home_->dialogs().shown.size(), 1);
        QCOMPARE(home_->dialogs().shown.first().text, message.arg(home_->path()));
        QCOMPARE(home_->dialogs().shown.first().icon, Dialogs::Icon::Critical);
    }

    // A start that ends on a database it cannot open ends the process with a failure status.
    void failedStartExitStatus() {
        CloseDatabases();
        QFile f(home_->path() + QStringLiteral("VlxDati.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(4096, 'x'));
        f.close();
        home_->dialogs().expectMessage(QMessageBox::Ok);
        QCOMPARE(RunProgram(), ExitStartFailed);
        QVERIFY(ExitStartFailed != 0);
        QVERIFY(!MManager::MainForm);
    }

    void positionDefaultsAndStore() {
        frmMain* m = makeMain();
        QCOMPARE(m->pos(), QPoint(1000 / 15, 1000 / 15));
        // The stored default is narrower than the menu bar, which would hide its last menus.
        QVERIFY(m->menuBar()->sizeHint().width() > 6500 / 15);
        QCOMPARE(m->size(), QSize(m->menuBar()->sizeHint().width(), 6500 / 15));
        m->show();
        for (QAction* a : m->menuBar()->actions())
            QVERIFY2(!m->menuBar()->actionGeometry(a).isEmpty() &&
                         m->menuBar()->actionGeometry(a).right() < m->menuBar()->width(),
                     qPrintable(a->text()));
        m->move(150, 120);
        m->resize(700, 450); // wider than the menu bar: kept as it is
        QVERIFY(m->close());
        main_ = nullptr; // deleted on close
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings store = positionStore();
        QCOMPARE(store.value("Settings/MainLeft").toString(), QStringLiteral("2250"));
        QCOMPARE(store.value("Settings/MainTop").toString(), QStringLiteral("1800"));
        QCOMPARE(store.value("Settings/MainWidth").toString(), QStringLiteral("10500"));
        QCOMPARE(store.value("Settings/MainHeight").toString(), QStringLiteral("6750"));
        // Private to the user, as every file the program writes.
        QCOMPARE(QFileInfo(store.fileName()).permissions() & 0x0077, QFileDevice::Permissions{});
        // Both databases were closed by the unload.
        QVERIFY(!QSqlDatabase::contains(kDataConnection) || !DataDatabase().isOpen());

        // A value that is not a number leaves that coordinate alone.
        store.setValue("Settings/MainTop", "alto");
        store.sync();
        QVERIFY(home_->openDatabases());
        m = makeMain();
        QCOMPARE(m->x(), 150);
        QCOMPARE(m->size(), QSize(700, 450));
    }

    // Widened to its menu bar near the screen's right edge, the window moves left to stay on it.
    void widenedWindowStaysOnTheScreen() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QSettings store = positionStore();
        store.setValue("Settings/MainLeft", QString::number((screen.right() - 100) * 15));
        store.setValue("Settings/MainTop", "1500");
        store.setValue("Settings/MainWidth", "1500");
        store.sync();
        frmMain* m = makeMain();
        QCOMPARE(m->width(), std::min(m->menuBar()->sizeHint().width(), screen.width()));
        QCOMPARE(m->x() + m->width(), screen.right() + 1);
        QCOMPARE(m->y(), 100);
    }

    void minimisedExitKeepsThePosition() {
        QSettings store = positionStore();
        store.setValue("Settings/MainLeft", "3000");
        store.sync();
        frmMain* m = makeMain();
        m->show();
        m->showMinimized();
        QVERIFY(m->close());
        main_ = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings after = positionStore();
        QCOMPARE(after.value("Settings/MainLeft").toString(), QStringLiteral("3000"));
        QVERIFY(!after.contains("Settings/MainWidth"));
    }

    // Closing the frame closes the child windows first (databases still open), then
    // ends the program, also with a window outside the frame still loaded.
    void closingEndsTheProgram() {
        registerStandIns();
        seen.chooserAnswer = 9;
        frmMain* m = makeMain();
        m->show();
        m->menuAction("m_aport")->trigger();
        m->menuAction("m_antat")->trigger(); // the advanced chart, outside the frame
        auto* hidden = new QWidget;          // a hidden picker
        hidden->setObjectName("f_grafse");   // cleaned up with the chart
        const int code = runUntilTheProgramEnds([m]() { m->mnuFileExit_Click(); });
        QCOMPARE(code, 0);
        QVERIFY(seen.log.contains("closed:f_port"));
        QVERIFY(seen.dataOpenAtChildClose);
        QVERIFY(!DataDatabase().isOpen());
        delete hidden;
    }

    // An exit let through by a long operation's event loop waits for the operation to end.
    void closingWaitsForTheLongOperation() {
        registerStandIns();
        frmMain* m = makeMain();
        bool openAfterExit = false;
        WindowRegistry::registerCommand(QStringLiteral("m_allinea"), [m, &openAfterExit]() {
            BusyScope busy(QStringLiteral("Aggiornamento ..."));
            m->mnuFileExit_Click();
            QCoreApplication::processEvents();
            openAfterExit = DataDatabase().isOpen() && m->isVisible();
        });
        m->show();
        const int code = runUntilTheProgramEnds([m]() { m->m_allinea_Click(); });
        QVERIFY(openAfterExit);
        QCOMPARE(code, 0);
        QVERIFY(!DataDatabase().isOpen());
    }

    // The program as started: caption, menus, toolbar and status bar on screen.
    void startedOffscreen() {
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        main_ = qobject_cast<frmMain*>(MManager::MainForm->widget());
        QVERIFY(main_);
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        QCOMPARE(main_->windowTitle(), QStringLiteral("Velantis  v7"));
        QCOMPARE(main_->menuBar()->actions().size(), 11);
        QVERIFY(main_->toolBar()->isVisible());
        QVERIFY(main_->statusBar()->isVisible());
        const QImage shot = main_->grab().toImage();
        QVERIFY(!shot.isNull() && shot.width() > 100);
        QCOMPARE(main_->panelText(1), QStringLiteral("Nessun Portafoglio Attivo."));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
