#pragma once
// Whether another copy of the program changed the data file since a window last read it. This copy's
// own changes reach its windows through its notices (core/quotechanges.h); another copy's only through
// the file. The engine counts, per connection, the commits other connections made to the file (PRAGMA
// data_version), this connection's own never: a look that finds the count as it was costs one
// statement that reads no table, and the window reads nothing again.

#include <QSqlDatabase>

#include <functional>
#include <optional>

class QWidget;

// The count of other connections' commits to the file as `db` sees it now; none when it cannot be
// read (the connection closed, another copy holding the whole file past the busy time).
std::optional<qint64> OtherCopiesCommits(const QSqlDatabase& db);

// The file as a window last read what it lists: begin() before each such reading, done() once it
// succeeded, so a commit that lands during the reading is met at the next look, and a reading that
// failed leaves the window knowing it holds an older one.
class FileReading {
public:
    void begin(const QSqlDatabase& db);
    void done();
    // Whether another copy committed to the file since the window's last reading; false before any
    // reading or after one whose count could not be taken, and when the count cannot be read now (the
    // next look tries again).
    bool changedElsewhere(const QSqlDatabase& db) const;

private:
    std::optional<qint64> reading_; // begun, not yet done
    std::optional<qint64> read_;
};

// At each activation of `window` (a window of its own; a child of the frame brought forward, or in
// front as the frame is activated), once any work on the data file has ended (RunActivationWork):
// when another copy changed the file since the window's last reading, `readAgain` runs.
void ReadAgainAtActivation(QWidget* window, const FileReading& reading, std::function<void()> readAgain);
