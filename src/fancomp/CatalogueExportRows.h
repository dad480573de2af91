#pragma once
// The catalogue export's rows, read once from a query row and then written as XML nodes, JSON
// objects or INI lines. Only the export's own files include this header.

#include "base/WKADOQuery.h"
#include "base/WKXmlJson.h"
#include "fancomp/ListOfFans.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace catexport {

/// The statements of the export; Condition is the search filter's WHERE text (may be empty).
QString SeriesSql(const QString& Condition);
QString FansSql(const QString& SelectList, const QString& Condition);
QString FanGridsSql(const QString& SelectList, const QString& Condition);
QString ErPStatesSql();
QString TranslationsSql();
QString GenerateSeriesSql();

/// The three category texts of a catalogue position; an absent text had no translation key.
struct CategoryTexts {
    std::optional<QString> Main, Sub, Serie;
};

/// The texts of one language column of "Translations", by exact key ("$T_Cat_3.1").
class CategoryTranslator {
public:
    /// Reads every row of the open translation query: ID -> the value of LangCol; the first row of
    /// a key wins.
    void read(TWKADOQuery& Query, const QString& LangCol);
    CategoryTexts texts(int MainCat, int SubCat, int SerieID) const;

private:
    QHash<QString, QString> fTexts;
};

/// One row of the series query.
struct SeriesRow {
    QString SerieName, Motortyp;
    int MainCat = 0, SubCat = 0, SerieID = 0; ///< 0 when NULL
    CategoryTexts Texts;
};
SeriesRow readSeriesRow(TWKADOQuery& Q, const CategoryTranslator& T);

/// One fan type: the items of the "Fan" node.
struct FanRow {
    QString FanType, TypeName, Group, Frequency, Series;
    bool ExFan = false, Archived = false;
    QString MotorType;
    int MotorID = 0;
    QString Phase;
    int MainCategory = 0, SubCategory = 0, SerieID = 0;
    CategoryTexts Texts;
};
/// A row of the fan query; the category numbers from "MainCat", "SubCat", "SerieID".
FanRow readFanRow(TWKADOQuery& Q, const CategoryTranslator& T);
/// A fan-grid catalogue entry (its category numbers already set) as a fan row.
FanRow fanRowOf(const TFanListItem& Fan, const CategoryTranslator& T);
/// Fills a scratch catalogue entry from a row of the fan-grid query: keys, flags, category numbers
/// ("MainKategorie", "SubKategorie", "Serie_ID") and the space data.
void readFanGridEntry(TWKADOQuery& Q, TFanListItem& Fan);

/// The layout values written with an exported fan grid.
struct GridLayout {
    QString Raster;
    int HCount = 0, VCount = 0, maxFanCount = 0;
    bool ConstructionOK = false;
};

/// One exported fan grid: the fan's items and its layout.
struct GridRow {
    FanRow Fan;
    GridLayout Layout;
};

/// One row of "ERP_States", both fields as text.
struct ErPRow {
    QString State, Name;
};

/// Receives the items of one exported row in order: an XML node or a JSON object.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void text(const char* Name, const QString& Value) = 0;
    virtual void integer(const char* Name, int Value) = 0;
    virtual void flag(const char* Name, bool Value) = 0;
};

class XmlRowSink : public RowSink {
public:
    explicit XmlRowSink(pugi::xml_node Node)
        : fNode(Node)
    {
    }
    void text(const char* Name, const QString& Value) override;
    void integer(const char* Name, int Value) override;
    void flag(const char* Name, bool Value) override;

private:
    pugi::xml_node fNode;
};

class JsonRowSink : public RowSink {
public:
    explicit JsonRowSink(nlohmann::ordered_json* Object)
        : fObject(Object)
    {
    }
    void text(const char* Name, const QString& Value) override;
    void integer(const char* Name, int Value) override;
    void flag(const char* Name, bool Value) override;

private:
    nlohmann::ordered_json* fObject;
};

void writeCategoryTexts(RowSink& Sink, const CategoryTexts& Texts);
void writeSeries(RowSink& Sink, const SeriesRow& Row);
/// The fan's items without the category texts.
void writeFanItems(RowSink& Sink, const FanRow& Row);
/// "Raster", "HCount", "VCount", "maxFanCount" and, only when the construction is not approved,
/// "RequiresTechnicalApproval" true.
void writeGridItems(RowSink& Sink, const GridLayout& Layout);

/// The INI keys of a fan section from "FanType=" to "SerieID=" (flags as -1 and 0).
QStringList iniFanKeys(const FanRow& Fan);

/// Lines joined by a carriage return; a line holding a double quote or a carriage return is
/// written in double quotes with its inner quotes doubled.
QString joinLines(const QStringList& Lines);
/// Names joined by ";"; a name holding ";" or a double quote is written in double quotes with its
/// inner quotes doubled.
QString joinNames(const QStringList& Names);

} // namespace catexport
