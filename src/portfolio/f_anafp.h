#pragma once
// The performance of one security over a period, on three dials and three read-outs.

#include <QDate>
#include "portfolio/analysisgrid.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class DialGauge;

class f_anafp : public QWidget {
    Q_OBJECT
public:
    explicit f_anafp(QWidget* parent = nullptr);

    QLineEdit* t_dt1 = nullptr;
    QLineEdit* t_dt2 = nullptr;
    QLabel* lab1 = nullptr;
    QLabel* lab2 = nullptr;
    QLabel* lab3 = nullptr;
    DialGauge* vu1 = nullptr;
    DialGauge* vu2 = nullptr;
    DialGauge* vu3 = nullptr;

    void calc_Click();
    // Reads the current security's figures over the period and shows them. When one of its reads fails
    // the window stays on what it showed (one just opening does not open), and says so.
    void CalcPerfTitolo();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void readBounds();
    void scegli_Click();
    void openCalendar(qint16 code, QLineEdit* box);

    SecurityFields fields_;
    QDate start_, end_;
    bool shown_ = false;       // the load showed its figures
    qint32 shownSecurity_ = 0; // the security they belong to
};
