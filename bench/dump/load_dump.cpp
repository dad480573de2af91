// Loads fan types of a sample data set one after the other on one open connection, as the viewer
// does, and prints everything each load gives the component: type row, nominal data with the ErP
// values, NCC values, dimensionless data, additional files, variants (motor, nominal data, ErP
// curve and rating, additional files, drawing texts, air-curtain data), curve sets, sound data,
// defined areas, standard operating points and the second data set. Numbers with all their
// digits, one field per line, so that two builds' loads can be compared with diff.
//
//   load_dump --catalogue <folder of a generated sample> [--types N] [--passes P]
//
// The types are every k-th row of "Typdaten" in key order (k chosen so that N types are loaded,
// 100 by default). With P passes the types are loaded P times over and the last pass is printed
// (what the component keeps from one load to the next is then in use, as in the viewer).
#include "common/BenchCatalogue.h"
#include "fancomp/Kesvan_Comp.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/// Collects the lines of one load, each "path=value".
class Out {
public:
    // A QString value is written as UTF-8.
    void line(const char* name, const QString& value) { line(name, value.toUtf8()); }
    // Each line is the open levels joined by '.', then name=value. For example, with the levels
    // "type[A|50|3]" and "variant[0]" open, line("ArtNr", "X") appends
    // "type[A|50|3].variant[0].ArtNr=X" and a newline.
    void line(const char* name, const QByteArray& value)
    {
        for (const std::string& p : prefix_)
            text_ += p + '.';
        text_ += name;
        text_ += '=';
        text_.append(value.constData(), size_t(value.size()));
        text_ += '\n';
    }
    // Uses %.17g so the double keeps all its digits. For example, 0.1 is written as
    // 0.10000000000000001.
    void num(const char* name, double v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        line(name, QByteArray(buf));
    }
    void integer(const char* name, long long v) { line(name, QByteArray::number(v)); }
    void push(const std::string& p) { prefix_.push_back(p); }
    // Opens an indexed level. For example, ("variant", 2) pushes "variant[2]".
    void push(const char* p, int index) { prefix_.push_back(std::string(p) + '[' + std::to_string(index) + ']'); }
    void pop() { prefix_.pop_back(); }
    const std::string& text() const { return text_; }

private:
    // Stack of the open level names, pushed and popped by Level.
    std::vector<std::string> prefix_;
    // The whole text of one load. main writes it to stdout in one call once the load is dumped.
    std::string text_;
};

/// Opens a named level for the lifetime of the object.
class Level {
public:
    // Pushes the level on construction and pops it on destruction, so a level closes at the end of
    // its scope. Copying is deleted because a copy would pop the same level twice.
    Level(Out& o, const std::string& p) : o_(o) { o_.push(p); }
    Level(Out& o, const char* p, int index) : o_(o) { o_.push(p, index); }
    ~Level() { o_.pop(); }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

private:
    Out& o_;
};

// Spline points are indexed from 1 to NumberOfPoints. Each is written as x;y;knuckle, with %.9g,
// which is enough digits for a float value. For example, "p1=0;1200;0".
void dumpSpline(Out& o, const char* name, const TKeSpline& s)
{
    const Level l(o, name);
    o.integer("points", s.NumberOfPoints());
    for (int i = 1; i <= s.NumberOfPoints(); ++i) {
        const TVertex v = s.Point(i);
        char field[32];
        std::snprintf(field, sizeof field, "p%d", i);
        char buf[128];
        std::snprintf(buf, sizeof buf, "%.9g;%.9g;%d", double(v.X), double(v.Y), s.Knuckle(i) ? 1 : 0);
        o.line(field, QByteArray(buf));
    }
}

