#pragma once
// Row readers shared by the fan-type load and the second data set (internal to the component).

#include "base/WKADOQuery.h"
#include "fancomp/KesvanRecords.h"

#include <QString>

class TKesvan;
class TWKADOQuery;
namespace fs::db {
class Connection;
}

/// A field of a statement's result found once by name, as the name readers of the query find it
/// (without regard to case, "Table.Field" falling back to "Field"), and read on every row with
/// their defaults: for a missing field, a NULL, no current row or a value that does not convert.
/// Made after the statement is opened; valid while its result is.
class TFieldAt {
public:
    TFieldAt(const TWKADOQuery& q, const QString& Name)
        : column_(Name.isEmpty() ? -1 : q.fieldIndex(Name, fs::db::Query::Lookup::TableFallback))
    {
    }
    double Double(const TWKADOQuery& q, double DefValue) const
    {
        return readable(q) ? q.toDouble(column_).value_or(DefValue) : DefValue;
    }
    bool Boolean(const TWKADOQuery& q, bool DefValue) const
    {
        return readable(q) ? q.toBoolean(column_).value_or(DefValue) : DefValue;
    }

private:
    bool readable(const TWKADOQuery& q) const
    {
        return column_ >= 0 && !q.eof() && q.hasCurrentRow() && !q.isNull(column_);
    }
    int column_;
};

/// Upper control signal (V) of an EC fan whose catalogue row gives none.
inline constexpr double kECDefaultMaxControl = 9.5;

/// The type query: every column of Typdaten, Nenndaten and Kategorien joined, then Condition
/// (" WHERE ...").
QString TypeRowSql(fs::db::Connection* Connection, const QString& Condition);
/// Fills nd from the current row of the type query q: nominal values, the ErP data with the
/// static/total pressure split, and the control settings (the EC rule uses K's MotorTyp). Flows
/// and pressures are converted to K's unit system.
void ReadNominalData(TWKADOQuery& q, const TKesvan& K, TNominalData& nd);
