#include "mainwindow/frmmain.h"
#include "core/activeportfolio.h"
#include "core/datawork.h"
#include "core/capslock.h"
#include "core/childwindow.h"
#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/files.h"
#include "core/frmabout.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/pictures.h"
#include "core/productinfo.h"
#include "core/quotechanges.h"
#include "core/seams.h"
#include "core/settingsfile.h"
#include "core/windowregistry.h"
#include "mainwindow/childmnemonics.h"
#include "mainwindow/documents.h"
#include "mainwindow/menukeys.h"
#include "mainwindow/modalkeys.h"
#include "mainwindow/menutree.h"
#include "mainwindow/normalplace.h"
#include "mainwindow/toolbarpanel.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

using MainMenu::Entry;
using MainMenu::Kind;
using MainMenu::Run;

namespace {
constexpr int kTwipsPerPixel = 15;
// The bar counts in tenths of a percent: at the largest archives a long step moves it between two
// whole percents, many times a second.
constexpr int kBarSteps = 1000;

// The chart and start-up settings go back into the settings file at exit; a file that could not
// be written is named before the program ends, since the changes of this run are lost.
void WriteSettingsOnExit() {
    if (const Result r = MManager::WriteIniSettings(); !r)
        ShowError(r.error());
}


// The frame's progress bar. Busy (its range 0 to 0) it is animated by the style, with an animation
// that asks the bar to repaint for each of its frames (QEvent::StyleAnimationUpdate) until the style
// stops it. Fusion stops it only while it paints the filled part of a bar out of the busy state, so a
// bar put back at its start (0, as the idle bar stands) kept the animation: the bar painted some 60
// times a second for as long as the program ran, with nothing changing on screen. Out of the busy
// state the bar takes no frame of an animation, and Qt ends a style animation whose frame its widget
// does not take, as it does for a hidden widget's; the next busy state starts one anew.
class FrameProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    bool busy() const { return minimum() == 0 && maximum() == 0; }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::StyleAnimationUpdate && !busy()) {
            e->ignore();
            return true;
        }
        return QProgressBar::event(e);
    }
};

// A panel at least its design width (twips) and never narrower than its text.
void fitPanel(QLabel* panel, int twips) {
    panel->setMinimumWidth(qMax(twips / kTwipsPerPixel, panel->sizeHint().width()));
}

// The first panel shows its text whole where the status bar is short of room: the empty second
// panel gives up its width first (the others show the caps lock, the date and the time).
class StatusRoom : public QObject {
public:
    StatusRoom(QLabel* first, QLabel* spare, int spareWidth)
        : QObject(first), first_(first), spare_(spare), spareWidth_(spareWidth) {
        first->installEventFilter(this);
    }
    void fit() {
        const int spacing = 6; // the status bar's own between its panels
        const int room = first_->width() + (spare_->isHidden() ? 0 : spare_->width() + spacing);
        const int width = std::clamp(room - first_->sizeHint().width() - spacing, 0, spareWidth_);
        if (width < kLeast) { // a sliver would only look like a stray frame
            spare_->hide();
        } else {
            spare_->setFixedWidth(width);
            spare_->show();
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    static constexpr int kLeast = 16;
    QLabel* first_;
    QLabel* spare_;
    int spareWidth_;
};

// The child in front going (closed, or hidden), the one used before it comes forward, as the desktop
// brings its windows. Qt would hand the focus on along the frame's focus chain as the child hides, which
// makes the oldest child active, before the area picks one of its own.
class UsedBeforeInFront : public QObject {
public:
    UsedBeforeInFront(QMdiArea* area, QMdiSubWindow* sub) : QObject(sub), area_(area), sub_(sub) {
        sub->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Only the child itself hidden: the frame minimised or hidden hides it too, and keeps it in front.
        if (watched != sub_ || e->type() != QEvent::Hide || !sub_->isHidden() || area_->activeSubWindow() != sub_)
            return false;
        const QList<QMdiSubWindow*> used = area_->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = used.crbegin(); it != used.crend(); ++it)
            if (*it != sub_ && (*it)->isVisible()) {
                area_->setActiveSubWindow(*it);
                break;
            }
        return false;
    }

private:
    QMdiArea* area_;
    QMdiSubWindow* sub_;
};

// True when the menu holds an enabled entry, also inside one of its submenus.
bool anyEntryEnabled(const QMenu* menu) {
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (const QMenu* sub = a->menu()) {
            if (anyEntryEnabled(sub))
                return true;
        } else if (a->isEnabled()) {
            return true;
        }
    }
    return false;
}
} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setBackground(palette().brush(QPalette::Dark));
    // A child larger than the frame scrolls into view.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The order the children were used in, which a child closed goes back along (UsedBeforeInFront).
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdi_);
    new ChildMnemonics(mdi_);
    new MenuKeysFirst(this);
    new ModalBoxTakesKeys(this); // after the filters above: it sees keys first

    buildMenus();
    buildToolbar();
    buildStatusBar();
    // The active portfolio as this copy stores it, whichever window stored it.
    FollowRowChanges(this, {QStringLiteral("Portafogli")}, ShowActivePortfolioAsStored);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("timer1"));
    timer1_->setInterval(5000);
    connect(timer1_, &QTimer::timeout, this, &frmMain::timer1_Timer);

    // Other code calls the handlers by name, as it would call this window's own.
    QPointer<frmMain> self(this);
    for (const Entry& e : MainMenu::Entries()) {
        if (e.kind != Kind::Command)
            continue;
        const QString name = QString::fromLatin1(e.name);
        WindowRegistry::registerCommand(name + QStringLiteral("_Click"), [self, name]() {
            if (self)
                self->Click(name);
        });
    }

    RefreshCommands();
    MDIForm_Load();
}

