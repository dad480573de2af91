// The data sheet's values by variable name (nominal data, operating point, motor, project), and
// the data sets of the sound table and of the ordered articles.
#include "DatasheetValues.h"

#include "base/WKNumbers.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "platform/core/FloatText.h"

#include <cmath>

using namespace Qt::StringLiterals;
using fs::report::ReportValue;

namespace {

// The report escapes plain values, while html values carry the program's own markup. The number
// helper formats through floatToStr and hands the result on as plain text. esc escapes catalogue
// or translated text that is placed inside such markup.
ReportValue plain(const QString& s) { return ReportValue::plain(s); }
ReportValue html(const QString& s) { return ReportValue::html(s); }
ReportValue number(double x) { return ReportValue::plain(fs::floatToStr(x)); }
QString esc(const QString& s) { return fs::report::escapeMarkup(s); }

// An empty text or a value of 0 or below prints "-" in the first data set's column.
// positiveOrEmpty leaves the second data set's column blank instead, so a missing second set shows
// no dashes.
QString textOrDash(const QString& s) { return s.isEmpty() ? u"-"_s : s; }
ReportValue positiveOrDash(double x) { return x > 0 ? number(x) : plain(u"-"_s); }
ReportValue positiveOrEmpty(double x) { return x > 0 ? number(x) : plain(QString()); }

/// The nominal-data titles ("ND_U_Title", ...) for AC or EC; empty optional for other names.
std::optional<ReportValue> nominalTitle(const TDatasheetState& s, const QString& name, bool ec)
{
    // The titles read nd only for the cases that depend on the variant's data: ΔI, the efficiency
    // class and the k factor or minimum pressure.
    const TNominalData& nd = s.ND;
    if (name == u"ND_U_Title")
        return plain(u"U [V]"_s);
    if (name == u"ND_f_Title")
        return plain(u"f [Hz]"_s);
    if (name == u"ND_P_Title" || name == u"ID_P_Title")
        return html(ec ? u"P<sub>ed</sub> [kW]"_s : u"P<sub>e</sub> [kW]"_s);
    if (name == u"ND_I_Title")
        return html(u"I<sub>N</sub> [A]"_s);
    if (name == u"ND_N_Title" || name == u"ID_N_Title")
        return html(u"n<sub>N</sub> ["_s + esc(s.T(u"U/min"_s)) + u']');
    // For EC motors this column holds the voltage the data applies to (VoltAtI1/VoltAtI2 in
    // nominalValue), not a capacitor, so the title changes with it.
    if (name == u"ND_C_Title")
        return plain(ec ? u"Data @ [V]"_s : u"C [µF]"_s);
    if (name == u"ND_tR_Title")
        return html(u"t<sub>R</sub> [°C]"_s);
    // This title is blank exactly when dI_Value is blank, so the column never has a heading
    // without a value.
    if (name == u"ND_dI_Title")
        return plain(nd.dI > 0 ? u"ΔI"_s : QString());
    // This matches IAIN_Value. An EC motor with an efficiency class shows that class in place of
    // the starting-current ratio.
    if (name == u"ND_IAIN_Title")
        return ec && !nd.EffClass.isEmpty() ? plain(s.T(u"Eff.-Klasse"_s)) : html(u"I<sub>A</sub> / I<sub>N</sub>"_s);
    if (name == u"ND_IP_Title")
        return plain(u"IP"_s);
    if (name == u"ND_W_Title")
        return plain(u"m [kg]"_s);
    if (name == u"ND_KFact_Title") {
        // The k factor title stands when the variant has a k factor, or when neither data set has
        // a minimum pressure. Otherwise the minimum pressure title stands. Example: KFactor 0 and
        // dpst1 120 give "p_fs,min [Pa]" here and 120 in KFact1_Value.
        const bool noPressure = nd.dpst1 <= 0 && nd.dpst2 <= 0 && s.SecondND.dpst1 <= 0 && s.SecondND.dpst2 <= 0;
        if (nd.KFactor > 0 || noPressure)
            return html(u"k<sub>10</sub> [m²s/h]"_s);
        return html(u"p<sub>fs,min</sub> ["_s + esc(s.PressureUnitText) + u']');
    }
    if (name == u"ID_I_Title")
        return plain(u"I [A]"_s);
    if (name == u"ID_LwA_Title")
        return html(s.SoundPowerSymbolHTML + u" <sub>"_s + esc(s.MainOctTyp) + u',' + esc(s.MainLWA) + u"</sub> ["_s
                    + esc(s.SoundUnitText) + u']');
    // No title matched, so motorTypeValue goes on to the value prefixes.
    return std::nullopt;
}

/// The nominal-data values ("U1_Value", ... without the "ND_"/"NDC_" prefix) of nd.
std::optional<ReportValue> nominalValue(const TDatasheetState& s, const TNominalData& nd, const QString& v, bool ec,
                                        bool second)
{
    // v has its prefix already removed: "ND_U1_Value" and "NDC_U1_Value" both arrive here as
    // "U1_Value".
    if (v == u"U1_Value")
        return plain(textOrDash(nd.U));
    if (v == u"U2_Value")
        return plain(nd.U2);
    if (v == u"f1_Value")
        return plain(textOrDash(nd.f));
    if (v == u"f2_Value")
        return plain(nd.f2);
    if (v == u"C1_Value")
        return ec ? plain(textOrDash(nd.VoltAtI1)) : positiveOrDash(nd.C);
    if (v == u"C2_Value")
        return ec ? plain(nd.VoltAtI2) : positiveOrEmpty(nd.C2);
    if (v == u"P1_Value")
        return positiveOrDash(nd.P1);
    if (v == u"P2_Value")
        return positiveOrEmpty(nd.P2);
    if (v == u"I1_Value")
        return positiveOrDash(nd.I1);
    if (v == u"I2_Value")
        return positiveOrEmpty(nd.I2);
    if (v == u"N1_Value")
        return positiveOrDash(nd.N1);
    if (v == u"N2_Value")
        return positiveOrEmpty(nd.N2);
    // Without a maximum temperature the cell prints "-". With a minimum given, the cell prints a
    // range. Example: minT1 -20 and FMT1 40 give "-20 .. +40"; without minT1 the cell prints "40".
    if (v == u"tR1_Value") {
        if (nd.FMT1 <= 0)
            return plain(u"-"_s);
        return plain((HasValue(nd.minT1) ? fs::floatToStr(nd.minT1) + u" .. +"_s : QString()) + fs::floatToStr(nd.FMT1));
    }
    if (v == u"tR2_Value") {
        if (nd.FMT2 <= 0)
            return plain(QString());
        // The second range borrows the first set's minimum when it has none of its own. Example:
        // minT2 unset, minT1 -20 and FMT2 60 give "-20 .. +60".
        const QString from = HasValue(nd.minT2) ? fs::floatToStr(nd.minT2) + u" .. +"_s
            : HasValue(nd.minT1)                ? fs::floatToStr(nd.minT1) + u" .. +"_s
                                             : QString();
        return plain(from + fs::floatToStr(nd.FMT2));
    }
    if (v == u"dI_Value")
        return plain(nd.dI > 0 ? fs::floatToStr(nd.dI) + u" %"_s : QString());
    if (v == u"IAIN_Value") {
        if (ec && !nd.EffClass.isEmpty())
            return plain(nd.EffClass);
        return positiveOrDash(nd.IA_Fact);
    }
    if (v == u"IP_Value")
        return plain(textOrDash(nd.IP));
    // The weight belongs to the state, so both data sets print the same one. A weight of 0 or
    // below prints "-". Only an AC motor gets the "~" mark for an approximate weight.
    if (v == u"W_Value") {
        if (s.FanWeight <= 0)
            return plain(u"-"_s);
        if (!ec && s.ApproWeight)
            return plain(u'~' + fs::floatToStr(s.FanWeight));
        return number(s.FanWeight);
    }
    if (v == u"KFact1_Value") {
        // The second data set's value still takes the variant's k factor first.
        const double k = second ? s.ND.KFactor : nd.KFactor;
        if (k > 0)
            return number(k);
        return positiveOrDash(nd.dpst1);
    }
    if (v == u"KFact2_Value")
        return positiveOrEmpty(nd.dpst2);
    return std::nullopt;
}

/// The number of the operating-point table's row n; empty for a point the component could not
/// compute, since zeros would read as results, and for a row without a value.
QString operatingPointNumber(const TDatasheetState& s, int n)
{
    if (!s.HasOPResult())
        return QString();
    const TDatasheetOP& op = s.OP;
    // Rows 0, 13 and above, and 14 give the empty text. Row 14 still has an EC title and unit, but
    // because its value is empty its unit is dropped as well.
    switch (n) {
    case 1: return fs::floatToStr(op.Vol);
    case 2: return fs::floatToStr(op.dp);
    case 3: return fs::floatToStr(op.dp_dyn);
    case 4: return fs::floatToStr(op.eta_stat);
    case 5: return fs::floatToStr(op.eta_tot);
    case 6: return fs::floatToStr(op.P);
    case 7: return fs::floatToStr(op.I);
    case 8: return fs::floatToStr(op.N);
    case 9: return fs::floatToStr(op.Lw);
    case 10: return fs::floatToStr(op.Control);
    // The air velocity is not rounded by the component; the sheet shows two decimals.
    case 11: return fs::floatToStr(RoundToDecimals(2, 0, op.Velocity));
    case 12: return fs::floatToStr(op.SFP);
    default: return QString();
    }
}

/// The unit of the operating-point table's row n.
QString operatingPointUnit(const TDatasheetState& s, int n, bool ec)
{
    // The volume, pressure and sound units come from the state's unit texts, so they follow the
    // user's chosen units. Row 8 is translated.
    switch (n) {
    case 1: return s.VolumeUnitText;
    case 2:
    case 3: return s.PressureUnitText;
    case 4:
    case 5: return u"%"_s;
    case 6: return u"kW"_s;
    case 7: return u"A"_s;
    case 8: return s.T(u"U/min"_s);
    case 9: return s.SoundUnitText;
    case 10: return u"V"_s;
    case 11: return u"m/s"_s;
    case 12: return u"Ws/m³"_s;
    case 14: return ec ? u"°C"_s : QString();
    default: return QString();
    }
}

/// The operating-point table: "BPT_n" titles, "BPU_n" units, "BPV_n" values. A unit stands only
/// beside a value (UnitBesideValue, as in the viewer's result panel): none beside an empty row
/// nor beside "nicht erreicht".
ReportValue operatingPointCell(const TDatasheetState& s, const QString& name, bool ec)
{
    // The row number follows the underscore, and at most two digits are read. Example: "BPV_11"
    // has its underscore at 3, mid(4, 2) is "11", so n is 11. A name without an underscore or
    // without digits gives the empty text.
    const qsizetype us = name.indexOf(u'_');
    if (us < 0)
        return plain(QString());
    bool ok = false;
    const int n = name.mid(us + 1, 2).toInt(&ok);
    if (!ok)
        return plain(QString());
    // The first three characters choose the cell kind: BPT for the title, BPU for the unit, BPV
    // for the value.
    const QString kind = name.left(3);
    if (kind == u"BPT") {
        switch (n) {
        case 1: return html(u"q<sub>V</sub>"_s);
        case 2: return html(u"p<sub>fs</sub>"_s);
        case 3: return html(u"p<sub>fd</sub>"_s);
        case 4: return html(ec ? u"η<sub>ed,fs</sub>"_s : u"η<sub>e,fs</sub>"_s);
        case 5: return html(ec ? u"η<sub>ed,tot</sub>"_s : u"η<sub>e,tot</sub>"_s);
        case 6: return html(ec ? u"P<sub>ed</sub>"_s : u"P<sub>e</sub>"_s);
        case 7: return plain(u"I"_s);
        case 8: return plain(u"n"_s);
        case 9:
            return html(s.SoundPowerSymbolHTML + u" <sub>"_s + esc(s.MainOctTyp) + u',' + esc(s.MainLWA) + u"</sub>"_s);
        case 10: return ec ? html(u"U<sub>C</sub>"_s) : plain(s.T(u"U"_s));
        case 11: return plain(u"v"_s);
        case 12: return plain(u"SFP"_s);
        // Row 14 has a title only for EC motors.
        case 14: return ec ? html(u"t<sub>R, OP</sub>"_s) : plain(QString());
        default: return plain(QString());
        }
    }
    // The unit is computed from the same row's number, so a row without a result also loses its
    // unit.
    if (kind == u"BPU")
        return plain(UnitBesideValue(operatingPointNumber(s, n), operatingPointUnit(s, n, ec)));
    if (kind == u"BPV") {
        const QString value = operatingPointNumber(s, n);
        // A fixed point the component could not compute says so in its first row.
        if (value.isEmpty() && n == 1 && s.Fixed && !s.HasOPResult())
            return plain(s.T(u"nicht erreicht"_s));
        return plain(value);
    }
    return plain(QString());
}

// Only AC and EC fan entries get nominal-data and operating-point variables. For any other motor
// type these names fall through to the empty text.
std::optional<ReportValue> motorTypeValue(const TDatasheetState& s, const QString& name)
{
    const bool ec = s.MotorType == u"EC";
    if (!ec && s.MotorType != u"AC")
        return std::nullopt;
    // Titles are tried before the prefixes because "ND_U_Title" also starts with "ND_".
    // nominalValue would not match "U_Title", and the title would be lost.
    if (auto t = nominalTitle(s, name, ec))
        return t;
    // "NDC_" does not start with "ND_" ('C' is not '_'), so the two prefixes never catch each
    // other's names. The second set also passes second = true for the k factor rule.
    if (name.startsWith(u"ND_"))
        return nominalValue(s, s.ND, name.mid(3), ec, false);
    if (name.startsWith(u"NDC_"))
        return nominalValue(s, s.SecondND, name.mid(4), ec, true);
    if (name.startsWith(u"BPT") || name.startsWith(u"BPV") || name.startsWith(u"BPU"))
        return operatingPointCell(s, name, ec);
    return std::nullopt;
}

} // namespace

