// Benchmark of the recompute of every quote's daily change and of the maintenance that must keep
// the window alive (not part of the test run). Fills Valori with securities x weekdays of quotes
// (random walks of prices in cents) and prints, measured in the same run and on one clock (wall
// time, the median of three rounds):
// - the recompute with every row to change against a bare prepared UPDATE of the same rows by key
//   through SQLite's C interface, in one transaction;
// - the recompute with nothing to change against a bare C-interface scan of the same columns in
//   the same order;
// - the peak memory of the recompute;
// - during the recompute, a basket deletion and the compaction, each run from its menu entry, what
//   the user meets over the whole command, its commit included: the longest time the progress bar
//   showed one picture (a position, or one frame of its busy state), and the longest wait of keys and
//   clicks posted meanwhile, an event still waiting when the command ends waiting until then; and
//   how long the command's commit took (BENCH_SLOW_COMMIT_MS=n makes each commit of the data file
//   n ms longer, as a slow disk would; BENCH_SHOTS=folder, under an X server, also saves a picture
//   of the screen a second into each, of the window maximised with BENCH_MAXIMISED=1, which holds
//   the window while it is taken; QT_QPA_PLATFORM=xcb runs on the X server without pictures);
// - the re-import of an unchanged MetaStock folder of the same size before and after a recompute.
// Usage: bench_differences [securities days]   (default 200 5000; at most 255 securities; the
// heavy size, 7.7M quotes, is 255 30200). BENCH_COMMANDS_ONLY=1 runs the menu commands alone.

#include "core/database.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/sqlitestore.h"
#include "core/windowregistry.h"
#include "import/metastockimport.h"
#include "import/metastockwriter.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "support/chooserstandin.h"
#include "support/testsupport.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMutex>
#include <QScreen>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>
#include <vector>

namespace {
// The same walks every run: a price in cents that moves by up to 2% a day.
struct Walk {
    quint64 state;
    float next(float previous) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double step = double(state >> 11) / double(1ULL << 53) * 0.04 - 0.02;
        return float(std::max(0.01, std::round(double(previous) * (1 + step) * 100) / 100));
    }
};

