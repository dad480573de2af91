// The catalogue export's statements, row readers and row writers.
#include "fancomp/CatalogueExportRows.h"

namespace catexport {

namespace {

// Shared FROM part of the series and fan statements. It uses inner joins, so a type without a
// Nenndaten row or a matching category row drops out.
const QString kJoin3 = QStringLiteral(
    "FROM (Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung) "
    "INNER JOIN Kategorien ON (Typdaten.Serie_ID = Kategorien.SerieID) AND (Typdaten.SubKategorie = Kategorien.SubCat) "
    "AND (Typdaten.MainKategorie = Kategorien.MainCat) ");

// Fan order: by main and sub category, then SortPos, EX fans before others through DESC, then the
// archive flag, the voltage variant and the display type.
const QString kFanOrder = QStringLiteral(
    " ORDER BY MainKategorie, SubKategorie, SortPos, EX_Ventilator DESC, archiviert, Spg_Variante, Typanzeige");

// Example: MainCat 3 gives "$T_Cat_3".
QString categoryKey(int MainCat)
{
    return QStringLiteral("$T_Cat_%1").arg(MainCat);
}

// Quotes only when the item holds a quote or the delimiter, doubling inner quotes: a"b becomes
// "a""b". An empty item stays empty and unquoted.
QString quotedIfNeeded(const QString& Item, QChar Delimiter)
{
    if (!Item.contains(u'"') && !Item.contains(Delimiter))
        return Item;
    QString q = Item;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Quotes each item as needed and joins the items with the delimiter; an empty list gives an empty
// string.
QString joinQuoted(const QStringList& Items, QChar Delimiter)
{
    QStringList out;
    out.reserve(Items.size());
    for (const QString& item : Items)
        out.append(quotedIfNeeded(item, Delimiter));
    return out.join(Delimiter);
}

} // namespace

// DISTINCT gives one row per combination of category, series and motor type, even when many types
// share it. Condition follows the FROM part directly, so it is either empty or a WHERE clause.
QString SeriesSql(const QString& Condition)
{
    return QStringLiteral("SELECT DISTINCT MainCat,SubCat,SerieID,SerieName,SortPos,Motortyp ") + kJoin3 + Condition
        + QStringLiteral(" ORDER BY MainCat,SubCat,SortPos");
}

// Same joins and condition as the series statement, with the caller's field list and the fan
// order.
QString FansSql(const QString& SelectList, const QString& Condition)
{
    return QStringLiteral("SELECT ") + SelectList + kJoin3 + Condition + kFanOrder;
}

QString FanGridsSql(const QString& SelectList, const QString& Condition)
{
    // The main-category test is added to the condition. An empty condition becomes "WHERE
    // Typdaten.MainKategorie=9", and "WHERE X" becomes "WHERE X AND Typdaten.MainKategorie=9".
    const QString gridCondition = Condition.isEmpty() ? QStringLiteral("WHERE Typdaten.MainKategorie=9")
                                                      : Condition + QStringLiteral(" AND Typdaten.MainKategorie=9");
    // The extra inner join on Platzbedarf keeps only types that have a space row with the same
    // vtyp.
    return QStringLiteral("SELECT ") + SelectList
        + QStringLiteral(
            "FROM ((Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung) "
            "INNER JOIN Kategorien ON (Typdaten.Serie_ID = Kategorien.SerieID) AND (Typdaten.SubKategorie = "
            "Kategorien.SubCat) AND (Typdaten.MainKategorie = Kategorien.MainCat)) "
            "INNER JOIN Platzbedarf ON Typdaten.vtyp = Platzbedarf.vtyp ")
        + gridCondition + kFanOrder;
}

QString ErPStatesSql()
{
    return QStringLiteral("SELECT * FROM ERP_States ORDER BY ERPState");
}

QString TranslationsSql()
{
    // The ID order decides which row of a repeated ID CategoryTranslator::read keeps, since it
    // keeps the first.
    return QStringLiteral("SELECT * FROM Translations ORDER BY ID");
}

QString GenerateSeriesSql()
{
    // Lists each category row that at least one type points to, once, in category order; it takes
    // no condition.
    return QStringLiteral(
        "SELECT DISTINCT Kategorien.* FROM Typdaten INNER JOIN Kategorien ON (Kategorien.SerieID = Typdaten.Serie_ID) "
        "AND (Typdaten.SubKategorie = Kategorien.SubCat) AND (Typdaten.MainKategorie = Kategorien.MainCat) "
        "ORDER BY MainCat,SubCat,SerieID");
}

// ---- translations -------------------------------------------------------------------------------

void CategoryTranslator::read(TWKADOQuery& Query, const QString& LangCol)
{
    // Reloading replaces all texts. For an ID found twice, only the first row's LangCol text is
    // kept.
    fTexts.clear();
    for (Query.first(); !Query.eof(); Query.next()) {
        const QString id = Query.AsString(QStringLiteral("ID"), QString());
        if (!fTexts.contains(id))
            fTexts.insert(id, Query.AsString(LangCol, QString()));
    }
}

// Builds the three keys from the ids: 3, 5 and 12 give "$T_Cat_3", "$T_Cat_3.5" and
// "$T_Cat_3.5.12". Each text is set only when its key exists, so an empty stored text is still
// written while a missing one is left out.
CategoryTexts CategoryTranslator::texts(int MainCat, int SubCat, int SerieID) const
{
    const QString main = categoryKey(MainCat);
    const QString sub = main + QStringLiteral(".%1").arg(SubCat);
    const QString serie = sub + QStringLiteral(".%1").arg(SerieID);
    CategoryTexts t;
    if (const auto it = fTexts.constFind(main); it != fTexts.cend())
        t.Main = *it;
    if (const auto it = fTexts.constFind(sub); it != fTexts.cend())
        t.Sub = *it;
    if (const auto it = fTexts.constFind(serie); it != fTexts.cend())
        t.Serie = *it;
    return t;
}

// ---- row readers ----------------------------------------------------------------------------------

SeriesRow readSeriesRow(TWKADOQuery& Q, const CategoryTranslator& T)
{
    SeriesRow r;
    r.SerieName = Q.AsString(QStringLiteral("SerieName"), QString());
    r.MainCat = Q.AsInteger(QStringLiteral("MainCat"), 0);
    r.SubCat = Q.AsInteger(QStringLiteral("SubCat"), 0);
    r.SerieID = Q.AsInteger(QStringLiteral("SerieID"), 0);
    r.Motortyp = Q.AsString(QStringLiteral("Motortyp"), QString());
    r.Texts = T.texts(r.MainCat, r.SubCat, r.SerieID);
    return r;
}

// Reads the unqualified column names of the kJoin3 field list and looks up the texts by the row's
// category ids.
FanRow readFanRow(TWKADOQuery& Q, const CategoryTranslator& T)
{
    FanRow r;
    r.FanType = Q.AsString(QStringLiteral("vtyp"), QString());
    r.TypeName = Q.AsString(QStringLiteral("Typanzeige"), QString());
    r.Group = Q.AsString(QStringLiteral("Spg_Variante"), QString());
    r.Frequency = Q.AsString(QStringLiteral("Frequenz"), QString());
    r.Series = Q.AsString(QStringLiteral("SerieName"), QString());
    r.ExFan = Q.AsBoolean(QStringLiteral("EX_Ventilator"), false);
    r.Archived = Q.AsBoolean(QStringLiteral("archiviert"), false);
    r.MotorType = Q.AsString(QStringLiteral("Motortyp"), QString());
    r.MotorID = Q.AsInteger(QStringLiteral("MotorID"), 0);
    r.Phase = Q.AsString(QStringLiteral("Phase"), QString());
    r.MainCategory = Q.AsInteger(QStringLiteral("MainCat"), 0);
    r.SubCategory = Q.AsInteger(QStringLiteral("SubCat"), 0);
    r.SerieID = Q.AsInteger(QStringLiteral("SerieID"), 0);
    r.Texts = T.texts(r.MainCategory, r.SubCategory, r.SerieID);
    return r;
}

// Builds the same row from a fan read by readFanGridEntry, so grid exports write the same fan
// fields as the plain fan export. The voltage variant goes out as Group.
FanRow fanRowOf(const TFanListItem& Fan, const CategoryTranslator& T)
{
    FanRow r;
    r.FanType = Fan.FvTyp;
    r.TypeName = Fan.FDisplayTyp;
    r.Group = Fan.FVoltage;
    r.Frequency = Fan.FFrequency;
    r.Series = Fan.FSerie;
    r.ExFan = Fan.FEx;
    r.Archived = Fan.FArchiv;
    r.MotorType = Fan.FMotortype;
    r.MotorID = Fan.FMotorID;
    r.Phase = Fan.FPhase;
    r.MainCategory = Fan.FMainCat;
    r.SubCategory = Fan.FSubCat;
    r.SerieID = Fan.FSerieID;
    r.Texts = T.texts(r.MainCategory, r.SubCategory, r.SerieID);
    return r;
}

void readFanGridEntry(TWKADOQuery& Q, TFanListItem& Fan)
{
    // Clearing first means fields not read here start from the cleared state rather than from
    // earlier values.
    Fan.ClearData();
    // In the four-table join "MainCat" and "SubCat" are repeated (Kategorien and Platzbedarf) and
    // come back only with their table names; the type row's own keys are unique and equal by the join.
    Fan.FMainCat = Q.AsInteger(QStringLiteral("MainKategorie"), 0);
    Fan.FSubCat = Q.AsInteger(QStringLiteral("SubKategorie"), 0);
    Fan.FSerieID = Q.AsInteger(QStringLiteral("Serie_ID"), 0);
    Fan.FvTyp = Q.AsString(QStringLiteral("Typdaten.vtyp"), QString());
    Fan.FDisplayTyp = Q.AsString(QStringLiteral("Typanzeige"), QString());
    Fan.FFrequency = Q.AsString(QStringLiteral("Frequenz"), QString());
    Fan.FPhase = Q.AsString(QStringLiteral("Phase"), QString());
    Fan.FMotorID = Q.AsInteger(QStringLiteral("MotorID"), 0);
    Fan.FVoltage = Q.AsString(QStringLiteral("Spg_Variante"), QString());
    Fan.FSerie = Q.AsString(QStringLiteral("SerieName"), QString());
    Fan.FEx = Q.AsBoolean(QStringLiteral("EX_Ventilator"), false);
    Fan.FArchiv = Q.AsBoolean(QStringLiteral("archiviert"), false);
    Fan.FMotortype = Q.AsString(QStringLiteral("Motortyp"), QString());
    Fan.FStrut = Q.AsDouble(QStringLiteral("MStrut"), 0.0);
    Fan.FTopRailSize = Q.AsDouble(QStringLiteral("MTopRail"), 0.0);
    Fan.FBottomRailSize = Q.AsDouble(QStringLiteral("MBottomRail"), 0.0);
    Fan.FExtVentSize = Q.AsDouble(QStringLiteral("MExtVentilation"), 0.0);
    Fan.FImpellerSize = Q.AsInteger(QStringLiteral("BG_Laufrad"), 0);
    Fan.FmechanicalWidth = Q.AsDouble(QStringLiteral("FWidth"), 0.0);
    Fan.FmechanicalHeight = Q.AsDouble(QStringLiteral("FHeight"), 0.0);
    Fan.FmechanicalLength = Q.AsDouble(QStringLiteral("FLength"), 0.0);
    Fan.FAirSpaceWidth = Q.AsDouble(QStringLiteral("FAirWidth"), 0.0);
    Fan.FAirSpaceHeight = Q.AsDouble(QStringLiteral("FAirHeight"), 0.0);
    Fan.FAirSpaceLength = Q.AsDouble(QStringLiteral("FAirLength"), 0.0);
    Fan.fmaxHorizontal = Q.AsInteger(QStringLiteral("maxHorizontal"), 0);
    Fan.fmaxVertical = Q.AsInteger(QStringLiteral("maxVertikal"), 0);
    Fan.FmaxOversize = Q.AsDouble(QStringLiteral("maxOversize"), 0.0);
    Fan.FmaxOversizeWidth = Q.AsDouble(QStringLiteral("maxWidthOversize"), 0.0);
    Fan.FmaxOversizeHeight = Q.AsDouble(QStringLiteral("maxHeightOversize"), 0.0);
    Fan.FOffsetWidth = Q.AsDouble(QStringLiteral("OffsetWidth"), 0.0);
    Fan.FOffsetHeight = Q.AsDouble(QStringLiteral("OffsetHeight"), 0.0);
}

// ---- row writers ----------------------------------------------------------------------------------

void XmlRowSink::text(const char* Name, const QString& Value)
{
    // Names are plain Latin-1 literals converted for the XML helpers, which attach the value to
    // the row's node.
    XMLAddString(fNode, QString::fromLatin1(Name), Value);
}

void XmlRowSink::integer(const char* Name, int Value)
{
    XMLAddInteger(fNode, QString::fromLatin1(Name), Value);
}

void XmlRowSink::flag(const char* Name, bool Value)
{
    XMLAddBoolean(fNode, QString::fromLatin1(Name), Value);
}

// The JSON sink writes into the object it was given, here the array item built by writeJson or
// WriteFanGrids.
void JsonRowSink::text(const char* Name, const QString& Value)
{
    JSONAddString(fObject, QString::fromLatin1(Name), Value);
}

void JsonRowSink::integer(const char* Name, int Value)
{
    JSONAddInteger(fObject, QString::fromLatin1(Name), Value);
}

void JsonRowSink::flag(const char* Name, bool Value)
{
    JSONAddBoolean(fObject, QString::fromLatin1(Name), Value);
}

// Only texts found in Translations are written, so a row carries anywhere from zero to three text
// fields.
void writeCategoryTexts(RowSink& Sink, const CategoryTexts& Texts)
{
    if (Texts.Main)
        Sink.text("MainCatTxt", *Texts.Main);
    if (Texts.Sub)
        Sink.text("SubCatTxt", *Texts.Sub);
    if (Texts.Serie)
        Sink.text("SerieIDTxt", *Texts.Serie);
}

void writeSeries(RowSink& Sink, const SeriesRow& Row)
{
    // Key order: series name, the three category ids, motor type, then the texts.
    Sink.text("Series", Row.SerieName);
    Sink.integer("MainCategory", Row.MainCat);
    Sink.integer("SubCategory", Row.SubCat);
    Sink.integer("SerieID", Row.SerieID);
    Sink.text("MotorType", Row.Motortyp);
    writeCategoryTexts(Sink, Row.Texts);
}

// Shared by the fan and grid writers, so both export the same thirteen fan fields under the same
// names.
void writeFanItems(RowSink& Sink, const FanRow& Row)
{
    Sink.text("FanType", Row.FanType);
    Sink.text("TypeName", Row.TypeName);
    Sink.text("Group", Row.Group);
    Sink.text("Frequency", Row.Frequency);
    Sink.text("Series", Row.Series);
    Sink.flag("ExFan", Row.ExFan);
    Sink.flag("archived", Row.Archived);
    Sink.text("MotorType", Row.MotorType);
    Sink.integer("MotorID", Row.MotorID);
    Sink.text("Phase", Row.Phase);
    Sink.integer("MainCategory", Row.MainCategory);
    Sink.integer("SubCategory", Row.SubCategory);
    Sink.integer("SerieID", Row.SerieID);
}

void writeGridItems(RowSink& Sink, const GridLayout& Layout)
{
    Sink.text("Raster", Layout.Raster);
    Sink.integer("HCount", Layout.HCount);
    Sink.integer("VCount", Layout.VCount);
    Sink.integer("maxFanCount", Layout.maxFanCount);
    // The flag appears only when the construction is not OK, and then always as true; its absence
    // means OK.
    if (!Layout.ConstructionOK)
        Sink.flag("RequiresTechnicalApproval", true);
}

QStringList iniFanKeys(const FanRow& Fan)
{
    // INI booleans are -1 for true and 0 for false, matching the grid list's
    // RequiresTechnicalApproval.
    auto flag = [](bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); };
    return { QStringLiteral("FanType=") + Fan.FanType, QStringLiteral("TypeName=") + Fan.TypeName,
        QStringLiteral("Group=") + Fan.Group, QStringLiteral("Frequency=") + Fan.Frequency,
        QStringLiteral("Series=") + Fan.Series, QStringLiteral("ExFan=") + flag(Fan.ExFan),
        QStringLiteral("archived=") + flag(Fan.Archived), QStringLiteral("MotorType=") + Fan.MotorType,
        QStringLiteral("MotorID=%1").arg(Fan.MotorID), QStringLiteral("Phase=") + Fan.Phase,
        QStringLiteral("MainCategory=%1").arg(Fan.MainCategory), QStringLiteral("SubCategory=%1").arg(Fan.SubCategory),
        QStringLiteral("SerieID=%1").arg(Fan.SerieID) };
}

QString joinLines(const QStringList& Lines)
{
    // CR separated; a line that holds a CR or a quote is quoted, with its quotes doubled.
    return joinQuoted(Lines, QChar(u'\r'));
}

QString joinNames(const QStringList& Names)
{
    // Semicolon separated, so a name holding a semicolon or quote is quoted: ["a", "b;c"] gives
    // a;"b;c".
    return joinQuoted(Names, QChar(u';'));
}

} // namespace catexport
