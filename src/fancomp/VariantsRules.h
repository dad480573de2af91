#pragma once
// Rules of the variant list that need nothing but their arguments: the SQL clause of the
// catalogue's release codes and the motor pole numbers around a belt-drive speed.

#include <QString>
#include <optional>

/// The release clause for the codes in Codes (separated by blanks): "(" + one term
/// Field LIKE "%code%" per code, joined with " OR " + ") AND ", the pattern quoted for the
/// provider. No code gives the empty text. A code that is not made of letters and digits only
/// gives an empty optional: such a text is not a release code and is not put into SQL. Field is a
/// column name of the program.
std::optional<QString> ReleaseCodeFilter(const QString& Codes, const QString& Provider, const QString& Field);

/// Pole number of the motor whose synchronous-speed threshold lies just below the speed n
/// (1/min) at the mains frequency f (50 or 60 Hz): 2k for the smallest k in 1..6 with
/// n >= round(50·f/k); 0 when n lies below all six thresholds.
int MotorPolesForSpeed(int f, double n);
/// Pole number just above: 2k for the largest k in 1..6 with n < round(50·f/k); 0 when n is not
/// below the threshold of k = 1.
int MotorPolesAboveSpeed(int f, double n);
