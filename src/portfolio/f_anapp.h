#pragma once
// The composition of the active portfolio by fund category against its planned allocation,
// with the gauge of the actual allocation score and three charts. Read-only: it reads the
// capitals back from the returns window's grid, and the advisor reads its grid in turn.

#include <QWidget>

class QLineEdit;
class QTableWidget;
class AnalysisChart;
class DialGauge;

class f_anapp : public QWidget {
    Q_OBJECT
public:
    explicit f_anapp(QWidget* parent = nullptr);

    QTableWidget* grid() const { return fgrid_; }
    DialGauge* gauge() const { return vu1_; }
    AnalysisChart* chart(int which) const; // 1 grafico1, 2 grafico2, 3 grafico3
    QLineEdit* plannedType() const { return l_tipop_; }

    void help_Click();

protected:
    void keyPressEvent(class QKeyEvent* e) override;

private:
    void Form_Load();
    void fillCharts();

    QTableWidget* fgrid_ = nullptr;
    DialGauge* vu1_ = nullptr;
    QLineEdit* l_tipop_ = nullptr;
    AnalysisChart* grafico1_ = nullptr;
    AnalysisChart* grafico2_ = nullptr;
    AnalysisChart* grafico3_ = nullptr;
    bool filling_ = false;
};
