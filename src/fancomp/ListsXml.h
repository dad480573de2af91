#pragma once
// The XML form of the component's records and lists: every record and list writes its fields as
// child elements of a node the caller gives, and reads them back from such a node. The document
// around the node (root, declaration, file) belongs to the caller.
//
// Forms: texts as they stand, integers in decimal, floating point with "." as decimal point,
// Booleans "1"/"0", enumerations as their ordinal number. A list is an element carrying the
// attribute "Kind" with its own name, holding "Count" and one element per entry ("Item1", ...,
// each with its "Kind"); an empty list writes no element. Fields marked as file names are written
// without their folder. A missing element reads as the empty text, 0 or false; an enumeration
// ordinal outside its range reads as ordinal 0. Readers append to lists, they never empty them.

#include "fancomp/KesvanRecords.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <pugixml.hpp>

// ---- records --------------------------------------------------------------------------------------

/// The air-curtain elements, then "Steps" when there are steps.
void WriteTLSDataXML(pugi::xml_node Node, const TTLSData& Data);
/// The air-curtain fields from Node; steps found under "Steps" are appended.
void ReadTLSDataXML(pugi::xml_node Node, TTLSData& Data);
/// "ID", "Picture" (file name), then "Items" when there are drawing texts.
void WriteDrawDatasXML(pugi::xml_node Node, const TDrawDatas& Data);
void ReadDrawDatasXML(pugi::xml_node Node, TDrawDatas& Data);
/// The motor elements ("Ex" ... "Changed"); EditingBy is not written.
void WriteMotorDatenXML(pugi::xml_node Node, const TMotorDaten& Data);
void ReadMotorDatenXML(pugi::xml_node Node, TMotorDaten& Data);
/// The nominal-data elements, then "ERP" with the ErP elements.
void WriteNominalDataXML(pugi::xml_node Node, const TNominalData& Data);
/// The nominal-data fields; the ErP fields only when "ERP" is present (else they keep their values).
void ReadNominalDataXML(pugi::xml_node Node, TNominalData& Data);

// ---- building blocks of the list forms ----------------------------------------------------------------

/// The text of a path without its folder ("a/b\\c.pdf" -> "c.pdf").
QString XMLFileName(const QString& Path);

/// An element Name carrying the attribute "Kind" = Name, appended to Parent.
pugi::xml_node XMLAddKindNode(pugi::xml_node Parent, const QString& Name);

/// Writes a list of Count entries into Parent: the list element ListName (with "Kind"), "Count",
/// and per entry the element Stem + n (n from 1, with "Kind") filled by WriteEntry(element, index).
/// Nothing when Count is 0.
void XMLWriteList(pugi::xml_node Parent, const QString& ListName, const QString& Stem, int Count,
    const std::function<void(pugi::xml_node, int)>& WriteEntry);

/// Walks the list ListName of Parent: "Count" (0 when missing or unreadable), then for n = 1 ..
/// Count the entry Stem + n that the list holds (the first of that name). A missing entry is
/// skipped when StopAtGap is false, or ends the walk when it is true. Nothing without the list
/// element. The work follows the elements the list holds, not the stated count; ReadEntry is
/// never given a null node.
void XMLReadList(pugi::xml_node Parent, const QString& ListName, const QString& Stem, bool StopAtGap,
    const std::function<void(pugi::xml_node)>& ReadEntry);

/// Entries joined by blanks; an entry that holds a blank or a double quote, and an empty entry,
/// stands in double quotes with its inner quotes doubled.
QString XMLBlankListText(const QStringList& Entries);
/// The entries of such a text: split at blanks outside double quotes (a doubled quote inside
/// stands for one); the empty text gives no entry.
QStringList XMLBlankListEntries(const QString& Text);

/// An ordinal read from the child Name: the value when it lies in 0 .. Last, else 0.
int XMLReadOrdinal(pugi::xml_node Node, const QString& Name, int Last);
