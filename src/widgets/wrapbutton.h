#pragma once

#include <QPushButton>

// A push button whose caption breaks onto more lines when it is wider than the button, for
// buttons whose size is fixed by their window's layout.
class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
