#pragma once
// The files the chart writes: its picture as a bitmap and its settings as a template.

#include <QString>

namespace TechChart {

// The name proposed for the chart's bitmap: the ticker, trimmed and made one plain file-name
// component, and the suffix of the period list's text; empty when the text is no period.
QString ProposedBitmapName(const QString& ticker, const QString& periodText);

} // namespace TechChart
