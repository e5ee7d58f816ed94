#pragma once
// frmGenetico: the optimisation of the current security's primary trading system. Settings, range,
// capital and bounds; a run of the genetic algorithm with its log, its stop, a trial simulation of
// the result boxes, the copy of the results into the parameter editor, and the results grid.

#include "optimiser/geneticlog.h"

#include <QDialog>
#include <QDateTime>

#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QLabel;
class QProgressBar;
class QTimer;
class QToolBar;

class frmGenetico : public QDialog {
    Q_OBJECT
public:
    explicit frmGenetico(QWidget* parent = nullptr);
    ~frmGenetico() override;
    // The loaded window, or nullptr (GeneticWindowOpen says the same).
    static frmGenetico* openInstance();

    enum class State { Idle, Running, Stopping, Calculating };
    State state() const { return state_; }

    QToolBar* tbToolBar = nullptr;
    QProgressBar* pbar1 = nullptr;
    QLineEdit* t_popol = nullptr;
    QLineEdit* t_gener = nullptr;
    QLineEdit* t_xover = nullptr;
    QLineEdit* t_mutat = nullptr;
    QLineEdit* t_ini = nullptr;
    QLineEdit* t_fin = nullptr;
    QLineEdit* t_capitale = nullptr;
    QLineEdit* t_capitale2 = nullptr;
    QLineEdit* t_parlb[14] = {}; // 0..5 lower bounds, 10..13 the fees
    QLineEdit* t_parub[6] = {};
    QLineEdit* t_parres[6] = {};
    QCheckBox* chkFields4 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QListWidget* listr = nullptr;
    QLabel* sbPanel[3] = {};
    QTimer* timer1 = nullptr;

    // The toolbar button of a key ("exit", "ricors", "stop", "calc", "apply", "grid").
    QAction* button(const QString& key) const;
    void tbToolBar_ButtonClick(const QString& key);
    void chkFields_Click();
    void t_ini_DblClick();
    void t_fin_DblClick();
    void timer1_Timer();

protected:
    void reject() override; // no close on Esc
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void exitCommand();
    void runCommand();
    void stopCommand();
    void calcCommand();
    void applyCommand();
    void gridCommand();
    void listLine(const QString& text);
    void logLine(const QString& text);
    void setStatus(const QString& text);
    void pickDate(QLineEdit* box, qint16 code);
    // The settings that the run and the trial read; false after one message when one is unusable.
    bool readRange(QDate& start, QDate& end, float& capital);
    bool rsiRocSystem() const;

    State state_ = State::Idle;
    bool closing_ = false;
    GeneticLogFile log_;
    std::vector<float> closes_;
    std::vector<float> work_;
};
