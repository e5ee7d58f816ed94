/*
 * Describes the chart options window's boxes as data and converts their values to and from text.
 * ChartOptionBindings lists each box by its array and index, with a caption, a field kind and, for
 * word boxes, the list of allowed words. WordListItems supplies those words and StoredWordIndex
 * searches them. OptionText and StoreOptionText move a value between a bound member and a box's
 * text according to the kind. PickerOfBox, PairOfChooserCode, MultiChartPair and
 * OptionChooserCodes tie the security and date boxes to numbered chooser and calendar codes, and
 * the two security-list functions write and read the basket;name model text.
 */
#include "linecharts/chartoptions.h"
#include "core/numbertext.h"
#include "core/textcodec.h"
#include "core/typeddate.h"

#include <QLocale>
#include <cmath>

const std::vector<ChartOptionBinding>& ChartOptionBindings() {
    // Built once, on the first call, as a function-local static (initialized once even with
    // concurrent callers) and returned by reference. It holds 147 rows: color 0–8, color2 0–6,
    // color3 0–11, check 0–9, check2 0–10, text 0–28, text2 0–18, text3 0–25, combo 0–4, combo2
    // 0–16 and combo3 0–1. The index, not the caption order, fixes a box: text2 15 is "Data Fine
    // 2" and 16 is "Data Inizio 2". Only the Word rows name a WordList.
    static const std::vector<ChartOptionBinding> rows = {
        {OptionArray::color, 0, u"Colore Bordo Grafico", ChartFieldKind::Colour},
        {OptionArray::color, 1, u"Colore Stitolo Grafico", ChartFieldKind::Colour},
        {OptionArray::color, 2, u"Colore Bordo Legenda", ChartFieldKind::Colour},
        {OptionArray::color, 3, u"Colore Stitolo Legenda", ChartFieldKind::Colour},
        {OptionArray::color, 4, u"Colore Asse X", ChartFieldKind::Colour},
        {OptionArray::color, 5, u"Colore Asse Y", ChartFieldKind::Colour},
        {OptionArray::color, 6, u"Colore Linee Principali Griglia X", ChartFieldKind::Colour},
        {OptionArray::color, 7, u"Colore Linee Principali Griglia Y", ChartFieldKind::Colour},
        {OptionArray::color, 8, u"Colore Linee Secondarie Griglia Y", ChartFieldKind::Colour},
        {OptionArray::color2, 0, u"Colore Linea Titolo", ChartFieldKind::Colour},
        {OptionArray::color2, 1, u"Colore Simboli Operazioni", ChartFieldKind::Colour},
        {OptionArray::color2, 2, u"Colore Linee Statistiche STD", ChartFieldKind::Colour},
        {OptionArray::color2, 3, u"Colore Media Mobile 1", ChartFieldKind::Colour},
        {OptionArray::color2, 4, u"Colore Media Mobile 2", ChartFieldKind::Colour},
        {OptionArray::color2, 5, u"Colore Media Mobile 3", ChartFieldKind::Colour},
        {OptionArray::color2, 6, u"Colore Linea Titolo 2", ChartFieldKind::Colour},
        {OptionArray::color3, 0, u"Colore Linea Titolo M1", ChartFieldKind::Colour},
        {OptionArray::color3, 1, u"Colore Linea Titolo M2", ChartFieldKind::Colour},
        {OptionArray::color3, 2, u"Colore Linea Titolo M3", ChartFieldKind::Colour},
        {OptionArray::color3, 3, u"Colore Linea Titolo M4", ChartFieldKind::Colour},
        {OptionArray::color3, 4, u"Colore Linea Titolo M5", ChartFieldKind::Colour},
        {OptionArray::color3, 5, u"Colore Linea Titolo M6", ChartFieldKind::Colour},
        {OptionArray::color3, 6, u"Colore Linea Titolo M7", ChartFieldKind::Colour},
        {OptionArray::color3, 7, u"Colore Linea Titolo M8", ChartFieldKind::Colour},
        {OptionArray::color3, 8, u"Colore Linea Titolo M9", ChartFieldKind::Colour},
        {OptionArray::color3, 9, u"Colore Linea Titolo M10", ChartFieldKind::Colour},
        {OptionArray::color3, 10, u"Colore Linea Titolo M11", ChartFieldKind::Colour},
        {OptionArray::color3, 11, u"Colore Linea Titolo M12", ChartFieldKind::Colour},
        {OptionArray::check, 0, u"Legenda", ChartFieldKind::Flag},
        {OptionArray::check, 1, u"Giustificazione Etichetta Asse X", ChartFieldKind::Flag},
        {OptionArray::check, 2, u"Giustificazione Etichetta Asse Y", ChartFieldKind::Flag},
        {OptionArray::check, 3, u"Scala Asse Y Automatica", ChartFieldKind::Flag},
        {OptionArray::check, 4, u"Griglia Orizzontale", ChartFieldKind::Flag},
        {OptionArray::check, 5, u"Griglia Verticale", ChartFieldKind::Flag},
        {OptionArray::check, 6, u"Legenda 2", ChartFieldKind::Flag},
        {OptionArray::check, 7, u"Scala Asse Y Automatica 2", ChartFieldKind::Flag},
        {OptionArray::check, 8, u"Legenda 3", ChartFieldKind::Flag},
        {OptionArray::check, 9, u"Scala Asse Y Automatica 3", ChartFieldKind::Flag},
        {OptionArray::check2, 0, u"Operazioni", ChartFieldKind::Flag},
        {OptionArray::check2, 1, u"Linea Media", ChartFieldKind::Flag},
        {OptionArray::check2, 2, u"Linea Regressione", ChartFieldKind::Flag},
        {OptionArray::check2, 3, u"Linea Massimo", ChartFieldKind::Flag},
        {OptionArray::check2, 4, u"Linea Minimo", ChartFieldKind::Flag},
        {OptionArray::check2, 5, u"Linea Deviazione", ChartFieldKind::Flag},
        {OptionArray::check2, 6, u"Linea Media Mobile 1", ChartFieldKind::Flag},
        {OptionArray::check2, 7, u"Linea Media Mobile 2", ChartFieldKind::Flag},
        {OptionArray::check2, 8, u"Linea Media Mobile 3", ChartFieldKind::Flag},
        {OptionArray::check2, 9, u"Operazioni 2", ChartFieldKind::Flag},
        {OptionArray::check2, 10, u"Operazioni 3", ChartFieldKind::Flag},
        {OptionArray::text, 0, u"Spessore Linea Bordo Grafico", ChartFieldKind::Integer},
        {OptionArray::text, 1, u"Spessore Linea Bordo Legenda", ChartFieldKind::Integer},
        {OptionArray::text, 2, u"Spessore Linea Asse X", ChartFieldKind::Integer},
        {OptionArray::text, 3, u"Valori per Etichetta Asse X", ChartFieldKind::Integer},
        {OptionArray::text, 4, u"Valori per Linea Asse X", ChartFieldKind::Integer},
        {OptionArray::text, 5, u"Spessore Linea Asse Y", ChartFieldKind::Integer},
        {OptionArray::text, 6, u"Valori per Etichetta Asse Y", ChartFieldKind::Integer},
        {OptionArray::text, 7, u"Valori per Linea Asse Y", ChartFieldKind::Integer},
        {OptionArray::text, 8, u"Valore Massimo Scala Asse Y", ChartFieldKind::Decimal},
        {OptionArray::text, 9, u"Valore Minimo Scala Asse Y", ChartFieldKind::Decimal},
        {OptionArray::text, 10, u"Numero Divisioni Principali Asse Y", ChartFieldKind::Integer},
        {OptionArray::text, 11, u"Numero Divisioni Secondarie Asse Y", ChartFieldKind::Integer},
        {OptionArray::text, 12, u"Valori per Etichetta Asse X 2", ChartFieldKind::Integer},
        {OptionArray::text, 13, u"Valori per Linea Asse X 2", ChartFieldKind::Integer},
        {OptionArray::text, 14, u"Valori per Etichetta Asse Y 2", ChartFieldKind::Integer},
        {OptionArray::text, 15, u"Valori per Linea Asse Y 2", ChartFieldKind::Integer},
        {OptionArray::text, 16, u"Valore Massimo Scala Asse Y 2", ChartFieldKind::Decimal},
        {OptionArray::text, 17, u"Valore Minimo Scala Asse Y 2", ChartFieldKind::Decimal},
        {OptionArray::text, 18, u"Numero Divisioni Principali Asse Y 2", ChartFieldKind::Integer},
        {OptionArray::text, 19, u"Numero Divisioni Secondarie Asse Y 2", ChartFieldKind::Integer},
        {OptionArray::text, 20, u"Valori per Etichetta Asse X 3", ChartFieldKind::Integer},
        {OptionArray::text, 21, u"Valori per Linea Asse X 3", ChartFieldKind::Integer},
        {OptionArray::text, 22, u"Valori per Etichetta Asse Y 3", ChartFieldKind::Integer},
        {OptionArray::text, 23, u"Valori per Linea Asse Y 3", ChartFieldKind::Integer},
        {OptionArray::text, 24, u"Valore Massimo Scala Asse Y 3", ChartFieldKind::Decimal},
        {OptionArray::text, 25, u"Valore Minimo Scala Asse Y 3", ChartFieldKind::Decimal},
        {OptionArray::text, 26, u"Numero Divisioni Principali Asse Y 3", ChartFieldKind::Integer},
        {OptionArray::text, 27, u"Numero Divisioni Secondarie Asse Y 3", ChartFieldKind::Integer},
        {OptionArray::text, 28, u"Spessore Linea Titoli", ChartFieldKind::Integer},
        {OptionArray::text2, 0, u"Gestore Titolo", ChartFieldKind::Text},
        {OptionArray::text2, 1, u"Nome Titolo", ChartFieldKind::Text},
        {OptionArray::text2, 2, u"Data Inizio", ChartFieldKind::Date},
        {OptionArray::text2, 3, u"Data Fine", ChartFieldKind::Date},
        {OptionArray::text2, 4, u"Spessore Linea Titolo", ChartFieldKind::Integer},
        {OptionArray::text2, 5, u"Spessore Simboli Operazioni", ChartFieldKind::Integer},
        {OptionArray::text2, 6, u"Spessore Linee Statistiche STD", ChartFieldKind::Integer},
        {OptionArray::text2, 7, u"Numero Giorni Media Mobile 1", ChartFieldKind::Integer},
        {OptionArray::text2, 8, u"Spessore Media Mobile 1", ChartFieldKind::Integer},
        {OptionArray::text2, 9, u"Numero Giorni Media Mobile 2", ChartFieldKind::Integer},
        {OptionArray::text2, 10, u"Spessore Media Mobile 2", ChartFieldKind::Integer},
        {OptionArray::text2, 11, u"Numero Giorni Media Mobile 3", ChartFieldKind::Integer},
        {OptionArray::text2, 12, u"Spessore Media Mobile 3", ChartFieldKind::Integer},
        {OptionArray::text2, 13, u"Dimensione Simboli Operazioni", ChartFieldKind::Integer},
        {OptionArray::text2, 14, u"Spessore Linea Titolo 2", ChartFieldKind::Integer},
        {OptionArray::text2, 15, u"Data Fine 2", ChartFieldKind::Date},
        {OptionArray::text2, 16, u"Data Inizio 2", ChartFieldKind::Date},
        {OptionArray::text2, 17, u"Nome Titolo 2", ChartFieldKind::Text},
        {OptionArray::text2, 18, u"Gestore Titolo 2", ChartFieldKind::Text},
        {OptionArray::text3, 0, u"Data Inizio Grafico Multiplo", ChartFieldKind::TypedDate},
        {OptionArray::text3, 1, u"Data Fine Grafico Multiplo", ChartFieldKind::TypedDate},
        {OptionArray::text3, 2, u"Gestore Titolo M1", ChartFieldKind::Text},
        {OptionArray::text3, 3, u"Nome Titolo M1", ChartFieldKind::Text},
        {OptionArray::text3, 4, u"Nome Titolo M2", ChartFieldKind::Text},
        {OptionArray::text3, 5, u"Gestore Titolo M2", ChartFieldKind::Text},
        {OptionArray::text3, 6, u"Nome Titolo M3", ChartFieldKind::Text},
        {OptionArray::text3, 7, u"Gestore Titolo M3", ChartFieldKind::Text},
        {OptionArray::text3, 8, u"Nome Titolo M4", ChartFieldKind::Text},
        {OptionArray::text3, 9, u"Gestore Titolo M4", ChartFieldKind::Text},
        {OptionArray::text3, 10, u"Nome Titolo M5", ChartFieldKind::Text},
        {OptionArray::text3, 11, u"Gestore Titolo M5", ChartFieldKind::Text},
        {OptionArray::text3, 12, u"Nome Titolo M6", ChartFieldKind::Text},
        {OptionArray::text3, 13, u"Gestore Titolo M6", ChartFieldKind::Text},
        {OptionArray::text3, 14, u"Nome Titolo M7", ChartFieldKind::Text},
        {OptionArray::text3, 15, u"Gestore Titolo M7", ChartFieldKind::Text},
        {OptionArray::text3, 16, u"Nome Titolo M8", ChartFieldKind::Text},
        {OptionArray::text3, 17, u"Gestore Titolo M8", ChartFieldKind::Text},
        {OptionArray::text3, 18, u"Nome Titolo M9", ChartFieldKind::Text},
        {OptionArray::text3, 19, u"Gestore Titolo M9", ChartFieldKind::Text},
        {OptionArray::text3, 20, u"Nome Titolo M10", ChartFieldKind::Text},
        {OptionArray::text3, 21, u"Gestore Titolo M10", ChartFieldKind::Text},
        {OptionArray::text3, 22, u"Nome Titolo M11", ChartFieldKind::Text},
        {OptionArray::text3, 23, u"Gestore Titolo M11", ChartFieldKind::Text},
        {OptionArray::text3, 24, u"Nome Titolo M12", ChartFieldKind::Text},
        {OptionArray::text3, 25, u"Gestore Titolo M12", ChartFieldKind::Text},
        {OptionArray::combo, 0, u"Tipo Linea Bordo Grafico", ChartFieldKind::Word, WordList::FrameStyles},
        {OptionArray::combo, 1, u"Posizione Legenda", ChartFieldKind::Word, WordList::LegendPositions},
        {OptionArray::combo, 2, u"Tipo Linea Bordo Legenda", ChartFieldKind::Word, WordList::FrameStyles},
        {OptionArray::combo, 3, u"Estensione Linee Asse X", ChartFieldKind::Word, WordList::TickStyles},
        {OptionArray::combo, 4, u"Estensione Linee Asse Y", ChartFieldKind::Word, WordList::TickStyles},
        {OptionArray::combo2, 0, u"Dato", ChartFieldKind::Word, WordList::DataKinds},
        {OptionArray::combo2, 1, u"Mancanti", ChartFieldKind::Word, WordList::MissingModes},
        {OptionArray::combo2, 2, u"Estremi Linea Titolo", ChartFieldKind::Word, WordList::LineEnds},
        {OptionArray::combo2, 3, u"Stile Linea Titolo", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo2, 4, u"Simbolo Operazioni", ChartFieldKind::Word, WordList::SymbolTypes},
        {OptionArray::combo2, 5, u"Stile Linea Media", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo2, 6, u"Stile Linea Regressione", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo2, 7, u"Stile Linea Massimo", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo2, 8, u"Stile Linea Minimo", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo2, 9, u"Stile Linea Deviazione", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo2, 10, u"Stile Media Mobile 1", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo2, 11, u"Stile Media Mobile 2", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo2, 12, u"Stile Media Mobile 3", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo2, 13, u"Dato 2", ChartFieldKind::Word, WordList::DataKinds},
        {OptionArray::combo2, 14, u"Mancanti 2", ChartFieldKind::Word, WordList::MissingModes},
        {OptionArray::combo2, 15, u"Estremi Linea Titolo 2", ChartFieldKind::Word, WordList::LineEnds},
        {OptionArray::combo2, 16, u"Stile Linea Titolo 2", ChartFieldKind::Word, WordList::PenStyles},
        {OptionArray::combo3, 0, u"Dato Grafico Multiplo", ChartFieldKind::Word, WordList::MultiChartDataKinds},
        {OptionArray::combo3, 1, u"Mancanti Grafico Multiplo", ChartFieldKind::Word, WordList::MissingModes},
    };
    return rows;
}

