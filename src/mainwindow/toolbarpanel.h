#pragma once
// The toolbar's contents: buttons, separators and the progress bar in their
// order, wrapped onto further rows when the window is narrower than one row,
// so that every button and the progress bar stay on screen.

#include <QWidget>

class QAction;
class QLayoutItem;

class ToolbarPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarPanel(QWidget* parent = nullptr);
    void addButton(QAction* action);
    void addSeparator();
    void addItemWidget(QWidget* widget);
    // The buttons, separators and widgets in their order.
    QList<QWidget*> items() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
