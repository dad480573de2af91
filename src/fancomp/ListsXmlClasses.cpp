// The XML form of the variant list, the accessory lists and the additional-file lists.
#include "base/WKXmlJson.h"
#include "fancomp/Accessories.h"
#include "fancomp/AddFiles.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListsXml.h"
#include "fancomp/ListsXmlIo.h"

using fs::xmlio::XmlIn;
using fs::xmlio::XmlOut;

namespace {

// The list element and entry stem shared by the file, accessory and variant lists, so every list
// here is written as "Items" holding "Item1", "Item2", and so on.
const QString kItems = QStringLiteral("Items");
const QString kItem = QStringLiteral("Item");

/// Accessories nest through "OriginalAcc" and "SubAccList". The program writes at most three
/// levels; deeper nesting in a document from elsewhere is not read, so that no document can
/// exhaust the stack.
constexpr int kMaxAccessoryNesting = 32;
// Depth of the TAccessory::LoadFromXML calls now running on this thread, counting both OriginalAcc
// and SubAccList nesting; thread_local so loads on different threads keep separate counts.
thread_local int accessoryNesting = 0;

// Raises the depth on construction and lowers it on destruction, so every return from LoadFromXML
// undoes its own step; copying is deleted so no copy can lower it twice.
class NestingLevel {
public:
    NestingLevel() { ++accessoryNesting; }
    ~NestingLevel() { --accessoryNesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    // The outermost accessory sees 1 and the k-th nested one sees k; at k = 33 the count exceeds
    // 32, so that accessory keeps its own fields but reads no children.
    bool tooDeep() const { return accessoryNesting > kMaxAccessoryNesting; }
};

pugi::xml_node child(pugi::xml_node n, const char* name)
{
    return XMLFindChild(n, QString::fromLatin1(name));
}

// One field list serves both directions: with XmlOut each call writes an element, with XmlIn the
// same call reads it back into the member, in the same order.
template <class Io, class File>
void exchangeFile(const Io& io, File& f)
{
    io.integer("Position", f.Pos);
    io.text("Ident", f.Kennung);
    io.text("LangID", f.LangID);
    io.text("Title", f.Title);
    io.fileName("FileName", f.FileName);
    io.text("FileType", f.FileType);
    io.text("Folder", f.Folder);
}

// Scalar fields come first, then records through their own writer or reader, then the accessory
// and fan lists; fAccessories and fFans are dereferenced, so both must exist before either
// direction runs.
template <class Io, class Variant>
void exchangeVariant(const Io& io, Variant& v)
{
    io.integer("Position", v.Position);
    io.integer("FanCount", v.FanCount);
    io.text("ArticleNo", v.ArtNr);
    io.text("KdArtNo", v.KdArtNr);
    io.number("Price", v.Preis);
    io.text("LangID", v.LangID);
    io.text("Title", v.Bezeichnung);
    io.fileName("Drawing", v.DrawingFile);
    io.fileName("StepFile", v.StepFile);
    io.fileName("DXFFile", v.DXFFile);
    io.fileName("IFCFile", v.IFCFile);
    io.text("IFCID", v.IFC_ID);
    io.fileName("CatPic", v.CatPicture);
    io.fileName("WiringDiagram", v.SchaltBild);
    io.text("TenderText", v.AText);
    io.integer("FixVoltType", v.FestSpgTyp);
    io.number("Weight", v.FanWeight);
    io.number("WeightDB", v.FanWeightDB);
    io.text("AccBasic", v.AccBasic);
    io.text("AccAdd", v.AccAdd);
    io.text("VentID", v.VentID);
    io.flag("MotInArt", v.MotInArtNo);
    io.number("Length", v.Laenge);
    io.number("Width", v.Breite);
    io.number("Height", v.Hoehe);
    io.text("TLSType", v.TLSType);
    // Both writer and reader are passed; XmlOut uses only the writer, XmlIn only the reader, and a
    // missing element leaves the member unchanged when reading.
    io.part("TLSDaten", v.TLSDaten, WriteTLSDataXML, ReadTLSDataXML);
    io.part("DrawDatas", v.DrawDatas, WriteDrawDatasXML, ReadDrawDatasXML);
    io.part("MotorDaten", v.fMotordaten, WriteMotorDatenXML, ReadMotorDatenXML);
    io.part("NominalData", v.fNenndaten, WriteNominalDataXML, ReadNominalDataXML);
    io.part("NominalDataDB", v.fND_DB, WriteNominalDataXML, ReadNominalDataXML);
    io.object("Accessories", *v.fAccessories);
    io.object("Fans", *v.fFans);
}

} // namespace

template <class Io, class Acc>
void exchangeAccessory(const Io& io, Acc& a)
{
    io.flag("Alternative", a.Alternative);
    io.flag("Found", a.Found);
    io.number("Count", a.fAnzahl);
    io.flag("Standard", a.Standard);
    io.text("ArtNo", a.ArtNo);
    io.text("KdArtNo", a.KdArtNo);
    io.text("LangID", a.LangID);
    io.text("Title", a.Bezeichnung);
    io.text("ShortCut", a.ShortCut);
    io.text("AccType", a.AccType);
    // An ArtType ordinal outside 0 .. atCAcc reads as ordinal 0.
    io.ordinal("ArtType", a.ArtType, atCAcc);
    io.integer("StdCount", a.Std_Count);
    io.integer("MinCount", a.Min_Count);
    io.flag("MustHave", a.MustHave);
    io.number("Price", a.fPrice);
    // Unlike the other numbers, a missing PriceFact reads as 1.0 rather than 0.
    io.number("PriceFact", a.PriceFact, 1.0);
    io.flag("Included", a.AccIncluded);
    io.flag("ProgSelect", a.ProgSelected);
    io.number("maxDiscount", a.max_Rabatt);
    io.flag("Discountable", a.Rabattfaehig);
    io.number("DVFact", a.DV_Fact);
    io.number("DVx", a.DV_xHoch);
    io.fileName("PicID", a.PicID);
    io.fileName("PDFFile", a.PDFFile);
    io.text("DrawingID", a.Zeichnungs_ID);
    io.text("TenderText", a.AText);
    io.text("ShortDescription", a.KBText);
    io.number("Depth", a.Depth);
    io.number("Width", a.Width);
    io.number("Height", a.Height);
    io.number("Weight", a.Weight);
    io.text("AddBlocks", a.AddBlocks);
    // SpecialInfo is a text list kept in one element: entries {"a", "b c"} are written as a "b c"
    // and split back into the same two entries when read.
    if constexpr (Io::Reading) {
        QString info;
        io.text("SpecialInfo", info);
        a.SpecialInfo = XMLBlankListEntries(info);
    } else {
        io.text("SpecialInfo", XMLBlankListText(a.SpecialInfo));
    }
    io.text("AddFiles", a.AddFiles);
    io.text("SubListID", a.SubListID);
    io.ordinal("SubListType", a.SubListType, sltSingle);
}

// ---- additional files -------------------------------------------------------------------------------

void TAddFileList::AddToXML(pugi::xml_node TargetNode) const
{
    // Entry i (from 0) goes into the element Item(i+1), filled by the same field list the reader
    // uses.
    XMLWriteList(TargetNode, kItems, kItem, Count(), [&](pugi::xml_node n, int i) { exchangeFile(XmlOut{n}, *GetItem(i)); });
}

void TAddFileList::LoadFromXML(pugi::xml_node SourceNode)
{
    XMLReadList(SourceNode, kItems, kItem, false, [&](pugi::xml_node n) {
        if (!n)
            return;
        // The Ident is read ahead to find the matching file; the file is then updated in place
        // instead of appended. Two entries with the same Ident end up in one record, with the
        // later entry's fields.
        TAddFile* f = FindByKennung(XMLReadString(n, QStringLiteral("Ident"), QString()));
        if (!f)
            f = AddItem();
        exchangeFile(XmlIn{n}, *f);
    });
}

// ---- accessories ------------------------------------------------------------------------------------

void TAccessory::AddToXML(pugi::xml_node TargetNode) const
{
    // OriginalAcc and SubAccList are written only when set; AddFileList always gets its element,
    // which stays empty when the list has no files.
    const pugi::xml_node n = TargetNode;
    exchangeAccessory(XmlOut{n}, *this);
    if (OriginalAcc)
        OriginalAcc->AddToXML(XMLAddKindNode(n, QStringLiteral("OriginalAcc")));
    AddFileList.AddToXML(XMLAddKindNode(n, QStringLiteral("AddFileList")));
    if (SubAccessories)
        SubAccessories->AddToXML(XMLAddKindNode(n, QStringLiteral("SubAccList")));
}

void TAccessory::LoadFromXML(pugi::xml_node SourceNode)
{
    const pugi::xml_node n = SourceNode;
    exchangeAccessory(XmlIn{n}, *this);
    // The picture name was written without its folder, so the folder is put back in front of it:
    // "p.jpg" becomes AccPicFolder followed by "p.jpg".
    PicID = AccPicFolder + PicID;
    // Cleared before the depth check, so an accessory with no OriginalAcc element, or one nested
    // too deep, is left without one.
    OriginalAcc.reset();
    // Counted only after the accessory's own fields are read, so even the accessory that is too
    // deep is filled.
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
        // A fresh list replaces SubAccessories only when the element is present.
        auto sub = std::make_unique<TAccessoryList>(nullptr);
        sub->LoadFromXML(parts);
        SubAccessories = std::move(sub);
    }
}