// Each list is built once. WordList::None, and any value the switch does not name, get the empty
// list. The words are upper case, which StoredWordIndex relies on when it upper-cases the stored
// text.
const QStringList& WordListItems(WordList list) {
    static const QStringList none;
    static const QStringList frames = {QStringLiteral("NESSUNA"), QStringLiteral("SINGOLA"), QStringLiteral("DOPPIA"), QStringLiteral("SOTTILE E GROSSA"),
                                       QStringLiteral("GROSSA E SOTTILE")};
    static const QStringList legends = {QStringLiteral("ALTO"),          QStringLiteral("ALTO A SINISTRA"), QStringLiteral("ALTO A DESTRA"),
                                        QStringLiteral("SINISTRA"),      QStringLiteral("DESTRA"),          QStringLiteral("BASSO"),
                                        QStringLiteral("BASSO A SINISTRA"), QStringLiteral("BASSO A DESTRA"), QStringLiteral("PERSONALIZZATA")};
    static const QStringList ticks = {QStringLiteral("NESSUNA"), QStringLiteral("CENTRATA"), QStringLiteral("INTERNA"), QStringLiteral("ESTERNA")};
    static const QStringList kinds = {QStringLiteral("VALORE"), QStringLiteral("DIFFERENZA % TOTALE"), QStringLiteral("DIFFERENZA % NETTA")};
    static const QStringList multiKinds = {QStringLiteral("VALORE"), QStringLiteral("DIFFERENZA % TOTALE")};
    static const QStringList missing = {QStringLiteral("NULLI"), QStringLiteral("INTERPOLATI"), QStringLiteral("LINEARI")};
    static const QStringList ends = {QStringLiteral("SQUADRATI"), QStringLiteral("ARROTONDATI"), QStringLiteral("APPUNTITI")};
    static const QStringList pens = {QStringLiteral("CONTINUA"),          QStringLiteral("TRATTEGGIATA"),      QStringLiteral("PUNTEGGIATA"),
                                     QStringLiteral("TRATTO PUNTO"),      QStringLiteral("TRATTO PUNTO PUNTO"), QStringLiteral("QUADRATINI"),
                                     QStringLiteral("TRATTO QUADRATINO"), QStringLiteral("TRATTO QUADRATINO QUADRATINO")};
    static const QStringList symbols = {
        QStringLiteral("LINEA"),           QStringLiteral("CROCE"),          QStringLiteral("X"),           QStringLiteral("STELLA"),
        QStringLiteral("CERCHIO"),         QStringLiteral("QUADRATO"),       QStringLiteral("ROMBO"),       QStringLiteral("TRIANGOLO"),
        QStringLiteral("TRIANGOLO GIRATO"), QStringLiteral("CERCHIO PIENO"),  QStringLiteral("QUADRATO PIENO"), QStringLiteral("ROMBO PIENO"),
        QStringLiteral("TRIANGOLO PIENO"), QStringLiteral("TRIANGOLO PIENO GIRATO"), QStringLiteral("SFERA TRIDIMENSIONALE")};
    switch (list) {
    case WordList::FrameStyles:
        return frames;
    case WordList::LegendPositions:
        return legends;
    case WordList::TickStyles:
        return ticks;
    case WordList::DataKinds:
        return kinds;
    case WordList::MultiChartDataKinds:
        return multiKinds;
    case WordList::MissingModes:
        return missing;
    case WordList::LineEnds:
        return ends;
    case WordList::PenStyles:
        return pens;
    case WordList::SymbolTypes:
        return symbols;
    case WordList::None:
        break;
    }
    return none;
}