bool HasSecondNominalData(const TNominalData& nd)
{
    return !nd.VoltAtI2.isEmpty() || !nd.U2.isEmpty() || !nd.f2.isEmpty() || nd.C2 > 0 || nd.I2 > 0 || nd.P2 > 0
        || nd.N2 > 0 || nd.FMT2 > 0 || HasValue(nd.minT2) || nd.dpst2 > 0;
}

ReportValue DatasheetValue(const TDatasheetState& s, const QString& name)
{
    // The table is built once, on the first call. Each lambda reads the state passed in on that
    // call, so the table holds no state of its own. Only exact names match; everything else goes
    // on to the rules below.
    static const QHash<QString, std::function<ReportValue(const TDatasheetState&)>> general = {
        { u"Today"_s, [](const TDatasheetState& x) { return plain(x.Today); } },
        { u"Type"_s, [](const TDatasheetState& x) { return plain(x.Bezeichnung); } },
        { u"ArtNo"_s, [](const TDatasheetState& x) { return plain(x.KdArtNr); } },
        { u"Initials"_s, [](const TDatasheetState& x) { return plain(x.Address.MyInitials); } },
        { u"Project"_s, [](const TDatasheetState& x) { return plain(x.Project.Name); } },
        { u"ProjectNo"_s, [](const TDatasheetState& x) { return plain(x.Project.No); } },
        { u"ProjectContact"_s, [](const TDatasheetState& x) { return plain(x.Project.Contact); } },
        { u"Street"_s, [](const TDatasheetState& x) { return plain(x.Project.Street); } },
        { u"HouseNo"_s, [](const TDatasheetState& x) { return plain(x.Project.HouseNo); } },
        { u"Country"_s, [](const TDatasheetState& x) { return plain(x.Project.Country); } },
        { u"City"_s, [](const TDatasheetState& x) { return plain(x.Project.City); } },
        { u"ProjectComment"_s, [](const TDatasheetState& x) { return plain(x.Project.Comment); } },
        { u"BottomTitle"_s, [](const TDatasheetState& x) { return plain(x.T(u"qv"_s) + u" ["_s + x.VolumeUnitText + u']'); } },
        { u"LeftTitle"_s, [](const TDatasheetState& x) { return plain(x.T(u"pfs"_s) + u" ["_s + x.PressureUnitText + u']'); } },
        { u"Series_Name"_s, [](const TDatasheetState& x) { return plain(x.SeriesName); } },
        { u"Title_Type"_s, [](const TDatasheetState& x) { return plain(x.T(u"Typ"_s) + u':'); } },
        { u"Title_ArtNo"_s, [](const TDatasheetState& x) { return plain(x.T(u"Art.-Nr."_s) + u':'); } },
        { u"Version"_s,
          [](const TDatasheetState& x) { return plain(x.T(u"Ver."_s) + u": "_s + x.ProgramVersion + u'/' + x.DataVersion); } },
        { u"CurveDensity"_s,
          [](const TDatasheetState& x) {
              // Example: a density that floatToStr gives as "1.2" and VoltAtI1 "230", with no
              // translation set, give "ρ: 1.2 kg/m³ ; Data @ 230 V".
              QString t = u"ρ: "_s + fs::floatToStr(x.Density) + u' ' + x.T(u"kg/m³"_s);
              if (!x.ND.VoltAtI1.isEmpty())
                  t += u" ; Data @ "_s + x.ND.VoltAtI1 + u" V"_s;
              return plain(t);
          } },
        { u"AddressLine"_s,
          [](const TDatasheetState& x) { return plain(x.Address.AddressLine(x.T(u"Tel"_s), x.T(u"EMail"_s))); } },
        { u"Noise"_s, [](const TDatasheetState& x) { return plain(x.T(u"Schalldaten"_s) + u':'); } },
        { u"TechnischeDaten"_s, [](const TDatasheetState& x) { return plain(x.T(u"Nenndaten"_s) + u':'); } },
        { u"FanComment"_s,
          [](const TDatasheetState& x) { return plain(x.ND.Comments.isEmpty() ? QString() : x.T(x.ND.Comments)); } },
        { u"ID_Line_Title"_s, [](const TDatasheetState& x) { return plain(x.T(u"Kennlinie"_s)); } },
        { u"ID_V_Title"_s, [](const TDatasheetState& x) { return html(u"q<sub>V</sub> ["_s + esc(x.VolumeUnitText) + u']'); } },
        { u"ID_dp_Title"_s,
          [](const TDatasheetState& x) { return html(u"p<sub>fs</sub> ["_s + esc(x.PressureUnitText) + u']'); } },
        { u"Seite"_s, [](const TDatasheetState& x) { return html(esc(x.T(u"Seite"_s)) + u"<b>"_s); } },
        { u"von"_s, [](const TDatasheetState& x) { return html(u"</b>"_s + esc(x.T(u"von"_s)) + u"<b>"_s); } },
        { u"ArticleNo"_s, [](const TDatasheetState& x) { return plain(x.T(u"Art.-Nr."_s)); } },
        { u"ArticleName"_s, [](const TDatasheetState& x) { return plain(x.T(u"Bezeichnung"_s)); } },
        { u"ArticleQuantity"_s, [](const TDatasheetState& x) { return plain(x.T(u"Anzahl"_s)); } },
        { u"Comments"_s, [](const TDatasheetState& x) { return plain(x.T(u"Notizen"_s)); } },
        { u"OfferComment"_s, [](const TDatasheetState& x) { return plain(x.BOMComment); } },
    };
    if (const auto it = general.constFind(name); it != general.constEnd())
        return it.value()(s);
    // The requested point's cells are empty unless the point is fixed and not reached. This also
    // covers SBP names that none of the rules below serve.
    if (name.startsWith(u"SBP")) {
        if (!s.ShowRequestedPoint())
            return plain(QString());
        if (name == u"SBPT_Vol")
            return html(u"q<sub>V</sub>"_s);
        if (name == u"SBPT_dp")
            return html(u"p<sub>fs</sub>"_s);
        // The requested airflow is shown rounded through RoundToSignificant, while the pressure is
        // rounded up. Example: sdp 250.2 gives 251.
        if (name == u"SBPV_Vol")
            return number(RoundToSignificant(3, 0, s.sVol));
        if (name == u"SBPV_dp")
            return number(std::ceil(s.sdp)); // the requested pressure as a whole number, rounded up
        if (name == u"SBPU_Vol")
            return plain(s.VolumeUnitText);
        if (name == u"SBPU_dp")
            return plain(s.PressureUnitText);
        return plain(QString());
    }
    // The motor-specific variables come last. A name that nothing serves prints as the empty text.
    if (auto v = motorTypeValue(s, name))
        return *v;
    return plain(QString());
}

