#pragma once
// The analysis, trading-system and alarm parameters of the security loaded last.

#include "core/result.h"

#include <QString>
#include <QtGlobal>

struct SecurityParamsRecord {
    qint32 RN = 0; // the security they were read for: its name is known after another copy deleted it
    QString Nome;
    QString Paniere;
    qint16 GGMediaM1 = 0;
    bool AttivazioneMM1 = false;
    qint16 GGMediaM2 = 0;
    bool AttivazioneMM2 = false;
    qint16 GGMediaM3 = 0;
    bool AttivazioneMM3 = false;
    qint16 GGBaseRSI = 0;
    qint16 GGMediaMRSI = 0;
    qint16 GGBaseROC = 0;
    qint16 GGMediaMROC = 0;
    qint16 GGMediaMMACD = 0;
    qint16 GGPistaC = 0;
    qint16 GGMediaPistaC = 0;
    qint16 GGMediaVolume = 0;
    bool AttivazioneTSPr = false;
    qint16 TipoTSPr = 0; // 0 = two-average crossing, any other value = RSI and ROC system
    qint16 TSPrGGBaseRSI = 0;
    float TSPrSogliaRSI = 0;
    qint16 TSPrGGBaseROC = 0;
    qint16 TSPrGGMediaMROC = 0;
    qint16 TSPrGGMediaM1 = 0;
    qint16 TSPrGGMediaM2 = 0;
    bool AttivazioneTSSec = false;
    float TSSecSogliaPercRSI = 0;
    float TSSecSogliaPercROC = 0;
    float TSSecSogliaPercMACD = 0;
    float TSSecSogliaPercPC = 0;
    bool AllarmeTSPr = false;
    bool AllarmeTSSec = false;
    bool AllarmePerfUp = false;
    bool AllarmePerfDown = false;
    bool AllarmeSL = false;
    bool AllarmeTP = false;
    float TSCommissInFisse = 0;
    float TSCommissInPerc = 0;
    float TSCommissOutFisse = 0;
    float TSCommissOutPerc = 0;
    QString PreferenzaTS;
    qint16 FlagTrading = 0;
    qint16 GGBaseStocastico = 0;
    qint16 GGMediaStocastico = 0;
    float TSSecSogliaPercStocastico = 0;
    qint16 GGMediaOBV = 0;
    float TSSecSogliaPercOBV = 0;
    qint16 GGBaseBollinger = 0;
    float NSTDDEVBollinger = 0;
    qint16 GGBaseVolatilita = 0;
    qint16 GGMediaVolatilita = 0;
    QString Ticker1;

    bool operator==(const SecurityParamsRecord&) const = default;
};

// Fills MManager::SecurityParams (core/mmanager.h) from the Titoli row of CurrentSecurityRN.
// A column that is Null or out of range keeps the member it had. Never writes. A failed read changes
// nothing and fails: the parameters in force are then another security's, never to be taken for these.
// No row (the security is not stored, or none is current) is such a failure: SecurityNotStoredFailure.
Result LoadSecurityParams();
QString SecurityNotStoredFailure();
bool IsSecurityNotStored(const Result& result);
// After a deletion: a current security the archive no longer holds is current no more (nor its node
// of the chooser), whichever window made it current. Kept when the archive cannot be read.
void ForgetDeletedCurrentSecurity();
// Whether the archive holds a security of that RN (false also when the archive cannot be read).
bool SecurityIsStored(qint32 rn);
// Whether the archive, read now, holds no security of that RN (false when it cannot be read); when
// true, the security chooser learns it too (ChooserSecurityGone).
bool SecurityIsDeleted(qint32 rn);
