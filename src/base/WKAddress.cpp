// The address texts of TAddress: the one-line address, the address line with telephone and e-mail
// labels, and the "call us" line; blank fields are left out with their separators.
#include "base/WKAddress.h"

namespace {

bool given(const QString& s)
{
    return !s.trimmed().isEmpty();
}

// Appends separator + field when the field is not blank.
void add(QString& out, const QString& separator, const QString& field)
{
    if (given(field))
        out += separator + field;
}

} // namespace

QString TAddress::QuickAddressLine() const
{
    const QString bullet = QStringLiteral(" \u2022 ");
    QString out;
    if (given(Firma))
        out = Firma;
    add(out, bullet, Strasse);
    add(out, QStringLiteral(" "), HausNummer);
    add(out, bullet, LandCode);
    add(out, given(LandCode) ? QStringLiteral(" - ") : bullet, PLZ);
    add(out, QStringLiteral(" "), Stadt);
    return out;
}

QString TAddress::AddressLine(const QString& telLabel, const QString& eMailLabel) const
{
    const QString bullet = QStringLiteral(" \u2022 ");
    QString out = QuickAddressLine() + QLatin1Char('\r');
    add(out, QStringLiteral(" ") + telLabel + QStringLiteral(": "), Telefon);
    add(out, bullet + eMailLabel + QStringLiteral(": "), EMail);
    add(out, bullet, Web);
    return out;
}

QString TAddress::CallUs(const QString& title) const
{
    return given(Telefon) ? title + QLatin1Char(' ') + Telefon : QString();
}
