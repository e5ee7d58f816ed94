#pragma once
// Makes the portfolio windows known to the window registry: the archive, the list of a portfolio's
// securities and the list of its operations, each one instance inside the main frame.
void RegisterPortfolio();
