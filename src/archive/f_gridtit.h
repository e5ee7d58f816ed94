#pragma once
// The securities archive as a grid: every column of every Titoli row in the archive's order, edited
// in place (a row is written as typed when the user leaves it), sorted by a header click, filtered
// with the record filter. On close the archive window, when open, reads the archive again and shows
// the grid's current security. A change of the archive's securities made elsewhere (one made, renamed,
// moved to another basket, deleted) reads the rows again; every write here is told to the other
// windows.

#include <QWidget>

class DataGridView;
class QPushButton;

class f_gridtit : public QWidget {
    Q_OBJECT
public:
    explicit f_gridtit(QWidget* parent = nullptr);

    DataGridView* grid = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdFilter = nullptr;
    QPushButton* CmdCFilt = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RefrCol();
};
