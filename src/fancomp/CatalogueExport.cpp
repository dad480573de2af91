// TKesvan: the catalogue export as XML nodes and JSON arrays, and the shared walk over the rows
// of an export statement. Every export first reads its rows (the connection state found is
// restored and the queries closed before anything is written), then writes them.
#include "base/WKADOScopes.h"
#include "fancomp/CatalogueExportRows.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"

using namespace catexport;

namespace {

// Set as fExportError when an XML export gets a document without a document element, before any
// rows are read.
const QString kNoDocumentElement = QStringLiteral("The XML document has no document element");
// Set as fExportError when the JSON target is neither null nor an object.
const QString kNoJsonObject = QStringLiteral("The JSON value is no object");

/// True when the export's pair can be added: the value is an object or null (which becomes one).
bool jsonReady(const nlohmann::ordered_json& Obj)
{
    // Example: a null value or {} is ready, while an array or a number is refused.
    return Obj.is_null() || Obj.is_object();
}

/// Writes one XML node per row under a new child of the document element.
template<class Row, class WriteFn>
void writeXml(
    pugi::xml_document& Doc, const char* ListName, const char* RowName, const std::vector<Row>& Rows, WriteFn Write)
{
    // The list node hangs under the document element, which every XML writer checks for before
    // calling this.
    const pugi::xml_node list = XMLAddNode(Doc.document_element(), QString::fromLatin1(ListName));
    for (const Row& r : Rows) {
        XmlRowSink sink(XMLAddNode(list, QString::fromLatin1(RowName)));
        Write(sink, r);
    }
}

/// Adds the pair ListName: an array with one object per row.
template<class Row, class WriteFn>
void writeJson(nlohmann::ordered_json& Obj, const char* ListName, const std::vector<Row>& Rows, WriteFn Write)
{
    // The array is filled completely before it goes into Obj, so Obj changes only once all rows
    // are written.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Row& r : Rows) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        JsonRowSink sink(&item);
        Write(sink, r);
        array.push_back(std::move(item));
    }
    if (Obj.is_null())
        Obj = nlohmann::ordered_json::object();
    // An existing pair of that name is replaced, not extended.
    Obj[ListName] = std::move(array);
}

// Fan items come before the category texts, so each fan node or object lists its own fields first.
void writeFan(RowSink& Sink, const FanRow& Row)
{
    writeFanItems(Sink, Row);
    writeCategoryTexts(Sink, Row.Texts);
}

void writeErPState(RowSink& Sink, const ErPRow& Row)
{
    Sink.text("StateID", Row.State);
    Sink.text("Name", Row.Name);
}

} // namespace

// Opens the catalogue, loads category translations when the kind uses them, runs the statement for
// the kind and calls EachRow once per row with the translator. Returns false with fExportError set
// when the catalogue cannot be opened or LangCol is not a column of Translations. Zero rows still
// give true.
bool TKesvan::ExportWalk(TExportKind Kind, const QString& LangCol, const TExportRowFn& EachRow)
{
    fExportError.clear();
    TWKConnScope conn(*KesvanDBCom);
    if (!conn.IsOpen()) {
        fExportError = QStringLiteral("The catalogue could not be opened");
        return false;
    }
    CategoryTranslator texts;
    // ErP states and the generated series list use no translations, so LangCol is neither checked
    // nor read for them and the translator stays empty.
    if (Kind != TExportKind::ErPStates && Kind != TExportKind::GenerateSeries) {
        // The language column is only read by name, never put into SQL; it must still be one of
        // the table's columns, so that a wrong name is an error and not a list without texts.
        if (!KesvanDBCom->FieldExists(QStringLiteral("Translations"), LangCol)) {
            fExportError = QStringLiteral("\"%1\" is no language column of the table \"Translations\"").arg(LangCol);
            return false;
        }
        // The closing guard of the translations query ends with this block, before the export
        // query runs.
        ClosingQuery closeTexts(*ADOTemp);
        ADOTemp->setSql(TranslationsSql());
        ADOTemp->Open();
        texts.read(*ADOTemp, LangCol);
    }
    // ErP states run on ADOTemp and every other kind on TDQuery.
    TWKADOQuery& q = Kind == TExportKind::ErPStates ? *ADOTemp : *TDQuery;
    ClosingQuery closing(q);
    switch (Kind) {
    case TExportKind::Series:
        // SF_WhereStr is the shared condition of the series, fan and grid statements; the ErP and
        // generated-series statements take none.
        q.setSql(SeriesSql(SF_WhereStr));
        break;
    case TExportKind::Fans:
        q.setSql(FansSql(
            BuildSelectFieldList(MyConnection(), QStringLiteral("Typdaten,Nenndaten,Kategorien")), SF_WhereStr));
        break;
    case TExportKind::FanGrids:
        q.setSql(FanGridsSql(
            BuildSelectFieldList(MyConnection(), QStringLiteral("Typdaten,Nenndaten,Kategorien,Platzbedarf")),
            SF_WhereStr));
        break;
    case TExportKind::ErPStates:
        q.setSql(ErPStatesSql());
        break;
    case TExportKind::GenerateSeries:
        q.setSql(GenerateSeriesSql());
        break;
    }
    q.Open();
    for (q.first(); !q.eof(); q.next())
        EachRow(q, texts);
    return true;
}