// Matching is case-insensitive on the stored side only: "doppia" in FrameStyles becomes "DOPPIA"
// and gives 2. An unknown word gives the last index, 4 ("GROSSA E SOTTILE"), and an empty list
// gives -1.
int StoredWordIndex(const QStringList& items, const QString& stored) {
    const QString word = stored.toUpper();
    const qsizetype i = items.indexOf(word);
    return int(i >= 0 ? i : items.size() - 1);
}

namespace {

// An invalid date, a null one included, shows as empty text.
QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(DayMonthYearFormat) : QString();
}

// The setting's decimal as the box shows it: with a point, so that the point rule reads it back.
QString limitText(float value) {
    // NaN and infinities show as "0".
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The C locale always writes a point, whatever the user's locale.
    return SingleText(value, QLocale::c());
}

} // namespace

// Returns the box text for a bound member. The variant must hold the pointer type the kind names,
// or std::get throws std::bad_variant_access. The Flag and Colour kinds have no text form here and
// give an empty string.
QString OptionText(ChartFieldKind kind, const ChartFieldMember& member) {
    switch (kind) {
    case ChartFieldKind::Integer:
        return QString::number(*std::get<qint16*>(member));
    case ChartFieldKind::Decimal:
        return limitText(*std::get<float*>(member));
    case ChartFieldKind::Date:
        return dateText(*std::get<QDate*>(member));
    case ChartFieldKind::TypedDate: {
        const QVariant& v = *std::get<QVariant*>(member);
        // A date held as QDate or QDateTime is shown formatted.
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return dateText(v.toDate());
        // Typed text that ReadTypedDate understands is shown reformatted by dateText. Any other
        // text is shown exactly as typed, so an unreadable entry is not lost.
        const QString typed = v.toString();
        const QDate d = ReadTypedDate(typed);
        return d.isValid() ? dateText(d) : typed;
    }
    case ChartFieldKind::Text:
    case ChartFieldKind::Word:
        return *std::get<QString*>(member);
    case ChartFieldKind::Flag:
    case ChartFieldKind::Colour:
        break;
    }
    return {};
}

