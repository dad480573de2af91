#pragma once
// The user's company and contact data, printed on data sheets and tender texts, and the address
// texts built from it.

#include <QString>

struct TAddress {
    QString Firma;      ///< company
    QString Strasse;    ///< street
    QString HausNummer; ///< house number
    QString LandCode;   ///< country code ("D")
    QString PLZ;        ///< post code
    QString Stadt;      ///< city
    QString Telefon;    ///< company phone
    QString EMail;      ///< company e-mail
    QString Web;        ///< web site
    QString MyName;     ///< contact person
    QString MyInitials; ///< the contact person's initials
    QString MyPhone;    ///< the contact person's phone
    QString MyEMail;    ///< the contact person's e-mail

    /// Copies all thirteen fields.
    void Assign(const TAddress& source) { *this = source; }
    /// Empties all thirteen fields.
    void Clear() { *this = TAddress{}; }
    bool operator==(const TAddress&) const = default;

    /// The one-line address. Only fields that are not blank take part (tested after trimming,
    /// written as they stand): Firma; " • " Strasse; " " HausNummer; " • " LandCode; then PLZ after
    /// " - " when LandCode is given, else after " • "; " " Stadt. Example: "Lufttechnik GmbH •
    /// Ringstraße 4 • D - 70565 Stuttgart"; with only Firma and Stadt "Lufttechnik GmbH Stuttgart".
    QString QuickAddressLine() const;
    /// Two lines separated by one CR character (no line feed): the one-line address, then
    /// " " telLabel ": " Telefon, " • " eMailLabel ": " EMail and " • " Web, each only when its field
    /// is not blank. The report layer must treat the lone CR as a line break.
    QString AddressLine(const QString& telLabel, const QString& eMailLabel) const;
    /// title " " Telefon; the empty text when Telefon is blank.
    QString CallUs(const QString& title) const;
};
