#pragma once
// A label of a fixed size that shows a text of any length whole: in smaller type where the text is
// wider than the label at the size it was designed with, never below the smallest readable size.

class QLabel;
class QString;

// Shows `text` in `label` at the font the label had when first given a text this way, or in the
// largest smaller size (down to `SmallestReadablePoints`) at which it fits the label's width with a
// pixel to spare on either side, so that it stays clear of what stands beside it. A text that is
// still too wide there is wrapped at its blanks where the label is tall enough for its lines.
void ShowWholeText(QLabel* label, const QString& text);