// Returns true when the text was accepted and stored; on false the member keeps its old value. As
// in OptionText, the variant must hold the kind's pointer type.
bool StoreOptionText(ChartFieldKind kind, const QString& text, const ChartFieldMember& member) {
    switch (kind) {
    case ChartFieldKind::Integer:
        // ReadTypedWholeNumber decides both the syntax and the qint16 range; a text it rejects
        // leaves the number as it was.
        if (const std::optional<qint16> n = ReadTypedWholeNumber(text)) {
            *std::get<qint16*>(member) = *n;
            return true;
        }
        return false;
    case ChartFieldKind::Decimal:
        // An emptied box is 0; a text that is no number keeps the limit, as in the other boxes.
        if (text.trimmed().isEmpty()) {
            *std::get<float*>(member) = 0;
            return true;
        }
        if (const std::optional<double> n = ReadTypedNumber(text)) {
            *std::get<float*>(member) = float(*n);
            return true;
        }
        return false;
    case ChartFieldKind::Date:
        // Text that is not a valid date returns false with the member unchanged.
        if (const QDate d = ReadTypedDate(text); d.isValid()) {
            *std::get<QDate*>(member) = d;
            return true;
        }
        return false;
    case ChartFieldKind::TypedDate:
        // A box left as it showed keeps the member as it was, a date held as a date included.
        if (text != OptionText(kind, member))
            *std::get<QVariant*>(member) = text;
        // Any text is accepted here. A changed text is kept as text in the QVariant and read as a
        // date when it is shown.
        return true;
    case ChartFieldKind::Text:
    case ChartFieldKind::Word:
        *std::get<QString*>(member) = text;
        return true;
    case ChartFieldKind::Flag:
    case ChartFieldKind::Colour:
        // Flag and Colour have no text form here and always return false.
        break;
    }
    return false;
}

