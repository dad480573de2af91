// The typed XML element readers and writers and the JSON pair writers, with the check that every
// element name is an XML name.
#include "base/WKXmlJson.h"

#include "base/WKNumbers.h"

#include <optional>
#include <string>

namespace {

// Result of the integer conversion that marks "no number" in the Boolean reader; the text "-555"
// itself therefore reads as no number.
constexpr int kNoNumber = -555;

std::string utf8(const QString& s)
{
    return s.toStdString();
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':');
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c.isMark() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

/// Simplified XML Name rule: enough to keep blanks, markup characters and digits at the start out
/// of element and attribute names.
bool isXmlName(const QString& name)
{
    if (name.isEmpty() || !isNameStart(name.at(0)))
        return false;
    for (QChar c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

/// The child element's text when it exists; empty when Node is null or the child is missing.
std::optional<QString> childText(pugi::xml_node node, const QString& name)
{
    const pugi::xml_node child = XMLFindChild(node, name);
    if (!child)
        return std::nullopt;
    return QString::fromUtf8(child.text().get());
}

/// Appends an element Name to Node when both are usable; a null node otherwise.
pugi::xml_node appendElement(pugi::xml_node node, const QString& name)
{
    if (!node || !isXmlName(name))
        return pugi::xml_node();
    if (node.type() != pugi::node_element && node.type() != pugi::node_document)
        return pugi::xml_node();
    return node.append_child(utf8(name).c_str());
}

pugi::xml_node appendText(pugi::xml_node node, const QString& name, const QString& value)
{
    pugi::xml_node child = appendElement(node, name);
    if (child && !value.isEmpty())
        child.text().set(utf8(value).c_str());
    return child;
}

/// The object to add a pair to; null when Object is null or holds no object.
nlohmann::ordered_json* jsonObject(nlohmann::ordered_json* object)
{
    if (!object)
        return nullptr;
    if (object->is_null())
        *object = nlohmann::ordered_json::object();
    return object->is_object() ? object : nullptr;
}

} // namespace

bool XMLHasChild(pugi::xml_node Node, const QString& Name)
{
    return bool(XMLFindChild(Node, Name));
}

pugi::xml_node XMLFindChild(pugi::xml_node Node, const QString& Name)
{
    if (!Node || Name.isEmpty())
        return pugi::xml_node();
    const std::string name = utf8(Name);
    for (pugi::xml_node child : Node.children())
        if (child.type() == pugi::node_element && name == child.name())
            return child;
    return pugi::xml_node();
}

QString XMLReadString(pugi::xml_node Node, const QString& Name, const QString& Default)
{
    return childText(Node, Name).value_or(Default);
}

int XMLReadInteger(pugi::xml_node Node, const QString& Name, int Default)
{
    const auto text = childText(Node, Name);
    if (!text || text->isEmpty())
        return Default;
    return TextToIntDef(*text, Default);
}

double XMLReadFloat(pugi::xml_node Node, const QString& Name, double Default)
{
    const auto text = childText(Node, Name);
    if (!text || text->isEmpty())
        return Default;
    return TextToFloatDef(*text, Default);
}

bool XMLReadBoolean(pugi::xml_node Node, const QString& Name, bool Default)
{
    const auto text = childText(Node, Name);
    if (!text)
        return Default;
    const int number = TextToIntDef(*text, kNoNumber);
    if (number != kNoNumber)
        return number != 0;
    const QString upper = text->toUpper();
    return upper == QLatin1String("TRUE") || upper == QLatin1String("WAHR") || upper == QLatin1String("T");
}

void XMLGetString(pugi::xml_node Node, const QString& Name, QString& Data, const QString& Default)
{
    Data = XMLReadString(Node, Name, Default);
}

void XMLGetInteger(pugi::xml_node Node, const QString& Name, int& Data, int Default)
{
    Data = XMLReadInteger(Node, Name, Default);
}

void XMLGetFloat(pugi::xml_node Node, const QString& Name, double& Data, double Default)
{
    Data = XMLReadFloat(Node, Name, Default);
}

void XMLGetBoolean(pugi::xml_node Node, const QString& Name, bool& Data, bool Default)
{
    Data = XMLReadBoolean(Node, Name, Default);
}

pugi::xml_node XMLAddString(pugi::xml_node Node, const QString& Name, const QString& Value)
{
    return appendText(Node, Name, Value);
}

pugi::xml_node XMLAddInteger(pugi::xml_node Node, const QString& Name, int Value)
{
    return appendText(Node, Name, QString::number(Value));
}

pugi::xml_node XMLAddFloat(pugi::xml_node Node, const QString& Name, double Value)
{
    return appendText(Node, Name, FloatToDotStr(Value));
}

pugi::xml_node XMLAddBoolean(pugi::xml_node Node, const QString& Name, bool Value)
{
    return appendText(Node, Name, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

pugi::xml_node XMLAddNode(pugi::xml_node Node, const QString& Name)
{
    return appendElement(Node, Name);
}

pugi::xml_node XMLAddNodeWithAttribute(
    pugi::xml_node Node, const QString& Name, const QString& AttrName, const QString& AttrValue)
{
    if (!isXmlName(AttrName))
        return pugi::xml_node();
    pugi::xml_node child = appendElement(Node, Name);
    if (child)
        child.append_attribute(utf8(AttrName).c_str()).set_value(utf8(AttrValue).c_str());
    return child;
}

void JSONAddString(nlohmann::ordered_json* Object, const QString& Name, const QString& Value)
{
    if (auto* o = jsonObject(Object))
        (*o)[utf8(Name)] = utf8(Value);
}

void JSONAddInteger(nlohmann::ordered_json* Object, const QString& Name, int Value)
{
    if (auto* o = jsonObject(Object))
        (*o)[utf8(Name)] = Value;
}

void JSONAddBoolean(nlohmann::ordered_json* Object, const QString& Name, bool Value)
{
    if (auto* o = jsonObject(Object))
        (*o)[utf8(Name)] = Value;
}
