// Text modules and placeholders: expanding the placeholders of a rich text with the modules of the
// text-module database, the line-break placeholders, and saving the text as wrapped plain text.
#include "texts/TextModules.h"

#include "base/WKNumbers.h"
#include "platform/core/SafeFile.h"
#include "texts/TextTables.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kBegin = QStringLiteral("$B$");
const QString kEnd = QStringLiteral("$E$");
const QString kLineBreak = QStringLiteral("$B$NZ_");
const QString kNominalData = QStringLiteral("$B$ND_");
const QString kOperatingPointData = QStringLiteral("$B$Betriebspunktdaten");
constexpr int kProgramLanguage = 1031;

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

/// A text as one paragraph: its line breaks (CR LF, LF or CR) become line breaks within the
/// paragraph; breaks at its end are dropped, as a module's final paragraph mark is.
QString oneParagraph(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

bool expand(bool plain, bool withOperatingPoint, const QString& rtf, fs::richtext::RichText& editor, int lang,
    const ModuleSource& modules, QString* error)
{
    if (lang < 0)
        lang = kProgramLanguage;
    if (IsRtfText(rtf) || rtf.trimmed().isEmpty()) {
        if (!editor.loadRtf(rtf, error))
            return false;
    } else {
        // A text stored without RTF is shown as it stands, as one paragraph.
        editor.clear();
        editor.insertText(oneParagraph(rtf));
        editor.moveToStart();
    }
    QStringList placeholders;
    CollectPlaceholders(editor.plainText(), kBegin, kEnd, placeholders);
    for (const QString& placeholder : placeholders) {
        editor.moveToStart();
        if (placeholder.left(6) == kLineBreak)
            continue;
        if (!plain) {
            if (placeholder.startsWith(kNominalData))
                continue;
            if (!withOperatingPoint
                && placeholder.left(kOperatingPointData.size()).compare(kOperatingPointData, Qt::CaseInsensitive) == 0) {
                if (editor.find(placeholder))
                    editor.deleteSelection();
                continue;
            }
        }
        if (!editor.find(placeholder))
            continue;
        const QString module = lang == 0 || !modules ? QString() : modules(placeholder, lang);
        if (module.trimmed().isEmpty())
            editor.deleteSelection();
        else if (IsRtfText(module))
            editor.insertRtf(StripTrailingPar(module)); // a damaged RTF module leaves the placeholder
        else
            editor.insertText(oneParagraph(module)); // a module stored as plain text
    }
    editor.moveToStart();
    return true;
}

} // namespace

bool IsRtfText(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

ModuleSource textModulesFromConnection(TADOConnection* connection)
{
    return [connection](const QString& key, int lang) { return ReadTextModule(connection, key, lang); };
}

void CollectPlaceholders(const QString& text, const QString& beginMarker, const QString& endMarker, QStringList& list)
{
    if (beginMarker.isEmpty() || endMarker.isEmpty())
        return;
    QString rest = text;
    while (rest.contains(beginMarker)) {
        const qsizetype b = rest.indexOf(beginMarker);
        const qsizetype e = rest.indexOf(endMarker);
        if (e < 0) {
            list.append(QString());
            rest = rest.mid(endMarker.size());
            continue;
        }
        list.append(e >= b ? rest.mid(b, e + endMarker.size() - b) : QString());
        rest = rest.mid(e + endMarker.size());
    }
}

QString StripTrailingPar(const QString& rtf)
{
    const qsizetype length = rtf.size();
    if (length <= 10)
        return rtf;
    const QString par = QStringLiteral("\\par");
    for (qsizetype start = length - 5; start >= length - 11; --start) {
        if (QStringView(rtf).mid(start, 4) != par)
            continue;
        if (isAsciiLetter(rtf[start + 4]))
            continue; // "\pard" and other longer words are no paragraph mark
        QString out = rtf;
        out.remove(start, 4);
        return out;
    }
    return rtf;
}

QString RemoveMarkers(const QString& text, const QString& marker1, const QString& marker2)
{
    QString out = text;
    if (!marker1.isEmpty()) {
        const qsizetype i = out.indexOf(marker1, 0, Qt::CaseInsensitive);
        if (i >= 0)
            out.remove(i, marker1.size());
    }
    if (!marker2.isEmpty()) {
        const qsizetype i = out.indexOf(marker2, 0, Qt::CaseInsensitive);
        if (i >= 0)
            out.remove(i, marker2.size());
    }
    return out;
}

void WrapTextLine(int maxLength, const QString& line, QStringList& list)
{
    const qsizetype n = std::max(maxLength, 1);
    // Where each character as the reader sees it begins (a letter with its combining marks, an
    // emoji of two 16-bit units or of several joined ones), the line's end last: a piece ends only
    // at one of these, and the length counts them.
    std::vector<qsizetype> starts{ 0 };
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary())
        starts.push_back(at);
    if (starts.back() != line.size())
        starts.push_back(line.size());
    const qsizetype count = qsizetype(starts.size()) - 1;
    const auto isChar = [&](qsizetype k, QChar c) {
        return starts[std::size_t(k) + 1] - starts[std::size_t(k)] == 1 && line[starts[std::size_t(k)]] == c;
    };

    qsizetype first = 0; // the rest begins with character first
    while (count - first > n) {
        qsizetype piece = -1; // characters first .. piece - 1 form the piece
        qsizetype next = -1;
        for (qsizetype k = first + n - 1; k >= first; --k) {
            // A blank or hyphen that carries a combining mark is a character of its own, no break.
            if (isChar(k, QLatin1Char(' '))) {
                piece = k; // the blank is dropped
                next = k + 1;
                break;
            }
            if (isChar(k, QLatin1Char('-'))) {
                piece = k + 1; // the hyphen stays with the piece
                next = k + 1;
                break;
            }
        }
        if (next < 0) {
            // No break point: a hard cut of n - 1 characters, at least one, so the loop ends.
            piece = first + std::max<qsizetype>(n - 1, 1);
            next = piece;
        }
        const qsizetype from = starts[std::size_t(first)];
        list.append(line.mid(from, starts[std::size_t(piece)] - from));
        first = next;
    }
    list.append(line.mid(starts[std::size_t(first)]));
}