frmMain::~frmMain() {
    if (MManager::MainForm == this)
        MManager::MainForm = nullptr;
}

void frmMain::buildMenus() {
    QList<QMenu*> stack;
    for (const Entry& e : MainMenu::Entries()) {
        switch (e.kind) {
        case Kind::Menu: {
            const QString caption = QString::fromUtf8(e.caption);
            QMenu* m = stack.isEmpty() ? menuBar()->addMenu(caption) : stack.last()->addMenu(caption);
            m->setObjectName(QString::fromLatin1(e.name));
            m->menuAction()->setObjectName(QString::fromLatin1(e.name));
            if (stack.isEmpty())
                connect(m, &QMenu::aboutToShow, this, &frmMain::RefreshCommands);
            else
                submenus_.append(m);
            stack.append(m);
            break;
        }
        case Kind::EndMenu:
            stack.removeLast();
            break;
        case Kind::Separator:
            stack.last()->addSeparator();
            break;
        case Kind::Command: {
            QAction* a = stack.last()->addAction(QString::fromUtf8(e.caption));
            const QString name = QString::fromLatin1(e.name);
            a->setObjectName(name);
            if (e.shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            const bool checkable =
                e.run == Run::Cyclic || e.run == Run::ViewToolbar || e.run == Run::ViewStatusBar;
            if (checkable) {
                a->setCheckable(true);
                a->setChecked(e.run != Run::Cyclic); // the view entries start checked
            }
            connect(a, &QAction::triggered, this, [this, a, name, checkable]() {
                // The check mark is the handler's to set, after its tip gate.
                if (checkable)
                    a->setChecked(!a->isChecked());
                Click(name);
            });
            actions_.insert(name, a);
            break;
        }
        }
    }
    windowMenu_ = findChild<QMenu*>(QStringLiteral("mnuWindow"));
    connect(windowMenu_, &QMenu::aboutToShow, this, &frmMain::fillWindowList);
}

void frmMain::buildToolbar() {
    tbToolBar_ = addToolBar(QStringLiteral("tbToolBar"));
    tbToolBar_->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar_->setMovable(false);
    tbToolBar_->setFloatable(false);
    tbToolBar_->setIconSize(QSize(16, 16));
    MakeToolbarFlat(tbToolBar_);
    auto* panel = new ToolbarPanel(tbToolBar_);
    for (const MainMenu::ToolbarButton& b : MainMenu::Toolbar()) {
        if (!b.key) {
            panel->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        if (!b.entry) {
            // The placeholder carries the progress bar (3315 x 255 twips).
            pbar1_ = new FrameProgressBar(panel);
            pbar1_->setObjectName(QStringLiteral("pbar1"));
            pbar1_->setRange(0, kBarSteps);
            pbar1_->setValue(0);
            pbar1_->setTextVisible(false);
            pbar1_->setFixedSize(3315 / kTwipsPerPixel, 255 / kTwipsPerPixel);
            panel->addItemWidget(pbar1_);
            continue;
        }
        auto* a = new QAction(ThemeIcon(b.icon), QString::fromUtf8(b.tooltip), this);
        a->setObjectName(QStringLiteral("tbToolBar_") + key);
        a->setToolTip(QString::fromUtf8(b.tooltip));
        a->setCheckable(b.check);
        connect(a, &QAction::triggered, this, [this, a, key]() {
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            tbToolBar_ButtonClick(key);
        });
        panel->addButton(a);
        buttons_.insert(key, a);
    }
    tbToolBar_->addWidget(panel);
}

void frmMain::buildStatusBar() {
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("sbStatusBar"));
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(sb);
        panels_[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
    }
    panels_[0]->setText(QStringLiteral("Status"));
    panels_[0]->setToolTip(QStringLiteral("Barra di Stato"));
    // Panel 1 takes the free width; below its least width the frame cuts it, not the others.
    panels_[0]->setMinimumWidth(1440 / kTwipsPerPixel);
    panels_[1]->setFixedWidth(1500 / kTwipsPerPixel);
    // The caps-lock panel is lit while the key is locked, as the X server's indicator tells; where
    // the window system cannot tell, it shows its text as an inactive panel.
    panels_[2]->setText(QStringLiteral("BLOC MAIUSC"));
    panels_[2]->setEnabled(false);
    fitPanel(panels_[2], 0);
    if (const std::optional<bool> caps = CapsLockState()) {
        panels_[2]->setEnabled(*caps);
        capsLockTimer_ = new QTimer(this);
        capsLockTimer_->setObjectName(QStringLiteral("capsLockTimer"));
        capsLockTimer_->setInterval(250);
        connect(capsLockTimer_, &QTimer::timeout, this, [this] {
            if (const std::optional<bool> now = CapsLockState())
                panels_[2]->setEnabled(*now);
        });
        capsLockTimer_->start();
    }
    panels_[3]->setToolTip(QStringLiteral("Data"));
    panels_[3]->setAlignment(Qt::AlignCenter);
    panels_[3]->setText(QStringLiteral("00/00/00")); // as wide as any date it shows
    fitPanel(panels_[3], 1100);
    panels_[4]->setToolTip(QStringLiteral("Ora"));
    panels_[4]->setAlignment(Qt::AlignCenter);
    panels_[4]->setText(QStringLiteral("00:00"));
    fitPanel(panels_[4], 900);
    sb->addWidget(panels_[0], 1);
    for (int i = 1; i < 5; ++i)
        sb->addPermanentWidget(panels_[i]);
    statusRoom_ = new StatusRoom(panels_[0], panels_[1], 1500 / kTwipsPerPixel);
}

void frmMain::MDIForm_Load() {
    ReadPosition();
    panels_[0]->setText(QStringLiteral("Nessun Portafoglio Attivo."));
    const QDateTime now = Seams::clock().now();
    panels_[3]->setText(now.toString(QStringLiteral("dd/MM/yy")));
    panels_[4]->setText(now.toString(QStringLiteral("hh:mm")));
    pbar1_->setValue(0);
    MManager::LastCyclicRun = now;
    if (!MManager::AppFolder.isEmpty()) {
        InstallDocuments(MManager::AppFolder);
        if (MManager::HelpLevels.FlagIntro)
            openDocument(QStringLiteral("index.htm"));
    }
    timer1_->start();
}

void frmMain::ReadPosition() {
    QSettings store = UserSettingsStore(); // the window position, per user
    store.beginGroup(QStringLiteral("Settings"));
    const auto read = [&store](const char* name, int fallback, int current) {
        const QVariant v = store.value(QLatin1String(name));
        if (!v.isValid())
            return fallback / kTwipsPerPixel;
        bool ok = false;
        const double twips = v.toString().trimmed().toDouble(&ok);
        return ok ? static_cast<int>(twips / kTwipsPerPixel) : current; // unreadable: left as it is
    };
    const int left = read("MainLeft", 1000, x());
    const int top = read("MainTop", 1000, y());
    move(left, top);
    const int w = read("MainWidth", 6500, width());
    const int h = read("MainHeight", 6500, height());
    resize(std::max(w, menuBarWidth()), h);
    // Widened past the screen's right edge, the window moves left as far as it must.
    const QRect screen = this->screen()->availableGeometry();
    if (width() > w && x() + width() > screen.right() + 1)
        move(std::max(screen.left(), screen.right() + 1 - width()), y());
    normalPlace_ = new NormalPlace(this);
    // Closed maximised, it opens maximised, its normal place kept for when it is restored.
    if (store.value(QStringLiteral("MainMaximized")).toString().trimmed() == QLatin1String("1"))
        setWindowState(windowState() | Qt::WindowMaximized);
}

int frmMain::menuBarWidth() const {
    // A menu bar does not wrap: narrower, it hides its last menus behind a chevron. The screen
    // is the limit.
    return std::min(menuBar()->sizeHint().width(), screen()->availableGeometry().width());
}

void frmMain::StorePosition() {
    QSettings store = UserSettingsStore(); // the window position, per user
    store.beginGroup(QStringLiteral("Settings"));
    // A maximised window's own bounds are the screen's; its normal place is stored instead.
    const bool maximised = isMaximized() || isFullScreen();
    const QRect place = maximised ? normalPlace_->place() : QRect(pos(), size());
    store.setValue(QStringLiteral("MainLeft"), QString::number(place.x() * kTwipsPerPixel));
    store.setValue(QStringLiteral("MainTop"), QString::number(place.y() * kTwipsPerPixel));
    store.setValue(QStringLiteral("MainWidth"), QString::number(place.width() * kTwipsPerPixel));
    store.setValue(QStringLiteral("MainHeight"), QString::number(place.height() * kTwipsPerPixel));
    store.setValue(QStringLiteral("MainMaximized"), QLatin1String(maximised ? "1" : "0"));
    // The store is the user's alone, like every file the program writes; a link is left as it is.
    (void)CreatePrivateFolder(QFileInfo(store.fileName()).path());
    store.sync();
    if (const QFileInfo file(store.fileName()); file.isFile() && !file.isSymLink())
        QFile::setPermissions(file.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        event->accept();
        return;
    }
    if (MManager::Busy || entriesRunning_ > 0 || DataWorkOpen() || InsideWorkTurn()) {
        // Closing now would close the databases under the running operation (a command, a
        // transaction, a statement waiting for another copy's lock) and lose its work: the frame
        // closes as soon as the operation and the command around it have ended.
        event->ignore();
        if (!closeWhenIdle_) {
            closeWhenIdle_ = new QTimer(this);
            closeWhenIdle_->setInterval(100);
            connect(closeWhenIdle_, &QTimer::timeout, this, [this]() {
                if (commandRunning())
                    return;
                closeWhenIdle_->deleteLater();
                closeWhenIdle_ = nullptr;
                close();
            });
            closeWhenIdle_->start();
        }
        return;
    }
    // Child windows first, while the databases are still open for their own unload, in the order
    // they were opened. The first that refuses to close (what it holds is not given up) ends the
    // frame's close there: the others stay open as they are, and none asks or waits in vain.
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        children << sub;
    for (const QPointer<QMdiSubWindow>& sub : children) {
        if (sub && !sub->close()) {
            event->ignore();
            return;
        }
    }
    if (!CloseRegisteredWindows()) {
        event->ignore(); // a window of its own refused to close: what it holds is not given up
        return;
    }
    // The closed windows and the kept chooser go now, with their queries: a query still alive
    // when its connection closes stops working and is reported.
    DiscardSecurityChooser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MDIForm_Unload();
    event->accept();
    // The program ends here, also when a window outside the frame is still loaded.
    QCoreApplication::quit();
}

void frmMain::MDIForm_Unload() {
    unloaded_ = true;
    timer1_->stop();
    CloseDatabases();
    WriteSettingsOnExit();
    if (isMinimized())
        return; // the stored position keeps its previous values
    StorePosition();
}

void frmMain::setStatusText(const QString& text) {
    panels_[0]->setText(text);
    // Laid out now: a long step repaints the panel at once, before the event loop would.
    static_cast<StatusRoom*>(statusRoom_)->fit();
    if (QLayout* layout = statusBar()->layout())
        layout->activate();
}
QString frmMain::statusText() const {
    return panels_[0]->text();
}
void frmMain::setProgress(int value) {
    setProgressOf(value, 100);
}
void frmMain::setProgressOf(qint64 done, qint64 total) {
    ++progressSets_;
    if (pbar1_->maximum() == 0)
        pbar1_->setRange(0, kBarSteps); // out of the busy state
    total = qMax<qint64>(total, 1);
    pbar1_->setValue(int(kBarSteps * qBound<qint64>(0, done, total) / total));
}
void frmMain::setProgressBusy() {
    ++progressSets_;
    pbar1_->setRange(0, 0);
}
bool frmMain::progressBusy() const {
    return static_cast<const FrameProgressBar*>(pbar1_)->busy();
}
int frmMain::progress() const {
    return pbar1_->value() * 100 / kBarSteps;
}
void frmMain::repaintStatus() {
    panels_[0]->repaint();
    pbar1_->repaint();
}

void frmMain::addChildWindow(QWidget* window) {
    QMdiSubWindow* sub = mdi_->addSubWindow(window, ChildFrameFlags(window));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    PressTitleBarWherePointed(sub);
    CloseWithCtrlF4(sub);
    new UsedBeforeInFront(mdi_, sub);
    // A window that closes itself (its own "&Chiudi") takes its frame with it; queued, so a frame
    // that is itself closing and deleting its window is not closed twice.
    connect(window, &QObject::destroyed, sub, &QMdiSubWindow::close, Qt::QueuedConnection);
    sub->show();
    // Placed by the area, a child larger than the frame can start above or left of it.
    FitChildInFrame(window, window->size());
}

bool frmMain::activateChildWindow(QWidget* window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub || !mdi_->subWindowList().contains(sub))
        return false;
    if (sub->isMinimized())
        sub->showNormal();
    mdi_->setActiveSubWindow(sub);
    return true;
}

