#pragma once
// Typed child elements of XML nodes (pugixml) and typed pairs of JSON objects (nlohmann
// ordered_json, whose keys keep the order they were added in). The fan component writes its
// records, lists and catalogue export through them.
//
// Text forms: integers in decimal with "-" before a negative number; floating point in the
// general number text with "." as decimal separator on every locale ("2.5", "1E-6"); Booleans as
// "1" and "0". Reading: a missing element gives the caller's default; numbers are read tolerantly
// (blanks removed, "." and "," both taken as decimal separator); see the readers for details.
//
// A null pugi::xml_node stands for "no node": readers then give the default, writers add nothing.
// Element and attribute names must be XML names (a letter, "_" or ":" first, then letters, digits,
// "-", ".", "_", ":"); a writer given any other name adds nothing and returns a null node, so no
// call can make a document that does not parse.

#include <QString>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

/// True when Node is not null and has a child element called Name.
bool XMLHasChild(pugi::xml_node Node, const QString& Name);

/// The first child element of Node called Name (exact, case-sensitive); a null node when Node is
/// null, Name is empty or there is no such child. Only direct children are searched.
pugi::xml_node XMLFindChild(pugi::xml_node Node, const QString& Name);

/// Text of the child element Name, also when it is empty; Default when Node is null or the child
/// is missing.
QString XMLReadString(pugi::xml_node Node, const QString& Name, const QString& Default);

/// Whole number in the child element Name: Default when Node is null, the child is missing or its
/// text is empty; otherwise TextToIntDef(text, Default) (blanks removed, Default for a text that is
/// no whole number).
int XMLReadInteger(pugi::xml_node Node, const QString& Name, int Default);

/// Number in the child element Name, read as XMLReadInteger does but with TextToFloatDef ("." and
/// "," both taken as decimal separator).
double XMLReadFloat(pugi::xml_node Node, const QString& Name, double Default);

/// Boolean in the child element Name; Default only when Node is null or the child is missing.
/// A number text is true unless it is 0 ("1", "-3"); any other text is true when it is "true",
/// "wahr" or "t" in any letter case, false otherwise ("no", "", and "-555").
bool XMLReadBoolean(pugi::xml_node Node, const QString& Name, bool Default);

/// Data := the matching reader's result. Data is always assigned: a missing element sets it to
/// Default, so a caller that wants to keep the value passes it as the default.
void XMLGetString(pugi::xml_node Node, const QString& Name, QString& Data, const QString& Default);
void XMLGetInteger(pugi::xml_node Node, const QString& Name, int& Data, int Default);
void XMLGetFloat(pugi::xml_node Node, const QString& Name, double& Data, double Default);
void XMLGetBoolean(pugi::xml_node Node, const QString& Name, bool& Data, bool Default);

/// Writers: each appends a child element Name after the existing children of Node and returns it.
/// They return a null node and add nothing when Node is null or cannot hold elements, or Name is
/// empty or no XML name.

/// Element with the text Value (an empty Value gives an empty element).
pugi::xml_node XMLAddString(pugi::xml_node Node, const QString& Name, const QString& Value);
/// Element with Value in decimal ("-12").
pugi::xml_node XMLAddInteger(pugi::xml_node Node, const QString& Name, int Value);
/// Element with FloatToDotStr(Value): "2.5" whatever the decimal separator in force.
pugi::xml_node XMLAddFloat(pugi::xml_node Node, const QString& Name, double Value);
/// Element with the text "1" for true and "0" for false.
pugi::xml_node XMLAddBoolean(pugi::xml_node Node, const QString& Name, bool Value);
/// Empty element.
pugi::xml_node XMLAddNode(pugi::xml_node Node, const QString& Name);
/// Empty element carrying the attribute AttrName = AttrValue (AttrValue may be empty). Also adds
/// nothing when AttrName is empty or no XML name.
pugi::xml_node XMLAddNodeWithAttribute(
    pugi::xml_node Node, const QString& Name, const QString& AttrName, const QString& AttrValue);

/// JSON writers: each adds the pair Name: value at the end of Object. Nothing happens when Object
/// is null or holds a value other than an object (a null JSON value becomes an object). A Name that
/// the object already has gets the new value in its old place, as a JSON reader would see the last
/// of two equal keys.
void JSONAddString(nlohmann::ordered_json* Object, const QString& Name, const QString& Value);
void JSONAddInteger(nlohmann::ordered_json* Object, const QString& Name, int Value);
void JSONAddBoolean(nlohmann::ordered_json* Object, const QString& Name, bool Value);