// Opens no level of its own. The caller supplies one: "curve[i]" in dumpCurves, "curve" in dumpDL
// or "ErPCurve" in dumpVariant.
void dumpCurve(Out& o, const TKeCurve& c)
{
    o.integer("CurveID", c.CurveID);
    dumpSpline(o, "pres", c.pres);
    dumpSpline(o, "pres_Tot", c.pres_Tot);
    dumpSpline(o, "pow", c.pow);
    dumpSpline(o, "Shaftpow", c.Shaftpow);
    dumpSpline(o, "I", c.I);
    dumpSpline(o, "I1", c.I1);
    dumpSpline(o, "I2", c.I2);
    dumpSpline(o, "I3", c.I3);
    dumpSpline(o, "N", c.N);
    dumpSpline(o, "U", c.U);
    dumpSpline(o, "eta_stat", c.eta_stat);
    dumpSpline(o, "eta_tot", c.eta_tot);
    dumpSpline(o, "LwVol", c.LwVol);
    dumpSpline(o, "LwDP", c.LwDP);
    dumpSpline(o, "veloIN", c.veloIN);
    dumpSpline(o, "veloOUT", c.veloOUT);
    o.num("CurveParameter", c.CurveParameter);
    o.integer("RawParameter", c.RawParameter);
    o.line("ParameterUnit", c.ParameterUnit);
    // The count is printed before the entries, so a changed count shows in the diff even where the
    // entries that remain match.
    o.integer("noise", c.NoiseData.Count());
    for (int i = 0; i < c.NoiseData.Count(); ++i) {
        const TNoiseData& n = *c.NoiseData.GetItem(i);
        const Level l(o, "noise", i);
        o.integer("visible", n.fVisible);
        o.num("AnlParaM", n.AnlParaM);
        o.num("vol", n.vol);
        o.num("dp", n.dp);
        o.num("n", n.n);
        o.num("Noise", n.Noise);
    }
    o.integer("ConnectionType", c.ConnectionType);
    o.integer("HasIntersection", c.HasIntersection);
    o.integer("CurveType", c.CurveType);
    o.integer("CurveColor", c.CurveColor);
    o.line("CurveLegend", c.CurveLegend);
    o.num("LegendXPos", c.LegendXPos);
    o.num("LegendYPos", c.LegendYPos);
    o.line("CurveInfo", c.CurveInfo);
    o.integer("ShowNoise", c.ShowNoise);
    o.integer("Visible", c.Visible);
    o.integer("FixedVoltage", c.FixedVoltage);
    o.line("CurveUTyp", c.CurveUTyp);
    o.num("CurveDensity", c.CurveDensity);
}

// Prints the count, then each curve of the set under "curve[i]".
void dumpCurves(Out& o, const char* name, const TKeCurves& set)
{
    const Level l(o, name);
    o.integer("count", set.Count());
    for (int i = 0; i < set.Count(); ++i) {
        const Level c(o, "curve", i);
        dumpCurve(o, *set.Items(i));
    }
}

void dumpERP(Out& o, const TERP& e)
{
    const Level l(o, "ERP");
    o.integer("Typ", e.Typ);
    o.num("AirFlow", e.AirFlow);
    o.num("PressureStat", e.PressureStat);
    o.num("PressureTot", e.PressureTot);
    o.integer("rpm", e.rpm);
    o.integer("Grade_N", e.Grade_N);
    o.num("eta", e.eta);
    o.num("InputPower", e.InputPower);
    o.integer("State", e.State);
    o.num("Lot11", e.Lot11);
    o.line("Lot11PDF", e.Lot11PDF);
    o.num("Velocity", e.Velocity);
}

