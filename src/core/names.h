#pragma once
// Names by which one library reaches another library's windows and commands through the
// window registry, and the command ids of the tips that more than one window shows.
// One spelling here, so a window renamed in one place cannot quietly stop opening elsewhere.

namespace Names {

// Windows.
inline constexpr char MainWindow[] = "frmMain";
inline constexpr char SecurityChooser[] = "f_scegli2";
inline constexpr char DatePicker[] = "f_cale";
inline constexpr char PortfolioOpener[] = "f_open";
inline constexpr char PasswordChange[] = "f_cha";
inline constexpr char UserPreferences[] = "f_setpr";
inline constexpr char AboutBox[] = "frmAbout";
inline constexpr char MetaStockOptionsWindow[] = "f_setms";
inline constexpr char FolderChooser[] = "f_dir";
inline constexpr char DownloadOptionsWindow[] = "f_setupprn";
inline constexpr char AdvancedChart[] = "f_grafse";
inline constexpr char TradingNotes[] = "f_note";
inline constexpr char SecuritiesArchive[] = "frmTitoli";
inline constexpr char SecuritiesGrid[] = "f_gridtit";
inline constexpr char RecordFilter[] = "f_filtri";
inline constexpr char SecurityParamsEditor[] = "frmParametriTitoli";
inline constexpr char StopLossTakeProfitGrid[] = "f_gridsl";
// The line charts, which the chart options open and redraw and the print commands print.
inline constexpr char Study1Window[] = "f_graph";
inline constexpr char Study2Window[] = "f_graph2";
inline constexpr char MultiChartWindow[] = "f_graph3";
// The chart options, which opens and redraws the line charts.
inline constexpr char ChartOptions[] = "f_prefer";

// Commands (the work of a menu entry runs under the entry's own name).
inline constexpr char QuoteLookupWork[] = "m_rice";
inline constexpr char MetaStockUpdateWork[] = "m_allinea";
inline constexpr char DownloadWork[] = "m_internet";
inline constexpr char AdvancedChartPrint[] = "m_grafse";
// The alarm tests that run after an import when the alarms library has registered them.
inline constexpr char TestStopLossTakeProfit[] = "TestStopLossTakeProfit";
inline constexpr char TestTrendlineBreaks[] = "TestTrendlineBreaks";

// Command ids of the tip gate.
inline constexpr char DownloadOptionsTip[] = "01.01.00.00";
inline constexpr char MetaStockOptionsTip[] = "02.03.00.00";

} // namespace Names
