// The XML form of the list shape and of the catalogue records (air-curtain data, drawing texts,
// motor data, nominal data with ErP data).
#include "fancomp/ListsXml.h"

#include "base/WKXmlJson.h"

#include <algorithm>

namespace {

const QString kKind = QStringLiteral("Kind");
const QString kCount = QStringLiteral("Count");
const QString kItems = QStringLiteral("Items");
const QString kItem = QStringLiteral("Item");

// Short local forms of the typed node routines.
void text(pugi::xml_node n, const char* name, const QString& v)
{
    XMLAddString(n, QString::fromLatin1(name), v);
}
void integer(pugi::xml_node n, const char* name, int v)
{
    XMLAddInteger(n, QString::fromLatin1(name), v);
}
void number(pugi::xml_node n, const char* name, double v)
{
    XMLAddFloat(n, QString::fromLatin1(name), v);
}
void flag(pugi::xml_node n, const char* name, bool v)
{
    XMLAddBoolean(n, QString::fromLatin1(name), v);
}
QString readText(pugi::xml_node n, const char* name)
{
    return XMLReadString(n, QString::fromLatin1(name), QString());
}
int readInteger(pugi::xml_node n, const char* name)
{
    return XMLReadInteger(n, QString::fromLatin1(name), 0);
}
double readNumber(pugi::xml_node n, const char* name)
{
    return XMLReadFloat(n, QString::fromLatin1(name), 0.0);
}
bool readFlag(pugi::xml_node n, const char* name)
{
    return XMLReadBoolean(n, QString::fromLatin1(name), false);
}

void writeStep(pugi::xml_node n, const TTLSStep& s)
{
    integer(n, "Step", s.Step);
    number(n, "Airflow", s.Airflow);
    number(n, "Noise", s.Noise);
    number(n, "NoiseAtX", s.NoiseAtX);
    text(n, "HeatPower", s.HeatPower);
    text(n, "DataSet1", s.DataSet1);
    text(n, "DataSet2", s.DataSet2);
    text(n, "DataSet3", s.DataSet3);
}

void readStep(pugi::xml_node n, TTLSStep& s)
{
    s.Step = readInteger(n, "Step");
    s.Airflow = readNumber(n, "Airflow");
    s.Noise = readNumber(n, "Noise");
    s.NoiseAtX = readNumber(n, "NoiseAtX");
    s.HeatPower = readText(n, "HeatPower");
    s.DataSet1 = readText(n, "DataSet1");
    s.DataSet2 = readText(n, "DataSet2");
    s.DataSet3 = readText(n, "DataSet3");
}

void writeERP(pugi::xml_node n, const TERP& e)
{
    integer(n, "Type", e.Typ);
    number(n, "Airflow", e.AirFlow);
    number(n, "PressureStat", e.PressureStat);
    number(n, "PressureTot", e.PressureTot);
    integer(n, "rpm", e.rpm);
    integer(n, "Grade_N", e.Grade_N);
    number(n, "eta", e.eta);
    number(n, "InputPower", e.InputPower);
    integer(n, "State", e.State);
    number(n, "Lot11", e.Lot11);
    text(n, "Lot11PDF", XMLFileName(e.Lot11PDF));
    number(n, "Velocity", e.Velocity);
}

void readERP(pugi::xml_node n, TERP& e)
{
    e.Typ = readInteger(n, "Type");
    e.AirFlow = readNumber(n, "Airflow");
    e.PressureStat = readNumber(n, "PressureStat");
    e.PressureTot = readNumber(n, "PressureTot");
    e.rpm = readInteger(n, "rpm");
    e.Grade_N = readInteger(n, "Grade_N");
    e.eta = readNumber(n, "eta");
    e.InputPower = readNumber(n, "InputPower");
    e.State = readInteger(n, "State");
    e.Lot11 = readNumber(n, "Lot11");
    e.Lot11PDF = readText(n, "Lot11PDF");
    e.Velocity = readNumber(n, "Velocity");
}

} // namespace

// ---- building blocks --------------------------------------------------------------------------------

QString XMLFileName(const QString& Path)
{
    const qsizetype cut = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return cut < 0 ? Path : Path.mid(cut + 1);
}