QPrinter* frmMain::printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return printer_.get();
}

QString frmMain::panelText(int panel) const {
    return panel >= 1 && panel <= 5 ? panels_[panel - 1]->text() : QString();
}

QAction* frmMain::menuAction(const QString& entry) const {
    return actions_.value(entry);
}
QAction* frmMain::toolbarButton(const QString& key) const {
    return buttons_.value(key);
}

bool frmMain::entryAvailable(const Entry& e) const {
    if (e.pick && !WindowRegistry::hasWindow(QLatin1String(Names::SecurityChooser)))
        return false;
    switch (e.run) {
    case Run::Work:
        return WindowRegistry::hasCommand(QString::fromLatin1(e.name));
    case Run::Window:
        return WindowRegistry::hasWindow(QString::fromLatin1(e.window));
    case Run::Cyclic:
        return WindowRegistry::hasCommand(QLatin1String(Names::DownloadWork));
    default:
        return true;
    }
}

void frmMain::RefreshCommands() {
    for (const Entry& e : MainMenu::Entries())
        if (e.kind == Kind::Command)
            actions_.value(QString::fromLatin1(e.name))->setEnabled(entryAvailable(e));
    for (const MainMenu::ToolbarButton& b : MainMenu::Toolbar())
        if (b.key && b.entry)
            buttons_.value(QString::fromLatin1(b.key))
                ->setEnabled(actions_.value(QString::fromLatin1(b.entry))->isEnabled());
    // A submenu with nothing to run inside is disabled like an entry.
    for (QMenu* m : std::as_const(submenus_))
        m->menuAction()->setEnabled(anyEntryEnabled(m));
}

