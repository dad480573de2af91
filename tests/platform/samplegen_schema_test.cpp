// The generated catalogue files hold every table and column the program reads, with the catalogue
// column types, and every column read bare from a join stands in exactly one of the joined tables.
// The expected schema is written here from the program's reads, independently of the generator.
#include "SampleDb.h"

#include <QStringList>

#include <set>

using sampletest::Db;

namespace {

// Types: T text, I integer, D double, B Yes/No, DT Date/Time, BL binary, C currency.
struct ExpectedTable {
    // File name under the generated set's source folder. Some table names occur in more than one
    // file, so file and table together identify an entry.
    const char* file;
    // Table name as used in SQL. The row count query puts it between brackets, so it may not
    // contain a closing bracket.
    const char* table;
    const char* columns; // "name:type name:type ..."
};

// Each entry lists only the columns the program reads, and extra columns in a generated table are
// not checked. A table name may appear under several files, as Translations does under KFX.mdb and
// LangStr.mdb, and each is checked in its own file.
const ExpectedTable kExpected[] = {
    {"KFX.mdb", "Typdaten",
     "vtyp:T Frequenz:T MotorID:I NomData:T MainKategorie:I SubKategorie:I Serie_ID:I SortPos:I LineField:T "
     "DefinedArea:T NoiseData:T vTypAnzeige:T Typanzeige:T Spg_Variante:T SuchSpg:T FreigabeCodes:T archiviert:B "
     "EX_Ventilator:B AMCA_Fan:B ErPField:B VentiAustritt:D Phase:T Motortyp:T KurzBeschreibung:T Beschreibung:T "
     "PDFFile:T TypCode:T Betriebsanleitung:T KE_PDF:T Notification:T Notification_PDF:T Notification_Silent:B "
     "Aufbauschema:T AufbauPDF:T ProduktInfo:T Riementrieb:B LogoFile:T ShowLF:B ShowTD:B Connect_vTyp:T "
     "Connect_Frequenz:T Connect_MotorID:I NCC_Type:I ZusatzDL:T ZusatzDL2:T maxAirflow:D maxPressure:D"},
    {"KFX.mdb", "Nenndaten",
     "Kennung:T NennSpg1:T NennSpg2:T NennFreq1:T NennFreq2:T NennStrom1:D NennStrom2:D NennLeist1:D NennLeist2:D "
     "NennDreh1:D NennDreh2:D NennTemp1:D NennTemp2:D VoltAtIN1:T VoltAtIN2:T MinTemp1:T MinTemp2:T Kondensator1:D "
     "Kondensator2:D minPressure1:D minPressure2:D KFactor:D Schutzart:T DeltaStrom:D IA_IN:D Kommentar:T ERP_Type:I "
     "ERP_air_flow:D ERP_pres_increase:D ERP_speed:I ERP_grade_n:I ERP_overall_eff:D ERP_power_input:D ERP_Status:I "
     "ERP_eff_Lot11:D ERP_Lot11_PDF:T max_tR:D max_tR_derate:D Dichte:D Eff_Klasse:T ControlType:I ECminControl:D "
     "ECmaxControl:D ECNomSpeed:D"},
    {"KFX.mdb", "Kategorien",
     "Cat_ID:T MainCat:I SubCat:I SerieID:I AllowedIEC:T SerieName:T Cat_Text:T ShowBoxSize:B ShowRTPos:B ShowRail:B "
     "ShowExtVent:B PicName:T AppIDs:T MainVoltage:T"},
    {"KFX.mdb", "NCC_Values", "NCC_Type:I minPower:D N:D A:D B:D X:D"},
    {"KFX.mdb", "Add_Files", "Kennung:T Show_Pos:I LangID:T Filename:T FileType:T Folder:T"},
    {"KFX.mdb", "AccAdd_Files", "Kennung:T Show_Pos:I LangID:T Filename:T FileType:T Folder:T"},
    {"KFX.mdb", "TLS_TechData",
     "Typ:T Voltage:T Frequency:T NoiseDistance:D Fan_Power:D Fan_Current:D DataType:I Heat_Conn:T InletTemp:T "
     "PreTemp:T ReturnTemp:T Horizontal:B Vertical:B RevDoor:B min_MountingHeight:D max_MountingHeight:D "
     "max_Length:D max_OutletHeight:D Length:D"},
    {"KFX.mdb", "TLS_Steps", "Typ:T Step:I Airflow:D NoisePressure:D HeatPower:T DataSet1:T DataSet2:T DataSet3:T"},
    {"KFX.mdb", "DL_Kennlinie",
     "Kennung:T Log_Scale:B cDensity:D Raddurchmesser:D minN:D maxN:D Pmax:D xfakt0:D xfakt1:D xfakt2:D nLWA:D"},
    {"KFX.mdb", "DL_KennlinienPkte", "Kennung:T Pos:I VolZahl:D DruckZahl:D LeistZahl:D LWA:D"},
    {"KFX.mdb", "Kennlinien",
     "Kennung:T ID:I Log_Scale:B FestSpg:B cTyp:I CurveParam:D cColor:I U_Typ:T cLegende:T cLegende_XPos:D "
     "cLegende_YPos:D Info:T ShowDB:B ShowLine:B cDensity:D"},
    {"KFX.mdb", "KennlinienPkte", "Kennung:T ID:I Pos:I Volumenstrom:D Stat_Druck:D Drehzahl:D I_Ges:D P_Ges:D U_Ges:D"},
    {"KFX.mdb", "Schalldaten",
     "Kennung:T MainType:T IN_63Hz:D IN_125Hz:D IN_250Hz:D IN_500Hz:D IN_1kHz:D IN_2kHz:D IN_4kHz:D IN_8kHz:D "
     "OUT_63Hz:D OUT_125Hz:D OUT_250Hz:D OUT_500Hz:D OUT_1kHz:D OUT_2kHz:D OUT_4kHz:D OUT_8kHz:D CAS_63Hz:D "
     "CAS_125Hz:D CAS_250Hz:D CAS_500Hz:D CAS_1kHz:D CAS_2kHz:D CAS_4kHz:D CAS_8kHz:D Delta_IN:D Delta_OUT:D "
     "Delta_CAS:D Mounting_IN:T Mounting_OUT:T Mounting_CAS:T LOG:D"},
    {"KFX.mdb", "Schallpunkte", "Kennung:T Point_ID:I LwA:D show:B m:D n:D"},
    {"KFX.mdb", "Def_Bereiche",
     "Kennung:T FieldNo:I Variante:T FieldDef:T FieldColor:I FieldTyp:T FieldDensity:D FieldLabel:T LabelSize:I "
     "LabelColor:I LabelStyle:I LabelVol:D Labeldp:D"},
    {"KFX.mdb", "Def_BereichePkte", "FKennung:T FNo:I PointID:I Airflow:D Pressure:D"},
    {"KFX.mdb", "ErP_Values", "ErP_Type:I UpTo_KW:D N1:D N2:D Y1:D Y2:D Z1:D Z2:D"},
    {"KFX.mdb", "ERP_States", "ERPState:I ERP_String:T"},
    {"KFX.mdb", "Varianten",
     "VarID:I vtyp:T Frequenz:T Pos:I Artikel_Nr:T LangID:T Bezeichnung:T DrawingFile:T StepFile:T DXFFile:T "
     "IFCFile:T IFC_ID:T CatPicture:T Schaltbild:T AText:T FestSpg:I Gewicht:D AccID_Basic:T AccID_Add:T "
     "Ventilatoren:T TLSType:T ZusatzDL_V:T Laenge:D Breite:D Hoehe:D LinkedID:I MotInArtNo:B MotHst:I MotBG:T "
     "MotPol:T MotBF:T MotPow:D MotFreq:D Var_FreigabeCodes:T"},
    {"KFX.mdb", "MOTOR",
     "Frequenz:D Polzahl:T NennLeistung:D Baugroesse:T Bauform:T Herst_Kennung:I ArtNr:T Ex_Motor:B Spannung:T "
     "LeistungAusl:D Wirkungsgrad:D Hersteller:T ISOKlasse:T Schutzart:T NennStrom:D NennDrehzahl:D maxN:D "
     "Sicherheit:D Gewicht:D Wellendurchmesser:D Motorschutz:T ETA_RT:D Effizienzklasse:T CalcEta:B HtDef:T"},
    {"KFX.mdb", "Motor_Kennungen",
     "DS_ID:I Herst_Kennung:I Hersteller:T PowerUnit:I Frequenz:D Caption:T Ex_Motor:B Freigabe:B StdMot:B OrderID:I"},
    {"KFX.mdb", "Motor_HtDef", "HtID:T A:D B:D C:D D:D E:D"},
    {"KFX.mdb", "Artikel",
     "Artikelnummer:T KdArtNr:T LangID:T Artikeltyp:I Rabattfaehig:B max_Rabatt:D DV_Faktor:D DV_xHoch:D "
     "maxOrderCount:I Preis:C Freigabe:T"},
    {"KFX.mdb", "ZubDoku",
     "ArtNo:T AccType:T KurzBezeichnung:T ZeichnungsKennung:T Pic_Kennung:T PDFFile:T AText_Kennung:T "
     "KBText_Kennung:T Breite:D Hoehe:D Tiefe:D Gewicht:D ZusatzBS:T ZusatzDL:T SubAccList:T SubListType:I"},
    {"KFX.mdb", "Zubehoer", "AccID:T AccArtNr:T SortPos:I Std_Count:I Min_Count:I PreOpt:B ProgSelect:B Fixed:B AccIncluded:B"},
    {"KFX.mdb", "Ventilatoren",
     "VentID:T VentArtNr:T SortPos:I Standard:B Std_Count:I Min_Count:I PreOpt:B Fixed:B AccIncluded:B"},
    {"KFX.mdb", "FG_Kits",
     "MainCat:I SubCat:I SerieID:I maxWidth:D AccArtNo:T maxSize:D minOversize:D maxOversize:D FGOption:T BasicOption:T"},
    {"KFX.mdb", "FG_KitDefinition", "FG_Option:T OrderPos:I Count:I ArtNo:T CalcFormel:T"},
    {"KFX.mdb", "FG_KitNeedSupport", "vtyp:T MotorID:I VertCount:I Rails:I"},
    {"KFX.mdb", "DrawingData", "Drawing_ID:T Picture:T Content:T Orientation:I FontSize:I PositionX:I PositionY:I"},
    {"KFX.mdb", "Currency_Data", "ID:I Code:T Bezeichnung:T Freigabe:B Symbol:T DBColumn:T CalcFact:D"},
    {"KFX.mdb", "Platzbedarf",
     "vTyp:T MainCat:I SubCat:I BG_Laufrad:I MStrut:D MTopRail:D MBottomRail:D MExtVentilation:D FWidth:D "
     "FHeight:D FLength:D FAirWidth:D FAirHeight:D FAirLength:D maxHorizontal:I maxVertikal:I maxOversize:D "
     "maxWidthOversize:D maxHeightOversize:D OffsetWidth:D OffsetHeight:D"},
    {"KFX.mdb", "Version", "OrderPos:I Version:T Datum:DT"},
    {"KFX.mdb", "Pics", "PicID:I PicFile:T PicData:BL"},
    {"KFX.mdb", "Releases", "IDPos:I LangID:I Released:B CanEdit:B LangName:T ShortCut:T"},
    {"KFX.mdb", "Translations", "ID:T de:T de_Date:T en:T en_Date:T"},
    {"LangStr.mdb", "Translations", "ID:T de:T de_Date:T en:T en_Date:T"},
    {"TxtSDesc.mdb", "TexteKB", "Kennung:T de:T en:T"},
    {"TxtTender.mdb", "TexteA",
     "Kennung:T Beschreibung:T dontTranslate:B ZubText:B Version:I TextType:T EditingBy:T de:T de_Date:T en:T en_Date:T"},
    {"TxtTender.mdb", "PicContainer",
     "Kennung:T PicLvl:I PicFile:T PicHeight:I PicWidth:I ShdwSize:I ShdwOffset:I ShdwLengthOffset:I ShdwColor:I "
     "ShdwType:I Shadows:T PicTop:I PicLeft:I"},
    {"TxtBS.mdb", "TextBausteine", "Kennung:T de:T en:T"},
};

// Maps a type code from kExpected to the exact type text that the generated column is compared
// with. For example, "C" must match the declared text "CURRENCY REAL" as a whole.
std::string declaredType(const QString& code)
{
    // Built once on the first call and shared by every later call.
    static const std::map<QString, std::string> types = {
        {QStringLiteral("T"), "TEXT"},     {QStringLiteral("I"), "INTEGER"},  {QStringLiteral("D"), "DOUBLE"},
        {QStringLiteral("B"), "BOOLEAN"},  {QStringLiteral("DT"), "DATETIME"}, {QStringLiteral("BL"), "BLOB"},
        {QStringLiteral("C"), "CURRENCY REAL"}};
    // An unknown code makes at() throw std::out_of_range, which fails the test as an exception
    // rather than as a failure of one column.
    return types.at(code);
}

// For each expected table, opens its file and reads the column map. It then requires every listed
// column with its type, and at least one row.
TEST(SampleGenSchema, EveryTableTheProgramReadsHasItsColumnsAndTypes)
{
    // The small set is shared by reference between tests instead of being generated again. If
    // generation failed, its error text says why and nothing else can be checked.
    const auto& set = sampletest::smallSet();
    ASSERT_TRUE(set.ok) << set.error.toStdString();
    for (const ExpectedTable& t : kExpected) {
        // Every failure inside the loop then carries the file and table, since the column messages
        // name only the column.
        SCOPED_TRACE(std::string(t.file) + " " + t.table);
        // A connection is opened per entry because the entries point into five different files.
        Db db(set.source(t.file));
        const auto actual = db.columns(t.table);
        // An empty column map is taken to mean the table is absent. ASSERT stops the whole test
        // here, so tables after a missing one are not checked.
        ASSERT_FALSE(actual.empty()) << "table missing";
        // Each blank-separated item must have the form name:type, so the column strings keep
        // exactly one blank between items.
        for (const QString& item : QString::fromUtf8(t.columns).split(QLatin1Char(' '))) {
            const QStringList nameType = item.split(QLatin1Char(':'));
            // Names are lower-cased before the lookup, so a match needs db.columns to key its map
            // by lower-case names. For example, "NomData" is searched as "nomdata".
            const std::string name = nameType[0].toLower().toStdString();
            const auto it = actual.find(name);
            // ASSERT rather than EXPECT, because the next line dereferences the iterator and needs
            // the column to exist.
            ASSERT_NE(it, actual.end()) << "column " << nameType[0].toStdString() << " missing";
            // The comparison is on the exact type text, so a column declared with another spelling
            // of the same kind fails.
            EXPECT_EQ(it->second, declaredType(nameType[1])) << "column " << nameType[0].toStdString();
        }
        // Every table has rows: the program reads all of them in the small catalogue.
        EXPECT_GT(db.count(std::string("SELECT count(*) FROM [") + t.table + "]"), 0);
    }
}

// Checks that key comparisons ignore letter case, as the program's lookups need, without naming
// any collation in the query.
TEST(SampleGenSchema, TextColumnsCompareWithoutLetterCase)
{
    const auto& set = sampletest::smallSet();
    ASSERT_TRUE(set.ok) << set.error.toStdString();
    // All three tables are in the catalogue file.
    Db db(set.source("KFX.mdb"));
    // The collation is declared on the column: a plain "=" ignores case, also for umlauts.
    EXPECT_EQ(db.count("SELECT count(*) FROM Typdaten WHERE vtyp = 'rke 400-3ec'"), 1);
    // Exactly three rows are expected. Every Add_Files row of that key must match, whatever case
    // its stored spelling uses, the umlaut included.
    EXPECT_EQ(db.count("SELECT count(*) FROM Add_Files WHERE Kennung = 'zusätze_rke400'"), 3);
    // Only a lower bound of three rows; more rows may match the pattern.
    EXPECT_GE(db.count("SELECT count(*) FROM Kategorien WHERE Cat_Text LIKE '$t_cat_9%'"), 3);
}

// Columns read bare from a join must stand in exactly one of the joined tables, or the statement
// is ambiguous (or reads the other table's value).
struct JoinCase {
    // Label shown with every failure of this case through SCOPED_TRACE.
    const char* name;
    // Blank-separated table names, all read from KFX.mdb. Their order does not matter, since only
    // the number of tables that hold a column is counted.
    const char* tables;
    // Column names that the program selects without a table prefix. Their letter case does not
    // matter, because each name is lower-cased before the lookup.
    const char* bareColumns;
};

// Example: in "areas", Kennung is listed bare. Def_Bereiche holds Kennung, while Def_BereichePkte
// names its key FKennung, so exactly one table holds it and the check passes. Listing Kennung
// under "curves" would fail, because both Kennlinien and KennlinienPkte hold it.
const JoinCase kJoins[] = {
    {"fan_type", "Typdaten Nenndaten Kategorien",
     "vtyp Frequenz MotorID LineField DefinedArea NoiseData vTypAnzeige Typanzeige Spg_Variante archiviert "
     "EX_Ventilator ErPField VentiAustritt Phase Motortyp KurzBeschreibung Beschreibung PDFFile TypCode Betriebsanleitung "
     "KE_PDF MainKategorie SubKategorie Serie_ID SerieName Notification Notification_PDF Notification_Silent Aufbauschema "
     "AufbauPDF ProduktInfo Riementrieb LogoFile ShowLF ShowTD Connect_vTyp Connect_Frequenz Connect_MotorID NCC_Type "
     "ZusatzDL ZusatzDL2 NennSpg1 NennFreq1 NennStrom1 NennLeist1 NennDreh1 NennTemp1 VoltAtIN1 MinTemp1 Kondensator1 "
     "minPressure1 KFactor Schutzart DeltaStrom IA_IN Kommentar ERP_Type ERP_air_flow ERP_pres_increase ERP_speed "
     "ERP_grade_n ERP_overall_eff ERP_power_input ERP_Status ERP_eff_Lot11 ERP_Lot11_PDF max_tR max_tR_derate Dichte "
     "Eff_Klasse ControlType ECminControl ECmaxControl ECNomSpeed SortPos MainCat SubCat SerieID FreigabeCodes "
     "SuchSpg AMCA_Fan maxAirflow maxPressure"},
    {"search", "Typdaten Nenndaten Kategorien Platzbedarf",
     "SerieName PicName MStrut MTopRail MBottomRail MExtVentilation BG_Laufrad FWidth FHeight FLength FAirWidth "
     "FAirHeight FAirLength maxHorizontal maxVertikal maxOversize maxWidthOversize maxHeightOversize OffsetWidth "
     "OffsetHeight maxPressure maxAirflow MainKategorie ERP_Status ERP_grade_n SuchSpg vTypAnzeige FreigabeCodes"},
    {"article_search", "Varianten Artikel Typdaten Kategorien ZubDoku",
     "MainKategorie SubKategorie Serie_ID MotorID KurzBezeichnung Bezeichnung Artikel_Nr SerieName Spg_Variante "
     "Motortyp AccType Phase MotPow MotBG CatPicture KurzBeschreibung AText ZusatzBS maxOrderCount max_Rabatt "
     "Rabattfaehig Tiefe archiviert EX_Ventilator Betriebsanleitung KE_PDF AufbauPDF FreigabeCodes Var_FreigabeCodes AMCA_Fan"},
    {"variants_motor", "Varianten MOTOR",
     "vtyp MotHst MotBG MotPol MotBF MotPow Pos Artikel_Nr ArtNr Ex_Motor Polzahl Spannung LeistungAusl Wirkungsgrad "
     "Hersteller ISOKlasse Schutzart NennLeistung NennStrom NennDrehzahl maxN Sicherheit Wellendurchmesser Motorschutz "
     "ETA_RT Effizienzklasse CalcEta HtDef Var_FreigabeCodes"},
    {"accessories", "Zubehoer ZubDoku Artikel",
     "AccID AccArtNr SortPos KdArtNr LangID KurzBezeichnung AccType Artikeltyp Std_Count Min_Count PreOpt ProgSelect "
     "Fixed AccIncluded Rabattfaehig DV_Faktor DV_xHoch ZeichnungsKennung Pic_Kennung PDFFile AText_Kennung "
     "KBText_Kennung Breite Hoehe Tiefe Gewicht ZusatzBS max_Rabatt SubAccList SubListType maxOrderCount ZusatzDL "
     "ArtNo Artikelnummer Preis"},
    {"fan_lists", "Ventilatoren ZubDoku Artikel", "VentID VentArtNr Standard SortPos Std_Count Min_Count PreOpt Fixed AccIncluded Preis"},
    {"accessory_search", "Artikel Translations ZubDoku", "Freigabe Artikeltyp ArtNo de en ID"},
    {"curves", "Kennlinien KennlinienPkte",
     "Log_Scale FestSpg cTyp CurveParam cColor U_Typ cLegende cLegende_XPos cLegende_YPos Info ShowDB ShowLine cDensity "
     "Pos Volumenstrom Stat_Druck Drehzahl I_Ges P_Ges U_Ges"},
    {"dimensionless", "DL_Kennlinie DL_KennlinienPkte",
     "Log_Scale cDensity Raddurchmesser minN maxN Pmax xfakt0 xfakt1 xfakt2 nLWA Pos VolZahl DruckZahl LeistZahl LWA"},
    {"air_curtain", "TLS_TechData TLS_Steps", "Voltage Frequency NoiseDistance Step Airflow NoisePressure HeatPower DataSet1"},
    {"noise", "Schalldaten Schallpunkte", "MainType IN_63Hz Delta_IN Mounting_IN LOG Point_ID LwA show m n"},
    {"areas", "Def_Bereiche Def_BereichePkte",
     "Kennung FieldNo Variante FieldDef FieldColor FieldTyp FieldDensity FieldLabel LabelSize PointID Airflow Pressure"},
    {"catalogue_tree", "Typdaten Kategorien", "SortPos EX_Ventilator archiviert Spg_Variante Typanzeige MainKategorie SubKategorie"},
};

// For each join, collects the column maps of its tables and counts, for each bare column, how many
// of those maps hold it. A count of 0 (no table) and a count of 2 or more (ambiguous) both fail.
TEST(SampleGenSchema, BareColumnsOfEveryJoinStandInExactlyOneTable)
{
    const auto& set = sampletest::smallSet();
    ASSERT_TRUE(set.ok) << set.error.toStdString();
    // Every join table is read from the catalogue file. This includes Translations for
    // accessory_search, which kExpected also lists in KFX.mdb.
    Db db(set.source("KFX.mdb"));
    for (const JoinCase& j : kJoins) {
        SCOPED_TRACE(j.name);
        // One column map per joined table, in the order the tables are named.
        std::vector<std::map<std::string, std::string>> tables;
        // A table absent from the file gives an empty map, which adds nothing to any count, so its
        // columns show up with a count of 0.
        for (const QString& t : QString::fromUtf8(j.tables).split(QLatin1Char(' ')))
            tables.push_back(db.columns(t.toStdString()));
        // The same lower-casing as the schema test is used, so the bare names match the lower-case
        // keys of the maps.
        for (const QString& c : QString::fromUtf8(j.bareColumns).split(QLatin1Char(' '))) {
            // Counts tables, not matches: each map adds at most one, because a map holds a key at
            // most once.
            int holders = 0;
            for (const auto& cols : tables)
                holders += cols.count(c.toLower().toStdString()) ? 1 : 0;
            // EXPECT rather than ASSERT, so one run reports every offending column of every join.
            EXPECT_EQ(holders, 1) << "column " << c.toStdString();
        }
    }
}

} // namespace