// Weekdays from 2 January 1990 on.
std::vector<QDate> weekdays(int count) {
    std::vector<QDate> out;
    for (QDate d(1990, 1, 2); int(out.size()) < count; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            out.push_back(d);
    return out;
}

std::vector<float> closesOf(int security, int days) {
    Walk w{quint64(security) * 7919};
    std::vector<float> closes;
    float c = 10.0f + float(security % 90);
    for (int j = 0; j < days; ++j)
        closes.push_back(c = w.next(c));
    return closes;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

// The peak resident memory since the last reset, in MB.
void resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
double peakMemoryMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// What the user meets during a command, on one clock: the picture the progress bar shows at each of
// its paints (a change is a paint showing another picture than the one before: a value that moves
// the bar by less than a pixel shows nothing new), and the wait of input events posted from another
// thread while the command runs (the time from the post until the application hands the event on;
// refused or not).
class UserClock : public QObject {
public:
    QElapsedTimer clock;
    struct Shown {
        qint64 at;
        qint64 picture; // -1 for the end
    };
    std::vector<Shown> shown;
    std::vector<qint64> waits;
    QMutex lock;

    explicit UserClock(QProgressBar* bar) : bar_(bar) {
        clock.start();
        bar->installEventFilter(this);
    }
    qint64 endedAt = -1; // the end of the command, or -1 while it runs
    void start() {
        shown.clear();
        waits.clear();
        endedAt = -1;
        shown.push_back({clock.nsecsElapsed(), pictureOf()});
    }
    // An input event posted at `posted` that was never handed on before the command ended.
    void neverHandled(qint64 posted) {
        QMutexLocker locked(&lock);
        if (endedAt >= 0 && posted < endedAt)
            waits.push_back(endedAt - posted);
    }
    // The longest time between two changes of the shown value, the start and the end; `at` is
    // where it began, in seconds from the start, and `changes` how many there were.
    double longestStill(double* at, int* changes) {
        shown.push_back({clock.nsecsElapsed(), -1});
        qint64 gap = 0, last = shown.front().at;
        *changes = 0;
        for (size_t i = 1; i < shown.size(); ++i) {
            if (shown[i].picture == shown[i - 1].picture)
                continue;
            if (shown[i].picture >= 0)
                ++*changes;
            if (shown[i].at - last > gap) {
                gap = shown[i].at - last;
                *at = double(last - shown.front().at) / 1e9;
            }
            last = shown[i].at;
        }
        return double(gap) / 1e9;
    }
    double longestWait() {
        QMutexLocker locked(&lock);
        return waits.empty() ? 0 : double(*std::max_element(waits.begin(), waits.end())) / 1e9;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            const qint64 picture = pictureOf();
            if (shown.empty() || shown.back().picture != picture)
                shown.push_back({clock.nsecsElapsed(), picture});
        }
        return false;
    }

private:
    // The bar drawn aside by the style as its paint draws it, a busy bar's animation frame and all.
    qint64 pictureOf() const {
        QStyleOptionProgressBar option;
        option.initFrom(bar_);
        if (bar_->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        option.textVisible = bar_->isTextVisible();
        option.minimum = bar_->minimum();
        option.maximum = bar_->maximum();
        option.progress = bar_->value();
        option.styleObject = bar_;
        QImage picture(bar_->size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            bar_->style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, bar_);
        }
        return qint64(qHashBits(picture.constBits(), size_t(picture.sizeInBytes())) & 0x3fffffffffffffffULL);
    }
    QProgressBar* bar_;
};

// The load average over the last minute, five and fifteen, as the system gives it.
QByteArray loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

UserClock* userClock = nullptr;

// An input event that knows when it was posted, and whether it was handed on: one dropped unread
// at the end of a command waited for the whole rest of it.
struct PostedInput {
    qint64 posted;
    bool handled = false;
    ~PostedInput() {
        if (!handled && userClock)
            userClock->neverHandled(posted);
    }
};
class PostedKey : public QKeyEvent, public PostedInput {
public:
    PostedKey(int key, Qt::KeyboardModifiers modifiers, qint64 at)
        : QKeyEvent(QEvent::KeyPress, key, modifiers), PostedInput{at} {}
};
class PostedClick : public QMouseEvent, public PostedInput {
public:
    PostedClick(QEvent::Type type, const QPointF& at, qint64 when)
        : QMouseEvent(type, at, at, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier),
          PostedInput{when} {}
};

// The longest commit of the data file since the last reset, timed by the engine, and the delay
// that BENCH_SLOW_COMMIT_MS adds to each.
std::atomic<qint64> longestCommitNs{0};
int slowCommitMs = 0;

class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override {
        if (userClock) {
            PostedInput* input = dynamic_cast<PostedKey*>(e);
            if (!input)
                input = dynamic_cast<PostedClick*>(e);
            if (input && !input->handled) {
                input->handled = true;
                QMutexLocker locked(&userClock->lock);
                userClock->waits.push_back(userClock->clock.nsecsElapsed() - input->posted);
            }
        }
        return QApplication::notify(receiver, e);
    }
};

