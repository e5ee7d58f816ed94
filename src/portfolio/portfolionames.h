#pragma once
// The portfolio library's windows as the registry knows them.

namespace PortfolioNames {
inline constexpr char Archive[] = "f_port";
inline constexpr char SecuritiesList[] = "f_fondip";
inline constexpr char OperationsList[] = "f_oper";
inline constexpr char ReturnsAnalysis[] = "f_anap";
inline constexpr char CompositionAnalysis[] = "f_anapp";
inline constexpr char Advisor[] = "frmTip";
inline constexpr char SecurityReturnsAnalysis[] = "f_anaf";
inline constexpr char PerformanceAnalysis[] = "f_anafp";
} // namespace PortfolioNames