pugi::xml_node XMLAddKindNode(pugi::xml_node Parent, const QString& Name)
{
    return XMLAddNodeWithAttribute(Parent, Name, kKind, Name);
}

void XMLWriteList(pugi::xml_node Parent, const QString& ListName, const QString& Stem, int Count,
    const std::function<void(pugi::xml_node, int)>& WriteEntry)
{
    if (Count <= 0)
        return;
    const pugi::xml_node list = XMLAddKindNode(Parent, ListName);
    XMLAddInteger(list, kCount, Count);
    for (int i = 0; i < Count; ++i)
        WriteEntry(XMLAddKindNode(list, Stem + QString::number(i + 1)), i);
}

void XMLReadList(pugi::xml_node Parent, const QString& ListName, const QString& Stem, bool StopAtGap,
    const std::function<void(pugi::xml_node)>& ReadEntry)
{
    const pugi::xml_node list = XMLFindChild(Parent, ListName);
    if (!list)
        return;
    const int count = XMLReadInteger(list, kCount, 0);
    for (int n = 1; n <= count; ++n) {
        const pugi::xml_node entry = XMLFindChild(list, Stem + QString::number(n));
        if (!entry && StopAtGap)
            return;
        ReadEntry(entry);
    }
}

QString XMLBlankListText(const QStringList& Entries)
{
    QStringList out;
    for (const QString& e : Entries) {
        if (!e.isEmpty() && !e.contains(u' ') && !e.contains(u'"')) {
            out.append(e);
            continue;
        }
        QString q = e;
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out.append(u'"' + q + u'"');
    }
    return out.join(u' ');
}