void dumpNominal(Out& o, const char* name, const TNominalData& n)
{
    const Level l(o, name);
    o.line("U", n.U);
    o.line("U2", n.U2);
    o.line("f", n.f);
    o.line("f2", n.f2);
    o.num("I1", n.I1);
    o.num("I2", n.I2);
    o.line("VoltAtI1", n.VoltAtI1);
    o.line("VoltAtI2", n.VoltAtI2);
    o.num("P1", n.P1);
    o.num("P2", n.P2);
    o.num("N1", n.N1);
    o.num("N2", n.N2);
    o.num("FMT1", n.FMT1);
    o.num("FMT2", n.FMT2);
    o.num("minT1", n.minT1);
    o.num("minT2", n.minT2);
    o.num("C", n.C);
    o.num("C2", n.C2);
    o.num("dpst1", n.dpst1);
    o.num("dpst2", n.dpst2);
    o.line("VoltAtNC", n.VoltAtNC);
    o.num("dI", n.dI);
    o.num("IA_Fact", n.IA_Fact);
    o.line("IP", n.IP);
    o.line("Comments", n.Comments);
    dumpERP(o, n.ERP);
    o.num("maxT", n.maxT);
    o.num("maxTdRate", n.maxTdRate);
    o.integer("ControlTyp", n.ControlTyp);
    o.num("ECminControl", n.ECminControl);
    o.num("ECmaxControl", n.ECmaxControl);
    o.num("ECNomSpeed", n.ECNomSpeed);
    o.num("Density", n.Density);
    o.line("EffClass", n.EffClass);
    o.num("KFactor", n.KFactor);
}

void dumpMotor(Out& o, const TMotorDaten& m)
{
    const Level l(o, "motor");
    o.integer("ExMot", m.ExMot);
    o.line("Baugroesse", m.Baugroesse);
    o.line("ArtNr", m.ArtNr);
    o.line("Polzahl", m.Polzahl);
    o.line("U", m.U);
    o.num("f", m.f);
    o.num("PAusl", m.PAusl);
    o.num("eta", m.eta);
    o.line("Bauform", m.Bauform);
    o.line("Hersteller", m.Hersteller);
    o.line("ISOKlasse", m.ISOKlasse);
    o.line("IP", m.IP);
    o.num("PNenn", m.PNenn);
    o.num("INenn", m.INenn);
    o.num("NNenn", m.NNenn);
    o.num("maxN", m.maxN);
    o.num("maxF", m.maxF);
    o.num("SF", m.SF);
    o.num("Gewicht", m.Gewicht);
    o.num("DWelle", m.DWelle);
    o.line("MotSchutz", m.MotSchutz);
    o.num("etaRT", m.etaRT);
    o.line("EffKlasse", m.EffKlasse);
    o.num("HK_Preis", m.HK_Preis);
    o.num("max_Rabatt", m.max_Rabatt);
    o.integer("Rabattfaehig", m.Rabattfaehig);
    o.integer("CalcEta", m.CalcEta);
    o.line("HtID", m.HtID);
    o.num("factA", m.factA);
    o.num("factB", m.factB);
    o.num("factC", m.factC);
    o.num("factD", m.factD);
    o.num("factE", m.factE);
    o.line("Zeichnungs_ID", m.Zeichnungs_ID);
    o.line("ShortCut", m.ShortCut);
    o.line("PicID", m.PicID);
    o.line("PDFFile", m.PDFFile);
    o.line("AText", m.AText);
    o.line("KBText", m.KBText);
    o.num("Width", m.Width);
    o.num("Height", m.Height);
    o.num("Depth", m.Depth);
    o.integer("ID", m.ID);
    o.integer("PwrSystem", m.PwrSystem);
    o.integer("DBID", m.DBID);
}

// Prints the count, then each additional file under "file[i]" with its position, identifiers,
// title, name, type and folder.
void dumpAddFiles(Out& o, const char* name, const TAddFileList& files)
{
    const Level l(o, name);
    o.integer("count", files.Count());
    for (int i = 0; i < files.Count(); ++i) {
        const TAddFile& f = *files.GetItem(i);
        const Level e(o, "file", i);
        o.integer("Pos", f.Pos);
        o.line("Kennung", f.Kennung);
        o.line("LangID", f.LangID);
        o.line("Title", f.Title);
        o.line("FileName", f.FileName);
        o.line("FileType", f.FileType);
        o.line("Folder", f.Folder);
    }
}

