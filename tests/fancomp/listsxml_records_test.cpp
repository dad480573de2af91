// The XML form of the catalogue records: written, saved as text, parsed back and read.
#include "base/WKXmlJson.h"
#include "fancomp/ListsXml.h"

#include "xml_text.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

using xmltest::throughText;

// Writes an air-curtain record with two steps under a Kind node, saves it through text, checks
// element names and number formats, then reads it into a fresh record.
TEST(RecordsXml, AirCurtainRoundTrip)
{
    TTLSData a;
    a.Vari = QStringLiteral("E");
    a.Typ = QStringLiteral("TLS 120");
    a.NoiseDistance = 3;
    a.MyDistance = 5.5;
    a.Fan_Power = 0.125;
    a.DataType = 2;
    a.InletTemp = QStringLiteral("80/60 °C");
    a.Vertical = true;
    a.max_Length = 2.5;
    // The second step's fourth value, 52.6, and its last string, "c", are the ones read back as
    // NoiseAtX and DataSet3.
    a.TSteps = { { 1, 800, 52.5, 48.1, QStringLiteral("3 kW"), QStringLiteral("a"), QString(), QString() },
        { 2, 1200, 57, 52.6, QStringLiteral("6 kW"), QString(), QStringLiteral("b"), QStringLiteral("c") } };
    pugi::xml_document doc;
    WriteTLSDataXML(XMLAddKindNode(doc.append_child("Root"), QStringLiteral("TLSDaten")), a);
    const auto back = throughText(doc);
    const pugi::xml_node node = back->child("Root").child("TLSDaten");
    EXPECT_STREQ(node.attribute("Kind").value(), "TLSDaten");
    EXPECT_STREQ(node.child("Steps").attribute("Kind").value(), "Steps");
    EXPECT_STREQ(node.child("Steps").child("Count").text().get(), "2");
    EXPECT_STREQ(node.child("Steps").child("Step2").attribute("Kind").value(), "Step2");
    // Doubles are written in plain decimal form and Booleans as "1".
    EXPECT_STREQ(node.child("FanPower").text().get(), "0.125");
    EXPECT_STREQ(node.child("Vertical").text().get(), "1");

    TTLSData b;
    ReadTLSDataXML(node, b);
    EXPECT_EQ(b.Vari, a.Vari);
    EXPECT_EQ(b.Typ, a.Typ);
    EXPECT_EQ(b.InletTemp, a.InletTemp);
    EXPECT_DOUBLE_EQ(b.MyDistance, 5.5);
    EXPECT_DOUBLE_EQ(b.Fan_Power, 0.125);
    EXPECT_EQ(b.DataType, 2);
    EXPECT_TRUE(b.Vertical);
    // Horizontal was never set on the source record, so it reads false.
    EXPECT_FALSE(b.Horizontal);
    EXPECT_DOUBLE_EQ(b.max_Length, 2.5);
    ASSERT_EQ(b.TSteps.size(), 2u);
    EXPECT_EQ(b.TSteps[1].Step, 2);
    EXPECT_DOUBLE_EQ(b.TSteps[1].NoiseAtX, 52.6);
    EXPECT_EQ(b.TSteps[1].DataSet3, QStringLiteral("c"));

    // Reading again appends the steps: the list is never emptied first.
    ReadTLSDataXML(node, b);
    // Two steps from the first read plus two from the second give four.
    EXPECT_EQ(b.TSteps.size(), 4u);
}

// An empty drawing record writes no Items element; reading keeps the entries present in a list
// with gaps, and a count that is not a number gives no entries.
TEST(RecordsXml, EmptyListsWriteNothingAndGapsAreSkipped)
{
    pugi::xml_document doc;
    const pugi::xml_node root = doc.append_child("Root");
    WriteDrawDatasXML(root, TDrawDatas());
    EXPECT_FALSE(root.child("Items"));
    // A list that says three but lacks the second entry: the first and the third are read.
    ASSERT_TRUE(doc.load_string("<Root><ID>Z1</ID><Items Kind=\"Items\"><Count>3</Count>"
                                "<Item1 Kind=\"Item1\"><Content>a</Content></Item1>"
                                "<Item3 Kind=\"Item3\"><Content>c</Content><FontSize>12</FontSize></Item3>"
                                "</Items></Root>"));
    TDrawDatas d;
    ReadDrawDatasXML(doc.child("Root"), d);
    EXPECT_EQ(d.DrawingID, QStringLiteral("Z1"));
    ASSERT_EQ(d.List.size(), 2u);
    EXPECT_EQ(d.List[0].Content, QStringLiteral("a"));
    EXPECT_EQ(d.List[1].Content, QStringLiteral("c"));
    EXPECT_EQ(d.List[1].FontSize, 12);
    // A count that is no number reads as 0.
    ASSERT_TRUE(doc.load_string("<Root><Items><Count>x</Count><Item1><Content>a</Content></Item1></Items></Root>"));
    TDrawDatas e;
    ReadDrawDatasXML(doc.child("Root"), e);
    // Count "x" reads as 0, so Item1 is never visited even though it exists.
    EXPECT_TRUE(e.List.empty());
}

