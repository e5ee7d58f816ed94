/*
 * Turns a security's stored parameter record into the parameter structs the trading-system rules
 * take. Each function only reads the record and returns a new value, so they may be called in any
 * order.
 */
#include "techchart/draw/securityrules.h"

#include "core/securityparams.h"

#include <algorithm>

namespace TechChart {

PrimarySystemParams PrimaryParamsOf(const SecurityParamsRecord& security) {
    PrimarySystemParams params;
    params.type = security.TipoTSPr;
    params.average1 = security.TSPrGGMediaM1;
    params.average2 = security.TSPrGGMediaM2;
    params.rsiPeriod = security.TSPrGGBaseRSI;
    params.rsiThreshold = security.TSPrSogliaRSI;
    params.rocPeriod = security.TSPrGGBaseROC;
    params.rocAveragePeriod = security.TSPrGGMediaMROC;
    return params;
}

// The brace order follows TradeFees: entry fixed, entry percent, exit fixed, exit percent.
TradeFees TradeFeesOf(const SecurityParamsRecord& security) {
    return {security.TSCommissInFisse, security.TSCommissInPerc, security.TSCommissOutFisse,
            security.TSCommissOutPerc};
}

SecondarySystemParams SecondaryParamsOf(int indicator, const SecurityParamsRecord& s) {
    SecondarySystemParams params;
    params.indicator = indicator;
    params.band = BandOfIndicator(indicator);
    switch (indicator) {
    case 0:
        // The start bar is the larger of the indicator's period and its average's period; 14 and 9
        // give 14.
        params.startBar = std::max(s.GGBaseRSI, s.GGMediaMRSI);
        params.threshold = s.TSSecSogliaPercRSI;
        break;
    case 1:
        params.startBar = std::max(s.GGBaseROC, s.GGMediaMROC);
        params.threshold = s.TSSecSogliaPercROC;
        break;
    case 2:
        params.startBar = 26; // the MACD's slow average
        params.threshold = s.TSSecSogliaPercMACD;
        break;
    case 3:
        params.startBar = std::max(s.GGPistaC, s.GGMediaPistaC);
        params.threshold = s.TSSecSogliaPercPC;
        break;
    case 4:
        params.startBar = std::max(s.GGBaseStocastico, s.GGMediaStocastico);
        params.threshold = s.TSSecSogliaPercStocastico;
        break;
    case 5:
        // The OBV has no base period, so only its average period counts, and it is kept at least
        // 1.
        params.startBar = std::max<int>(1, s.GGMediaOBV);
        params.threshold = s.TSSecSogliaPercOBV;
        break;
    // Covers index 6 and any index outside 0..5. Threshold stays 0, which drops nothing for index
    // 6 because its band is None.
    default:
        params.startBar = std::max(s.GGBaseVolatilita, s.GGMediaVolatilita);
        break;
    }
    return params;
}

} // namespace TechChart
