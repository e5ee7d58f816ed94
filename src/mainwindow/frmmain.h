#pragma once
// The multiple-document main window: menus, toolbar, status bar, timer, and
// the handlers of its commands. Windows and procedures of other subsystems are
// reached through the registry; an entry with nothing registered is disabled.

#include "core/mainform.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class NormalPlace;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPrinter;
class QProgressBar;
class QTimer;
class QToolBar;

namespace MainMenu {
struct Entry;
}

class frmMain : public QMainWindow, public MainFormHost {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    QWidget* widget() override { return this; }
    void setStatusText(const QString& text) override;
    QString statusText() const override;
    void setProgress(int value) override;
    int progress() const override;
    void setProgressBusy() override;
    bool progressBusy() const override;
    quint64 progressSets() const override { return progressSets_; }
    // The bar at `done` of `total` in its own finer steps, for a step where a whole percent would
    // hold it still for long at a large archive.
    void setProgressOf(qint64 done, qint64 total);
    void repaintStatus() override;
    void addChildWindow(QWidget* window) override;
    bool activateChildWindow(QWidget* window) override;
    // Made at its first use; tests may point it at a PDF file.
    QPrinter* printer() override;

    QMdiArea* mdiArea() const { return mdi_; }
    QToolBar* toolBar() const { return tbToolBar_; }
    // The text of status panel 1 to 5.
    QString panelText(int panel) const;
    // The menu entry's action, or the toolbar button of a key.
    QAction* menuAction(const QString& entry) const;
    QAction* toolbarButton(const QString& key) const;

    // Runs an entry's handler as its menu entry does (tip gate and guards included).
    void Click(const QString& entry);
    void m_internet_Click() { Click(QStringLiteral("m_internet")); }
    void m_internet2_Click() { Click(QStringLiteral("m_internet2")); }
    void m_cicla_Click() { Click(QStringLiteral("m_cicla")); }
    void m_allinea_Click() { Click(QStringLiteral("m_allinea")); }
    void m_manpdf_Click() { Click(QStringLiteral("m_manpdf")); }
    void mnuFileExit_Click() { Click(QStringLiteral("mnuFileExit")); }
    void tbToolBar_ButtonClick(const QString& key);
    void timer1_Timer();

    // Enables each entry and button by what the registry holds now.
    void RefreshCommands();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void MDIForm_Load();
    void MDIForm_Unload();
    void ReadPosition();
    int menuBarWidth() const;
    void StorePosition();
    void runEntry(const MainMenu::Entry& e);
    bool portfolioGuard(const MainMenu::Entry& e);
    bool pickSecurity();
    void openDocument(const QString& file);
    void arrange(int how);
    void fillWindowList();
    bool entryAvailable(const MainMenu::Entry& e) const;
    // True while a long operation, a command of the menus or a modal window is under way.
    bool commandRunning() const;

    QMdiArea* mdi_ = nullptr;
    QToolBar* tbToolBar_ = nullptr;
    QProgressBar* pbar1_ = nullptr;
    quint64 progressSets_ = 0;
    QLabel* panels_[5] = {};
    QObject* statusRoom_ = nullptr; // gives the first panel the empty second panel's width
    QTimer* timer1_ = nullptr;
    QTimer* capsLockTimer_ = nullptr; // only where the window system tells the caps-lock state
    QTimer* closeWhenIdle_ = nullptr; // a close asked for inside a long operation
    NormalPlace* normalPlace_ = nullptr; // the position stored at exit, also when maximised
    QMenu* windowMenu_ = nullptr;
    QList<QMenu*> submenus_;
    QList<QAction*> windowListActions_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QAction*> buttons_;
    bool unloaded_ = false;
    bool inTick_ = false;
    int entriesRunning_ = 0; // the menu commands under way, nested ones included
    bool downloadDue_ = false;
    std::unique_ptr<QPrinter> printer_;
};

// Registers the main window's factory under "frmMain", and its About box "frmAbout".
void RegisterMainWindow();