void frmMain::tbToolBar_ButtonClick(const QString& key) {
    for (const MainMenu::ToolbarButton& b : MainMenu::Toolbar())
        if (b.key && b.entry && key == QLatin1String(b.key)) {
            Click(QString::fromLatin1(b.entry));
            return;
        }
    // Any other key (the placeholder) does nothing.
}

bool frmMain::commandRunning() const {
    // A message shown once the operation has ended belongs to it too.
    return DataWorkOpen() || entriesRunning_ > 0 || QApplication::activeModalWidget();
}

void frmMain::Click(const QString& entry) {
    const Entry* e = MainMenu::FindEntry(entry.toLatin1().constData());
    if (!e || !entryAvailable(*e))
        return;
    // Nothing starts inside a long operation, not even its tip: it would open over the running
    // work, or work inside its transaction. Refused now, it does not run later either. The exit
    // is a close of the window, which waits for the operation's end.
    if (MManager::Busy && e->run != Run::Exit) {
        Seams::sound().beep();
        return;
    }
    if (e->level != 0 && ShowCommandTip(e->level, QString::fromLatin1(e->id)) != -1)
        return;
    runEntry(*e);
}

bool frmMain::portfolioGuard(const Entry& e) {
    if (e.guard == MainMenu::Guard::None)
        return true;
    bool listRefused = false;
    // A portfolio another copy deleted is no longer active: the command asks for one as when none is,
    // rather than walking its questions to a refusal or opening the portfolio's windows empty.
    if (const std::optional<QString> gone = ForgetGoneActivePortfolio())
        ShowInformation(ActivePortfolioGoneText(*gone));
    if (MManager::ActivePortfolioRN == 0)
        ExecRegisteredWindow(QLatin1String(Names::PortfolioOpener), this, &listRefused);
    if (MManager::ActivePortfolioRN != 0)
        return true;
    if (listRefused)
        return false; // why was said already: the list could not be read
    if (e.guard == MainMenu::Guard::PortfolioRefuse)
        ShowRefusal(QStringLiteral("Accesso non consentito, Prima è necessario aprire un Portafoglio."));
    return false;
}

