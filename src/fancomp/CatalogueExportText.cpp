// TKesvan: the catalogue export as INI texts and the series names of category codes.
#include "fancomp/CatalogueExportRows.h"
#include "fancomp/Kesvan_Comp.h"

using namespace catexport;

namespace {

/// "[Results]" and "Count=n" before the rows' lines.
QString withHeader(const QStringList& Lines, int Count)
{
    // Count is the number of rows, not of lines; the header goes through joinLines with the rows'
    // lines, so it is quoted by the same rules.
    QStringList all { QStringLiteral("[Results]"), QStringLiteral("Count=%1").arg(Count) };
    all.append(Lines);
    return joinLines(all);
}

/// The category text keys carrying the row number c.
void appendNumberedTexts(QStringList& Lines, const CategoryTexts& Texts, int c)
{
    // A text key appears only when its translation key existed, so a row writes zero to three of
    // these lines.
    if (Texts.Main)
        Lines << QStringLiteral("MainCatTxt%1=").arg(c) + *Texts.Main;
    if (Texts.Sub)
        Lines << QStringLiteral("SubCatTxt%1=").arg(c) + *Texts.Sub;
    if (Texts.Serie)
        Lines << QStringLiteral("SerieIDTxt%1=").arg(c) + *Texts.Serie;
}

} // namespace

QString TKesvan::SeriesList(const QString& LangCol)
{
    // A failed read gives an empty string, while a read with no rows still gives "[Results]" and
    // "Count=0".
    const auto rows = ExportSeriesRows(LangCol);
    if (!rows)
        return QString();
    QStringList lines;
    int c = 0;
    for (const SeriesRow& r : *rows) {
        ++c;
        // Keys carry the row number from 1: the second series writes "Series2=", "MainCategory2="
        // and so on.
        lines << QStringLiteral("Series%1=").arg(c) + r.SerieName
              << QStringLiteral("MainCategory%1=%2").arg(c).arg(r.MainCat)
              << QStringLiteral("SubCategory%1=%2").arg(c).arg(r.SubCat)
              << QStringLiteral("SerieID%1=%2").arg(c).arg(r.SerieID)
              << QStringLiteral("Motortyp%1=").arg(c) + r.Motortyp;
        appendNumberedTexts(lines, r.Texts, c);
    }
    return withHeader(lines, c);
}

QString TKesvan::FansList(const QString& LangCol)
{
    const auto rows = ExportFanRows(LangCol);
    if (!rows)
        return QString();
    QStringList lines;
    int c = 0;
    for (const FanRow& r : *rows) {
        ++c;
        // Each fan gets its own section "[Fan1]", "[Fan2]"; the keys from iniFanKeys are
        // unnumbered, but the category text keys still carry c.
        lines << QStringLiteral("[Fan%1]").arg(c);
        lines << iniFanKeys(r);
        appendNumberedTexts(lines, r.Texts, c);
    }
    return withHeader(lines, c);
}

QString TKesvan::ErPList()
{
    const auto rows = ExportErPRows();
    if (!rows)
        return QString();
    QStringList lines;
    // One "State=Name" line per row, with no header.
    for (const ErPRow& r : *rows)
        lines << r.State + u'=' + r.Name;
    return joinLines(lines);
}

QString TKesvan::GenerateSeries(const QStringList& Categories)
{
    QStringList names;
    const bool ok = ExportWalk(TExportKind::GenerateSeries, QString(), [&](TWKADOQuery& q, const CategoryTranslator&) {
        const QString m = q.AsString(QStringLiteral("MainCat"), QString());
        const QString s = q.AsString(QStringLiteral("SubCat"), QString());
        const QString r = q.AsString(QStringLiteral("SerieID"), QString());
        const QString name = q.AsString(QStringLiteral("SerieName"), QString());
        // A code selects at three levels: "3.0.0" takes every series of main category 3, "3.1.0"
        // those of sub-category 1, and "3.1.7" only series 7.
        const bool wanted = Categories.contains(m + QStringLiteral(".0.0"))
            || Categories.contains(m + u'.' + s + QStringLiteral(".0")) || Categories.contains(m + u'.' + s + u'.' + r);
        // Names are kept once, in the order first seen.
        if (wanted && !names.contains(name))
            names.append(name);
    });
    return ok ? joinNames(names) : QString();
}