void dumpOctaves(Out& o, const char* name, const TOctaves& t)
{
    const Level l(o, name);
    o.line("Typ", t.Typ);
    o.num("Total", t.Total);
    o.num("LPx", t.LPx);
    o.num("LP1", t.LP1);
    o.line("Mounting", t.Mounting);
    o.num("63", t.Oct63Hz);
    o.num("125", t.Oct125Hz);
    o.num("250", t.Oct250Hz);
    o.num("500", t.Oct500Hz);
    o.num("1k", t.Oct1kHz);
    o.num("2k", t.Oct2kHz);
    o.num("4k", t.Oct4kHz);
    o.num("8k", t.Oct8kHz);
}

void dumpSound(Out& o, const char* name, const TSoundData& s)
{
    const Level l(o, name);
    dumpOctaves(o, "OctIN", s.OctIN);
    dumpOctaves(o, "OctOUT", s.OctOUT);
    dumpOctaves(o, "OctCAS", s.OctCAS);
    // The size is passed through qsizetype into integer(), which takes a long long.
    o.integer("points", qsizetype(s.NoiseData.size()));
    for (size_t i = 0; i < s.NoiseData.size(); ++i) {
        const TNoiseRec& n = s.NoiseData[i];
        const Level p(o, "point", int(i));
        o.integer("visible", n.fVisible);
        o.num("AnlParaM", n.AnlParaM);
        o.num("vol", n.vol);
        o.num("dp", n.dp);
        o.num("n", n.n);
        o.num("Noise", n.Noise);
    }
    o.line("MainType", s.MainType);
    o.num("LOGFact", s.LOGFact);
    o.line("Info", s.Info);
}

void dumpDL(Out& o, const char* name, const TDLData& d)
{
    const Level l(o, name);
    o.num("dRad", d.fdRad);
    o.num("minN", d.fminN);
    o.num("maxN", d.fmaxN);
    o.num("Pmin", d.fPmin);
    o.num("Pmax", d.fPmax);
    o.num("xFact0", d.fxFact0);
    o.num("xFact1", d.fxFact1);
    o.num("xFact2", d.fxFact2);
    o.num("nLwA", d.fnLwA);
    o.integer("lines", qsizetype(d.DLCurves.size()));
    for (size_t i = 0; i < d.DLCurves.size(); ++i) {
        char field[32];
        // Names the lines' fields line0, line1 and so on.
        std::snprintf(field, sizeof field, "line%zu", i);
        o.num(field, d.DLCurves[i]);
    }
    o.integer("powers", qsizetype(d.PwrCurves.size()));
    for (size_t i = 0; i < d.PwrCurves.size(); ++i) {
        const Level p(o, "power", int(i));
        o.num("P", d.PwrCurves[i].P);
        o.num("maxAF", d.PwrCurves[i].maxAF);
        o.num("maxDP", d.PwrCurves[i].maxDP);
    }
    // Declared last so that the fields of DLCurve sit under "name.curve", after the plain fields
    // and power entries of the same level.
    const Level c(o, "curve");
    dumpCurve(o, d.DLCurve);
}

void dumpAreas(Out& o, const char* name, const TDefAreas& areas)
{
    const Level l(o, name);
    o.integer("count", areas.Count());
    for (int i = 0; i < areas.Count(); ++i) {
        const TDefArea& a = *areas.GetItem(i);
        const Level e(o, "area", i);
        o.integer("FieldNo", a.FieldNo);
        o.line("Variante", a.Variante);
        o.line("Definition", a.Definition);
        o.integer("FieldColor", a.FieldColor);
        o.line("FieldTyp", a.FieldTyp);
        o.num("FieldDensity", a.FieldDensity);
        o.line("FieldLabel", a.FieldLabel);
        o.num("LabelVol", a.LabelVol);
        o.num("LabelDP", a.LabelDP);
        o.integer("LabelSize", a.LabelSize);
        o.integer("LabelColor", a.LabelColor);
        o.integer("LabelStyle", a.LabelStyle);
        o.line("Info", a.Info);
        o.line("FieldValue", a.FieldValue);
        // The point count comes before the points, so an area that gains or loses points shows
        // even where the remaining points match.
        o.integer("points", qsizetype(a.Points.size()));
        for (size_t p = 0; p < a.Points.size(); ++p) {
            const Level pt(o, "point", int(p));
            o.num("vol", a.Points[p].vol);
            o.num("dp", a.Points[p].dp);
        }
    }
}

