#pragma once
// The trading-system parameters of a security, as the rules of this library take them.

#include "techchart/draw/tradingsystems.h"

struct SecurityParamsRecord;

namespace TechChart {

PrimarySystemParams PrimaryParamsOf(const SecurityParamsRecord& security);
TradeFees TradeFeesOf(const SecurityParamsRecord& security);
// The secondary system on the indicator of list index 0..6 (start bar, band and threshold).
SecondarySystemParams SecondaryParamsOf(int indicator, const SecurityParamsRecord& security);

} // namespace TechChart
