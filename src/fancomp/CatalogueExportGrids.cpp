// TKesvan: the catalogue export of the fan grids that fit the component's free
// space, as XML, JSON and INI text.
#include "fancomp/CatalogueExportRows.h"
#include "fancomp/FanGrid.h"
#include "fancomp/Kesvan_Comp.h"

using namespace catexport;

namespace {

// Writes the fan fields, then the layout, then the category texts, in the same order for XML and
// JSON.
void writeGrid(RowSink& Sink, const GridRow& Row)
{
    writeFanItems(Sink, Row.Fan);
    writeGridItems(Sink, Row.Layout);
    writeCategoryTexts(Sink, Row.Fan.Texts);
}

} // namespace

// Reads each grid row into a parentless TFanListItem. CalcFanGridLayout then fits it into the free
// width, height and length with the rail and external-vent settings, and only rows it accepts are
// kept. A kept row holds the fan fields, the translated texts and the layout's raster, counts and
// construction flag.
std::optional<std::vector<GridRow>> TKesvan::ExportFanGridRows(const QString& LangCol)
{
    std::vector<GridRow> rows;
    if (!ExportWalk(TExportKind::FanGrids, LangCol, [&](TWKADOQuery& q, const CategoryTranslator& t) {
            TFanListItem fan(nullptr);
            readFanGridEntry(q, fan);
            TFGData fg;
            // Only the grids that the free space takes are exported.
            if (!CalcFanGridLayout(fg, fan, fGeoSystem, GFreeWidth, GFreeHeight, GFreeLength, GuseTopRail,
                    GuseBottomRail, GuseExtVent))
                return;
            rows.push_back(
                { fanRowOf(fan, t), { fg.Raster, fg.HCount, fg.VCount, fg.maxFanCount, fg.ConstructionOK } });
        }))
        return std::nullopt;
    return rows;
}

bool TKesvan::WriteFanGrids(pugi::xml_document& myXML, const QString& LangCol)
{
    if (!myXML.document_element()) {
        fExportError = QStringLiteral("The XML document has no document element");
        return false;
    }
    const auto rows = ExportFanGridRows(LangCol);
    if (!rows)
        return false;
    // Same layout as writeXml: one Fan node per kept grid under a new Results node.
    const pugi::xml_node list = XMLAddNode(myXML.document_element(), QStringLiteral("Results"));
    for (const GridRow& r : *rows) {
        XmlRowSink sink(XMLAddNode(list, QStringLiteral("Fan")));
        writeGrid(sink, r);
    }
    return true;
}

bool TKesvan::WriteFanGrids(nlohmann::ordered_json& JSONObj, const QString& LangCol)
{
    // A null value is accepted and becomes an object below; any other non-object is refused.
    if (!JSONObj.is_null() && !JSONObj.is_object()) {
        fExportError = QStringLiteral("The JSON value is no object");
        return false;
    }
    const auto rows = ExportFanGridRows(LangCol);
    if (!rows)
        return false;
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const GridRow& r : *rows) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        JsonRowSink sink(&item);
        writeGrid(sink, r);
        array.push_back(std::move(item));
    }
    if (JSONObj.is_null())
        JSONObj = nlohmann::ordered_json::object();
    // Replaces any existing Results pair.
    JSONObj["Results"] = std::move(array);
    return true;
}

// Returns INI text: a Results section with Count, then one section per grid, numbered from 1 as
// [Fan1], [Fan2] and so on. An empty string means the walk failed. No grids give only the Results
// section with Count=0.
QString TKesvan::FanGridsList(const QString& LangCol)
{
    const auto rows = ExportFanGridRows(LangCol);
    if (!rows)
        return QString();
    QStringList lines { QStringLiteral("[Results]"), QStringLiteral("Count=%1").arg(rows->size()) };
    int c = 0;
    for (const GridRow& r : *rows) {
        ++c;
        const FanRow& f = r.Fan;
        // XML and JSON write RequiresTechnicalApproval only when the construction is not OK. The
        // INI text always has it: -1 when not OK, 0 otherwise.
        lines << QStringLiteral("[Fan%1]").arg(c) << iniFanKeys(f) << QStringLiteral("Raster=") + r.Layout.Raster
              << QStringLiteral("HCount=%1").arg(r.Layout.HCount) << QStringLiteral("VCount=%1").arg(r.Layout.VCount)
              << QStringLiteral("maxFanCount=%1").arg(r.Layout.maxFanCount)
              << QStringLiteral("RequiresTechnicalApproval=")
                + (r.Layout.ConstructionOK ? QStringLiteral("0") : QStringLiteral("-1"));
        // The grid list's text keys carry no number, and the sub-category key is
        // spelt with an acute accent before "=": readers of these files expect
        // exactly these keys.
        if (f.Texts.Main)
            lines << QStringLiteral("MainCatTxt=") + *f.Texts.Main;
        // Each text line appears only when its key was found in Translations.
        if (f.Texts.Sub)
            lines << QStringLiteral("SubCatTxt\u00B4=") + *f.Texts.Sub;
        if (f.Texts.Serie)
            lines << QStringLiteral("SerieIDTxt=") + *f.Texts.Serie;
    }
    // Lines are joined with CR; a line holding a quote or CR is quoted, with its quotes doubled.
    return joinLines(lines);
}