void TAccessoryList::AddToXML(pugi::xml_node TargetNode) const
{
    // Discount precedes the entries; when read, a missing Discount gives 0.
    XMLAddFloat(TargetNode, QStringLiteral("Discount"), fDiscount);
    XMLWriteList(TargetNode, kItems, kItem, Count(), [&](pugi::xml_node n, int i) { fItems[size_t(i)]->AddToXML(n); });
}

void TAccessoryList::LoadFromXML(pugi::xml_node SourceNode)
{
    fDiscount = XMLReadFloat(SourceNode, QStringLiteral("Discount"), 0.0);
    // A missing entry ends the list.
    XMLReadList(SourceNode, kItems, kItem, true, [&](pugi::xml_node n) {
        // An entry whose ArtNo matches an accessory already in the list is loaded into that
        // accessory; otherwise a new one is appended. Two entries with the same ArtNo therefore
        // merge into one.
        TAccessory* acc = FindByArtNo(XMLReadString(n, QStringLiteral("ArtNo"), QString()));
        if (!acc)
            acc = AddItem();
        acc->LoadFromXML(n);
        // The sub list is created inside acc->LoadFromXML, so it receives this list's connection
        // and price display only after that call returns.
        if (acc->SubAccessories) {
            acc->SubAccessories->SetADOCom(fADOCom);
            acc->SubAccessories->fShowPrice = fShowPrice;
        }
    });
}

