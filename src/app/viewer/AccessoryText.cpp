// An accessory's values filled into the "$B_AD$…$E_AD$" placeholders of a text.
#include "AccessoryText.h"

#include "base/WKNumbers.h"
#include "fancomp/Accessories.h"
#include "texts/TextModules.h"

#include <QStringList>
#include <QTextBlock>

using namespace Qt::Literals::StringLiterals;
using fs::richtext::RichText;

namespace {

// The markers that open and close an accessory placeholder; the text between them is the name that
// AccessoryValue looks up, so "$B_AD$Hoehe$E_AD$" asks for "Hoehe".
const QString kADBegin = u"$B_AD$"_s;
const QString kADEnd = u"$E_AD$"_s;

} // namespace

void DeletePlaceholderItem(RichText& editor)
{
    // Counts the formatted fragments of the paragraph that holds the cursor; a paragraph of one
    // fragment is deleted whole, otherwise only the current run goes.
    const QTextBlock block = editor.cursor().block();
    int runs = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        ++runs;
    if (runs == 1)
        editor.deleteCurrentParagraph();
    else
        editor.deleteCurrentRun();
}

QString AccessoryValue(const QString& Name, const TAccessory& Acc)
{
    QString value;
    // A name none of these branches knows starts empty and gets a value only from a matching
    // AddBlocks pair.
    if (Name == u"Typ"_s)
        value = Acc.Bezeichnung;
    else if (Name == u"KurzTyp"_s)
        value = Acc.ShortCut;
    else if (Name == u"ArtNummer"_s)
        value = Acc.KdArtNo;
    else if (Name == u"Hoehe"_s)
        value = FloatToTextOrEmpty(false, Acc.Height);
    else if (Name == u"Breite"_s)
        value = FloatToTextOrEmpty(false, Acc.Width);
    else if (Name == u"Tiefe"_s)
        value = FloatToTextOrEmpty(false, Acc.Depth);
    else if (Name == u"Gewicht"_s)
        value = FloatToTextOrEmpty(false, Acc.Weight);
    // A pair of the additional blocks with that name has the last word (a comma always separates).
    for (const QString& item : Acc.AddBlocks.split(u',')) {
        // eq > 0 skips items without "=" (indexOf gives -1) and items that start with "=".
        // Example: AddBlocks "Farbe=RAL,hoehe=300" and Name "Hoehe" give "300" in place of the
        // height; the first matching pair wins.
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0 && item.left(eq).compare(Name, Qt::CaseInsensitive) == 0) {
            value = item.mid(eq + 1);
            break;
        }
    }
    return value;
}

void FillAccessoryPlaceholders(RichText& Editor, const TAccessory& Acc)
{
    QStringList list;
    CollectPlaceholders(Editor.plainText(), kADBegin, kADEnd, list);
    for (const QString& placeholder : list) {
        // Each search starts again at the top, because an earlier replacement left the cursor
        // somewhere else.
        Editor.moveToStart();
        if (placeholder.isEmpty())
            continue;
        // Strips both 6-character markers: for "$B_AD$Typ$E_AD$" (15 characters), mid(6, 15 - 6 -
        // 6) yields "Typ".
        const QString name = placeholder.mid(kADBegin.size(), placeholder.size() - kADBegin.size() - kADEnd.size());
        const QString value = AccessoryValue(name, Acc);
        // A placeholder that is no longer found from the start is skipped; otherwise the found
        // placeholder gets the value or, for an empty value, is deleted.
        if (!Editor.find(placeholder))
            continue;
        if (value.isEmpty())
            DeletePlaceholderItem(Editor);
        else
            Editor.insertText(value);
    }
}