// Writing leaves out EditBy and reduces the picture to its file name, even when the path mixes
// backslashes and a forward slash.
TEST(RecordsXml, DrawingPictureWithoutFolder)
{
    TDrawDatas a;
    a.DrawingID = QStringLiteral("ZZ_1");
    a.Picture = QStringLiteral("C:\\data\\Source\\draw/ZZ_1.emf");
    a.EditBy = QStringLiteral("someone");
    // The fifth value, -5, is read back as PositionY, which shows that negative positions survive.
    a.List.push_back({ QStringLiteral("Ø 400"), 1, 10, 120, -5 });
    pugi::xml_document doc;
    WriteDrawDatasXML(doc.append_child("Root"), a);
    const auto back = throughText(doc);
    EXPECT_FALSE(back->child("Root").child("EditBy"));
    TDrawDatas b;
    ReadDrawDatasXML(back->child("Root"), b);
    EXPECT_EQ(b.Picture, QStringLiteral("ZZ_1.emf"));
    ASSERT_EQ(b.List.size(), 1u);
    EXPECT_EQ(b.List[0].Content, QStringLiteral("Ø 400"));
    EXPECT_EQ(b.List[0].PositionY, -5);
}

// Fills every field that Different compares, plus EditingBy and DataChanged, then reads the text
// form back into a fresh record.
TEST(RecordsXml, MotorRoundTrip)
{
    TMotorDaten a;
    a.ExMot = true;
    a.Baugroesse = QStringLiteral("90L");
    a.ArtNr = QStringLiteral("M-12-90L-4");
    a.Polzahl = QStringLiteral("4");
    a.f = 50;
    a.eta = 0.843;
    a.PNenn = 1.5;
    a.NNenn = 1435;
    a.HK_Preis = 345.5;
    a.max_Rabatt = 25;
    a.Rabattfaehig = true;
    a.CalcEta = true;
    a.factA = -1.25e-3;
    a.PicID = QStringLiteral("pics/acc_motor.png");
    a.KBText = QStringLiteral("KB \"Motor\"");
    a.ID = 12;
    a.PwrSystem = puHP;
    a.DBID = 7;
    a.EditingBy = QStringLiteral("x");
    a.DataChanged = true;
    pugi::xml_document doc;
    WriteMotorDatenXML(doc.append_child("Root"), a);
    const auto back = throughText(doc);
    TMotorDaten b;
    ReadMotorDatenXML(back->child("Root"), b);
    EXPECT_FALSE(b.Different(a)) << "every compared field comes back";
    EXPECT_TRUE(b.EditingBy.isEmpty()) << "not written";
    EXPECT_TRUE(b.DataChanged);
    EXPECT_EQ(b.PicID, QStringLiteral("pics/acc_motor.png")) << "motor pictures are written as they stand";

    // Missing elements read as the empty value, not as the record's own defaults.
    TMotorDaten c;
    ReadMotorDatenXML(doc.append_child("Empty"), c);
    EXPECT_DOUBLE_EQ(c.eta, 0.0);
    EXPECT_DOUBLE_EQ(c.max_Rabatt, 0.0);
    // An ordinal outside the enumeration reads as its first value.
    ASSERT_TRUE(doc.load_string("<Root><PwrSystem>7</PwrSystem></Root>"));
    ReadMotorDatenXML(doc.child("Root"), c);
    EXPECT_EQ(c.PwrSystem, puKW);
}

// Writes nominal data with an ErP sub-record, checks that ERP gets its Kind attribute, and reads
// it back; the Lot11 PDF path comes back as its file name only.
TEST(RecordsXml, NominalDataWithAndWithoutErP)
{
    TNominalData a;
    a.U = QStringLiteral("3~400V");
    a.f2 = QStringLiteral("60");
    a.I1 = 2.35;
    a.minT1 = -25;
    a.ControlTyp = ctFUFreq;
    a.KFactor = 76.5;
    a.ERP.Typ = 3;
    a.ERP.State = 8;
    a.ERP.Grade_N = 62;
    a.ERP.Lot11PDF = QStringLiteral("docs/lot11/ERP_RKE.pdf");
    pugi::xml_document doc;
    WriteNominalDataXML(doc.append_child("Root"), a);
    const auto back = throughText(doc);
    EXPECT_STREQ(back->child("Root").child("ERP").attribute("Kind").value(), "ERP");
    TNominalData b;
    ReadNominalDataXML(back->child("Root"), b);
    EXPECT_EQ(b.U, a.U);
    EXPECT_EQ(b.f2, a.f2);
    EXPECT_DOUBLE_EQ(b.I1, 2.35);
    EXPECT_DOUBLE_EQ(b.minT1, -25.0);
    EXPECT_EQ(b.ControlTyp, ctFUFreq);
    EXPECT_DOUBLE_EQ(b.KFactor, 76.5);
    EXPECT_EQ(b.ERP.Typ, 3);
    EXPECT_EQ(b.ERP.State, 8);
    EXPECT_EQ(b.ERP.Grade_N, 62);
    EXPECT_EQ(b.ERP.Lot11PDF, QStringLiteral("ERP_RKE.pdf"));

    // Without "ERP" the ErP values stay as they were.
    back->child("Root").remove_child("ERP");
    TNominalData c;
    // State 5 is set before reading; with the ERP element removed it must still be 5 afterwards,
    // while U is read as usual.
    c.ERP.State = 5;
    ReadNominalDataXML(back->child("Root"), c);
    EXPECT_EQ(c.ERP.State, 5);
    EXPECT_EQ(c.U, a.U);
}

} // namespace
