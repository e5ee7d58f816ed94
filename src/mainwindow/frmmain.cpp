#include "mainwindow/frmmain.h"
#include "core/helpers.h"
#include "core/windowregistry.h"

#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);

    auto* tbToolBar = addToolBar(QStringLiteral("tbToolBar"));
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    pbar1_ = new QProgressBar(this);
    pbar1_->setObjectName(QStringLiteral("pbar1"));
    pbar1_->setRange(0, 100);
    pbar1_->setValue(0);
    pbar1_->setTextVisible(false);
    pbar1_->setMaximumWidth(200);
    tbToolBar->addWidget(pbar1_);

    panel1_ = new QLabel(this);
    panel1_->setObjectName(QStringLiteral("sbPanel1"));
    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    statusBar()->addWidget(panel1_, 1);
    setStatusText(ActivePortfolioStatusText());
    resize(1024, 720);
}

void frmMain::setStatusText(const QString& text) { panel1_->setText(text); }
QString frmMain::statusText() const { return panel1_->text(); }
void frmMain::setProgress(int value) { pbar1_->setValue(value); }
int frmMain::progress() const { return pbar1_->value(); }
void frmMain::repaintStatus() {
    panel1_->repaint();
    pbar1_->repaint();
}

void RegisterMainWindow() {
    WindowRegistry::registerWindow(QStringLiteral("frmMain"), [](QWidget* parent) { return new frmMain(parent); });
}
