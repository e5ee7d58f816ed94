#pragma once
// The signals window: every security of the active portfolio in one grid with its last quote,
// the state words of four indicators, the secondary and primary trading-system signals, and below
// it the gauges of the selected row. A double-click on a row's chart cell opens the advanced chart.

#include "signals/exportrow.h"
#include "signals/signalrules.h"

#include <QWidget>

#include <optional>
#include <vector>

class DialGauge;
class QLabel;
class QProgressBar;
class QPushButton;

namespace Signals {
class SignalsGrid;
struct DialFill;
}

class f_segf : public QWidget {
    Q_OBJECT
public:
    explicit f_segf(QWidget* parent = nullptr);

    // Per row: column 12 and the picture slots of columns 33 to 37.
    std::vector<SignalsExportRow> exportRows() const;

    Signals::SignalsGrid* grid() const { return fgrid; }
    // True while a build runs (the buttons are disabled meanwhile).
    bool building() const { return building_; }
    DialGauge* dial(int n) const;  // aga1 .. aga4
    QProgressBar* barGauge() const { return gauge; }
    QLabel* valueLabel(const char* name) const;  // lb1..lb4, lbv, lbvmi, lbvma, l_nomep, l_gestp
    QPushButton* button(const char* name) const; // scegli, aggiorna, esporta

    void LoadGrid();
    void Form_Activate();
    void fgrid_Click();
    void fgrid_DblClick();
    void aggiorna_Click();
    void scegli_Click();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private Q_SLOTS:
    void esporta_Click();

private:
    void Form_Load();
    void buildPanel(QWidget* panel);
    void placeHeadings();
    void fillGauges(int macdDecimals);
    void setBuilding(bool on);
    // A build stopped at a read refused for another copy's lock, naming what it could not read: a
    // rebuild of the same portfolio shows the last build's rows again, otherwise the window closes.
    // Either way the user is told once.
    void refuseBuild(const QString& what);
    bool isActiveChild() const;
    // What a refused read of the portfolio's securities names.
    static QString membersText(const QString& portfolioName);

    QLabel* l_gestp = nullptr;
    QLabel* l_nomep = nullptr;
    QPushButton* scegli = nullptr;
    QPushButton* aggiorna = nullptr;
    QPushButton* esporta = nullptr;
    Signals::SignalsGrid* fgrid = nullptr;
    DialGauge* aga[4] = {};
    QProgressBar* gauge = nullptr;
    QLabel* lb[4] = {};
    QLabel* headings_[3] = {};
    QLabel* lbv = nullptr;
    QLabel* lbvmi = nullptr;
    QLabel* lbvma = nullptr;

    Signals::SignalSeries series_;
    // The last whole build: its portfolio, the names it showed and its rows.
    struct ShownBuild {
        qint32 portfolio = 0;
        QString name, manager;
        std::vector<Signals::GridRow> rows;
    };
    std::optional<ShownBuild> shownBuild_;
    // The securities read before the window was shown, for its first build.
    std::optional<Signals::PortfolioMembers> firstMembers_;
    bool building_ = false;
    bool closing_ = false;
    bool loaded_ = false;
    bool activationHooked_ = false;
    bool placeInFrame_ = false;
};