// Modes 2, 3 and 4 open on tabs 3, 4 and 5; every other mode, negative ones included, opens on tab
// 0.
int InitialOptionsTab(qint16 mode) {
    switch (mode) {
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 0;
    }
}

// Gives, for multi-chart security k from 1 to 12, the text3 index of its "Gestore Titolo Mk" box
// and then of its "Nome Titolo Mk" box, as the binding table lays them out. From security 2 on,
// the name sits on the even index 2k and the basket on 2k + 1, so k = 2 gives {text3, 5, 4} and k
// = 12 gives {text3, 25, 24}. k is not range-checked here.
SecurityBoxPair MultiChartPair(int k) {
    // Security 1 alone has its basket on the even index.
    if (k == 1)
        return {OptionArray::text3, 2, 3};
    return {OptionArray::text3, 2 * k + 1, 2 * k};
}

// Chooser codes 1 and 2 name the two text2 pairs. Codes 3 to 10 map to multi-chart securities 1 to
// 8, and codes 15 to 18 to securities 9 to 12, so code 16 gives security 10, {text3, 21, 20}.
// Codes 11 to 14 and any other value give no pair.
std::optional<SecurityBoxPair> PairOfChooserCode(qint16 code) {
    if (code == 1)
        return SecurityBoxPair{OptionArray::text2, 0, 1};
    if (code == 2)
        return SecurityBoxPair{OptionArray::text2, 18, 17};
    if (code >= 3 && code <= 10)
        return MultiChartPair(code - 2);
    if (code >= 15 && code <= 18)
        return MultiChartPair(code - 6);
    return std::nullopt;
}

