#pragma once
// The window of a line chart: one child window of the frame holding one chart that fills it, with
// the menu "Comandi" (copy, printer set-up, print) that pops up over the chart with the right
// button and stands in the frame's menu bar while the window is the active child. The studies and
// the multiple chart are this class with different profiles.

#include "core/result.h"

#include <QWidget>
#include <functional>

class LineChart;
class LineChartWindow;
class QMenu;

struct LineChartProfile {
    QString name;         // the registered name, also the object name ("f_graph")
    QString caption;      // until the first drawing names the security
    QString printCaption; // the print command of "Comandi"
    qint16* openFlag = nullptr; // 1 while the window is open
    qint16 mode = 0;            // the ChartDialogMode that opens the window
    std::function<Result(LineChartWindow&)> draw; // the whole drawing; a read that failed is its failure
};

class LineChartWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the window and draws it; a drawing whose read failed (another copy's lock among others)
    // leaves the window unopened (RefuseWindowLoad).
    explicit LineChartWindow(LineChartProfile profile, QWidget* parent = nullptr);

    // Redraws the chart from the settings as they stand; does not bring the window forward. A read
    // that failed leaves the chart as it was, and the message says so.
    void DrawGraph();

    const LineChartProfile& profile() const { return profile_; }
    LineChart* chart() const { return gra1_; }
    QMenu* commandsMenu() const { return m_pop_; }

    // 4000 × 2800 twips.
    static QSize minimumWindowSize();

public slots:
    void m_copy_Click();
    void m_setup_Click();
    void m_print_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The whole drawing with one wait for another copy's lock; a failure when a read failed.
    Result draw();
    // What a refusal says the window could not read.
    QString unreadText() const;

    LineChartProfile profile_;
    LineChart* gra1_;
    QMenu* m_pop_;
    bool placed_ = false;
};

// After the chart options are stored: each line chart that is open is redrawn (not brought
// forward), and the chart of `mode` is opened when it is closed; each step stands alone and a
// chart whose window is not registered is passed over.
void RedrawOrOpenLineCharts(qint16 mode);
