// The XML form of the variant list, the accessory lists and the additional-file lists.
#include "base/WKXmlJson.h"
#include "fancomp/Accessories.h"
#include "fancomp/AddFiles.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListsXml.h"

namespace {

const QString kItems = QStringLiteral("Items");
const QString kItem = QStringLiteral("Item");

/// Accessories nest through "OriginalAcc" and "SubAccList". The program writes at most three
/// levels; deeper nesting in a document from elsewhere is not read, so that no document can
/// exhaust the stack.
constexpr int kMaxAccessoryNesting = 32;
thread_local int accessoryNesting = 0;

class NestingLevel {
public:
    NestingLevel() { ++accessoryNesting; }
    ~NestingLevel() { --accessoryNesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool tooDeep() const { return accessoryNesting > kMaxAccessoryNesting; }
};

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
double readNumber(pugi::xml_node n, const char* name, double def = 0.0)
{
    return XMLReadFloat(n, QString::fromLatin1(name), def);
}
bool readFlag(pugi::xml_node n, const char* name)
{
    return XMLReadBoolean(n, QString::fromLatin1(name), false);
}
pugi::xml_node child(pugi::xml_node n, const char* name)
{
    return XMLFindChild(n, QString::fromLatin1(name));
}
pugi::xml_node kindNode(pugi::xml_node n, const char* name)
{
    return XMLAddKindNode(n, QString::fromLatin1(name));
}

void writeFile(pugi::xml_node n, const TAddFile& f)
{
    integer(n, "Position", f.Pos);
    text(n, "Ident", f.Kennung);
    text(n, "LangID", f.LangID);
    text(n, "Title", f.Title);
    text(n, "FileName", XMLFileName(f.FileName));
    text(n, "FileType", f.FileType);
    text(n, "Folder", f.Folder);
}

void readFile(pugi::xml_node n, TAddFile& f)
{
    f.Pos = readInteger(n, "Position");
    f.Kennung = readText(n, "Ident");
    f.LangID = readText(n, "LangID");
    f.Title = readText(n, "Title");
    f.FileName = readText(n, "FileName");
    f.FileType = readText(n, "FileType");
    f.Folder = readText(n, "Folder");
}

} // namespace

// ---- additional files -------------------------------------------------------------------------------

void TAddFileList::AddToXML(pugi::xml_node TargetNode) const
{
    XMLWriteList(TargetNode, kItems, kItem, Count(), [&](pugi::xml_node n, int i) { writeFile(n, *GetItem(i)); });
}

void TAddFileList::LoadFromXML(pugi::xml_node SourceNode)
{
    XMLReadList(SourceNode, kItems, kItem, false, [&](pugi::xml_node n) {
        if (!n)
            return;
        TAddFile* f = FindByKennung(readText(n, "Ident"));
        if (!f)
            f = AddItem();
        readFile(n, *f);
    });
}

// ---- accessories ------------------------------------------------------------------------------------

void TAccessory::AddToXML(pugi::xml_node TargetNode) const
{
    const pugi::xml_node n = TargetNode;
    flag(n, "Alternative", Alternative);
    flag(n, "Found", Found);
    number(n, "Count", fAnzahl);
    flag(n, "Standard", Standard);
    text(n, "ArtNo", ArtNo);
    text(n, "KdArtNo", KdArtNo);
    text(n, "LangID", LangID);
    text(n, "Title", Bezeichnung);
    text(n, "ShortCut", ShortCut);
    text(n, "AccType", AccType);
    integer(n, "ArtType", int(ArtType));
    integer(n, "StdCount", Std_Count);
    integer(n, "MinCount", Min_Count);
    flag(n, "MustHave", MustHave);
    number(n, "Price", fPrice);
    number(n, "PriceFact", PriceFact);
    flag(n, "Included", AccIncluded);
    flag(n, "ProgSelect", ProgSelected);
    number(n, "maxDiscount", max_Rabatt);
    flag(n, "Discountable", Rabattfaehig);
    number(n, "DVFact", DV_Fact);
    number(n, "DVx", DV_xHoch);
    text(n, "PicID", XMLFileName(PicID));
    text(n, "PDFFile", XMLFileName(PDFFile));
    text(n, "DrawingID", Zeichnungs_ID);
    text(n, "TenderText", AText);
    text(n, "ShortDescription", KBText);
    number(n, "Depth", Depth);
    number(n, "Width", Width);
    number(n, "Height", Height);
    number(n, "Weight", Weight);
    text(n, "AddBlocks", AddBlocks);
    text(n, "SpecialInfo", XMLBlankListText(SpecialInfo));
    text(n, "AddFiles", AddFiles);
    text(n, "SubListID", SubListID);
    integer(n, "SubListType", int(SubListType));
    if (OriginalAcc)
        OriginalAcc->AddToXML(kindNode(n, "OriginalAcc"));
    AddFileList.AddToXML(kindNode(n, "AddFileList"));
    if (SubAccessories)
        SubAccessories->AddToXML(kindNode(n, "SubAccList"));
}

void TAccessory::LoadFromXML(pugi::xml_node SourceNode)
{
    const pugi::xml_node n = SourceNode;
    Alternative = readFlag(n, "Alternative");
    Found = readFlag(n, "Found");
    fAnzahl = readNumber(n, "Count");
    Standard = readFlag(n, "Standard");
    ArtNo = readText(n, "ArtNo");
    KdArtNo = readText(n, "KdArtNo");
    LangID = readText(n, "LangID");
    Bezeichnung = readText(n, "Title");
    ShortCut = readText(n, "ShortCut");
    AccType = readText(n, "AccType");
    ArtType = TArtType(XMLReadOrdinal(n, QStringLiteral("ArtType"), atCAcc));
    Std_Count = readInteger(n, "StdCount");
    Min_Count = readInteger(n, "MinCount");
    MustHave = readFlag(n, "MustHave");
    fPrice = readNumber(n, "Price");
    PriceFact = readNumber(n, "PriceFact", 1.0);
    AccIncluded = readFlag(n, "Included");
    ProgSelected = readFlag(n, "ProgSelect");
    max_Rabatt = readNumber(n, "maxDiscount");
    Rabattfaehig = readFlag(n, "Discountable");
    DV_Fact = readNumber(n, "DVFact");
    DV_xHoch = readNumber(n, "DVx");
    PicID = AccPicFolder + readText(n, "PicID");
    PDFFile = readText(n, "PDFFile");
    Zeichnungs_ID = readText(n, "DrawingID");
    AText = readText(n, "TenderText");
    KBText = readText(n, "ShortDescription");
    Depth = readNumber(n, "Depth");
    Width = readNumber(n, "Width");
    Height = readNumber(n, "Height");
    Weight = readNumber(n, "Weight");
    AddBlocks = readText(n, "AddBlocks");
    SpecialInfo = XMLBlankListEntries(readText(n, "SpecialInfo"));
    AddFiles = readText(n, "AddFiles");
    SubListID = readText(n, "SubListID");
    SubListType = TSubListType(XMLReadOrdinal(n, QStringLiteral("SubListType"), sltSingle));

    OriginalAcc.reset();
    const NestingLevel level;
    if (level.tooDeep())
        return;
    if (const pugi::xml_node original = child(n, "OriginalAcc")) {
        auto acc = std::make_unique<TAccessory>();
        acc->LoadFromXML(original);
        OriginalAcc = std::move(acc);
    }
    if (const pugi::xml_node files = child(n, "AddFileList"))
        AddFileList.LoadFromXML(files);
    if (const pugi::xml_node parts = child(n, "SubAccList")) {
        auto sub = std::make_unique<TAccessoryList>(nullptr);
        sub->LoadFromXML(parts);
        SubAccessories = std::move(sub);
    }
}

void TAccessoryList::AddToXML(pugi::xml_node TargetNode) const
{
    number(TargetNode, "Discount", fDiscount);
    XMLWriteList(TargetNode, kItems, kItem, Count(), [&](pugi::xml_node n, int i) { fItems[size_t(i)]->AddToXML(n); });
}

void TAccessoryList::LoadFromXML(pugi::xml_node SourceNode)
{
    fDiscount = readNumber(SourceNode, "Discount");
    // A missing entry ends the list.
    XMLReadList(SourceNode, kItems, kItem, true, [&](pugi::xml_node n) {
        TAccessory* acc = FindByArtNo(readText(n, "ArtNo"));
        if (!acc)
            acc = AddItem();
        acc->LoadFromXML(n);
        if (acc->SubAccessories) {
            acc->SubAccessories->SetADOCom(fADOCom);
            acc->SubAccessories->fShowPrice = fShowPrice;
        }
    });
}

// ---- variants ---------------------------------------------------------------------------------------

void TVariante::AddToXML(pugi::xml_node TargetNode) const
{
    const pugi::xml_node n = TargetNode;
    integer(n, "Position", Position);
    integer(n, "FanCount", FanCount);
    text(n, "ArticleNo", ArtNr);
    text(n, "KdArtNo", KdArtNr);
    number(n, "Price", Preis);
    text(n, "LangID", LangID);
    text(n, "Title", Bezeichnung);
    text(n, "Drawing", XMLFileName(DrawingFile));
    text(n, "StepFile", XMLFileName(StepFile));
    text(n, "DXFFile", XMLFileName(DXFFile));
    text(n, "IFCFile", XMLFileName(IFCFile));
    text(n, "IFCID", IFC_ID);
    text(n, "CatPic", XMLFileName(CatPicture));
    text(n, "WiringDiagram", XMLFileName(SchaltBild));
    text(n, "TenderText", AText);
    integer(n, "FixVoltType", FestSpgTyp);
    number(n, "Weight", FanWeight);
    number(n, "WeightDB", FanWeightDB);
    text(n, "AccBasic", AccBasic);
    text(n, "AccAdd", AccAdd);
    text(n, "VentID", VentID);
    flag(n, "MotInArt", MotInArtNo);
    number(n, "Length", Laenge);
    number(n, "Width", Breite);
    number(n, "Height", Hoehe);
    text(n, "TLSType", TLSType);
    WriteTLSDataXML(kindNode(n, "TLSDaten"), TLSDaten);
    WriteDrawDatasXML(kindNode(n, "DrawDatas"), DrawDatas);
    WriteMotorDatenXML(kindNode(n, "MotorDaten"), fMotordaten);
    WriteNominalDataXML(kindNode(n, "NominalData"), fNenndaten);
    WriteNominalDataXML(kindNode(n, "NominalDataDB"), fND_DB);
    fAccessories->AddToXML(kindNode(n, "Accessories"));
    fFans->AddToXML(kindNode(n, "Fans"));
}

void TVariante::LoadFromXML(pugi::xml_node SourceNode)
{
    const pugi::xml_node n = SourceNode;
    Position = readInteger(n, "Position");
    FanCount = readInteger(n, "FanCount");
    ArtNr = readText(n, "ArticleNo");
    KdArtNr = readText(n, "KdArtNo");
    Preis = readNumber(n, "Price");
    LangID = readText(n, "LangID");
    Bezeichnung = readText(n, "Title");
    DrawingFile = readText(n, "Drawing");
    StepFile = readText(n, "StepFile");
    DXFFile = readText(n, "DXFFile");
    IFCFile = readText(n, "IFCFile");
    IFC_ID = readText(n, "IFCID");
    CatPicture = readText(n, "CatPic");
    SchaltBild = readText(n, "WiringDiagram");
    AText = readText(n, "TenderText");
    FestSpgTyp = readInteger(n, "FixVoltType");
    FanWeight = readNumber(n, "Weight");
    FanWeightDB = readNumber(n, "WeightDB");
    AccBasic = readText(n, "AccBasic");
    AccAdd = readText(n, "AccAdd");
    VentID = readText(n, "VentID");
    MotInArtNo = readFlag(n, "MotInArt");
    Laenge = readNumber(n, "Length");
    Breite = readNumber(n, "Width");
    Hoehe = readNumber(n, "Height");
    TLSType = readText(n, "TLSType");
    if (const pugi::xml_node c = child(n, "TLSDaten"))
        ReadTLSDataXML(c, TLSDaten);
    if (const pugi::xml_node c = child(n, "DrawDatas"))
        ReadDrawDatasXML(c, DrawDatas);
    if (const pugi::xml_node c = child(n, "MotorDaten"))
        ReadMotorDatenXML(c, fMotordaten);
    if (const pugi::xml_node c = child(n, "NominalData"))
        ReadNominalDataXML(c, fNenndaten);
    if (const pugi::xml_node c = child(n, "NominalDataDB"))
        ReadNominalDataXML(c, fND_DB);
    if (const pugi::xml_node c = child(n, "Accessories"))
        fAccessories->LoadFromXML(c);
    if (const pugi::xml_node c = child(n, "Fans"))
        fFans->LoadFromXML(c);
    // A fan article is no accessory of its own variant: each removes one accessory of its number.
    for (int i = 0; i < fFans->Count(); ++i)
        if (TAccessory* dup = fAccessories->FindByArtNo(fFans->GetItem(i)->ArtNo))
            fAccessories->DeleteItem(dup);
}

void TVarianten::AddToXML(pugi::xml_node TargetNode) const
{
    XMLWriteList(TargetNode, kItems, kItem, Count(), [&](pugi::xml_node n, int i) { GetItem(i)->AddToXML(n); });
}

void TVarianten::LoadFromXML(pugi::xml_node SourceNode)
{
    XMLReadList(SourceNode, kItems, kItem, false, [&](pugi::xml_node n) {
        if (n)
            AddItem()->LoadFromXML(n);
    });
}