QStringList XMLBlankListEntries(const QString& Text)
{
    QStringList out;
    if (Text.isEmpty())
        return out;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (true) {
        QString entry;
        if (i < n && Text[i] == u'"') {
            ++i;
            while (i < n) {
                if (Text[i] == u'"') {
                    if (i + 1 < n && Text[i + 1] == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += Text[i++];
            }
        }
        // Text after a closing quote, or an unquoted entry, up to the next blank.
        while (i < n && Text[i] != u' ')
            entry += Text[i++];
        out.append(entry);
        if (i >= n)
            break;
        ++i; // the blank
    }
    return out;
}

int XMLReadOrdinal(pugi::xml_node Node, const QString& Name, int Last)
{
    const int v = XMLReadInteger(Node, Name, 0);
    return v >= 0 && v <= Last ? v : 0;
}

// ---- air-curtain data -------------------------------------------------------------------------------

void WriteTLSDataXML(pugi::xml_node Node, const TTLSData& Data)
{
    text(Node, "Vari", Data.Vari);
    text(Node, "Location", Data.Location);
    text(Node, "Application", Data.Application);
    text(Node, "Type", Data.Typ);
    text(Node, "Voltage", Data.Voltage);
    text(Node, "Frequency", Data.Frequency);
    number(Node, "NoiseDistance", Data.NoiseDistance);
    number(Node, "MyDistance", Data.MyDistance);
    number(Node, "FanPower", Data.Fan_Power);
    number(Node, "FanCurrent", Data.Fan_Current);
    integer(Node, "DataType", Data.DataType);
    text(Node, "HeatConn", Data.Heat_Conn);
    text(Node, "InletTemp", Data.InletTemp);
    text(Node, "PreTemp", Data.PreTemp);
    text(Node, "RetTemp", Data.RetTemp);
    flag(Node, "Horizontal", Data.Horizontal);
    flag(Node, "Vertical", Data.Vertical);
    flag(Node, "RevDoor", Data.RevDoor);
    number(Node, "minMountingHeight", Data.min_MountingHeight);
    number(Node, "maxMountingHeight", Data.max_MountingHeight);
    number(Node, "maxLength", Data.max_Length);
    number(Node, "maxOutletHeight", Data.max_OutletHeight);
    number(Node, "Length", Data.Length);
    XMLWriteList(Node, QStringLiteral("Steps"), QStringLiteral("Step"), int(Data.TSteps.size()),
        [&](pugi::xml_node n, int i) { writeStep(n, Data.TSteps[size_t(i)]); });
}

void ReadTLSDataXML(pugi::xml_node Node, TTLSData& Data)
{
    Data.Vari = readText(Node, "Vari");
    Data.Location = readText(Node, "Location");
    Data.Application = readText(Node, "Application");
    Data.Typ = readText(Node, "Type");
    Data.Voltage = readText(Node, "Voltage");
    Data.Frequency = readText(Node, "Frequency");
    Data.NoiseDistance = readNumber(Node, "NoiseDistance");
    Data.MyDistance = readNumber(Node, "MyDistance");
    Data.Fan_Power = readNumber(Node, "FanPower");
    Data.Fan_Current = readNumber(Node, "FanCurrent");
    Data.DataType = readInteger(Node, "DataType");
    Data.Heat_Conn = readText(Node, "HeatConn");
    Data.InletTemp = readText(Node, "InletTemp");
    Data.PreTemp = readText(Node, "PreTemp");
    Data.RetTemp = readText(Node, "RetTemp");
    Data.Horizontal = readFlag(Node, "Horizontal");
    Data.Vertical = readFlag(Node, "Vertical");
    Data.RevDoor = readFlag(Node, "RevDoor");
    Data.min_MountingHeight = readNumber(Node, "minMountingHeight");
    Data.max_MountingHeight = readNumber(Node, "maxMountingHeight");
    Data.max_Length = readNumber(Node, "maxLength");
    Data.max_OutletHeight = readNumber(Node, "maxOutletHeight");
    Data.Length = readNumber(Node, "Length");
    XMLReadList(Node, QStringLiteral("Steps"), QStringLiteral("Step"), false, [&](pugi::xml_node n) {
        if (!n)
            return;
        Data.TSteps.emplace_back();
        readStep(n, Data.TSteps.back());
    });
}

// ---- drawing texts ----------------------------------------------------------------------------------

void WriteDrawDatasXML(pugi::xml_node Node, const TDrawDatas& Data)
{
    text(Node, "ID", Data.DrawingID);
    text(Node, "Picture", XMLFileName(Data.Picture));
    XMLWriteList(Node, kItems, kItem, int(Data.List.size()), [&](pugi::xml_node n, int i) {
        const TDrawItem& d = Data.List[size_t(i)];
        text(n, "Content", d.Content);
        integer(n, "Orientation", d.Orientation);
        integer(n, "FontSize", d.FontSize);
        integer(n, "PositionX", d.PositionX);
        integer(n, "PositionY", d.PositionY);
    });
}

void ReadDrawDatasXML(pugi::xml_node Node, TDrawDatas& Data)
{
    Data.DrawingID = readText(Node, "ID");
    Data.Picture = readText(Node, "Picture");
    XMLReadList(Node, kItems, kItem, false, [&](pugi::xml_node n) {
        if (!n)
            return;
        TDrawItem d;
        d.Content = readText(n, "Content");
        d.Orientation = readInteger(n, "Orientation");
        d.FontSize = readInteger(n, "FontSize");
        d.PositionX = readInteger(n, "PositionX");
        d.PositionY = readInteger(n, "PositionY");
        Data.List.push_back(d);
    });
}

// ---- motor data -------------------------------------------------------------------------------------

void WriteMotorDatenXML(pugi::xml_node Node, const TMotorDaten& Data)
{
    flag(Node, "Ex", Data.ExMot);
    text(Node, "Size", Data.Baugroesse);
    text(Node, "ArtNo", Data.ArtNr);
    text(Node, "Poles", Data.Polzahl);
    text(Node, "U", Data.U);
    number(Node, "f", Data.f);
    number(Node, "PLoad", Data.PAusl);
    number(Node, "Eta", Data.eta);
    text(Node, "Design", Data.Bauform);
    text(Node, "Manufacturer", Data.Hersteller);
    text(Node, "ISOClass", Data.ISOKlasse);
    text(Node, "IP", Data.IP);
    number(Node, "PNom", Data.PNenn);
    number(Node, "INom", Data.INenn);
    number(Node, "NNom", Data.NNenn);
    number(Node, "maxN", Data.maxN);
    number(Node, "maxF", Data.maxF);
    number(Node, "SF", Data.SF);
    number(Node, "Weight", Data.Gewicht);
    number(Node, "ShaftDiameter", Data.DWelle);
    text(Node, "MotProtection", Data.MotSchutz);
    number(Node, "etaBD", Data.etaRT);
    text(Node, "EffClass", Data.EffKlasse);
    number(Node, "ProdCosts", Data.HK_Preis);
    number(Node, "maxDiscount", Data.max_Rabatt);
    flag(Node, "Discountable", Data.Rabattfaehig);
    flag(Node, "CalcEta", Data.CalcEta);
    text(Node, "HTID", Data.HtID);
    number(Node, "factA", Data.factA);
    number(Node, "factB", Data.factB);
    number(Node, "factC", Data.factC);
    number(Node, "factD", Data.factD);
    number(Node, "factE", Data.factE);
    text(Node, "DrawingID", Data.Zeichnungs_ID);
    text(Node, "ShortCut", Data.ShortCut);
    text(Node, "PicID", Data.PicID);
    text(Node, "PDFFile", Data.PDFFile);
    text(Node, "TenderText", Data.AText);
    text(Node, "ShortDescription", Data.KBText);
    number(Node, "Width", Data.Width);
    number(Node, "Height", Data.Height);
    number(Node, "Depth", Data.Depth);
    integer(Node, "ID", Data.ID);
    integer(Node, "PwrSystem", int(Data.PwrSystem));
    integer(Node, "DBID", Data.DBID);
    flag(Node, "Changed", Data.DataChanged);
}

void ReadMotorDatenXML(pugi::xml_node Node, TMotorDaten& Data)
{
    Data.ExMot = readFlag(Node, "Ex");
    Data.Baugroesse = readText(Node, "Size");
    Data.ArtNr = readText(Node, "ArtNo");
    Data.Polzahl = readText(Node, "Poles");
    Data.U = readText(Node, "U");
    Data.f = readNumber(Node, "f");
    Data.PAusl = readNumber(Node, "PLoad");
    Data.eta = readNumber(Node, "Eta");
    Data.Bauform = readText(Node, "Design");
    Data.Hersteller = readText(Node, "Manufacturer");
    Data.ISOKlasse = readText(Node, "ISOClass");
    Data.IP = readText(Node, "IP");
    Data.PNenn = readNumber(Node, "PNom");
    Data.INenn = readNumber(Node, "INom");
    Data.NNenn = readNumber(Node, "NNom");
    Data.maxN = readNumber(Node, "maxN");
    Data.maxF = readNumber(Node, "maxF");
    Data.SF = readNumber(Node, "SF");
    Data.Gewicht = readNumber(Node, "Weight");
    Data.DWelle = readNumber(Node, "ShaftDiameter");
    Data.MotSchutz = readText(Node, "MotProtection");
    Data.etaRT = readNumber(Node, "etaBD");
    Data.EffKlasse = readText(Node, "EffClass");
    Data.HK_Preis = readNumber(Node, "ProdCosts");
    Data.max_Rabatt = readNumber(Node, "maxDiscount");
    Data.Rabattfaehig = readFlag(Node, "Discountable");
    Data.CalcEta = readFlag(Node, "CalcEta");
    Data.HtID = readText(Node, "HTID");
    Data.factA = readNumber(Node, "factA");
    Data.factB = readNumber(Node, "factB");
    Data.factC = readNumber(Node, "factC");
    Data.factD = readNumber(Node, "factD");
    Data.factE = readNumber(Node, "factE");
    Data.Zeichnungs_ID = readText(Node, "DrawingID");
    Data.ShortCut = readText(Node, "ShortCut");
    Data.PicID = readText(Node, "PicID");
    Data.PDFFile = readText(Node, "PDFFile");
    Data.AText = readText(Node, "TenderText");
    Data.KBText = readText(Node, "ShortDescription");
    Data.Width = readNumber(Node, "Width");
    Data.Height = readNumber(Node, "Height");
    Data.Depth = readNumber(Node, "Depth");
    Data.ID = readInteger(Node, "ID");
    Data.PwrSystem = TPowerSystem(XMLReadOrdinal(Node, QStringLiteral("PwrSystem"), puHP));
    Data.DBID = readInteger(Node, "DBID");
    Data.DataChanged = readFlag(Node, "Changed");
}

// ---- nominal data -------------------------------------------------------------------------------------

void WriteNominalDataXML(pugi::xml_node Node, const TNominalData& Data)
{
    text(Node, "U", Data.U);
    text(Node, "U2", Data.U2);
    text(Node, "f", Data.f);
    text(Node, "f2", Data.f2);
    number(Node, "I1", Data.I1);
    number(Node, "I2", Data.I2);
    text(Node, "VoltAtI1", Data.VoltAtI1);
    text(Node, "VoltAtI2", Data.VoltAtI2);
    number(Node, "P1", Data.P1);
    number(Node, "P2", Data.P2);
    number(Node, "N1", Data.N1);
    number(Node, "N2", Data.N2);
    number(Node, "FMT1", Data.FMT1);
    number(Node, "FMT2", Data.FMT2);
    number(Node, "minT1", Data.minT1);
    number(Node, "minT2", Data.minT2);
    number(Node, "C", Data.C);
    number(Node, "C2", Data.C2);
    number(Node, "dpst1", Data.dpst1);
    number(Node, "dpst2", Data.dpst2);
    text(Node, "VoltAtNC", Data.VoltAtNC);
    number(Node, "dI", Data.dI);
    number(Node, "IA_Fact", Data.IA_Fact);
    text(Node, "IP", Data.IP);
    text(Node, "Comments", Data.Comments);
    number(Node, "maxT", Data.maxT);
    number(Node, "maxTdRate", Data.maxTdRate);
    integer(Node, "ControlType", int(Data.ControlTyp));
    number(Node, "ECminControl", Data.ECminControl);
    number(Node, "ECmaxControl", Data.ECmaxControl);
    number(Node, "ECNomSpeed", Data.ECNomSpeed);
    number(Node, "Density", Data.Density);
    text(Node, "EffClass", Data.EffClass);
    number(Node, "KFactor", Data.KFactor);
    writeERP(XMLAddKindNode(Node, QStringLiteral("ERP")), Data.ERP);
}

void ReadNominalDataXML(pugi::xml_node Node, TNominalData& Data)
{
    Data.U = readText(Node, "U");
    Data.U2 = readText(Node, "U2");
    Data.f = readText(Node, "f");
    Data.f2 = readText(Node, "f2");
    Data.I1 = readNumber(Node, "I1");
    Data.I2 = readNumber(Node, "I2");
    Data.VoltAtI1 = readText(Node, "VoltAtI1");
    Data.VoltAtI2 = readText(Node, "VoltAtI2");
    Data.P1 = readNumber(Node, "P1");
    Data.P2 = readNumber(Node, "P2");
    Data.N1 = readNumber(Node, "N1");
    Data.N2 = readNumber(Node, "N2");
    Data.FMT1 = readNumber(Node, "FMT1");
    Data.FMT2 = readNumber(Node, "FMT2");
    Data.minT1 = readNumber(Node, "minT1");
    Data.minT2 = readNumber(Node, "minT2");
    Data.C = readNumber(Node, "C");
    Data.C2 = readNumber(Node, "C2");
    Data.dpst1 = readNumber(Node, "dpst1");
    Data.dpst2 = readNumber(Node, "dpst2");
    Data.VoltAtNC = readText(Node, "VoltAtNC");
    Data.dI = readNumber(Node, "dI");
    Data.IA_Fact = readNumber(Node, "IA_Fact");
    Data.IP = readText(Node, "IP");
    Data.Comments = readText(Node, "Comments");
    Data.maxT = readNumber(Node, "maxT");
    Data.maxTdRate = readNumber(Node, "maxTdRate");
    Data.ControlTyp = TControlType(XMLReadOrdinal(Node, QStringLiteral("ControlType"), ctFUFreq));
    Data.ECminControl = readNumber(Node, "ECminControl");
    Data.ECmaxControl = readNumber(Node, "ECmaxControl");
    Data.ECNomSpeed = readNumber(Node, "ECNomSpeed");
    Data.Density = readNumber(Node, "Density");
    Data.EffClass = readText(Node, "EffClass");
    Data.KFactor = readNumber(Node, "KFactor");
    if (const pugi::xml_node erp = XMLFindChild(Node, QStringLiteral("ERP")))
        readERP(erp, Data.ERP);
}