// ---- sound table ---------------------------------------------------------------------------------

void TOctaveDataSet::next()
{
    // A row without a caption ends the table. Example: with captions "A", "B", "" and "C", next
    // after "B" sets cur_ to 4, so eof holds and "C" is never printed.
    ++cur_;
    if (cur_ < int(s_.Octaves.size()) && s_.Octaves[std::size_t(cur_)].Caption.isEmpty())
        cur_ = int(s_.Octaves.size());
}

// Index 1 is the 63 Hz column, the same index that fields and heads give "63Hz" in value.
bool TOctaveDataSet::Found63Hz() const
{
    // The column the viewer's list shows: also for a point without levels, whose cells are "-".
    for (const TOctaveRow& r : s_.Octaves)
        if (r.HasValue[1] || r.HasData[1])
            return true;
    return false;
}

ReportValue TOctaveDataSet::value(const QString& field)
{
    // A field's index in fields is also its index in Cells and in heads. heads holds the column
    // captions printed on the header row. An unknown field gives -1 and the empty text.
    static const QStringList fields = { u"Summe"_s, u"63Hz"_s, u"125Hz"_s, u"250Hz"_s, u"500Hz"_s,
                                        u"1KHz"_s,  u"2KHz"_s, u"4KHz"_s,  u"8KHz"_s };
    static const QStringList heads = { u"Σ"_s, u"63Hz"_s, u"125Hz"_s, u"250Hz"_s, u"500Hz"_s,
                                       u"1kHz"_s, u"2kHz"_s, u"4kHz"_s, u"8kHz"_s };
    const qsizetype cell = fields.indexOf(field);
    // On the header row, LWA_Typ shows the translated "Frequenz" and every other column shows its
    // heading. The 63 Hz heading stays blank when no row has that column.
    if (cur_ < 0) {
        if (field == u"LWA_Typ")
            return plain(s_.T(u"Frequenz"_s));
        if (cell == 1 && !Found63Hz())
            return plain(QString());
        return plain(cell >= 0 ? heads[cell] : QString());
    }
    // This guards value calls made after the last row; those print nothing.
    if (cur_ >= int(s_.Octaves.size()))
        return plain(QString());
    const TOctaveRow& r = s_.Octaves[std::size_t(cur_)];
    if (field == u"LWA_Typ")
        return plain(r.Caption);
    // On a data row, LWA_Typ carries the row's caption and the other fields read the cell at the
    // same index.
    return plain(cell >= 0 ? r.Cells[std::size_t(cell)] : QString());
}