void dumpTLS(Out& o, const TTLSData& t)
{
    const Level l(o, "TLS");
    o.line("Voltage", t.Voltage);
    o.line("Frequency", t.Frequency);
    o.num("NoiseDistance", t.NoiseDistance);
    o.num("MyDistance", t.MyDistance);
    o.num("Fan_Power", t.Fan_Power);
    o.num("Fan_Current", t.Fan_Current);
    o.integer("DataType", t.DataType);
    o.line("Heat_Conn", t.Heat_Conn);
    o.line("InletTemp", t.InletTemp);
    o.line("PreTemp", t.PreTemp);
    o.line("RetTemp", t.RetTemp);
    o.integer("Horizontal", t.Horizontal);
    o.integer("Vertical", t.Vertical);
    o.integer("RevDoor", t.RevDoor);
    o.num("min_MountingHeight", t.min_MountingHeight);
    o.num("max_MountingHeight", t.max_MountingHeight);
    o.num("max_Length", t.max_Length);
    o.num("max_OutletHeight", t.max_OutletHeight);
    o.num("Length", t.Length);
    // The count of air-curtain steps, followed by each step under "step[i]".
    o.integer("steps", qsizetype(t.TSteps.size()));
    for (size_t i = 0; i < t.TSteps.size(); ++i) {
        const TTLSStep& s = t.TSteps[i];
        const Level p(o, "step", int(i));
        o.integer("Step", s.Step);
        o.num("Airflow", s.Airflow);
        o.num("Noise", s.Noise);
        o.num("NoiseAtX", s.NoiseAtX);
        o.line("HeatPower", s.HeatPower);
        o.line("DataSet1", s.DataSet1);
        o.line("DataSet2", s.DataSet2);
        o.line("DataSet3", s.DataSet3);
    }
}

// Prints the variant's own fields, then the nested data: the air-curtain data, the drawing texts,
// the motor, both nominal data sets and the ErP curve, followed by the additional files.
void dumpVariant(Out& o, const TVariante& v)
{
    o.integer("unloaded", v.unloaded);
    o.integer("Position", v.Position);
    o.integer("FanCount", v.FanCount);
    o.line("ArtNr", v.ArtNr);
    o.line("KdArtNr", v.KdArtNr);
    o.num("Preis", v.Preis);
    o.line("LangID", v.LangID);
    o.line("Bezeichnung", v.Bezeichnung);
    o.line("DrawingFile", v.DrawingFile);
    o.line("StepFile", v.StepFile);
    o.line("DXFFile", v.DXFFile);
    o.line("IFCFile", v.IFCFile);
    o.line("IFC_ID", v.IFC_ID);
    o.line("CatPicture", v.CatPicture);
    o.line("SchaltBild", v.SchaltBild);
    o.line("AText", v.AText);
    o.integer("FestSpgTyp", v.FestSpgTyp);
    o.integer("ApproWeight", v.ApproWeight);
    o.num("FanWeight", v.FanWeight);
    o.num("FanWeightDB", v.FanWeightDB);
    o.line("AccBasic", v.AccBasic);
    o.line("AccAdd", v.AccAdd);
    o.line("VentID", v.VentID);
    o.integer("MotInArtNo", v.MotInArtNo);
    o.num("Laenge", v.Laenge);
    o.num("Breite", v.Breite);
    o.num("Hoehe", v.Hoehe);
    o.line("TLSType", v.TLSType);
    dumpTLS(o, v.TLSDaten);
    {
        const Level d(o, "drawing");
        o.line("DrawingID", v.DrawDatas.DrawingID);
        o.line("Picture", v.DrawDatas.Picture);
        o.integer("items", qsizetype(v.DrawDatas.List.size()));
        for (size_t i = 0; i < v.DrawDatas.List.size(); ++i) {
            const TDrawItem& t = v.DrawDatas.List[i];
            const Level e(o, "item", int(i));
            o.line("Content", t.Content);
            o.integer("Orientation", t.Orientation);
            o.integer("FontSize", t.FontSize);
            o.integer("PositionX", t.PositionX);
            o.integer("PositionY", t.PositionY);
        }
    }
    dumpMotor(o, v.fMotordaten);
    dumpNominal(o, "Nenndaten", v.fNenndaten);
    dumpNominal(o, "ND_DB", v.fND_DB);
    // Prints -1 when the accessory list or fan list object is not there, which keeps it apart from
    // an existing but empty list (count 0).
    o.integer("accessories", v.fAccessories ? v.fAccessories->Count() : -1);
    o.integer("fans", v.fFans ? v.fFans->Count() : -1);
    if (v.ErPCurve) {
        const Level c(o, "ErPCurve");
        dumpCurve(o, *v.ErPCurve);
    } else {
        // Without an ErP curve, a single "ErPCurve=none" line takes the place of the curve's
        // fields.
        o.line("ErPCurve", QByteArray("none"));
    }
    o.integer("maxOrderCount", v.maxOrderCount);
    o.integer("CustomMotor", v.CustomMotor);
    dumpAddFiles(o, "AddFiles", v.AddFiles);
}

