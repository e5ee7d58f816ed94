#pragma once
// Makes one stored portfolio the active one ("&Apri") or leaves none active
// ("A&nnulla"). There is no other way out of it.

#include "mainwindow/portfoliolist.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class f_open : public QDialog {
    Q_OBJECT
public:
    explicit f_open(QWidget* parent = nullptr);

    QComboBox* combo1 = nullptr;
    QPushButton* cerca = nullptr;
    QPushButton* annulla = nullptr;

    void cerca_Click();
    void annulla_Click();

public Q_SLOTS:
    void reject() override {} // no way out but the two buttons

private:
    void Form_Load();
    QList<PortfolioEntry> entries_;
};
