// TKesvan: the catalogue export as INI texts and the series names of category codes.
#include "fancomp/CatalogueExportRows.h"
#include "fancomp/Kesvan_Comp.h"

using namespace catexport;

namespace {

/// Flags of the INI texts: -1 for true, 0 for false.
QString iniFlag(bool Value)
{
    return Value ? QStringLiteral("-1") : QStringLiteral("0");
}

/// "[Results]" and "Count=n" before the rows' lines.
QString withHeader(const QStringList& Lines, int Count)
{
    QStringList all { QStringLiteral("[Results]"), QStringLiteral("Count=%1").arg(Count) };
    all.append(Lines);
    return joinLines(all);
}

/// The keys of a fan section from "FanType=" to "SerieID=".
void appendFanKeys(QStringList& Lines, const FanRow& Fan)
{
    Lines << QStringLiteral("FanType=") + Fan.FanType << QStringLiteral("TypeName=") + Fan.TypeName
          << QStringLiteral("Group=") + Fan.Group << QStringLiteral("Frequency=") + Fan.Frequency
          << QStringLiteral("Series=") + Fan.Series << QStringLiteral("ExFan=") + iniFlag(Fan.ExFan)
          << QStringLiteral("archived=") + iniFlag(Fan.Archived) << QStringLiteral("MotorType=") + Fan.MotorType
          << QStringLiteral("MotorID=%1").arg(Fan.MotorID) << QStringLiteral("Phase=") + Fan.Phase
          << QStringLiteral("MainCategory=%1").arg(Fan.MainCategory)
          << QStringLiteral("SubCategory=%1").arg(Fan.SubCategory) << QStringLiteral("SerieID=%1").arg(Fan.SerieID);
}

/// The category text keys carrying the row number c.
void appendNumberedTexts(QStringList& Lines, const CategoryTexts& Texts, int c)
{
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
    const auto rows = ExportSeriesRows(LangCol);
    if (!rows)
        return QString();
    QStringList lines;
    int c = 0;
    for (const SeriesRow& r : *rows) {
        ++c;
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
        lines << QStringLiteral("[Fan%1]").arg(c);
        appendFanKeys(lines, r);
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
        const bool wanted = Categories.contains(m + QStringLiteral(".0.0"))
            || Categories.contains(m + u'.' + s + QStringLiteral(".0")) || Categories.contains(m + u'.' + s + u'.' + r);
        if (wanted && !names.contains(name))
            names.append(name);
    });
    return ok ? joinNames(names) : QString();
}