bool frmMain::pickSecurity() {
    MManager::ChooserCallerCode = 0; // a plain pick, whatever an earlier use asked
    return ShowSecurityChooser(this) != 0;
}

void frmMain::openDocument(const QString& file) {
    OpenInDesktop(QUrl::fromLocalFile(MManager::AppFolder + QStringLiteral("Documenti/") + file));
}

void frmMain::runEntry(const Entry& e) {
    const QString name = QString::fromLatin1(e.name);
    if (e.run == Run::Work || e.run == Run::Window) {
        QScopedValueRollback<int> running(entriesRunning_, entriesRunning_ + 1);
        if (!portfolioGuard(e))
            return;
        if (e.question && !ConfirmDefaultYes(QString::fromUtf8(e.question)))
            return;
        if (e.pick && !pickSecurity())
            return;
        if (e.request == MainMenu::Request::ChartDialogMode)
            MManager::ChartDialogMode = e.param;
        else if (e.request == MainMenu::Request::ChooserCallerCode)
            MManager::ChooserCallerCode = e.param;
        if (e.run == Run::Work)
            WindowRegistry::runCommand(name);
        else if (qstrcmp(e.window, Names::SecurityChooser) == 0)
            ShowSecurityChooser(this); // the chooser acts for the entry through its caller code
        else
            ExecRegisteredWindow(QString::fromLatin1(e.window), this);
        return;
    }
    switch (e.run) {
    case Run::Cyclic: {
        QAction* a = actions_.value(name);
        a->setChecked(!a->isChecked());
        buttons_.value(QStringLiteral("cicla"))->setChecked(a->isChecked());
        break;
    }
    case Run::Document:
        openDocument(QString::fromLatin1(e.window));
        break;
    case Run::OutsideUrl:
        OpenInDesktop(QUrl(QString::fromUtf8(e.param == 1 ? ProductInfo::FreeDatabaseUrl : ProductInfo::FreeTrialUrl)));
        break;
    case Run::Exit:
        close();
        break;
    case Run::ViewToolbar:
    case Run::ViewStatusBar: {
        QAction* a = actions_.value(name);
        QWidget* bar = e.run == Run::ViewToolbar ? static_cast<QWidget*>(tbToolBar_) : statusBar();
        bar->setVisible(!a->isChecked());
        a->setChecked(!a->isChecked());
        break;
    }
    case Run::Arrange:
        arrange(e.param);
        break;
    default:
        break;
    }
}