bool ExpandTextModules(bool withOperatingPoint, const QString& rtf, fs::richtext::RichText& editor, int lang,
    const ModuleSource& modules, QString* error)
{
    return expand(false, withOperatingPoint, rtf, editor, lang, modules, error);
}

bool ExpandTextModulesPlain(const QString& rtf, fs::richtext::RichText& editor, int lang, const ModuleSource& modules,
    QString* error)
{
    return expand(true, false, rtf, editor, lang, modules, error);
}

bool LoadRTFWithTextModules(fs::richtext::RichText& editor, const QString& rtf, int lang, bool scrollToTop,
    const ModuleSource& modules, QString* error)
{
    editor.clear();
    const bool ok = ExpandTextModulesPlain(rtf, editor, lang, modules, error);
    if (scrollToTop)
        editor.setScrollPosition(QPoint(0, 0));
    return ok;
}

bool LoadRTFWithTextModulesOP(bool withOperatingPoint, fs::richtext::RichText& editor, const QString& rtf,
    bool scrollToTop, int lang, const ModuleSource& modules, QString* error)
{
    editor.clear();
    const bool ok = ExpandTextModules(withOperatingPoint, rtf, editor, lang, modules, error);
    if (scrollToTop)
        editor.setScrollPosition(QPoint(0, 0));
    return ok;
}

void ApplyLineBreakPlaceholders(fs::richtext::RichText& editor, TNZType nzType)
{
    QStringList placeholders;
    CollectPlaceholders(editor.plainText(), kBegin, kEnd, placeholders);
    for (const QString& placeholder : placeholders) {
        if (placeholder.left(6) != kLineBreak)
            continue;
        editor.moveToStart();
        const QString typeAndCount = RemoveMarkers(placeholder, kLineBreak, kEnd);
        const qsizetype underscore = typeAndCount.indexOf(QLatin1Char('_'));
        const QString type = underscore < 0 ? QString() : typeAndCount.left(underscore);
        const QString countText = underscore < 0 ? typeAndCount : typeAndCount.mid(underscore + 1);
        int count = std::max(TextToIntDef(countText, 0), 0);
        if ((nzType == ntPrint && type.toUpper() != QStringLiteral("PRINT"))
            || (nzType == ntProg && type.toUpper() != QStringLiteral("PROG")))
            count = 0;
        if (!editor.find(placeholder))
            continue;
        if (count == 0) {
            // A placeholder of the other kind marks its paragraph as not meant for this text.
            editor.deleteCurrentParagraph();
            continue;
        }
        QString breaks;
        for (int i = 0; i < count; ++i)
            breaks += QStringLiteral("\r\n");
        editor.insertText(breaks);
        // The paragraph after the breaks goes only when nothing is left in it.
        if (editor.cursor().block().length() <= 1)
            editor.deleteCurrentParagraph();
    }
    editor.moveToStart();
}

void RemovePlaceholders(fs::richtext::RichText& editor)
{
    static const std::pair<QString, QString> kMarkers[] = {
        { kBegin, kEnd },
        { QStringLiteral("$B_TD$"), QStringLiteral("$E_TD$") },
        { QStringLiteral("$B_AD$"), QStringLiteral("$E_AD$") },
    };
    for (const auto& [begin, end] : kMarkers) {
        QStringList placeholders;
        CollectPlaceholders(editor.plainText(), begin, end, placeholders);
        for (const QString& placeholder : placeholders) {
            editor.moveToStart();
            if (placeholder.isEmpty() || !editor.find(placeholder))
                continue;
            editor.deleteSelection();
            if (editor.cursor().block().length() <= 1)
                editor.deleteCurrentParagraph();
        }
    }
    editor.moveToStart();
}

bool LoadScreenText(fs::richtext::RichText& editor, const QString& rtf, int lang, const ModuleSource& modules,
    const std::function<void(fs::richtext::RichText&)>& fill, QString* error)
{
    if (!LoadRTFWithTextModules(editor, rtf, lang, true, modules, error))
        return false;
    ApplyLineBreakPlaceholders(editor, ntProg);
    if (fill)
        fill(editor);
    RemovePlaceholders(editor);
    return true;
}

bool SaveRichTextAsText(fs::richtext::RichText& editor, const QString& fileName, int maxLength, QString* error)
{
    const QString plain = editor.plainText();
    QStringList lines;
    if (!plain.isEmpty()) {
        const QStringList raw = plain.split(QStringLiteral("\r\n"));
        if (maxLength > 0) {
            for (const QString& line : raw)
                WrapTextLine(maxLength, line, lines);
        } else {
            lines = raw;
        }
    }
    QByteArray bytes;
    if (!lines.isEmpty()) {
        bytes = "\xEF\xBB\xBF"; // UTF-8 byte-order mark: "≤", "η" and "³" survive
        for (const QString& line : lines)
            bytes += line.toUtf8() + "\r\n";
    }
    editor.moveToStart();
    return fs::writeFileSafely(fileName, bytes, error);
}
