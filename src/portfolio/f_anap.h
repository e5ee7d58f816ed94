#pragma once
// The returns of the active portfolio security by security, with the charts of its capital and
// mean annual returns. Read-only; the composition analysis reads its grid back.

#include <QWidget>

class QLineEdit;
class QTableWidget;
class AnalysisChart;

class f_anap : public QWidget {
    Q_OBJECT
public:
    explicit f_anap(QWidget* parent = nullptr);

    QTableWidget* grid() const { return fgrid_; }
    AnalysisChart* chart(int which) const;  // 1 grafico, 2 grafico2, 3 grafico3

private:
    void compute();
    void fillCharts(int n);
    void analisi_Click();

    QLineEdit* l_gestp_ = nullptr;
    QLineEdit* l_tipop_ = nullptr;
    QLineEdit* l_nomep_ = nullptr;
    QTableWidget* fgrid_ = nullptr;
    AnalysisChart* grafico_ = nullptr;
    AnalysisChart* grafico2_ = nullptr;
    AnalysisChart* grafico3_ = nullptr;
    bool filling_ = false;
};