// ---- article list --------------------------------------------------------------------------------

namespace {

// Only accessories with a quantity above 0 that are not included in the main article count as
// ordered.
bool ordered(const TAccessory& a) { return a.Anzahl() > 0 && !a.AccIncluded; }

} // namespace

// cur_ moves forward until it reaches an ordered accessory or the end of the list. Without a
// variant or an accessory list, n is 0 and the loop does not run.
void TAccessoryDataSet::skipToOrdered()
{
    const TVariante* v = s_.Variant;
    const int n = v && v->fAccessories ? v->Accessories().Count() : 0;
    while (cur_ < n && !ordered(*v->Accessories().GetItem(cur_)))
        ++cur_;
}

// cur_ -1 is the fan article's row. When no fan article is selected, the list starts directly at
// the first ordered accessory.
void TAccessoryDataSet::first()
{
    cur_ = -1;
    if (!s_.Variant || !s_.Variant->fFans || !s_.Variant->SelFan()) {
        cur_ = 0;
        skipToOrdered();
    }
}

void TAccessoryDataSet::next()
{
    // Stepping on from the fan article's row (-1) reaches index 0 and then skips any accessories
    // that are not ordered.
    ++cur_;
    skipToOrdered();
}

// eof also sets the row's colour, so PrintColor gives what the most recent eof call left. The fan
// article's row (cur_ -1) always stays black. Without a variant, eof holds even before the first
// row.
bool TAccessoryDataSet::eof()
{
    color_ = Qt::black;
    const TVariante* v = s_.Variant;
    const int n = v && v->fAccessories ? v->Accessories().Count() : 0;
    if (!v || cur_ >= n)
        return true;
    if (cur_ >= 0 && v->Accessories().GetItem(cur_)->Alternative)
        color_ = QColor(0x88, 0x88, 0x88);
    return false;
}

// cur_ -1 stands for the selected fan article; any other index stands for that accessory in the
// variant's list.
const TAccessory* TAccessoryDataSet::current() const
{
    const TVariante* v = s_.Variant;
    if (!v)
        return nullptr;
    if (cur_ < 0)
        return v->fFans ? v->SelFan() : nullptr;
    return cur_ < v->Accessories().Count() ? v->Accessories().GetItem(cur_) : nullptr;
}

// cur_ < 0 tells ArticleName that this row is the fan article, so it can fall back on the
// variant's designation. An included article shows no quantity.
ReportValue TAccessoryDataSet::value(const QString& field)
{
    const TAccessory* a = current();
    if (!a)
        return plain(QString());
    if (field == u"ArtNo")
        return plain(a->KdArtNo);
    if (field == u"ArtName")
        return plain(ArticleName(*a, cur_ < 0, s_.Bezeichnung, [this](const QString& t) { return s_.T(t); }));
    if (field == u"Quantity")
        return a->AccIncluded ? plain(QString()) : number(a->Anzahl());
    return plain(QString());
}