// ---- variants ---------------------------------------------------------------------------------------

void TVariante::AddToXML(pugi::xml_node TargetNode) const
{
    exchangeVariant(XmlOut{TargetNode}, *this);
}

// Both lists are filled inside exchangeVariant, so the removal below has to come after it;
// accessories that were already in the list before loading are checked too.
void TVariante::LoadFromXML(pugi::xml_node SourceNode)
{
    exchangeVariant(XmlIn{SourceNode}, *this);
    // A fan article is no accessory of its own variant: each removes one accessory of its number.
    for (int i = 0; i < fFans->Count(); ++i)
        if (TAccessory* dup = fAccessories->FindByArtNo(fFans->GetItem(i)->ArtNo))
            fAccessories->DeleteItem(dup);
}

void TVarianten::AddToXML(pugi::xml_node TargetNode) const
{
    XMLWriteList(TargetNode, kItems, kItem, Count(), [&](pugi::xml_node n, int i) { GetItem(i)->AddToXML(n); });
}

// Each entry appends a new variant without any lookup, so loading into a list that is not empty
// adds to it. Missing entries are skipped.
void TVarianten::LoadFromXML(pugi::xml_node SourceNode)
{
    XMLReadList(SourceNode, kItems, kItem, false, [&](pugi::xml_node n) {
        if (n)
            AddItem()->LoadFromXML(n);
    });
}
