// The table definitions of the sample data set, the indexes of the catalogue, and the tables of
// each file (catalogue, language strings, short texts, tender texts, text modules).
#include "samplegen/CatalogueSchema.h"

#include <cstdlib>
#include <map>

namespace fs::samplegen::schema {

namespace {

// Each one- or two-letter alias stands for one ColType, so that the long column lists below stay
// readable; D, for example, is ColType::Double.
constexpr ColType T = ColType::Text;
constexpr ColType I = ColType::Integer;
constexpr ColType D = ColType::Double;
constexpr ColType C = ColType::Currency;
constexpr ColType B = ColType::Boolean;
constexpr ColType DT = ColType::DateTime;
constexpr ColType BL = ColType::Blob;

// Builds 24 Double columns: eight octave bands from 63 Hz to 8 kHz, first for IN, then OUT, then
// CAS. The order of the names is the column order, and join places these columns right after
// Kennung and MainType in Schalldaten.
std::vector<ColumnDef> octaveColumns()
{
    // A function-local static array, so the names are set up once; only the returned vector is
    // built on each call.
    static const char* const names[] = {
        "IN_63Hz", "IN_125Hz", "IN_250Hz", "IN_500Hz", "IN_1kHz", "IN_2kHz", "IN_4kHz", "IN_8kHz",
        "OUT_63Hz", "OUT_125Hz", "OUT_250Hz", "OUT_500Hz", "OUT_1kHz", "OUT_2kHz", "OUT_4kHz", "OUT_8kHz",
        "CAS_63Hz", "CAS_125Hz", "CAS_250Hz", "CAS_500Hz", "CAS_1kHz", "CAS_2kHz", "CAS_4kHz", "CAS_8kHz"};
    std::vector<ColumnDef> cols;
    for (const char* n : names)
        cols.push_back({n, D});
    return cols;
}

// a is taken by value, so b is appended to a copy and the caller's lists stay unchanged. Nested
// calls build whole tables: join(join({Kennung, MainType}, octaveColumns()), {7 columns}) gives 2
// + 24 + 7 = 33 columns in that order.
std::vector<ColumnDef> join(std::vector<ColumnDef> a, const std::vector<ColumnDef>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Text blocks of the text databases: one row per block, the RTF per language.
std::vector<ColumnDef> blockColumns()
{
    // TexteKB and TexteA share this layout. Each language adds a text column and its date column,
    // de/de_Date and en/en_Date, so the two text tables always have the same columns.
    return {{"Kennung", T}, {"Beschreibung", T}, {"dontTranslate", B}, {"ZubText", B}, {"Version", I},
            {"TextType", T}, {"EditingBy", T}, {"de", T}, {"de_Date", T}, {"en", T}, {"en_Date", T}};
}

// This is the shared base of PicContainer and PicContainerOld. The two differ only in the position
// columns that join appends: PicTop and PicLeft in the first, one PicPos_de text in the second.
std::vector<ColumnDef> pictureColumns()
{
    return {{"Kennung", T}, {"PicLvl", I}, {"PicFile", T}, {"PicHeight", I}, {"PicWidth", I},
            {"ShdwSize", I}, {"ShdwOffset", I}, {"ShdwLengthOffset", I}, {"ShdwColor", I},
            {"ShdwType", I}, {"Shadows", T}};
}

// Add_Files and AccAdd_Files both use this column list, and both give Kennung in the third field
// of their TableDef.
std::vector<ColumnDef> addFileColumns()
{
    return {{"Kennung", T}, {"Show_Pos", I}, {"LangID", T}, {"Filename", T}, {"FileType", T}, {"Folder", T}};
}

// Every table of every file is defined here once, in a function-local static built on the first
// call. table() and pick() hand out pointers into this vector. The vector is const, so it never
// reallocates, and those pointers stay valid for the rest of the program. Some entries carry a
// third list that names some of their own columns, for example vtyp and VarID for Varianten.
const std::vector<TableDef>& allTables()
{
    static const std::vector<TableDef> tables = {
        // ---- KFX.mdb: fan types ----
        {"Typdaten",
         {{"vtyp", T}, {"Frequenz", T}, {"MotorID", I}, {"NomData", T}, {"MainKategorie", I},
          {"SubKategorie", I}, {"Serie_ID", I}, {"SortPos", I}, {"LineField", T}, {"DefinedArea", T},
          {"NoiseData", T}, {"vTypAnzeige", T}, {"Typanzeige", T}, {"Spg_Variante", T}, {"SuchSpg", T},
          {"FreigabeCodes", T}, {"archiviert", B}, {"EX_Ventilator", B}, {"AMCA_Fan", B}, {"ErPField", B},
          {"VentiAustritt", D}, {"Phase", T}, {"Motortyp", T}, {"KurzBeschreibung", T}, {"Beschreibung", T},
          {"PDFFile", T}, {"TypCode", T}, {"Betriebsanleitung", T}, {"KE_PDF", T}, {"Notification", T},
          {"Notification_PDF", T}, {"Notification_Silent", B}, {"Aufbauschema", T}, {"AufbauPDF", T},
          {"ProduktInfo", T}, {"Riementrieb", B}, {"LogoFile", T}, {"ShowLF", B}, {"ShowTD", B},
          {"Connect_vTyp", T}, {"Connect_Frequenz", T}, {"Connect_MotorID", I}, {"NCC_Type", I},
          {"ZusatzDL", T}, {"ZusatzDL2", T}, {"maxAirflow", D}, {"maxPressure", D}}},
        {"Nenndaten",
         {{"Kennung", T}, {"NennSpg1", T}, {"NennSpg2", T}, {"NennFreq1", T}, {"NennFreq2", T},
          {"NennStrom1", D}, {"NennStrom2", D}, {"NennLeist1", D}, {"NennLeist2", D}, {"NennDreh1", D},
          {"NennDreh2", D}, {"NennTemp1", D}, {"NennTemp2", D}, {"VoltAtIN1", T}, {"VoltAtIN2", T},
          {"MinTemp1", T}, {"MinTemp2", T}, {"Kondensator1", D}, {"Kondensator2", D}, {"minPressure1", D},
          {"minPressure2", D}, {"KFactor", D}, {"Schutzart", T}, {"DeltaStrom", D}, {"IA_IN", D},
          {"Kommentar", T}, {"ERP_Type", I}, {"ERP_air_flow", D}, {"ERP_pres_increase", D}, {"ERP_speed", I},
          {"ERP_grade_n", I}, {"ERP_overall_eff", D}, {"ERP_power_input", D}, {"ERP_Status", I},
          {"ERP_eff_Lot11", D}, {"ERP_Lot11_PDF", T}, {"max_tR", D}, {"max_tR_derate", D}, {"Dichte", D},
          {"Eff_Klasse", T}, {"ControlType", I}, {"ECminControl", D}, {"ECmaxControl", D}, {"ECNomSpeed", D}}},
        {"Kategorien",
         {{"Cat_ID", T}, {"MainCat", I}, {"SubCat", I}, {"SerieID", I}, {"AllowedIEC", T}, {"SerieName", T},
          {"Cat_Text", T}, {"ShowBoxSize", B}, {"ShowRTPos", B}, {"ShowRail", B}, {"ShowExtVent", B},
          {"PicName", T}, {"AppIDs", T}, {"MainVoltage", T}}},
        {"Platzbedarf",
         {{"vTyp", T}, {"MainCat", I}, {"SubCat", I}, {"BG_Laufrad", I}, {"MStrut", D}, {"MTopRail", D},
          {"MBottomRail", D}, {"MExtVentilation", D}, {"FWidth", D}, {"FHeight", D}, {"FLength", D},
          {"FAirWidth", D}, {"FAirHeight", D}, {"FAirLength", D}, {"maxHorizontal", I}, {"maxVertikal", I},
          {"maxOversize", D}, {"maxWidthOversize", D}, {"maxHeightOversize", D}, {"OffsetWidth", D},
          {"OffsetHeight", D}}},
        {"NCC_Values", {{"NCC_Type", I}, {"minPower", D}, {"N", D}, {"A", D}, {"B", D}, {"X", D}}},
        {"Add_Files", addFileColumns(), {"Kennung"}},
        {"TLS_TechData",
         {{"Typ", T}, {"Voltage", T}, {"Frequency", T}, {"NoiseDistance", D}, {"Fan_Power", D},
          {"Fan_Current", D}, {"DataType", I}, {"Heat_Conn", T}, {"InletTemp", T}, {"PreTemp", T},
          {"ReturnTemp", T}, {"Horizontal", B}, {"Vertical", B}, {"RevDoor", B}, {"min_MountingHeight", D},
          {"max_MountingHeight", D}, {"max_Length", D}, {"max_OutletHeight", D}, {"Length", D}}},
        {"TLS_Steps",
         {{"Typ", T}, {"Step", I}, {"Airflow", D}, {"NoisePressure", D}, {"HeatPower", T}, {"DataSet1", T},
          {"DataSet2", T}, {"DataSet3", T}}},
        // ---- curves ----
        {"DL_Kennlinie",
         {{"Kennung", T}, {"Log_Scale", B}, {"cDensity", D}, {"Raddurchmesser", D}, {"minN", D}, {"maxN", D},
          {"Pmax", D}, {"xfakt0", D}, {"xfakt1", D}, {"xfakt2", D}, {"nLWA", D}}},
        {"DL_KennlinienPkte",
         {{"Kennung", T}, {"Pos", I}, {"VolZahl", D}, {"DruckZahl", D}, {"LeistZahl", D}, {"LWA", D}}},
        {"Kennlinien",
         {{"Kennung", T}, {"ID", I}, {"Log_Scale", B}, {"FestSpg", B}, {"cTyp", I}, {"CurveParam", D},
          {"cColor", I}, {"U_Typ", T}, {"cLegende", T}, {"cLegende_XPos", D}, {"cLegende_YPos", D},
          {"Info", T}, {"ShowDB", B}, {"ShowLine", B}, {"cDensity", D}}},
        {"KennlinienPkte",
         {{"Kennung", T}, {"ID", I}, {"Pos", I}, {"Volumenstrom", D}, {"Stat_Druck", D}, {"Drehzahl", D},
          {"I_Ges", D}, {"P_Ges", D}, {"U_Ges", D}}},
        // ---- noise, areas, energy ----
        {"Schalldaten",
         join(join({{"Kennung", T}, {"MainType", T}}, octaveColumns()),
              {{"Delta_IN", D}, {"Delta_OUT", D}, {"Delta_CAS", D}, {"Mounting_IN", T}, {"Mounting_OUT", T},
               {"Mounting_CAS", T}, {"LOG", D}})},
        {"Schallpunkte", {{"Kennung", T}, {"Point_ID", I}, {"LwA", D}, {"show", B}, {"m", D}, {"n", D}}},
        {"Def_Bereiche",
         {{"Kennung", T}, {"FieldNo", I}, {"Variante", T}, {"FieldDef", T}, {"FieldColor", I}, {"FieldTyp", T},
          {"FieldDensity", D}, {"FieldLabel", T}, {"LabelSize", I}, {"LabelColor", I}, {"LabelStyle", I},
          {"LabelVol", D}, {"Labeldp", D}}},
        {"Def_BereichePkte", {{"FKennung", T}, {"FNo", I}, {"PointID", I}, {"Airflow", D}, {"Pressure", D}}},
        {"ErP_Values",
         {{"ErP_Type", I}, {"UpTo_KW", D}, {"N1", D}, {"N2", D}, {"Y1", D}, {"Y2", D}, {"Z1", D}, {"Z2", D}}},
        {"ERP_States", {{"ERPState", I}, {"ERP_String", T}}},
        // ---- variants, motors, articles, accessories ----
        {"Varianten",
         {{"VarID", I}, {"vtyp", T}, {"Frequenz", T}, {"Pos", I}, {"Artikel_Nr", T}, {"LangID", T},
          {"Bezeichnung", T}, {"DrawingFile", T}, {"StepFile", T}, {"DXFFile", T}, {"IFCFile", T},
          {"IFC_ID", T}, {"CatPicture", T}, {"Schaltbild", T}, {"AText", T}, {"FestSpg", I}, {"Gewicht", D},
          {"AccID_Basic", T}, {"AccID_Add", T}, {"Ventilatoren", T}, {"TLSType", T}, {"ZusatzDL_V", T},
          {"Laenge", D}, {"Breite", D}, {"Hoehe", D}, {"LinkedID", I}, {"MotInArtNo", B}, {"MotHst", I},
          {"MotBG", T}, {"MotPol", T}, {"MotBF", T}, {"MotPow", D}, {"MotFreq", D}, {"Var_FreigabeCodes", T}},
         {"vtyp", "VarID"}},
        {"MOTOR",
         {{"Frequenz", D}, {"Polzahl", T}, {"NennLeistung", D}, {"Baugroesse", T}, {"Bauform", T},
          {"Herst_Kennung", I}, {"ArtNr", T}, {"Ex_Motor", B}, {"Spannung", T}, {"LeistungAusl", D},
          {"Wirkungsgrad", D}, {"Hersteller", T}, {"ISOKlasse", T}, {"Schutzart", T}, {"NennStrom", D},
          {"NennDrehzahl", D}, {"maxN", D}, {"Sicherheit", D}, {"Gewicht", D}, {"Wellendurchmesser", D},
          {"Motorschutz", T}, {"ETA_RT", D}, {"Effizienzklasse", T}, {"CalcEta", B}, {"HtDef", T}}},
        {"Motor_Kennungen",
         {{"DS_ID", I}, {"Herst_Kennung", I}, {"Hersteller", T}, {"PowerUnit", I}, {"Frequenz", D},
          {"Caption", T}, {"Ex_Motor", B}, {"Freigabe", B}, {"StdMot", B}, {"OrderID", I}}},
        {"Motor_HtDef", {{"HtID", T}, {"A", D}, {"B", D}, {"C", D}, {"D", D}, {"E", D}}, {"HtID"}},
        {"Artikel",
         {{"Artikelnummer", T}, {"KdArtNr", T}, {"LangID", T}, {"Artikeltyp", I}, {"Rabattfaehig", B},
          {"max_Rabatt", D}, {"DV_Faktor", D}, {"DV_xHoch", D}, {"maxOrderCount", I}, {"Preis", C},
          {"Freigabe", T}}, {"Artikelnummer"}},
        {"ZubDoku",
         {{"ArtNo", T}, {"AccType", T}, {"KurzBezeichnung", T}, {"ZeichnungsKennung", T}, {"Pic_Kennung", T},
          {"PDFFile", T}, {"AText_Kennung", T}, {"KBText_Kennung", T}, {"Breite", D}, {"Hoehe", D},
          {"Tiefe", D}, {"Gewicht", D}, {"ZusatzBS", T}, {"ZusatzDL", T}, {"SubAccList", T},
          {"SubListType", I}}, {"ArtNo"}},
        {"Zubehoer",
         {{"AccID", T}, {"AccArtNr", T}, {"SortPos", I}, {"Std_Count", I}, {"Min_Count", I}, {"PreOpt", B},
          {"ProgSelect", B}, {"Fixed", B}, {"AccIncluded", B}}, {"AccID"}},
        {"Ventilatoren",
         {{"VentID", T}, {"VentArtNr", T}, {"SortPos", I}, {"Standard", B}, {"Std_Count", I},
          {"Min_Count", I}, {"PreOpt", B}, {"Fixed", B}, {"AccIncluded", B}}, {"VentID"}},
        {"AccAdd_Files", addFileColumns(), {"Kennung"}},
        {"FG_Kits",
         {{"MainCat", I}, {"SubCat", I}, {"SerieID", I}, {"maxWidth", D}, {"AccArtNo", T}, {"maxSize", D},
          {"minOversize", D}, {"maxOversize", D}, {"FGOption", T}, {"BasicOption", T}}, {"AccArtNo"}},
        {"FG_KitDefinition",
         {{"FG_Option", T}, {"OrderPos", I}, {"Count", I}, {"ArtNo", T}, {"CalcFormel", T}}, {"FG_Option"}},
        {"FG_KitNeedSupport", {{"vtyp", T}, {"MotorID", I}, {"VertCount", I}, {"Rails", I}}, {"vtyp"}},
        {"DrawingData",
         {{"Drawing_ID", T}, {"Picture", T}, {"Content", T}, {"Orientation", I}, {"FontSize", I},
          {"PositionX", I}, {"PositionY", I}}, {"Drawing_ID"}},
        {"Currency_Data",
         {{"ID", I}, {"Code", T}, {"Bezeichnung", T}, {"Freigabe", B}, {"Symbol", T}, {"DBColumn", T},
          {"CalcFact", D}}},
        // ---- data version, pictures, languages ----
        {"Version", {{"OrderPos", I}, {"Version", T}, {"Datum", DT}}},
        {"Pics", {{"PicID", I}, {"PicFile", T}, {"PicData", BL}}},
        {"Releases",
         {{"IDPos", I}, {"LangID", I}, {"Released", B}, {"CanEdit", B}, {"LangName", T}, {"ShortCut", T}}},
        {"Translations", {{"ID", T}, {"de", T}, {"de_Date", T}, {"en", T}, {"en_Date", T}}},
        // ---- text databases ----
        {"TexteKB", blockColumns()},
        {"TexteA", blockColumns()},
        {"PicContainer", join(pictureColumns(), {{"PicTop", I}, {"PicLeft", I}})},
        // An older picture table: the position as one text "left/top" instead of PicTop/PicLeft.
        {"PicContainerOld", join(pictureColumns(), {{"PicPos_de", T}})},
        {"TextBausteine",
         {{"Kennung", T}, {"Beschreibung", T}, {"de", T}, {"de_Date", T}, {"en", T}, {"en_Date", T}}},
    };
    // A reference to the static is returned, never a copy, so the addresses that table() keeps
    // refer to these very elements.
    return tables;
}

// Each name is resolved through table(), so a misspelt name ends the process on the first call
// instead of leaving a null in the list. The result keeps the order in which the names are given.
std::vector<const TableDef*> pick(std::initializer_list<const char*> names)
{
    std::vector<const TableDef*> out;
    // Taking the address is sound because table() returns a reference into the static vector of
    // allTables(), not a temporary.
    for (const char* n : names)
        out.push_back(&table(n));
    return out;
}

} // namespace

// Looks up a table by its exact name through a map that is built once from allTables(). The
// string_view keys view the names held in that static vector, so they live as long as the program.
// Lookup is case-sensitive: "typdaten" would not find Typdaten.
const TableDef& table(std::string_view name)
{
    static const std::map<std::string_view, const TableDef*> byName = [] {
        std::map<std::string_view, const TableDef*> m;
        // emplace keeps the first entry for a key, so if two tables shared a name, the later one
        // could never be found by name.
        for (const TableDef& t : allTables())
            m.emplace(t.name, &t);
        return m;
    }();
    const auto it = byName.find(name);
    if (it == byName.end())
        std::abort(); // a misspelt table name in the generator itself
    return *it->second;
}

// These are the 36 tables of the catalogue file: all 41 tables of allTables() except the five
// text-database tables TexteKB, TexteA, PicContainer, PicContainerOld and TextBausteine.
// Translations is also listed for the language-string file, so both files get that table. The list
// is built once on the first call.
const std::vector<const TableDef*>& catalogueTables()
{
    static const auto v = pick({"Typdaten", "Nenndaten", "Kategorien", "Platzbedarf", "NCC_Values", "Add_Files",
                                "TLS_TechData", "TLS_Steps", "DL_Kennlinie", "DL_KennlinienPkte", "Kennlinien",
                                "KennlinienPkte", "Schalldaten", "Schallpunkte", "Def_Bereiche",
                                "Def_BereichePkte", "ErP_Values", "ERP_States", "Varianten", "MOTOR",
                                "Motor_Kennungen", "Motor_HtDef", "Artikel", "ZubDoku", "Zubehoer",
                                "Ventilatoren", "AccAdd_Files", "FG_Kits", "FG_KitDefinition",
                                "FG_KitNeedSupport", "DrawingData", "Currency_Data", "Version", "Pics",
                                "Releases", "Translations"});
    return v;
}

// Each entry names a table and its index columns in key order. Every table named here is one of
// catalogueTables(). The Typdaten key vtyp, Frequenz, MotorID holds the same three values as
// ConnectRef in the plan. The point tables are keyed by their curve key plus a position:
// KennlinienPkte by Kennung, ID, Pos and DL_KennlinienPkte by Kennung, Pos.
const std::vector<IndexDef>& catalogueIndexes()
{
    // Some keys leave out a column that tells rows apart. TLS_Steps, for example, is indexed on
    // Typ alone although its rows also carry Step, so several rows share one index value.
    static const std::vector<IndexDef> v = {
        {"DL_Kennlinie", {"Kennung"}},
        {"DL_KennlinienPkte", {"Kennung", "Pos"}},
        {"Kennlinien", {"Kennung", "ID"}},
        {"KennlinienPkte", {"Kennung", "ID", "Pos"}},
        {"Schalldaten", {"Kennung"}},
        {"Schallpunkte", {"Kennung", "Point_ID"}},
        {"Typdaten", {"vtyp", "Frequenz", "MotorID"}},
        {"Nenndaten", {"Kennung"}},
        {"Kategorien", {"MainCat", "SubCat", "SerieID"}},
        {"NCC_Values", {"NCC_Type"}},
        {"ErP_Values", {"ErP_Type"}},
        {"Def_Bereiche", {"Kennung"}},
        {"Def_BereichePkte", {"FKennung", "FNo"}},
        {"TLS_TechData", {"Typ"}},
        {"TLS_Steps", {"Typ"}},
        // The motor key the variant list joins its motors by.
        {"MOTOR", {"Herst_Kennung", "Frequenz", "Polzahl", "NennLeistung", "Baugroesse", "Bauform"}},
    };
    return v;
}

// The language-string file holds only Translations, the same definition the catalogue uses, so the
// columns are the same in both files.
const std::vector<const TableDef*>& langStrTables()
{
    static const auto v = pick({"Translations"});
    return v;
}

// The short-text file holds TexteKB; Typdaten.KurzBeschreibung points into this table.
const std::vector<const TableDef*>& shortTextTables()
{
    static const auto v = pick({"TexteKB"});
    return v;
}

// The tender-text file holds TexteA and both picture tables, so the newer PicTop/PicLeft layout
// and the older PicPos_de layout appear side by side in the same file.
const std::vector<const TableDef*>& tenderTables()
{
    static const auto v = pick({"TexteA", "PicContainer", "PicContainerOld"});
    return v;
}

// The text-module file holds only TextBausteine. Unlike the block tables, it has no dontTranslate,
// ZubText, Version or TextType columns.
const std::vector<const TableDef*>& moduleTables()
{
    static const auto v = pick({"TextBausteine"});
    return v;
}

} // namespace fs::samplegen::schema
