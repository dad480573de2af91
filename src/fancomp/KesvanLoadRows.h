#pragma once
// Row readers shared by the fan-type load and the second data set (internal to the component).

#include "fancomp/KesvanRecords.h"

#include <QString>

class TKesvan;
class TWKADOQuery;
namespace fs::db {
class Connection;
}

/// Upper control signal (V) of an EC fan whose catalogue row gives none.
inline constexpr double kECDefaultMaxControl = 9.5;

/// The type query: every column of Typdaten, Nenndaten and Kategorien joined, then Condition
/// (" WHERE ...").
QString TypeRowSql(fs::db::Connection* Connection, const QString& Condition);
/// Fills nd from the current row of the type query q: nominal values, the ErP data with the
/// static/total pressure split, and the control settings (the EC rule uses K's MotorTyp). Flows
/// and pressures are converted to K's unit system.
void ReadNominalData(TWKADOQuery& q, const TKesvan& K, TNominalData& nd);