void dumpPoint(Out& o, const TOperatingPoint& p)
{
    o.line("Caption", p.Caption());
    o.num("sLFP", p.sLFP);
    o.num("sVol", p.sVol);
    o.num("sdp", p.sdp);
    o.integer("sSpeed", p.sSpeed);
    o.num("Vol", p.Vol);
    o.num("dp", p.dp);
    o.num("dp_tot", p.dp_tot);
    o.num("P", p.P);
    o.num("N", p.N);
    o.num("eta_stat", p.eta_stat);
    o.num("Lw", p.Lw);
}

// Expects DLDaten, DefinedAreas, NomCurves and FixCurves to be set, since they are dereferenced
// without a check.
void dumpSecond(Out& o, const TSecondDS& s)
{
    const Level l(o, "second");
    o.integer("HasData", s.HasData);
    o.line("vTyp", s.vTyp);
    o.line("Frequenz", s.Frequenz);
    o.integer("MotorID", s.MotorID);
    o.line("vTypAnzeige", s.vTypAnzeige);
    o.line("TypAnzeige", s.TypAnzeige);
    o.line("Spg_Variante", s.Spg_Variante);
    o.integer("archiviert", s.archiviert);
    o.integer("ExVentilator", s.ExVentilator);
    o.integer("ErPField", s.ErPField);
    o.num("VentiAustritt", s.VentiAustritt);
    o.line("Phase", s.Phase);
    o.line("MotorTyp", s.MotorTyp);
    o.line("KurzBeschreibung", s.KurzBeschreibung);
    o.line("Beschreibung", s.Beschreibung);
    o.line("PDFFile", s.PDFFile);
    o.line("TypCode", s.TypCode);
    o.line("Betriebsanleitung", s.Betriebsanleitung);
    o.integer("MainCat", s.MainCat);
    o.integer("SubCat", s.SubCat);
    o.integer("SerieID", s.SerieID);
    o.line("Notification", s.Notification);
    o.line("Notification_PDF", s.Notification_PDF);
    o.integer("Notification_Silent", s.Notification_Silent);
    o.line("Aufbauschema", s.Aufbauschema);
    o.line("AufbauPDF", s.AufbauPDF);
    o.line("ProduktInfo", s.ProduktInfo);
    o.integer("Riementrieb", s.Riementrieb);
    o.line("Logo", s.Logo);
    o.line("MainLWA", s.MainLWA);
    o.num("LOGFact", s.LOGFact);
    dumpSound(o, "SoundAW", s.SoundAW);
    dumpSound(o, "SoundNW", s.SoundNW);
    o.integer("LogScale", s.LogScale);
    dumpDL(o, "DL", *s.DLDaten);
    dumpNominal(o, "NominalData", s.NominalData);
    dumpAreas(o, "areas", *s.DefinedAreas);
    dumpCurves(o, "NomCurves", *s.NomCurves);
    dumpCurves(o, "FixCurves", *s.FixCurves);
}