void fill(sqlite3* db, int securities, int days) {
    const std::vector<QDate> dates = weekdays(days);
    std::vector<QByteArray> dayTexts;
    for (const QDate& d : dates)
        dayTexts.push_back(DbDate(d).toLatin1());
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    SqliteStatement security(db,
                             "INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (?1, ?2, 'TITOLO', ?3)");
    SqliteStatement quote(db,
                          "INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, "
                          "Differenza) VALUES (?1, ?2, ?3, ?3, ?3, ?3, 1000, 0)");
    for (int rn = 1; rn <= securities; ++rn) {
        const QByteArray name = "TITOLO " + QByteArray::number(rn);
        sqlite3_bind_int(security.get(), 1, rn);
        sqlite3_bind_text(security.get(), 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // Half the securities in the basket that the bench deletes.
        sqlite3_bind_text(security.get(), 3, rn % 2 ? "DISPARI" : "PARI", -1, SQLITE_STATIC);
        sqlite3_step(security.get());
        sqlite3_reset(security.get());
        const std::vector<float> closes = closesOf(rn, days);
        for (int j = 0; j < days; ++j) {
            sqlite3_bind_int(quote.get(), 1, rn);
            sqlite3_bind_text(quote.get(), 2, dayTexts[size_t(j)].constData(), 10, SQLITE_STATIC);
            sqlite3_bind_double(quote.get(), 3, double(closes[size_t(j)]));
            sqlite3_step(quote.get());
            sqlite3_reset(quote.get());
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The bare scan: the recompute's columns in its order, each value read.
double bareScan(sqlite3* db) {
    QElapsedTimer t;
    t.start();
    SqliteStatement q(db,
                      "SELECT ID, RNTitolo, Data, Chiusura, Differenza FROM Valori ORDER BY RNTitolo, Data");
    double sink = 0;
    while (sqlite3_step(q.get()) == SQLITE_ROW)
        sink += double(sqlite3_column_int64(q.get(), 0) + sqlite3_column_int64(q.get(), 1) +
                       sqlite3_column_bytes(q.get(), 2)) +
                sqlite3_column_double(q.get(), 3) + sqlite3_column_double(q.get(), 4);
    const double s = seconds(t);
    return sink == -1 ? 0 : s;
}

// The bare write: every row's Differenza by key, in the recompute's order, one transaction. Each
// row gets a value no recompute gives, so the next recompute has every row to change.
double bareUpdate(sqlite3* db, const std::vector<sqlite3_int64>& ids) {
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    SqliteStatement q(db, "UPDATE Valori SET Differenza = ?1 WHERE ID = ?2");
    for (sqlite3_int64 id : ids) {
        sqlite3_bind_double(q.get(), 1, 1000.5);
        sqlite3_bind_int64(q.get(), 2, id);
        sqlite3_step(q.get());
        sqlite3_reset(q.get());
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return seconds(t);
}

// A MetaStock folder of the same walks, one data file per security.
void writeMetaStockFolder(const QString& folder, int securities, int days) {
    const std::vector<QDate> dates = weekdays(days);
    QList<msw::Entry> entries;
    for (int s = 1; s <= securities; ++s) {
        const std::vector<float> closes = closesOf(s, days);
        QList<msw::Quote> quotes;
        for (int j = 0; j < days; ++j) {
            const float c = closes[size_t(j)];
            quotes.append({dates[size_t(j)], c, c * 1.01f, c * 0.99f, c, float(1000 + j), 0});
        }
        entries.append({quint8(s), 7, "TITOLO " + QByteArray::number(s), "MS" + QByteArray::number(s), 'D'});
        msw::writeFile(folder + QStringLiteral("/F%1.DAT").arg(s), msw::dataFileBytes(7, quotes));
    }
    msw::writeMaster(folder, entries);
}

double importFolder(const QString& folder) {
    MetaStockImportOptions options;
    options.createNew = true;
    QElapsedTimer t;
    t.start();
    const MetaStockFolderImport done = ImportMetaStockFolder(folder, options, {});
    const double s = seconds(t);
    if (!done.result.ok())
        std::printf("  (import failed: %s)\n", qPrintable(done.result.error()));
    return s;
}
} // namespace

int main(int argc, char* argv[]) {
    // Offscreen unless an X server is asked for (QT_QPA_PLATFORM=xcb), or pictures are: a picture
    // holds the window while it is taken, so figures are read from a run without them.
    if (qEnvironmentVariableIsEmpty("BENCH_SHOTS") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int securities = std::min(argc > 2 ? atoi(argv[1]) : 200, 255);
    const int days = argc > 2 ? atoi(argv[2]) : 5000;
    const qint64 total = qint64(securities) * days;
    const bool commandsOnly = qEnvironmentVariableIsSet("BENCH_COMMANDS_ONLY");

    bool ok = true;
    {
        TestHome home;
        if (!home.openDatabases())
            return 1;
        sqlite3* db = SqliteHandle(DataDatabase());
        fill(db, securities, days);
        std::printf("Valori: %d securities x %d weekdays = %lld quotes\n", securities, days,
                    static_cast<long long>(total));
        std::vector<sqlite3_int64> ids;
        {
            SqliteStatement q(db, "SELECT ID FROM Valori ORDER BY RNTitolo, Data");
            while (sqlite3_step(q.get()) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(q.get(), 0));
        }
        (void)RecomputeAllDifferences(DataDatabase()); // warm the cache; the rows now hold their changes

        std::vector<double> update, all, scan, none;
        qint64 writtenAll = 0, writtenNone = 0;
        double peakMb = 0;
        for (int round = 0; round < 3 && !commandsOnly; ++round) {
            update.push_back(bareUpdate(db, ids));
            resetPeakMemory();
            QElapsedTimer t;
            t.start();
            ok = RecomputeAllDifferences(DataDatabase(), {}, &writtenAll).ok() && ok;
            all.push_back(seconds(t));
            peakMb = std::max(peakMb, peakMemoryMb());
            scan.push_back(bareScan(db));
            t.restart();
            ok = RecomputeAllDifferences(DataDatabase(), {}, &writtenNone).ok() && ok;
            none.push_back(seconds(t));
        }
        if (!commandsOnly) {
        std::printf(
            "reference, bare prepared UPDATE by key (C interface, one transaction): %.2f s, %.0f rows/s\n",
            median(update), double(ids.size()) / median(update));
        std::printf("recompute, every row to change: %.2f s, %.0f rows/s, %lld rows written%s\n", median(all),
                    double(total) / median(all), static_cast<long long>(writtenAll), ok ? "" : " (failed)");
        std::printf("  ratio to the bare UPDATE: %.2f (goal at most 1.5)\n", median(all) / median(update));
        std::printf("  peak resident memory during it: %.0f MB\n", peakMb);
        std::printf("reference, bare scan of the same columns in the same order (C interface): %.2f s\n",
                    median(scan));
        std::printf("recompute, nothing to change: %.2f s, %lld rows written\n", median(none),
                    static_cast<long long>(writtenNone));
        std::printf("  ratio to the bare scan: %.2f (goal at most 2)\n", median(none) / median(scan));
        }

        // The commands from their menu entries, with the window shown.
        MManager::MainCaption = QStringLiteral("Velantis");
        RegisterMaintenanceCommands();
        RegisterAnsweringChooser(1);
        auto* main = new frmMain;
        MManager::MainForm = main;
        if (qEnvironmentVariableIsSet("BENCH_MAXIMISED"))
            main->showMaximized();
        else
            main->show();
        for (QElapsedTimer settle; !settle.isValid() || settle.elapsed() < 500;) {
            if (!settle.isValid())
                settle.start();
            QApplication::processEvents(); // shown and painted, its pictures loaded
        }
        UserClock user(main->findChild<QProgressBar*>(QStringLiteral("pbar1")));
        userClock = &user;
        slowCommitMs = qEnvironmentVariableIntValue("BENCH_SLOW_COMMIT_MS");
        sqlite3_commit_hook(
            db,
            [](void*) {
                if (slowCommitMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(slowCommitMs));
                return 0;
            },
            nullptr);
        sqlite3_trace_v2(
            db, SQLITE_TRACE_PROFILE,
            [](unsigned, void*, void* statement, void* ns) {
                const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
                if (text && qstrcmp(text, "COMMIT") == 0)
                    longestCommitNs = std::max<qint64>(longestCommitNs, *static_cast<qint64*>(ns));
                return 0;
            },
            nullptr);
        QWidget* status = main->findChild<QWidget*>(QStringLiteral("sbPanel1"));
        QWidget* menus = main->menuBar();
        const QString shots = qEnvironmentVariable("BENCH_SHOTS");
        // The input devices that events name are made here, on the window's thread.
        (void)QInputDevice::primaryKeyboard();
        (void)QPointingDevice::primaryPointingDevice();
        const auto longestGap = [&](const char* entry, const char* what, bool asks) {
            bareUpdate(db, ids); // the recompute finds every row to change
            if (asks)
                home.dialogs().expectMessage(QMessageBox::Yes);
            QApplication::processEvents();
            if (!shots.isEmpty()) {
                // The question as the program shows it, gone the moment the command starts; a
                // picture of the screen a second into the run.
                auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Sei Sicuro ???"),
                                                 QStringLiteral("Continuare ?"), QMessageBox::Yes | QMessageBox::No, main);
                question->show();
                QElapsedTimer shown;
                shown.start();
                while (shown.elapsed() < 500)
                    QApplication::processEvents();
                delete question;
            }
            QTimer picture;
            picture.setSingleShot(true);
            QObject::connect(&picture, &QTimer::timeout, [file = shots + QStringLiteral("/%1.png").arg(QLatin1String(entry))] {
                QApplication::primaryScreen()->grabWindow(0).save(file);
            });
            if (!shots.isEmpty())
                picture.start(1000);
            // Keys (a menu's shortcut, Escape) and clicks on the menus and the status bar, posted
            // every 25 ms while the command runs.
            std::atomic<bool> running{true};
            std::thread poster([&] {
                for (int i = 0; running; ++i) {
                    const qint64 now = user.clock.nsecsElapsed();
                    switch (i % 4) {
                    case 0:
                        QCoreApplication::postEvent(main, new PostedKey(Qt::Key_M, Qt::ControlModifier, now));
                        break;
                    case 1:
                        QCoreApplication::postEvent(main, new PostedKey(Qt::Key_Escape, Qt::NoModifier, now));
                        break;
                    default: {
                        QWidget* target = i % 4 == 2 ? menus : status;
                        QCoreApplication::postEvent(target, new PostedClick(QEvent::MouseButtonPress, QPointF(10, 5), now));
                        QCoreApplication::postEvent(target,
                                                    new PostedClick(QEvent::MouseButtonRelease, QPointF(10, 5), now));
                    }
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                }
            });
            QElapsedTimer t;
            t.start();
            longestCommitNs = 0;
            user.start();
            main->Click(QLatin1String(entry));
            user.endedAt = user.clock.nsecsElapsed();
            picture.stop();
            const double took = seconds(t);
            running = false;
            poster.join();
            double at = 0;
            int changes = 0;
            const double still = user.longestStill(&at, &changes);
            const bool failed = home.dialogs().shown.size() > (asks ? 1 : 0);
            // What was posted and not read by the end would be carried out now that the command is
            // over: it is dropped, counted as waiting until the end.
            for (QObject* target : {static_cast<QObject*>(main), static_cast<QObject*>(menus), static_cast<QObject*>(status)})
                for (QEvent::Type type : {QEvent::KeyPress, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                    QCoreApplication::removePostedEvents(target, type);
            const double wait = user.longestWait();
            const double commit = double(longestCommitNs) / 1e9;
            std::printf("%s (%s): %.2f s; the bar showed %d pictures, longest still %.3f s from %.2f s; longest "
                        "input wait %.3f s of %zu events (goals at most 0.2); its commit %s%s\n",
                        what, entry, took, changes, still, at, wait, user.waits.size(),
                        commit > 0 ? qPrintable(QStringLiteral("%1 s").arg(commit, 0, 'f', 2)) : "inside its last step",
                        failed ? " (an error was shown)" : "");
            QApplication::processEvents();
            home.dialogs().shown.clear();
        };
        std::printf("load average at the start of the commands: %s\n", loadAverage().constData());
        longestGap("m_diff", "recompute", true);
        longestGap("m_elimp", "basket deletion, half the securities", true);
        longestGap("m_copress", "compaction", false);
        std::printf("load average at their end: %s\n", loadAverage().constData());
        userClock = nullptr;
        delete main;
        MManager::MainForm = nullptr;
    }

    // An unchanged folder imported again, before and after a recompute of the imported rows.
    if (!commandsOnly) {
        QTemporaryDir tree;
        writeMetaStockFolder(tree.path(), securities, days);
        TestHome fresh;
        if (!fresh.openDatabases())
            return 1;
        const double first = importFolder(tree.path());
        std::vector<double> unchanged;
        for (int round = 0; round < 3; ++round)
            unchanged.push_back(importFolder(tree.path()));
        const double before = median(unchanged);
        qint64 rewritten = 0;
        (void)RecomputeAllDifferences(DataDatabase(), {}, &rewritten);
        unchanged.clear();
        for (int round = 0; round < 3; ++round)
            unchanged.push_back(importFolder(tree.path()));
        const double after = median(unchanged);
        std::printf(
            "MetaStock folder, %lld quotes: first import %.2f s; unchanged re-import %.2f s before a "
            "recompute, %.2f s after it (medians of three; ratio %.2f, goal at most 1); the recompute "
            "rewrote %lld rows\n",
            static_cast<long long>(total), first, before, after, after / before,
            static_cast<long long>(rewritten));
    }
    return ok ? 0 : 1;
}
