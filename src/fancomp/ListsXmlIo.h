#pragma once
// The two directions of the XML form behind one field list. Each record names its fields once in
// an exchange routine written against "Io"; XmlOut writes every field as a child element, XmlIn
// reads it back into the same member. Writing and reading therefore cannot disagree on a name, a
// kind or the order of fields. Records pass themselves as const when written and mutable when read.

#include "base/WKXmlJson.h"
#include "fancomp/ListsXml.h"

#include <QString>
#include <pugixml.hpp>
#include <vector>

namespace fs::xmlio {

inline QString elementName(const char* Name)
{
    return QString::fromLatin1(Name);
}

/// Writes each field as a child element of Node.
struct XmlOut {
    pugi::xml_node Node;

    static constexpr bool Reading = false;

    void text(const char* Name, const QString& Value) const { XMLAddString(Node, elementName(Name), Value); }
    void integer(const char* Name, int Value) const { XMLAddInteger(Node, elementName(Name), Value); }
    void number(const char* Name, double Value, double /*Default*/ = 0.0) const
    {
        XMLAddFloat(Node, elementName(Name), Value);
    }
    void flag(const char* Name, bool Value) const { XMLAddBoolean(Node, elementName(Name), Value); }
    /// A path, written without its folder.
    void fileName(const char* Name, const QString& Path) const { text(Name, XMLFileName(Path)); }
    /// An enumeration, written as its ordinal.
    template <class E>
    void ordinal(const char* Name, E Value, E /*Last*/) const
    {
        integer(Name, int(Value));
    }
    /// A record in its own element (with "Kind"), always written.
    template <class F>
    void record(const char* Name, F&& Exchange) const
    {
        Exchange(XmlOut{XMLAddKindNode(Node, elementName(Name))});
    }
    /// A record in its own element (with "Kind") through the record's XML writer, always written.
    template <class T, class ReadFn>
    void part(const char* Name, const T& Data, void (*Write)(pugi::xml_node, const T&), ReadFn /*Read*/) const
    {
        Write(XMLAddKindNode(Node, elementName(Name)), Data);
    }
    /// A list object in its own element (with "Kind") through its AddToXML, always written.
    template <class T>
    void object(const char* Name, const T& Object) const
    {
        Object.AddToXML(XMLAddKindNode(Node, elementName(Name)));
    }
    /// A list of records: ListName with "Count" and one element Stem + n per entry.
    template <class T, class F>
    void list(const QString& ListName, const QString& Stem, const std::vector<T>& Items, F&& Exchange) const
    {
        XMLWriteList(Node, ListName, Stem, int(Items.size()),
            [&](pugi::xml_node n, int i) { Exchange(XmlOut{n}, Items[size_t(i)]); });
    }
};

/// Reads each field from the child element of Node; a missing element gives the empty value.
struct XmlIn {
    pugi::xml_node Node;

    static constexpr bool Reading = true;

    void text(const char* Name, QString& Value) const { Value = XMLReadString(Node, elementName(Name), QString()); }
    void integer(const char* Name, int& Value) const { Value = XMLReadInteger(Node, elementName(Name), 0); }
    void number(const char* Name, double& Value, double Default = 0.0) const
    {
        Value = XMLReadFloat(Node, elementName(Name), Default);
    }
    void flag(const char* Name, bool& Value) const { Value = XMLReadBoolean(Node, elementName(Name), false); }
    void fileName(const char* Name, QString& Path) const { text(Name, Path); }
    /// An ordinal outside 0 .. Last reads as ordinal 0.
    template <class E>
    void ordinal(const char* Name, E& Value, E Last) const
    {
        Value = E(XMLReadOrdinal(Node, elementName(Name), int(Last)));
    }
    /// The record's fields when its element is present; otherwise they keep their values.
    template <class F>
    void record(const char* Name, F&& Exchange) const
    {
        if (const pugi::xml_node child = XMLFindChild(Node, elementName(Name)))
            Exchange(XmlIn{child});
    }
    /// The record through its XML reader when its element is present; otherwise it keeps its values.
    template <class T, class WriteFn>
    void part(const char* Name, T& Data, WriteFn /*Write*/, void (*Read)(pugi::xml_node, T&)) const
    {
        if (const pugi::xml_node child = XMLFindChild(Node, elementName(Name)))
            Read(child, Data);
    }
    /// The list object through its LoadFromXML when its element is present.
    template <class T>
    void object(const char* Name, T& Object) const
    {
        if (const pugi::xml_node child = XMLFindChild(Node, elementName(Name)))
            Object.LoadFromXML(child);
    }
    /// Entries found are appended; a missing entry is skipped.
    template <class T, class F>
    void list(const QString& ListName, const QString& Stem, std::vector<T>& Items, F&& Exchange) const
    {
        XMLReadList(Node, ListName, Stem, false, [&](pugi::xml_node n) {
            if (!n)
                return;
            Items.emplace_back();
            Exchange(XmlIn{n}, Items.back());
        });
    }
};

} // namespace fs::xmlio