void frmMain::arrange(int how) {
    if (how == 0) {
        mdi_->cascadeSubWindows();
        return;
    }
    const QRect area = mdi_->viewport()->rect();
    QList<QMdiSubWindow*> open, minimised;
    for (QMdiSubWindow* s : mdi_->subWindowList()) {
        if (!s->isVisible())
            continue;
        (s->isMinimized() ? minimised : open).append(s);
    }
    if (how == 3) {
        // Minimised windows side by side along the bottom edge, from the left.
        int left = 0;
        for (QMdiSubWindow* s : std::as_const(minimised)) {
            const QSize size = s->size();
            s->move(left, area.height() - size.height());
            left += size.width();
        }
        return;
    }
    if (open.isEmpty())
        return;
    const int n = static_cast<int>(open.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* s = open.at(i);
        if (s->isMaximized())
            s->showNormal();
        if (how == 1) { // one above the other, each the full width
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            s->setGeometry(0, top, area.width(), bottom - top);
        } else { // side by side, each the full height
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            s->setGeometry(left, 0, right - left, area.height());
        }
    }
}

void frmMain::fillWindowList() {
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
    if (subs.isEmpty())
        return;
    windowListActions_.append(windowMenu_->addSeparator());
    int n = 0;
    for (QMdiSubWindow* s : subs) {
        ++n;
        const QString title = s->widget() ? s->widget()->windowTitle() : s->windowTitle();
        QAction* a = windowMenu_->addAction(
            (n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n)) + title);
        a->setCheckable(true);
        a->setChecked(s == mdi_->activeSubWindow());
        QPointer<QMdiSubWindow> target(s);
        connect(a, &QAction::triggered, this, [this, target]() {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            mdi_->setActiveSubWindow(target);
        });
        windowListActions_.append(a);
    }
}