// Exactly the codes PairOfChooserCode accepts, in ascending order; the two must change together.
QList<qint16> OptionChooserCodes() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 18};
}

// The reverse of PairOfChooserCode for the chooser boxes, plus the calendar codes of the date
// boxes. Calendar codes 5 to 10 share numbers with chooser codes and are told apart only by the
// kind. Boxes with no picker get a default-constructed OptionPicker.
OptionPicker PickerOfBox(OptionArray array, int index) {
    using K = OptionPicker::Kind;
    if (array == OptionArray::text2) {
        switch (index) {
        case 0:
        case 1:
            return {K::Chooser, 1};
        case 17:
        case 18:
            return {K::Chooser, 2};
        // Calendar codes follow the box roles, not the index order: the "Data Fine 2" box at index
        // 15 takes 8, and "Data Inizio 2" at index 16 takes 7.
        case 2:
            return {K::Calendar, 5};
        case 3:
            return {K::Calendar, 6};
        case 16:
            return {K::Calendar, 7};
        case 15:
            return {K::Calendar, 8};
        default:
            return {};
        }
    }
    if (array == OptionArray::text3) {
        if (index == 0)
            return {K::Calendar, 9};
        if (index == 1)
            return {K::Calendar, 10};
        // Boxes 2 to 25 are the twelve multi-chart pairs. Nothing else in text3 has a picker, and
        // arrays other than text2 and text3 have none.
        if (index >= 2 && index <= 25) {
            const int k = index / 2; // both boxes of pair k are 2k and 2k + 1
            // Securities 1 to 8 take codes 3 to 10, and 9 to 12 take 15 to 18, matching
            // PairOfChooserCode: index 21 gives k 10 and code 16.
            return {K::Chooser, qint16(k <= 8 ? k + 2 : k + 6)};
        }
    }
    return {};
}