// nullopt means the walk failed; an empty vector means it ran but found no rows.
std::optional<std::vector<SeriesRow>> TKesvan::ExportSeriesRows(const QString& LangCol)
{
    std::vector<SeriesRow> rows;
    if (!ExportWalk(TExportKind::Series, LangCol,
            [&](TWKADOQuery& q, const CategoryTranslator& t) { rows.push_back(readSeriesRow(q, t)); }))
        return std::nullopt;
    return rows;
}

std::optional<std::vector<FanRow>> TKesvan::ExportFanRows(const QString& LangCol)
{
    std::vector<FanRow> rows;
    if (!ExportWalk(TExportKind::Fans, LangCol,
            [&](TWKADOQuery& q, const CategoryTranslator& t) { rows.push_back(readFanRow(q, t)); }))
        return std::nullopt;
    return rows;
}

std::optional<std::vector<ErPRow>> TKesvan::ExportErPRows()
{
    std::vector<ErPRow> rows;
    // ErP state rows carry only the state key and its text, both read as strings.
    if (!ExportWalk(TExportKind::ErPStates, QString(), [&](TWKADOQuery& q, const CategoryTranslator&) {
            rows.push_back({ q.AsString(QStringLiteral("ERPState"), QString()),
                q.AsString(QStringLiteral("ERP_String"), QString()) });
        }))
        return std::nullopt;
    return rows;
}

// ---- XML ------------------------------------------------------------------------------------------

bool TKesvan::WriteSeries(pugi::xml_document& myXML, const QString& LangCol)
{
    // The document is checked before the rows are read, so a missing document element fails
    // without touching the catalogue.
    if (!myXML.document_element()) {
        fExportError = kNoDocumentElement;
        return false;
    }
    const auto rows = ExportSeriesRows(LangCol);
    if (!rows)
        return false;
    writeXml(myXML, "Results", "Serie", *rows, writeSeries);
    return true;
}

bool TKesvan::WriteFans(pugi::xml_document& myXML, const QString& LangCol)
{
    if (!myXML.document_element()) {
        fExportError = kNoDocumentElement;
        return false;
    }
    const auto rows = ExportFanRows(LangCol);
    if (!rows)
        return false;
    writeXml(myXML, "Results", "Fan", *rows, writeFan);
    return true;
}

// LangCol is unused because ErP states have no translated texts.
bool TKesvan::WriteERPStates(pugi::xml_document& myXML, const QString& /*LangCol*/)
{
    if (!myXML.document_element()) {
        fExportError = kNoDocumentElement;
        return false;
    }
    const auto rows = ExportErPRows();
    if (!rows)
        return false;
    writeXml(myXML, "ErPStates", "State", *rows, writeErPState);
    return true;
}

// ---- JSON -----------------------------------------------------------------------------------------

bool TKesvan::WriteSeries(nlohmann::ordered_json& JSONObj, const QString& LangCol)
{
    // A null value is accepted and becomes an object in writeJson.
    if (!jsonReady(JSONObj)) {
        fExportError = kNoJsonObject;
        return false;
    }
    const auto rows = ExportSeriesRows(LangCol);
    if (!rows)
        return false;
    writeJson(JSONObj, "Results", *rows, writeSeries);
    return true;
}

bool TKesvan::WriteFans(nlohmann::ordered_json& JSONObj, const QString& LangCol)
{
    if (!jsonReady(JSONObj)) {
        fExportError = kNoJsonObject;
        return false;
    }
    const auto rows = ExportFanRows(LangCol);
    if (!rows)
        return false;
    writeJson(JSONObj, "Results", *rows, writeFan);
    return true;
}

bool TKesvan::WriteERPStates(nlohmann::ordered_json& JSONObj, const QString& /*LangCol*/)
{
    if (!jsonReady(JSONObj)) {
        fExportError = kNoJsonObject;
        return false;
    }
    const auto rows = ExportErPRows();
    if (!rows)
        return false;
    // This list is named ErPStates, unlike the Results pair written for series and fans.
    writeJson(JSONObj, "ErPStates", *rows, writeErPState);
    return true;
}
