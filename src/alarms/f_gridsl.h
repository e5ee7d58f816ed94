#pragma once
// The stop-loss and take-profit levels of one security (CurrentSecurityRN when it opens), edited in
// one grid: new levels on the "*" line, the note filled from the operator, a legend of the operators
// and flags. Pending edits are stored however the dialog closes.

#include <QDialog>

class DataGridModel;
class DataGridView;
class QPushButton;
class QTableView;

// The standard note of an operator; empty for any other text.
QString NoteForOperator(const QString& op);

class f_gridsl : public QDialog {
    Q_OBJECT
public:
    explicit f_gridsl(QWidget* parent = nullptr);

    DataGridView* grid = nullptr;
    QTableView* grdDataGrid = nullptr;
    QPushButton* cmdChiudi = nullptr;
    DataGridModel* model() const;

    void done(int result) override;

private:
    void grdDataGrid_AfterColEdit(int row, int column);
};
