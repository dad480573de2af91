#pragma once
// The column properties of an Access table that the import needs (internal to the Access import):
// which columns are calculated (Access 2010 and later) and the type of their results.
//
// The properties of a table are stored in the "LvProp" long value of its MSysObjects row, in the
// layout that libmdb's property reader (mdb_kkd_to_props) takes apart: "MR2\0" (Jet 4, ACE) or
// "KKD\0" (Jet 3), then
// chunks of a 32-bit length (with the 6-byte chunk header) and a 16-bit type:
//   0x80        the property names: 16-bit length + name text, repeated
//   0x00..0x02  the properties of one object: a 32-bit length, a 16-bit length + the object's
//               name (the column's; empty for the table), then records of a 16-bit record length,
//               a flag byte, the value's column type, the 16-bit number of the property's name,
//               the 16-bit value length and the value.
// libmdb parses these too, but loops for ever on a zero length; this reader checks every length
// against the bytes it has and stops at the first one that does not fit.

#include <QByteArray>
#include <QHash>
#include <functional>

namespace fs::db::detail {

/// Text of a stored Jet name (as libmdb converts it) in UTF-8.
using JetTextFunction = std::function<QByteArray(const char* stored, int length)>;

/// The calculated columns among the properties in blob: column name (UTF-8) -> the column type
/// code of its "ResultType", for each object that has an "Expression" and a non-zero result type.
/// Empty for an empty or unreadable blob.
QHash<QByteArray, int> calculatedColumnTypes(const QByteArray& blob, const JetTextFunction& jetText);

} // namespace fs::db::detail