// The component is taken non-const because SetNoiseSystem selects which sound data SoundData
// returns. The AW data is read, then the NW data, then AW is selected again, so the component is
// left with the AW system chosen.
void dumpLoad(Out& o, TKesvan& k)
{
    o.integer("DataLoaded", k.DataLoaded());
    o.line("LoadError", k.LoadError());
    o.line("vTyp", k.vTyp());
    o.line("Frequenz", k.Frequenz());
    o.integer("MotorID", k.MotorID());
    o.line("Typename", k.Typename());
    o.line("TypAnzeige", k.TypAnzeige());
    o.line("VoltageVariant", k.VoltageVariant());
    o.integer("archiviert", k.archiviert());
    o.integer("EX", k.EX());
    o.integer("ErPField", k.ErPField());
    o.num("VentiAustritt", k.VentiAustritt());
    o.line("Phase", k.Phase());
    o.line("MotorTyp", k.MotorTyp());
    o.line("Kurzbeschreibung", k.Kurzbeschreibung());
    o.line("Beschreibung", k.Beschreibung());
    o.line("PDFFile", k.PDFFile());
    o.line("TypCode", k.TypCode());
    o.line("Betriebsanleitung", k.Betriebsanleitung());
    o.line("Konformitaet", k.Konformitaet());
    o.integer("MainCat", k.MainCat());
    o.integer("SubCat", k.SubCat());
    o.integer("SerieID", k.SerieID());
    o.line("SerieName", k.SerieName());
    o.line("Notification", k.Notification());
    o.line("PDFNotification", k.PDFNotification());
    o.integer("SilentNotification", k.SilentNotification());
    o.line("Aufbauschema", k.Aufbauschema());
    o.line("AufbauschemaPDF", k.AufbauschemaPDF());
    o.line("ProduktInfo", k.ProduktInfo());
    o.integer("Riementrieb", k.Riementrieb());
    o.line("DataPrefix", k.DataPrefix());
    o.line("Logo", k.Logo());
    o.integer("ShowLF", k.ShowLF());
    o.integer("ShowTD", k.ShowTD());
    o.integer("LogScale", k.LogScale());
    o.line("MainLWA", k.MainLWA());
    o.num("Log_Fact", k.Log_Fact());
    o.integer("NCCType", k.NCCType());
    o.integer("ncc", qsizetype(k.NCCValues().size()));
    for (size_t i = 0; i < k.NCCValues().size(); ++i) {
        const TNCCValue& v = k.NCCValues()[i];
        const Level l(o, "ncc", int(i));
        o.num("minPower", v.minPower);
        o.num("N", v.N);
        o.num("A", v.A);
        o.num("B", v.B);
        o.num("X", v.X);
    }
    dumpNominal(o, "GlobaleND", k.GlobaleND());
    dumpNominal(o, "NennDaten", k.NennDaten());
    dumpDL(o, "DL", k.DLDaten());
    dumpAddFiles(o, "AddFileList", k.AddFileList);
    o.integer("VarIndex", k.VarIndex());
    // Expects fVarianten to exist, since it is dereferenced without a check.
    o.integer("variants", k.fVarianten->Count());
    for (int i = 0; i < k.fVarianten->Count(); ++i) {
        const Level l(o, "variant", i);
        dumpVariant(o, *k.fVarianten->GetItem(i));
    }
    dumpCurves(o, "LineField", k.LineField());
    dumpCurves(o, "FixedLF", k.FixedLF());
    dumpCurves(o, "InfoLF", k.InfoLF());
    // Between the two sound dumps, only the selected noise system differs.
    k.SetNoiseSystem(nps_AW);
    dumpSound(o, "SoundAW", k.SoundData());
    k.SetNoiseSystem(nps_NW);
    dumpSound(o, "SoundNW", k.SoundData());
    k.SetNoiseSystem(nps_AW);
    dumpAreas(o, "areas", k.DefinedAreas());
    o.integer("OPList", k.OPList().Count());
    for (int i = 0; i < k.OPList().Count(); ++i) {
        const Level l(o, "op", i);
        dumpPoint(o, *k.OPList().GetItem(i));
    }
    dumpSecond(o, k.SecDataSet());
}

