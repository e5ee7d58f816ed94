#pragma once
// Makes the advanced chart "f_grafse" known to the window registry (a window of its own, outside
// the main frame) and installs the opener the signals grid reaches it by.

void RegisterTechChart();
