// Typed XML child elements and JSON pairs of the base library.
#include "base/WKXmlJson.h"
#include "platform/core/FormatSettings.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// Turns a UTF-8 literal into a QString, so that names and values such as "Drücken" and "Größe"
// keep their characters beyond ASCII.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Prints with an empty indent and pugi::format_raw, so the text has no line breaks or indentation
// between elements; the expected strings below are compared against exactly this form.
std::string saved(const pugi::xml_node& node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

/// A document <r>...</r> parsed from text, as the readers meet it in a file.
struct ParsedDoc {
    // Wraps the given elements in <r>…</r> so that several siblings parse as one document; ok
    // records whether load_string succeeded, and each test asserts it before reading.
    explicit ParsedDoc(const char* inner)
    {
        const std::string text = std::string("<r>") + inner + "</r>";
        ok = bool(doc.load_string(text.c_str()));
    }
    // An empty node when parsing failed, since the document then has no "r" child.
    pugi::xml_node root() const { return doc.child("r"); }
    pugi::xml_document doc;
    bool ok = false;
};

TEST(XmlWriters, TextFormsAndRoundTripOnEveryLocale)
{
    // The same expected text is checked under both format settings, so written numbers must not
    // follow the decimal separator in force (German would otherwise give "2,5").
    for (const auto& settings : { fs::FormatSettings::german(), fs::FormatSettings::english() }) {
        fs::ScopedFormatSettings scope(settings);
        pugi::xml_document doc;
        const pugi::xml_node root = XMLAddNode(doc, u8("Fan"));
        ASSERT_TRUE(root);
        EXPECT_TRUE(XMLAddString(root, u8("Name"), u8("Radial <5> & \"Drücken\"")));
        EXPECT_TRUE(XMLAddString(root, u8("Empty"), QString()));
        EXPECT_TRUE(XMLAddInteger(root, u8("Count"), -42));
        EXPECT_TRUE(XMLAddFloat(root, u8("Flow"), 2.5));
        // 1e-6 is written as "1E-6" in the expected text below, and reads back as the same double.
        EXPECT_TRUE(XMLAddFloat(root, u8("Tiny"), 1e-6));
        EXPECT_TRUE(XMLAddBoolean(root, u8("On"), true));
        EXPECT_TRUE(XMLAddBoolean(root, u8("Off"), false));
        EXPECT_TRUE(XMLAddNodeWithAttribute(root, u8("File"), u8("path"), u8("a b.pdf")));
        EXPECT_TRUE(XMLAddNodeWithAttribute(root, u8("Blank"), u8("v"), QString()));

        // Children in the order written, numbers with "." whatever the separator in force.
        EXPECT_EQ(saved(doc),
            "<Fan><Name>Radial &lt;5&gt; &amp; \"Drücken\"</Name><Empty/><Count>-42</Count><Flow>2.5</Flow>"
            "<Tiny>1E-6</Tiny><On>1</On><Off>0</Off><File path=\"a b.pdf\"/><Blank v=\"\"/></Fan>");

        // Parsing the saved text again and reading it back checks that <, >, & and the quotes
        // survive the escaping done on writing.
        pugi::xml_document back;
        ASSERT_TRUE(back.load_string(saved(doc).c_str()));
        const pugi::xml_node r = back.child("Fan");
        EXPECT_EQ(XMLReadString(r, u8("Name"), u8("?")), u8("Radial <5> & \"Drücken\""));
        EXPECT_EQ(XMLReadString(r, u8("Empty"), u8("?")), QString());
        EXPECT_EQ(XMLReadInteger(r, u8("Count"), 0), -42);
        EXPECT_DOUBLE_EQ(XMLReadFloat(r, u8("Flow"), 0.0), 2.5);
        EXPECT_DOUBLE_EQ(XMLReadFloat(r, u8("Tiny"), 0.0), 1e-6);
        EXPECT_TRUE(XMLReadBoolean(r, u8("On"), false));
        EXPECT_FALSE(XMLReadBoolean(r, u8("Off"), true));
        EXPECT_STREQ(r.child("File").attribute("path").value(), "a b.pdf");
    }
}

TEST(XmlWriters, AppendAfterExistingChildren)
{
    ParsedDoc d("<a/><b/>");
    ASSERT_TRUE(d.ok);
    // An element with the same name already exists; the writer still appends a new one after all
    // existing children and returns it.
    const pugi::xml_node added = XMLAddInteger(d.root(), u8("a"), 7);
    EXPECT_EQ(added, d.root().last_child());
    EXPECT_EQ(saved(d.root()), "<r><a/><b/><a>7</a></r>");
    // The reader still sees the first "a", which is empty.
    EXPECT_EQ(XMLReadInteger(d.root(), u8("a"), -1), -1);
}

TEST(XmlWriters, NothingAddedWithoutNodeOrValidName)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("r");
    const pugi::xml_node none;
    // Empty, containing a space, starting with a digit, containing "<" or "/": every writer
    // refuses each of these, as an element name and, in the last call, as an attribute name.
    for (const QString& name : { QString(), u8("a b"), u8("1st"), u8("a<b"), u8("a/b") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(XMLAddString(root, name, u8("x")));
        EXPECT_FALSE(XMLAddInteger(root, name, 1));
        EXPECT_FALSE(XMLAddFloat(root, name, 1.5));
        EXPECT_FALSE(XMLAddBoolean(root, name, true));
        EXPECT_FALSE(XMLAddNode(root, name));
        EXPECT_FALSE(XMLAddNodeWithAttribute(root, name, u8("k"), u8("v")));
        EXPECT_FALSE(XMLAddNodeWithAttribute(root, u8("e"), name, u8("v")));
    }
    // A null node takes no children; each writer returns a null node, which converts to false.
    EXPECT_FALSE(XMLAddString(none, u8("a"), u8("x")));
    EXPECT_FALSE(XMLAddNode(none, u8("a")));
    EXPECT_FALSE(XMLAddNodeWithAttribute(none, u8("a"), u8("k"), u8("v")));
    // A text node holds no elements.
    pugi::xml_node text = root.append_child(pugi::node_pcdata);
    text.set_value("t");
    // Nothing is added under the text node, so the document stays as it was, checked by the saved
    // text below.
    EXPECT_FALSE(XMLAddNode(text, u8("a")));
    EXPECT_EQ(saved(doc), "<r>t</r>");
    // Names with letters beyond ASCII, digits, "-", "." and "_" are names.
    EXPECT_TRUE(XMLAddNode(root, u8("Größe_2-a.b")));
}

TEST(XmlReaders, MissingGivesDefaultEmptyDoesNotForText)
{
    // Values chosen to separate the readers' cases: surrounding spaces, a space inside digits,
    // letters, a decimal point, both decimal separators and a thousands separator, a nested
    // element and a repeated name.
    ParsedDoc d("<s></s><i> 12 </i><neg>-3</neg><big>1 000</big><abc>abc</abc><dec>12.5</dec>"
                "<f1>2,5</f1><f2>2.5</f2><f3>1.234,5</f3><sp> a </sp>"
                "<outer><deep>9</deep></outer><dup>first</dup><dup>second</dup>");
    ASSERT_TRUE(d.ok);
    const pugi::xml_node r = d.root();
    const pugi::xml_node none;

    // A present but empty element gives an empty string, not the default; only a missing element
    // or null node gives the default.
    EXPECT_EQ(XMLReadString(r, u8("s"), u8("def")), QString());
    EXPECT_EQ(XMLReadString(r, u8("sp"), u8("def")), u8(" a "));
    EXPECT_EQ(XMLReadString(r, u8("missing"), u8("def")), u8("def"));
    EXPECT_EQ(XMLReadString(none, u8("s"), u8("def")), u8("def"));
    EXPECT_EQ(XMLReadString(r, u8("dup"), u8("def")), u8("first"));
    EXPECT_EQ(XMLReadString(r, u8("deep"), u8("def")), u8("def")); // only direct children
    EXPECT_EQ(XMLReadString(r, u8("S"), u8("def")), u8("def")); // names are case-sensitive

    struct IntCase {
        const char* name;
        int expected;
    };
    // " 12 " reads as 12 and "1 000" as 1000, while "abc", "12.5", an empty element and a missing
    // one all give the default -1.
    for (const IntCase& c : { IntCase { "i", 12 }, IntCase { "neg", -3 }, IntCase { "big", 1000 },
             IntCase { "abc", -1 }, IntCase { "dec", -1 }, IntCase { "s", -1 }, IntCase { "missing", -1 } })
        EXPECT_EQ(XMLReadInteger(r, u8(c.name), -1), c.expected) << c.name;
    EXPECT_EQ(XMLReadInteger(none, u8("i"), -1), -1);

    for (const auto& settings : { fs::FormatSettings::german(), fs::FormatSettings::english() }) {
        fs::ScopedFormatSettings scope(settings);
        // Under both settings "2,5" and "2.5" read as 2.5 and "1.234,5" as 1234.5, so the float
        // reader accepts either separator whatever the locale.
        EXPECT_DOUBLE_EQ(XMLReadFloat(r, u8("f1"), -1.0), 2.5);
        EXPECT_DOUBLE_EQ(XMLReadFloat(r, u8("f2"), -1.0), 2.5);
        EXPECT_DOUBLE_EQ(XMLReadFloat(r, u8("f3"), -1.0), 1234.5);
        EXPECT_DOUBLE_EQ(XMLReadFloat(r, u8("abc"), -1.0), -1.0);
        EXPECT_DOUBLE_EQ(XMLReadFloat(r, u8("s"), -1.0), -1.0);
        EXPECT_DOUBLE_EQ(XMLReadFloat(r, u8("missing"), -1.0), -1.0);
    }

    // An empty name finds nothing; with a repeated name the first element is found, the same node
    // pugi's own child() returns.
    EXPECT_FALSE(XMLFindChild(r, QString()));
    EXPECT_FALSE(XMLFindChild(none, u8("s")));
    EXPECT_EQ(XMLFindChild(r, u8("dup")), r.child("dup"));
    EXPECT_TRUE(XMLHasChild(r, u8("s")));
    EXPECT_FALSE(XMLHasChild(r, u8("missing")));
    EXPECT_FALSE(XMLHasChild(none, u8("s")));
}

TEST(XmlReaders, OnlyElementsAreChildren)
{
    // A processing instruction carries a name too; the readers skip it.
    pugi::xml_document doc;
    pugi::xml_node r = doc.append_child("r");
    r.append_child(pugi::node_pi).set_name("v");
    // The element comes after the instruction of the same name, so a reader taking the first node
    // with that name would meet the instruction first.
    XMLAddString(r, u8("v"), u8("element"));
    EXPECT_EQ(XMLReadString(r, u8("v"), u8("def")), u8("element"));
}

TEST(XmlReaders, BooleanSpellings)
{
    struct Case {
        const char* text;
        bool expected;
    };
    // These spellings fix which texts count as true: "-3" and " 2 " read as true but "-555" as
    // false, and "yes", "f" and "1.5" as false.
    const Case cases[] = {
        { "1", true },
        { "-3", true },
        { " 2 ", true },
        { "true", true },
        { "TRUE", true },
        { "Wahr", true },
        { "t", true },
        { "0", false },
        { "no", false },
        { "", false },
        { "-555", false },
        { "yes", false },
        { "false", false },
        { "f", false },
        { "1.5", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case becomes <r><b>text</b></r>; the empty text gives an empty <b></b>.
        ParsedDoc d((std::string("<b>") + c.text + "</b>").c_str());
        ASSERT_TRUE(d.ok);
        // The default is the opposite of the expected value, so a wrongly returned default shows.
        EXPECT_EQ(XMLReadBoolean(d.root(), u8("b"), !c.expected), c.expected);
    }
    ParsedDoc d("<b>1</b>");
    // A missing element or a null node returns whichever default is passed.
    EXPECT_TRUE(XMLReadBoolean(d.root(), u8("missing"), true));
    EXPECT_FALSE(XMLReadBoolean(d.root(), u8("missing"), false));
    EXPECT_TRUE(XMLReadBoolean(pugi::xml_node(), u8("b"), true));
}

TEST(XmlReaders, GetAssignsAlsoWhenMissing)
{
    ParsedDoc d("<s>x</s><i>4</i><f>0.5</f><b>1</b>");
    ASSERT_TRUE(d.ok);
    QString s = u8("old");
    int i = 99;
    double f = 9.5;
    bool b = false;
    // The Get forms store the read value in the variable; the second round shows they store the
    // default too when the element is missing, overwriting the earlier value.
    XMLGetString(d.root(), u8("s"), s, u8("def"));
    XMLGetInteger(d.root(), u8("i"), i, -1);
    XMLGetFloat(d.root(), u8("f"), f, -1.0);
    XMLGetBoolean(d.root(), u8("b"), b, false);
    EXPECT_EQ(s, u8("x"));
    EXPECT_EQ(i, 4);
    EXPECT_DOUBLE_EQ(f, 0.5);
    EXPECT_TRUE(b);
    XMLGetString(d.root(), u8("no"), s, u8("def"));
    XMLGetInteger(d.root(), u8("no"), i, -1);
    XMLGetFloat(d.root(), u8("no"), f, -1.0);
    XMLGetBoolean(d.root(), u8("no"), b, false);
    EXPECT_EQ(s, u8("def"));
    EXPECT_EQ(i, -1);
    EXPECT_DOUBLE_EQ(f, -1.0);
    EXPECT_FALSE(b);
}

TEST(JsonWriters, PairsKeepTheirOrder)
{
    // ordered_json keeps pairs in insertion order, so the dump below lists them in call order, not
    // sorted by name.
    nlohmann::ordered_json o;
    JSONAddString(&o, u8("zeta"), u8("Drücken \"x\""));
    JSONAddInteger(&o, u8("alpha"), -5);
    JSONAddBoolean(&o, u8("mid"), true);
    JSONAddBoolean(&o, u8("off"), false);
    EXPECT_EQ(o.dump(), R"({"zeta":"Drücken \"x\"","alpha":-5,"mid":true,"off":false})");
    // An existing name takes the new value in its old place.
    JSONAddInteger(&o, u8("zeta"), 3);
    EXPECT_EQ(o.dump(), R"({"zeta":3,"alpha":-5,"mid":true,"off":false})");
    // The dump parses back to an equal object, so the escaped quotes and the non-ASCII text
    // survive.
    EXPECT_EQ(nlohmann::ordered_json::parse(o.dump()), o);
}

TEST(JsonWriters, NothingHappensWithoutAnObject)
{
    // Without an object the writers do nothing: a null pointer is accepted, and an array is left
    // unchanged, as its dump below shows.
    JSONAddString(nullptr, u8("a"), u8("x"));
    JSONAddInteger(nullptr, u8("a"), 1);
    JSONAddBoolean(nullptr, u8("a"), true);
    nlohmann::ordered_json array = nlohmann::ordered_json::array({ 1, 2 });
    JSONAddString(&array, u8("a"), u8("x"));
    JSONAddInteger(&array, u8("a"), 1);
    JSONAddBoolean(&array, u8("a"), true);
    EXPECT_EQ(array.dump(), "[1,2]");
}

} // namespace
