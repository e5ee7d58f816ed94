#pragma once
// The program's windows worked through the window system, for the benchmarks that time what a user
// does in them: the frame standing as the main window, the archive's windows open in it, clicks
// delivered to the platform window, and the security chooser answered once it shows.

#include "archive/f_grid.h"
#include "archive/f_gridtit.h"
#include "archive/f_scegli2.h"
#include "archive/frmtitoli.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "archive/registerarchive.h"
#include "core/windowregistry.h"
#include "support/datarows.h"
#include "support/gridcheck.h"
#include "support/testsupport.h"
#include "techchart/chartfixture.h"

#include <QApplication>
#include <QDate>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

// The application of a window benchmark, on the offscreen platform, its output unbuffered, and its
// arguments as numbers.
class BenchApplication {
public:
    BenchApplication(int& argc, char** argv) : argc_(argc), argv_(argv), app_(offscreen(argc), argv) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    // Argument `index` (from 1), `fallback` when it is not given, and never below `least`.
    int argument(int index, int fallback, int least = 1) const {
        return argc_ > index ? std::max(least, std::atoi(argv_[index])) : fallback;
    }

private:
    static int& offscreen(int& argc) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    int argc_;
    char** argv_;
    QApplication app_;
};

// Security `rn` in the basket "Prova" with a quote on each of the `quotes` weekdays that end on `last`,
// the closes a slow wave around `level` (AddChartSecurity).
inline void AddQuotedSecurity(qint32 rn, const QString& name, const QDate& last, int quotes, double level = 50) {
    QDate first = last;
    for (int n = 1; n < quotes;)
        if ((first = first.addDays(-1)).dayOfWeek() <= 5)
            ++n;
    AddChartSecurity(rn, name, first, last, level);
}

// A click on the widget, delivered to the platform window of the top-level window that holds it.
inline void ClickThroughWindow(QWidget* widget) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
}

// A click on the title bar of a child window of the frame, which makes it the frame's active child.
inline void ClickTitleBar(QWidget* child) {
    QWidget* sub = child->parentWidget(); // its QMdiSubWindow; the title bar stands above the child
    QWidget* top = sub->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                      sub->mapTo(top, QPoint(sub->width() / 3, child->geometry().top() / 2)));
}

// The program's frame as the main window, shown and active; the windows opened in it close as it
// goes.
struct BenchFrame {
    FrameMainForm main;
    bool active = false;
    BenchFrame() {
        MManager::MainForm = &main;
        main.frame.activateWindow();
        active = QTest::qWaitForWindowActive(&main.frame);
    }
    ~BenchFrame() {
        CloseRegisteredWindows();
        MManager::MainForm = nullptr;
    }
    BenchFrame(const BenchFrame&) = delete;
    BenchFrame& operator=(const BenchFrame&) = delete;
    // The frame's child windows side by side, none over another's title bar, the frame widened to
    // hold them.
    void placeSideBySide() {
        int x = 0;
        for (QMdiSubWindow* sub : main.area->subWindowList(QMdiArea::CreationOrder)) {
            sub->move(x, 0);
            x += sub->width();
        }
        main.frame.resize(std::max(main.frame.width(), x + 20), main.frame.height());
        QCoreApplication::processEvents();
    }
};

// A registered window opened as its menu command opens it; nullptr when it did not open.
template <class Window>
Window* OpenWindow(const char* name) {
    ExecRegisteredWindow(QLatin1String(name));
    return dynamic_cast<Window*>(OpenRegisteredWindow(QLatin1String(name)));
}

// `securities` securities from RN 1, "Titolo 0001" on, shares and indices in turn, in seven baskets,
// each with a comment and a ticker.
inline void AddBenchArchive(int securities) {
    const QStringList kinds = {QStringLiteral("TITOLO"), QStringLiteral("INDICE")};
    for (int i = 1; i <= securities; ++i)
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, Commento, Ticker1) VALUES (?, ?, ?, ?, ?, ?)"),
            {i, QStringLiteral("Titolo %1").arg(i, 4, 10, QLatin1Char('0')), kinds[i % 2],
             QStringLiteral("Paniere %1").arg(i % 7), QStringLiteral("commento"), QStringLiteral("T%1").arg(i)});
}

// The archive's three windows open in the frame as a user has them: the quote editor, the card,
// the securities grid; any of them nullptr when it did not open.
struct ArchiveWindows {
    f_grid* editor = OpenWindow<f_grid>("f_grid");
    frmTitoli* card = OpenWindow<frmTitoli>(Names::SecuritiesArchive);
    f_gridtit* grid = OpenWindow<f_gridtit>(Names::SecuritiesGrid);
    bool open() const { return editor && card && grid; }
};

// Runs `act` on the security chooser once it shows modally, from the chooser's own event loop as
// the user's next input comes; `act` closes it. `shown` is set as `act` starts.
inline void WhenChooserShows(std::function<void(f_scegli2*)> act, bool* shown = nullptr) {
    if (shown)
        *shown = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shown, act = std::move(act)] {
        auto* chooser = qobject_cast<f_scegli2*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (shown)
            *shown = true;
        act(chooser);
    });
    poll->start(0);
}

// The chooser's node of the security `name` in the group captioned `group`, or nullptr.
inline QTreeWidgetItem* ChooserItem(const f_scegli2* chooser, const QString& name, const QString& group) {
    for (QTreeWidgetItemIterator it(chooser->tree); *it; ++it)
        if ((*it)->text(0) == name && (*it)->parent() && (*it)->parent()->text(0) == group)
            return *it;
    return nullptr;
}

// A fresh data folder with an archive of `securities` securities (AddBenchArchive) and whatever
// `alsoStored` adds to the file, the frame, and the archive's three windows open in it.
struct ArchiveBench {
    TestHome home;
    std::optional<BenchFrame> frame;
    std::optional<ArchiveWindows> windows;
    explicit ArchiveBench(int securities, const std::function<void()>& alsoStored = {}) {
        if (!home.openDatabases())
            return;
        AddBenchArchive(securities);
        if (alsoStored)
            alsoStored();
        RegisterArchive();
        frame.emplace();
        windows.emplace();
    }
    bool ready() const { return frame && frame->active && windows && windows->open(); }
};