// The three key columns of one "Typdaten" row, in the form LoadData takes them.
struct TypeKey {
    QString vtyp, freq;
    int motorID = 0;
};

/// Every k-th type of "Typdaten" in key order, about Wanted of them.
std::vector<TypeKey> typeKeys(TKesvan& k, int Wanted)
{
    // Reads every key in key order. A missing vtyp or Frequenz becomes an empty string, and a
    // missing MotorID becomes 0.
    std::vector<TypeKey> all;
    TWKADOQuery* q = k.MyADOCom()->NewQuery();
    q->setSql(QStringLiteral("SELECT vtyp, Frequenz, MotorID FROM Typdaten ORDER BY vtyp, Frequenz, MotorID"));
    q->Open();
    for (q->first(); !q->eof(); q->next())
        all.push_back({ q->AsString(QStringLiteral("vtyp"), QString()), q->AsString(QStringLiteral("Frequenz"), QString()),
            q->AsInteger(QStringLiteral("MotorID"), 0) });
    q->close();
    // The step is the row count divided by Wanted when there are more rows than wanted, and 1
    // otherwise. For example, 1050 rows with 100 wanted give a step of 10, taking rows 0, 10, …,
    // 990, which is 100 keys. 150 rows give a step of 1 and the first 100 rows. Wanted 0 takes no
    // rows. A negative Wanted converts to a huge size_t and takes every row.
    const size_t step = Wanted > 0 && all.size() > size_t(Wanted) ? all.size() / size_t(Wanted) : 1;
    std::vector<TypeKey> keys;
    for (size_t i = 0; i < all.size() && keys.size() < size_t(Wanted); i += step)
        keys.push_back(all[i]);
    return keys;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--catalogue"));
    // Options are found with indexOf, so their order is free. Only --catalogue is required;
    // without it, or without a value after it, the usage is printed and the program ends with exit
    // code 2.
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: load_dump --catalogue <folder> [--types N] [--passes P]\n");
        return 2;
    }
    int wanted = 100;
    const qsizetype t = args.indexOf(QStringLiteral("--types"));
    if (t >= 0 && t + 1 < args.size())
        wanted = args[t + 1].toInt();
    int passes = 1;
    const qsizetype p = args.indexOf(QStringLiteral("--passes"));
    if (p >= 0 && p + 1 < args.size())
        passes = std::max(1, args[p + 1].toInt());
    TKesvan k;
    bench::connectComponent(k, bench::sampleConnection(args[at + 1]));
    // The connection must be open before the type keys are read and any type is loaded. If it
    // cannot be opened, the program ends with exit code 1.
    if (!k.StartKesvanConn()) {
        std::fprintf(stderr, "cannot open the catalogue\n");
        return 1;
    }
    const std::vector<TypeKey> keys = typeKeys(k, wanted);
    // The first passes - 1 passes load every key without printing, so the printed pass runs on
    // whatever the component kept from the earlier loads.
    for (int pass = 1; pass < passes; ++pass)
        for (const TypeKey& key : keys)
            k.LoadData(key.vtyp, key.freq, key.motorID);
    for (const TypeKey& key : keys) {
        // The load's result is not checked here. DataLoaded and LoadError are part of the dump
        // instead.
        k.LoadData(key.vtyp, key.freq, key.motorID);
        Out o;
        // A fresh Out per type, with the root level "type[vtyp|freq|motorID]", so every line of
        // the dump names the type it belongs to.
        const Level l(o, "type[" + key.vtyp.toStdString() + '|' + key.freq.toStdString() + '|'
                + std::to_string(key.motorID) + ']');
        dumpLoad(o, k);
        std::fwrite(o.text().data(), 1, o.text().size(), stdout);
    }
    // The connection is closed after the last type has been written.
    k.StopKesvanConn();
    return 0;
}
