#pragma once
// A data folder for the line-chart tests: securities and quotes, and study settings that draw them.

#include "core/database.h"
#include "core/mmanager.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QTest>

inline void addSecurity(qint32 rn, const QString& nome, const QString& paniere = QStringLiteral("MIB")) {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (?, ?, 'TITOLO', ?)"), {rn, nome, paniere});
}

inline void addQuote(qint32 security, const QDate& day, const QVariant& close, const QVariant& difference = 0) {
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura, Differenza) VALUES (?, ?, ?, ?)"),
        {security, DbDate(day), close, difference});
}

// Both studies on `name` over 2024 and the multiple chart on it alone from 1 March to 18 May 2024,
// closes drawn as they are, days without a quote interpolated, no averages, solid lines.
inline void setStudies(const QString& name) {
    auto& s1 = MManager::ChartSettings.Study1Settings;
    s1.NomeTitolo = name;
    s1.GestoreTitolo = QStringLiteral("MIB");
    s1.DataInizio = QDate(2024, 1, 1);
    s1.DataFine = QDate(2024, 12, 31);
    s1.Dato = QStringLiteral("VALORE");
    s1.Mancanti = QStringLiteral("INTERPOLATI");
    s1.StileLineaTitolo = QStringLiteral("CONTINUA");
    s1.ColoreLineaTitolo = {200, 0, 0};
    s1.SpessoreLineaTitolo = 2;
    s1.Legenda = true;
    s1.ScalaAsseYAutomatica = true;
    auto& s2 = MManager::ChartSettings.Study2Settings;
    s2.NomeTitolo2 = name;
    s2.GestoreTitolo2 = QStringLiteral("MIB");
    s2.DataInizio2 = s1.DataInizio;
    s2.DataFine2 = s1.DataFine;
    s2.Dato2 = s1.Dato;
    s2.Mancanti2 = s1.Mancanti;
    s2.StileLineaTitolo2 = s1.StileLineaTitolo;
    s2.ColoreLineaTitolo2 = {0, 0, 200};
    s2.Legenda2 = true;
    s2.ScalaAsseYAutomatica2 = true;
    auto& m = MManager::ChartSettings.MultiChartSettings;
    m.NomeTitoloM1 = name;
    m.GestoreTitoloM1 = QStringLiteral("MIB");
    m.ColoreLineaTitoloM1 = {0, 150, 0};
    m.DataInizioGraficoMultiplo = QDate(2024, 3, 1);
    m.DataFineGraficoMultiplo = QStringLiteral("18/05/2024"); // as typed in the options
    m.DatoGraficoMultiplo = s1.Dato;
    m.MancantiGraficoMultiplo = s1.Mancanti;
    m.StileLineaTitoli = s1.StileLineaTitolo;
    m.SpessoreLineaTitoli = 1;
    m.Legenda3 = true;
    m.ScalaAsseYAutomatica3 = true;
    auto& g = MManager::ChartSettings.ChartStyleSettings;
    g.ColoreStitoloGrafico = {250, 250, 240};
    g.ColoreStitoloLegenda = {255, 255, 200};
    g.ColoreAsseX = {0, 0, 128};
    g.ColoreAsseY = {0, 128, 0};
    g.PosizioneLegenda = QStringLiteral("DESTRA");
    g.TipoLineaBordoGrafico = QStringLiteral("SINGOLA");
    g.GrigliaOrizzontale = true;
}