// Writes every one of the SecurityListPairs pairs, empty ones included, as "basket;name" ended by
// CR LF, in Windows-1252.
QByteArray FormatSecurityListModel(const std::array<SecurityListPair, SecurityListPairs>& pairs) {
    QString text;
    for (const SecurityListPair& p : pairs)
        text += p.basket + QLatin1Char(';') + p.name + QLatin1String("\r\n");
    return ToWindows1252(text);
}

// Reads lines ended by CR, LF or CR LF, skipping blank lines and lines without a semicolon, and
// stops once SecurityListPairs pairs are read. "A;x\r\n\r\nB;y" gives two pairs, and an empty pair
// written as ";" reads back as an empty pair.
QList<SecurityListPair> ParseSecurityListModel(const QByteArray& bytes) {
    const QString text = FromWindows1252(bytes);
    QList<SecurityListPair> pairs;
    qsizetype start = 0;
    // The loop also ends at the end of the text, so a last line without a line end is still read.
    while (start < text.size() && pairs.size() < SecurityListPairs) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        const QString line = text.mid(start, end - start);
        // A CR followed by LF ends one line, so the LF does not start an empty line of its own.
        if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size() &&
            text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
        // The line is split at the first semicolon, so any later semicolons stay in the name.
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if (line.trimmed().isEmpty() || semicolon < 0)
            continue;
        pairs.append({line.left(semicolon), line.mid(semicolon + 1)});
    }
    return pairs;
}
