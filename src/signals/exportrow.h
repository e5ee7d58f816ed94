#pragma once

#include <QString>

#include <array>

// One row of the signals grid as the notes export reads it: column 12 (the
// security's RN as text) and the picture slots of columns 33 to 37; the security's
// title as the grid shows it names the row in a message.
struct SignalsExportRow {
    QString rnText;
    std::array<int, 5> imageSlots{};
    QString title = {};
};