void frmMain::timer1_Timer() {
    if (inTick_)
        return; // a tick inside the tick's own download (its tip window) starts nothing
    QScopedValueRollback<bool> tick(inTick_, true);
    const QDateTime now = Seams::clock().now();
    panels_[3]->setText(now.toString(QStringLiteral("dd/MM/yy")));
    panels_[4]->setText(now.toString(QStringLiteral("hh:mm")));

    // The interval moves on also while the cyclic download is off.
    const bool cyclic = actions_.value(QStringLiteral("m_cicla"))->isChecked();
    if (!MManager::LastCyclicRun.isValid() ||
        now > MManager::LastCyclicRun.addSecs(qint64(MManager::Download.MinutiIntAgg) * 60)) {
        MManager::LastCyclicRun = now;
        if (cyclic)
            downloadDue_ = true;
    }
    if (!cyclic) {
        downloadDue_ = false;
        return;
    }
    // A download that falls due inside other work waits for the first tick after it.
    if (downloadDue_ && !DataWorkOpen()) {
        downloadDue_ = false;
        m_internet_Click();
    }
}

void RegisterMainWindow() {
    WindowRegistry::registerWindow(QLatin1String(Names::MainWindow),
                                   [](QWidget* parent) { return new frmMain(parent); });
    WindowRegistry::registerWindow(QLatin1String(Names::AboutBox), [](QWidget* parent) { return new frmAbout(parent); });
}
