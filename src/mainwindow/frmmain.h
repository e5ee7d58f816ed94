#pragma once
// The multiple-document main window.

#include "core/mainform.h"

#include <QMainWindow>

class QLabel;
class QMdiArea;
class QProgressBar;

class frmMain : public QMainWindow, public MainFormHost {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void setStatusText(const QString& text) override;
    QString statusText() const override;
    void setProgress(int value) override;
    int progress() const override;
    void repaintStatus() override;

    QMdiArea* mdiArea() const { return mdi_; }

private:
    QMdiArea* mdi_ = nullptr;
    QLabel* panel1_ = nullptr;
    QProgressBar* pbar1_ = nullptr;
};

// Registers the main window's factory under "frmMain".
void RegisterMainWindow();
