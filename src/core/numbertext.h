#pragma once
// The one reader of a number typed or read at the start of a text: what the input boxes, the
// range adjustment and the text imports take as "the number the answer begins with".

#include <QString>
#include <QStringView>
#include <optional>

// The leading number of `text`, the point being the decimal separator: leading blanks and tabs
// are skipped, then an optional sign, digits, one point, digits and an exponent ("e" or "E",
// optional sign, digits). Reading stops at the first character that cannot continue the number
// ("12,5" gives 12); a text that does not begin with a number gives 0.
double LeadingNumber(QStringView text);

// A number as a person types it, wherever the program asks for one (prompts, grid cells, boxes):
// blanks around it, an optional sign, digits and an optional exponent. One separator, point or
// comma, is the decimal one: "0,045", "12,5", "12.5" and "1.234" read as written, ",5" is 0.5 and
// "5," is 5. Thousands may be grouped with one kind of separator, in whole groups of three, when the
// decimal separator, if any, is the other kind: "1.234.567", "1,234,567", "1.234,5" and "1,234.5".
// Nothing else is a number: a text that could be read more than one way ("1,2,3", "12,34.5", and
// "1,234", which the grids' "#,##0" shows for 1234), words after it, an empty text, a value beyond
// the double's range.
std::optional<double> ReadTypedNumber(QStringView text);

// The typed number where the text is one, else the number the text begins with, read as typed: for
// the boxes whose text counts by whatever number it begins with ("12,5" 12.5, "10abc" 10, "12,5 %"
// 12.5). A text that begins with no number, or with one the typed reading refuses ("12,500", "1,2,3"),
// counts 0.
double TypedOrLeadingNumber(QStringView text);

// A number field of a file (the text imports, the downloaded pages), with the point as the decimal
// separator. Blanks and tabs around it are ignored; the rest is either nothing, or one number as a
// whole (a sign, digits with at most one point, an exponent), or neither: "12,5", "12.5x", "nan",
// "inf" and "N/A" are no number, and are never read by their first digits. A number beyond the
// double's range reads as an infinity, one too small for it as the smallest double of its sign, so
// that the range check of what is stored refuses both.
struct FieldNumber {
    enum class Kind { Empty, Number, NoNumber };
    Kind kind = Kind::Empty;
    double value = 0; // 0 unless a number
};
FieldNumber ReadFieldNumber(QStringView field);

// The number fields of one line of a file, read in turn. An empty field reads as 0, which each
// file's rules give its meaning (a price filled from another, a volume of 0); a field that holds
// no number reads as 0 too, and refuses the line: refusal() names the first such field with its
// text as written.
class LineNumbers {
public:
    // `name` is the field's name in the refusal ("Chiusura"); `written`, when given, the field as
    // the file writes it, where `text` is what was made of it for the reading.
    double read(QStringView text, const QString& name, QStringView written = {});
    const QString& refusal() const { return refusal_; }

private:
    QString refusal_;
};

// Why a line is refused for a field that holds no number: `Chiusura "12,5": non è un numero`.
QString NoNumberText(const QString& name, QStringView written);

// A whole number typed into a box that holds a 16-bit integer: the typed number, a fraction rounded
// to the nearest whole (a half to the even one); nullopt for no number or one beyond the range.
std::optional<qint16> ReadTypedWholeNumber(QStringView text);

class QLocale;

// A value held in single precision as the user reads it: the digits the single holds and no
// more, the shortest text of at most 7 significant digits that reads back as the same single (7
// where none does), the whole part always written out in full and never an exponent; the
// locale's decimal separator and minus sign, no grouping. 0 and -0 are "0".
QString SingleText(float value, const QLocale& locale);
