// Building the catalogue tree from the catalogue tables "Kategorien", "Typdaten", "Nenndaten" and
// "Platzbedarf".
//
// The three lookup tables are read once, in the order of their statements, into hashes keyed by
// the case-folded key text; a lookup then gives the first row of that key in the statement's order,
// as a search along the rows would, without walking thousands of rows for every fan type. The two
// large ones ("Nenndaten", "Platzbedarf") are read on a connection beside the tree's own, and the fan
// types of some main categories on up to two more, while the tree's own reads the rest; each fan type
// looks its rows up once all are there.
//
// The fan types' texts that repeat from row to row (frequencies, motor types, voltages, release
// codes, descriptions) are decoded once and shared by every fan type that has them, so that the
// tree makes and later frees one string per distinct text rather than one per fan type.
#include "fancomp/ListOfFans.h"

#include "base/WKADOScopes.h"
#include "base/WKDBConn.h"
#include "platform/db/ConnectionString.h"

#include <sqlite3.h>

#include <QHash>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// The catalogue as a message names it: its file with the folder for the file providers, the
// database for a server.
QString catalogueName(const TWKADOCom& com)
{
    if (fs::db::providerKind(com.Provider()) == fs::db::ProviderKind::SqlServer)
        return com.Catalog();
    return com.Source() + com.Catalog();
}

/// ErP state of a fan type that has no nominal-data row.
constexpr int kErPStateNoData = 2;

/// The texts and flags a node takes from its "Kategorien" row.
struct KatRow {
    QString AllowedIEC, SerieName, CatText, PicName, AppIDs, MainVoltage;
    bool ShowBoxSize = false, ShowRTPos = false, ShowRail = false, ShowExtVent = false;
};

/// The space data of a fan type ("Platzbedarf").
struct SpaceRow {
    double MStrut = 0, MTopRail = 0, MBottomRail = 0, MExtVentilation = 0;
    int BG_Laufrad = 0;
    double FWidth = 0, FHeight = 0, FLength = 0, FAirWidth = 0, FAirHeight = 0, FAirLength = 0;
    int maxHorizontal = 0, maxVertikal = 0;
    double maxOversize = 0, maxWidthOversize = 0, maxHeightOversize = 0, OffsetWidth = 0, OffsetHeight = 0;
};

QString keyOf(const QString& text)
{
    return text.toCaseFolded();
}

/// Transparent hash of byte keys, so that a key held in a reused buffer finds its entry without
/// being copied into a new string first.
struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

/// A lookup table keyed by the UTF-8 of the case-folded key text (see foldedKey), filled once and
/// then only read. Open addressing over one array of slots, each with its key's hash and the key
/// itself when it is short (the usual type and nominal-data keys), longer keys in one buffer: a
/// lookup of the thousands made while the tree is read, in an order unrelated to the table's, touches
/// a slot and its value, where a node-based table follows pointers to scattered nodes and strings.
template <typename Value>
class FoldedMap {
public:
    /// Adds the key with the value unless the key is there already (the first row of a key
    /// stands); false then.
    bool insert(std::string_view key, const Value& value)
    {
        if ((values_.size() + 1) * 2 > slots_.size())
            grow();
        const size_t hash = BytesHash{}(key);
        Slot& slot = slots_[probe(key, hash)];
        if (slot.value != kEmpty)
            return false;
        slot.value = uint32_t(values_.size());
        slot.hash = uint32_t(hash);
        slot.size = uint32_t(key.size());
        if (key.size() <= kInline) {
            std::copy(key.begin(), key.end(), slot.bytes);
        } else {
            slot.offset = uint32_t(keys_.size());
            keys_.append(key);
        }
        values_.push_back(value);
        return true;
    }

    /// The value of the key; nullptr when there is none.
    const Value* find(std::string_view key) const
    {
        if (slots_.empty())
            return nullptr;
        const Slot& slot = slots_[probe(key, BytesHash{}(key))];
        return slot.value == kEmpty ? nullptr : &values_[slot.value];
    }

private:
    static constexpr uint32_t kEmpty = uint32_t(-1);
    static constexpr size_t kInline = 24; // key bytes held in the slot itself
    struct Slot {
        uint32_t value = kEmpty; // index into values_
        uint32_t hash = 0;       // the low half of the key's hash
        uint32_t size = 0;       // of the key
        uint32_t offset = 0;     // of a key longer than kInline in keys_
        char bytes[kInline] = {};
    };

    std::string_view keyOf(const Slot& slot) const
    {
        return slot.size <= kInline ? std::string_view(slot.bytes, slot.size)
                                    : std::string_view(keys_).substr(slot.offset, slot.size);
    }

    /// The slot of the key, or the empty slot where it would go (the table is never full).
    size_t probe(std::string_view key, size_t hash) const
    {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.value == kEmpty
                || (slot.hash == uint32_t(hash) && slot.size == key.size() && keyOf(slot) == key))
                return i;
        }
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.value == kEmpty)
                continue;
            // The hash's low half places the key at any size up to 2^32 slots.
            size_t i = slot.hash & mask;
            while (slots_[i].value != kEmpty)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_; // a power of two in size, at most half full
    std::string keys_;
    std::deque<Value> values_; // in blocks: values already read are not moved as the table grows
};

/// The select list "Table.[a], Table.[b] " of the wanted columns that the table has, in the
/// table's order, so that a statement over thousands of rows copies only the columns its reader
/// reads. A wanted column the table lacks is left out: its reader falls back to its default, as it
/// does on "Table.*", which stands when none of them is there (or a name needs quoting).
QString selectColumns(TADOConnection* connection, const QString& table, const QStringList& wanted)
{
    QStringList present;
    if (connection != nullptr)
        for (const QString& column : connection->columnNames(table)) {
            if (column.contains(QLatin1Char(']')))
                return table + QStringLiteral(".* ");
            if (wanted.contains(column, Qt::CaseInsensitive))
                present.append(table + QStringLiteral(".[") + column + QLatin1Char(']'));
        }
    if (present.isEmpty())
        return table + QStringLiteral(".* ");
    return present.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

/// The columns of "Nenndaten" that readErPStates reads.
const QStringList& erpColumns()
{
    static const QStringList columns{ QStringLiteral("Kennung"), QStringLiteral("ERP_Status") };
    return columns;
}

/// The columns of "Typdaten" that the fan loop and readFan read.
const QStringList& fanColumns()
{
    static const QStringList columns{ QStringLiteral("MainKategorie"), QStringLiteral("SubKategorie"),
        QStringLiteral("Serie_ID"), QStringLiteral("FreigabeCodes"), QStringLiteral("vtyp"), QStringLiteral("Frequenz"),
        QStringLiteral("MotorID"), QStringLiteral("NomData"), QStringLiteral("vTypAnzeige"), QStringLiteral("archiviert"),
        QStringLiteral("EX_Ventilator"), QStringLiteral("AMCA_Fan"), QStringLiteral("Riementrieb"),
        QStringLiteral("Spg_Variante"), QStringLiteral("SuchSpg"), QStringLiteral("Typanzeige"), QStringLiteral("Motortyp"),
        QStringLiteral("Phase"), QStringLiteral("KurzBeschreibung"), QStringLiteral("Beschreibung"),
        QStringLiteral("maxAirflow"), QStringLiteral("maxPressure") };
    return columns;
}

/// Position of a field in the query's result, looked up once per statement the way the readers by
/// name look it up; -1 when the result lacks it.
int column(const TWKADOQuery& q, const QString& name)
{
    return q.fieldIndex(name, fs::db::Query::Lookup::TableFallback);
}

// Readers of the current row by field position, with the by-name readers' defaults: an absent
// field, NULL or a value that does not convert gives the default.
QString textAt(const TWKADOQuery& q, int c)
{
    return c < 0 || q.isNull(c) ? QString() : q.toText(c).value_or(QString());
}

int intAt(const TWKADOQuery& q, int c)
{
    if (c < 0 || q.isNull(c))
        return 0;
    const std::optional<qint64> v = q.toInt64(c);
    return !v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max() ? 0 : int(*v);
}

double doubleAt(const TWKADOQuery& q, int c)
{
    return c < 0 || q.isNull(c) ? 0.0 : q.toDouble(c).value_or(0.0);
}

bool boolAt(const TWKADOQuery& q, int c)
{
    return c < 0 || q.isNull(c) ? false : q.toBoolean(c).value_or(false);
}

/// Writes into key the UTF-8 of keyOf(textAt(q, c)), the key the lookup tables are keyed by. A
/// stored text of ASCII only (the usual key) is folded byte by byte in place, as case folding turns
/// only A to Z into a to z there; any other value goes through keyOf.
void foldedKey(const TWKADOQuery& q, int c, std::string& key)
{
    key.clear();
    if (c < 0 || q.isNull(c))
        return;
    if (const std::optional<QByteArrayView> bytes = q.textBytes(c)) {
        key.assign(bytes->data(), size_t(bytes->size()));
        bool ascii = true;
        for (char& ch : key) {
            if (static_cast<unsigned char>(ch) >= 0x80) {
                ascii = false;
                break;
            }
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch - 'A' + 'a');
        }
        if (ascii)
            return;
    }
    const QByteArray folded = keyOf(textAt(q, c)).toUtf8();
    key.assign(folded.constData(), size_t(folded.size()));
}

/// The texts of one column row after row, each distinct text decoded once: a text equal to one
/// read before comes back as that same shared QString (equal to what textAt reads).
class SharedTexts {
public:
    QString read(const TWKADOQuery& q, int c)
    {
        if (c < 0 || q.isNull(c))
            return QString();
        const std::optional<QByteArrayView> bytes = q.textBytes(c);
        if (!bytes)
            return textAt(q, c);
        const std::string_view key(bytes->data(), size_t(bytes->size()));
        if (last_ != nullptr && last_->first == key)
            return last_->second;
        auto it = texts_.find(key);
        if (it == texts_.end())
            it = texts_.emplace(std::string(key), QString::fromUtf8(*bytes)).first;
        last_ = &*it; // nodes keep their place when the table grows
        return it->second;
    }

private:
    std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> texts_;
    const std::pair<const std::string, QString>* last_ = nullptr;
};

/// Calls read for every row of the open query, from the first.
void forEachRow(TWKADOQuery& q, const std::function<void(TWKADOQuery&)>& read)
{
    for (q.first(); !q.eof(); q.next())
        read(q);
}

QHash<QString, KatRow> readCategories(TWKADOQuery& q)
{
    const int id = column(q, QStringLiteral("Cat_ID")), iec = column(q, QStringLiteral("AllowedIEC")),
              serie = column(q, QStringLiteral("SerieName")), text = column(q, QStringLiteral("Cat_Text")),
              box = column(q, QStringLiteral("ShowBoxSize")), rt = column(q, QStringLiteral("ShowRTPos")),
              rail = column(q, QStringLiteral("ShowRail")), vent = column(q, QStringLiteral("ShowExtVent")),
              pic = column(q, QStringLiteral("PicName")), apps = column(q, QStringLiteral("AppIDs")),
              voltage = column(q, QStringLiteral("MainVoltage"));
    QHash<QString, KatRow> rows;
    forEachRow(q, [&](TWKADOQuery& r) {
        if (id < 0 || r.isNull(id))
            return;
        const QString key = keyOf(textAt(r, id));
        if (rows.contains(key))
            return;
        KatRow k;
        k.AllowedIEC = textAt(r, iec);
        k.SerieName = textAt(r, serie);
        k.CatText = textAt(r, text);
        k.ShowBoxSize = boolAt(r, box);
        k.ShowRTPos = boolAt(r, rt);
        k.ShowRail = boolAt(r, rail);
        k.ShowExtVent = boolAt(r, vent);
        k.PicName = textAt(r, pic);
        k.AppIDs = textAt(r, apps);
        k.MainVoltage = textAt(r, voltage);
        rows.insert(key, k);
    });
    return rows;
}

FoldedMap<int> readErPStates(TWKADOQuery& q)
{
    const int id = column(q, QStringLiteral("Kennung")), state = column(q, QStringLiteral("ERP_Status"));
    FoldedMap<int> rows;
    std::string key;
    forEachRow(q, [&](TWKADOQuery& r) {
        if (id < 0 || r.isNull(id))
            return;
        foldedKey(r, id, key);
        rows.insert(key, intAt(r, state)); // the first row of a key stands
    });
    return rows;
}

FoldedMap<SpaceRow> readSpaces(TWKADOQuery& q)
{
    const int id = column(q, QStringLiteral("vTyp"));
    const int strut = column(q, QStringLiteral("MStrut")), top = column(q, QStringLiteral("MTopRail")),
              bottom = column(q, QStringLiteral("MBottomRail")), vent = column(q, QStringLiteral("MExtVentilation")),
              impeller = column(q, QStringLiteral("BG_Laufrad")), w = column(q, QStringLiteral("FWidth")),
              h = column(q, QStringLiteral("FHeight")), l = column(q, QStringLiteral("FLength")),
              aw = column(q, QStringLiteral("FAirWidth")), ah = column(q, QStringLiteral("FAirHeight")),
              al = column(q, QStringLiteral("FAirLength")), horizontal = column(q, QStringLiteral("maxHorizontal")),
              vertical = column(q, QStringLiteral("maxVertikal")), over = column(q, QStringLiteral("maxOversize")),
              overW = column(q, QStringLiteral("maxWidthOversize")), overH = column(q, QStringLiteral("maxHeightOversize")),
              offW = column(q, QStringLiteral("OffsetWidth")), offH = column(q, QStringLiteral("OffsetHeight"));
    FoldedMap<SpaceRow> rows;
    std::string key;
    forEachRow(q, [&](TWKADOQuery& r) {
        if (id < 0 || r.isNull(id))
            return;
        foldedKey(r, id, key);
        if (rows.find(key) != nullptr)
            return;
        SpaceRow s;
        s.MStrut = doubleAt(r, strut);
        s.MTopRail = doubleAt(r, top);
        s.MBottomRail = doubleAt(r, bottom);
        s.MExtVentilation = doubleAt(r, vent);
        s.BG_Laufrad = intAt(r, impeller);
        s.FWidth = doubleAt(r, w);
        s.FHeight = doubleAt(r, h);
        s.FLength = doubleAt(r, l);
        s.FAirWidth = doubleAt(r, aw);
        s.FAirHeight = doubleAt(r, ah);
        s.FAirLength = doubleAt(r, al);
        s.maxHorizontal = intAt(r, horizontal);
        s.maxVertikal = intAt(r, vertical);
        s.maxOversize = doubleAt(r, over);
        s.maxWidthOversize = doubleAt(r, overW);
        s.maxHeightOversize = doubleAt(r, overH);
        s.OffsetWidth = doubleAt(r, offW);
        s.OffsetHeight = doubleAt(r, offH);
        rows.insert(key, s);
    });
    return rows;
}

void fillNode(TCatListItem& node, const QHash<QString, KatRow>& cats, const QString& catID)
{
    // A category key is digits, points and minus signs, which case folding leaves as they are.
    const auto it = cats.constFind(catID);
    if (it == cats.constEnd())
        return; // no row: the node keeps empty texts
    const KatRow& k = *it;
    node.FAllowedIEC = k.AllowedIEC;
    node.FSeriesName = k.SerieName;
    node.FCatText = k.CatText;
    node.FShowBoxSize = k.ShowBoxSize;
    node.FShowRTPos = k.ShowRTPos;
    node.FShowRail = k.ShowRail;
    node.FShowExtVent = k.ShowExtVent;
    node.FPicFile = k.PicName;
    node.FApps = k.AppIDs;
    node.FMainVoltage = k.MainVoltage;
}

QString catID(int m, int s, int r)
{
    // Written into one buffer and converted once: QString::arg (or appending) allocates several
    // times per key, and the tree builds three of these keys for every fan type.
    constexpr int kDigits = 11; // "-2147483648"
    char text[3 * (kDigits + 1)];
    char* p = std::to_chars(text, text + kDigits, m).ptr;
    *p = '.';
    p = std::to_chars(p + 1, p + 1 + kDigits, s).ptr;
    *p = '.';
    p = std::to_chars(p + 1, p + 1 + kDigits, r).ptr;
    return QString::fromLatin1(text, p - text);
}

/// The child node with that number, appended (and filled from its "Kategorien" row, whose
/// "Cat_ID" is id) when missing.
template <typename MakeID>
TCatListItem* childNode(TCatListItem& parent, int number, const QHash<QString, KatRow>& cats, const MakeID& id)
{
    if (TCatListItem* found = parent.FindItem(number))
        return found;
    TCatListItem* node = parent.SubItems->AddItem(&parent);
    node->FCategorie = number;
    fillNode(*node, cats, id());
    return node;
}

/// Positions of the "Typdaten" fields that the fan loop and readFan read, found once per statement.
struct FanColumns {
    explicit FanColumns(const TWKADOQuery& q)
        : main(column(q, QStringLiteral("MainKategorie")))
        , sub(column(q, QStringLiteral("SubKategorie")))
        , serie(column(q, QStringLiteral("Serie_ID")))
        , codes(column(q, QStringLiteral("FreigabeCodes")))
        , vtyp(column(q, QStringLiteral("vtyp")))
        , freq(column(q, QStringLiteral("Frequenz")))
        , motorID(column(q, QStringLiteral("MotorID")))
        , nomData(column(q, QStringLiteral("NomData")))
        , vTypAnzeige(column(q, QStringLiteral("vTypAnzeige")))
        , archived(column(q, QStringLiteral("archiviert")))
        , ex(column(q, QStringLiteral("EX_Ventilator")))
        , amca(column(q, QStringLiteral("AMCA_Fan")))
        , belt(column(q, QStringLiteral("Riementrieb")))
        , voltage(column(q, QStringLiteral("Spg_Variante")))
        , searchVoltage(column(q, QStringLiteral("SuchSpg")))
        , display(column(q, QStringLiteral("Typanzeige")))
        , motorType(column(q, QStringLiteral("Motortyp")))
        , phase(column(q, QStringLiteral("Phase")))
        , shortText(column(q, QStringLiteral("KurzBeschreibung")))
        , text(column(q, QStringLiteral("Beschreibung")))
        , maxAirflow(column(q, QStringLiteral("maxAirflow")))
        , maxPressure(column(q, QStringLiteral("maxPressure")))
    {
    }
    int main, sub, serie, codes, vtyp, freq, motorID, nomData, vTypAnzeige, archived, ex, amca, belt, voltage,
        searchVoltage, display, motorType, phase, shortText, text, maxAirflow, maxPressure;
};

/// The tables a fan type looks its ErP state and its space data up in.
struct Lookups {
    FoldedMap<int> erp;
    FoldedMap<SpaceRow> spaces;
};

Lookups readLookups(TWKQueryScope& queries, TWKADOCom& com)
{
    Lookups l;
    l.erp = readErPStates(queries.OpenReadOnce(QStringLiteral("SELECT ")
        + selectColumns(com.ADOConnection(), QStringLiteral("Nenndaten"), erpColumns())
        + QStringLiteral("FROM Nenndaten ORDER BY Kennung")));
    l.spaces = readSpaces(
        queries.OpenReadOnce(QStringLiteral("SELECT * FROM Platzbedarf ORDER By MainCat,SubCat,BG_Laufrad")));
    return l;
}

/// The file of the database the connection has open; empty for none.
QString databaseFile(const TADOConnection* connection)
{
    const char* file = connection != nullptr && connection->handle() != nullptr
        ? sqlite3_db_filename(connection->handle(), "main")
        : nullptr;
    return file != nullptr ? QString::fromUtf8(file) : QString();
}

/// Opens com with the tree's settings, beside the tree's connection: false when it does not open on
/// the tree's database file (settings changed since the tree's connection opened) or not at all.
bool openBeside(TWKADOCom& com, const TDBConn& settings, const QString& file)
{
    com.DBConn().Assign(settings);
    return !file.isEmpty() && com.StartConn() && databaseFile(com.ADOConnection()) == file;
}

/// The lookup tables read on a connection of their own, opened with the tree's settings, while the
/// tree reads its fan types on its own connection: nothing when that connection does not open on the
/// tree's database file or a statement fails (the tree then reads them itself, as before).
std::optional<Lookups> readLookupsAside(const TDBConn& settings, const QString& file)
{
    try {
        TWKADOCom com;
        if (!openBeside(com, settings, file))
            return std::nullopt;
        TWKQueryScope queries(com);
        return readLookups(queries, com);
    } catch (...) {
        return std::nullopt;
    }
}

/// Reads the fan types of the "Typdaten" rows: the look-up keys of the fans read, and the shared
/// texts of the columns whose texts repeat from row to row.
class FanReader {
public:
    /// The release codes of the current row (shared with every row of the same codes).
    QString codes(const TWKADOQuery& r, const FanColumns& c) { return codes_.read(r, c.codes); }

    /// Reads the fan of the current row into a new fan; cat is the "Kategorien" row of its series
    /// (nullptr for none), codes the row's release codes.
    void read(TFanListItem& fan, const TWKADOQuery& r, const FanColumns& c, const KatRow* cat, int m, int s,
        int serie, const QString& codes)
    {
        // A new fan (all zero): of the cleared defaults only the grid counts differ.
        fan.fmaxHorizontal = 1;
        fan.fmaxVertical = 1;
        fan.FMainCat = m;
        fan.FSubCat = s;
        fan.FSerieID = serie;
        fan.FvTyp = textAt(r, c.vtyp);
        fan.FFrequency = freq_.read(r, c.freq);
        fan.FMotorID = intAt(r, c.motorID);
        Pending& pending = pending_.emplace_back();
        pending.fan = &fan;
        pending.nomData = addKey(r, c.nomData);
        pending.type = addKey(r, c.vtyp);
        fan.FvTypAnzeige = textAt(r, c.vTypAnzeige);
        fan.FArchiv = boolAt(r, c.archived);
        fan.FEx = boolAt(r, c.ex);
        fan.FAmca = boolAt(r, c.amca);
        fan.FBeltDrive = boolAt(r, c.belt);
        fan.FVoltage = voltage_.read(r, c.voltage);
        fan.FSearchVoltage = searchVoltage_.read(r, c.searchVoltage);
        if (cat != nullptr) {
            fan.FSerie = cat->SerieName;
            fan.fPicFile = cat->PicName;
        }
        fan.FDisplayTyp = textAt(r, c.display);
        fan.FMotortype = motorType_.read(r, c.motorType);
        fan.FPhase = phase_.read(r, c.phase);
        fan.FCodes = codes;
        fan.FShortDescription = shortText_.read(r, c.shortText);
        fan.FDescription = text_.read(r, c.text);
        fan.fmaxAirflow = doubleAt(r, c.maxAirflow);
        fan.fmaxPressure = doubleAt(r, c.maxPressure);
    }

    /// Gives every fan read its ErP state and space data, looked up by the keys its row had.
    void applyLookups(const Lookups& lookups) const
    {
        for (const Pending& p : pending_) {
            TFanListItem& fan = *p.fan;
            const int* state = lookups.erp.find(keyAt(p.nomData));
            fan.FERPState = state == nullptr ? kErPStateNoData : *state;
            const SpaceRow* sp = lookups.spaces.find(keyAt(p.type));
            if (sp == nullptr)
                continue;
            const SpaceRow& space = *sp;
            fan.FStrut = space.MStrut;
            fan.FTopRailSize = space.MTopRail;
            fan.FBottomRailSize = space.MBottomRail;
            fan.FExtVentSize = space.MExtVentilation;
            fan.FImpellerSize = space.BG_Laufrad;
            fan.FmechanicalWidth = space.FWidth;
            fan.FmechanicalHeight = space.FHeight;
            fan.FmechanicalLength = space.FLength;
            fan.FAirSpaceWidth = space.FAirWidth;
            fan.FAirSpaceHeight = space.FAirHeight;
            fan.FAirSpaceLength = space.FAirLength;
            fan.fmaxHorizontal = space.maxHorizontal;
            fan.fmaxVertical = space.maxVertikal;
            fan.FmaxOversize = space.maxOversize;
            fan.FmaxOversizeWidth = space.maxWidthOversize;
            fan.FmaxOversizeHeight = space.maxHeightOversize;
            fan.FOffsetWidth = space.OffsetWidth;
            fan.FOffsetHeight = space.OffsetHeight;
        }
    }

private:
    /// Where a fan's folded key lies in keys_.
    struct KeyAt {
        size_t offset = 0, size = 0;
    };
    /// A fan whose look-ups wait for the lookup tables.
    struct Pending {
        TFanListItem* fan = nullptr;
        KeyAt nomData, type;
    };

    KeyAt addKey(const TWKADOQuery& r, int c)
    {
        foldedKey(r, c, key_);
        const KeyAt at{ keys_.size(), key_.size() };
        keys_ += key_;
        return at;
    }
    std::string_view keyAt(KeyAt at) const { return std::string_view(keys_).substr(at.offset, at.size); }

    std::string key_;  // the folded key being read
    std::string keys_; // the folded keys of every fan read, one after the other
    std::vector<Pending> pending_;
    SharedTexts codes_, freq_, voltage_, searchVoltage_, motorType_, phase_, shortText_, text_;
};

/// The release codes of the fans below a node while the tree is read: the same text as merging
/// every row's codes with MergeReleaseCodes in row order, with the codes already held kept split,
/// so that a row's codes are split once for all three nodes above it.
struct CodeMerge {
    QString text;
    QStringList have; // the codes of text

    void add(const QString& codes, const QStringList& split)
    {
        if (text.isEmpty()) {
            text = codes;
            have = split;
            return;
        }
        if (codes.isEmpty() || text == codes)
            return;
        for (const QString& code : split) {
            if (have.contains(code, Qt::CaseInsensitive))
                continue;
            text += u' ' + code;
            have.append(code);
        }
    }
};

/// The gathered lists of one node while the tree is walked.
struct Gathered {
    QStringList freq, motor, phase;
};

void addUnique(QStringList& list, const QString& value)
{
    // An empty value names no frequency, motor type or phase.
    if (value.isEmpty())
        return;
    // The fan types share their repeated texts: the same text is in the list already.
    for (const QString& have : list)
        if (have.constData() == value.constData() && have.size() == value.size())
            return;
    if (!list.contains(value, Qt::CaseInsensitive))
        list.append(value);
}

void gatherFan(Gathered& g, const TFanListItem& f)
{
    addUnique(g.freq, f.FFrequency);
    addUnique(g.motor, f.FMotortype);
    addUnique(g.phase, f.FPhase);
}

/// Adds the values of a node below in their order: the same lists as adding the fans below one by
/// one, since a value first seen in an earlier node below comes first either way.
void gatherNode(Gathered& g, const Gathered& below)
{
    for (const QString& v : below.freq)
        addUnique(g.freq, v);
    for (const QString& v : below.motor)
        addUnique(g.motor, v);
    for (const QString& v : below.phase)
        addUnique(g.phase, v);
}

void store(TCatListItem& node, const Gathered& g)
{
    node.FFrequenz = ListToDelimitedText(g.freq);
    node.FMotor = ListToDelimitedText(g.motor);
    node.FPhase = ListToDelimitedText(g.phase);
}

/// Adds the frequency, motor type and phase of every fan to its series, sub and main category.
void gatherUpward(TCatList& mains)
{
    for (int mi = 0; mi < mains.Count(); ++mi) {
        TCatListItem* main = mains.GetItem(mi);
        Gathered gm;
        for (int si = 0; si < main->SubItems->Count(); ++si) {
            TCatListItem* sub = main->SubItems->GetItem(si);
            Gathered gs;
            for (int ri = 0; ri < sub->SubItems->Count(); ++ri) {
                TCatListItem* serie = sub->SubItems->GetItem(ri);
                Gathered gr;
                for (int fi = 0; fi < serie->FanList->Count(); ++fi) {
                    const TFanListItem* f = serie->FanList->GetItem(fi);
                    gatherFan(gr, *f);
                }
                store(*serie, gr);
                gatherNode(gs, gr);
            }
            store(*sub, gs);
            gatherNode(gm, gs);
        }
        store(*main, gm);
    }
}

/// What every reader of the fan types needs: the categories, the main categories to read in tree
/// order, and the statement's select list and exclusions.
struct TreePlan {
    const QHash<QString, KatRow>* cats = nullptr;
    std::vector<int> mains;
    QString fanSelect;
    const std::vector<TCatExclusion>* excluded = nullptr;
};

/// One main category of the tree, read on one connection: its node with everything below, the
/// reader that holds its fans' look-up keys, and the release codes merged per node.
struct MainPart {
    std::unique_ptr<TCatListItem> node = std::make_unique<TCatListItem>(nullptr);
    FanReader reader;
    std::unordered_map<TCatListItem*, CodeMerge> codesOf;
};

/// Reads the fan types of main category m into a new part.
std::unique_ptr<MainPart> readMain(TWKQueryScope& queries, const TreePlan& plan, int m)
{
    auto part = std::make_unique<MainPart>();
    const QHash<QString, KatRow>& cats = *plan.cats;
    TCatListItem* main = part->node.get();
    main->FCategorie = m;
    fillNode(*main, cats, catID(m, 0, 0));

    TWKADOQuery& fans = queries.OpenReadOnce(QStringLiteral("SELECT ") + plan.fanSelect
        + QStringLiteral(
            "FROM Typdaten LEFT JOIN Kategorien ON (Typdaten.Serie_ID = Kategorien.SerieID) AND "
            "(Typdaten.SubKategorie = Kategorien.SubCat) AND (Typdaten.MainKategorie = Kategorien.MainCat) ")
        + SubCatExclusionClause(*plan.excluded, m)
        + QStringLiteral("ORDER BY MainKategorie, SubKategorie, SortPos, EX_Ventilator DESC, archiviert, "
                         "Spg_Variante, Typanzeige"));
    const FanColumns c(fans);
    FanReader& reader = part->reader;
    std::unordered_map<TCatListItem*, CodeMerge>& codesOf = part->codesOf;
    CodeMerge& mainCodes = codesOf[main];
    // The row's numbers, nodes and split release codes while they stay those of the row before.
    int lastM = 0, lastS = 0, lastR = 0;
    TCatListItem* serie = nullptr;
    CodeMerge* subCodes = nullptr;
    CodeMerge* serieCodes = nullptr;
    const KatRow* serieCat = nullptr;
    QString lastCodes;
    QStringList lastSplit;
    for (fans.first(); !fans.eof(); fans.next()) {
        const int rm = intAt(fans, c.main);
        const int rs = intAt(fans, c.sub);
        const int rr = intAt(fans, c.serie);
        const QString codes = reader.codes(fans, c);
        if (codes != lastCodes) {
            lastCodes = codes;
            lastSplit = codes.split(u' ', Qt::SkipEmptyParts);
        }
        if (serie == nullptr || rm != lastM || rs != lastS || rr != lastR) {
            TCatListItem* sub = childNode(*main, rs, cats, [&] { return catID(rm, rs, 0); });
            TCatListItem* rowSerie = childNode(*sub, rr, cats, [&] { return catID(rm, rs, rr); });
            if (rowSerie != serie) {
                serie = rowSerie;
                const auto cat = cats.constFind(catID(rm, rs, rr));
                serieCat = cat == cats.constEnd() ? nullptr : &*cat;
            }
            subCodes = &codesOf[sub]; // elements keep their place when the map grows
            serieCodes = &codesOf[serie];
            lastM = rm;
            lastS = rs;
            lastR = rr;
        }
        mainCodes.add(codes, lastSplit);
        subCodes->add(codes, lastSplit);
        serieCodes->add(codes, lastSplit);
        reader.read(*serie->FanList->AddItem(serie), fans, c, serieCat, rm, rs, rr, codes);
    }
    fans.close();
    return part;
}

/// The main categories of a tree load, each read by whichever reader claims it first; a part stays
/// empty when its reader failed.
class MainsToRead {
public:
    explicit MainsToRead(std::size_t count)
        : parts_(count)
    {
    }
    /// The index of the next main category nobody has claimed; count() when none is left.
    std::size_t claim() { return std::min(next_.fetch_add(1), parts_.size()); }
    std::size_t count() const { return parts_.size(); }
    std::unique_ptr<MainPart>& part(std::size_t i) { return parts_[i]; }

private:
    std::atomic<std::size_t> next_{ 0 };
    std::vector<std::unique_ptr<MainPart>> parts_;
};

/// Reads main categories on a connection of its own, opened with the tree's settings, beside the
/// tree's connection, once the tree has published its plan. It claims none when that connection
/// does not open on the tree's database file or the tree gave up before its plan; it claims no
/// more after a statement fails, leaving the part it had claimed for the tree's own connection.
void readMainsAside(const TDBConn& settings, const QString& file, std::shared_future<const TreePlan*> plan,
    MainsToRead& work, std::atomic<int>& readAside)
{
    try {
        TWKADOCom com;
        if (!openBeside(com, settings, file))
            return;
        const TreePlan& p = *plan.get();
        TWKQueryScope queries(com);
        for (std::size_t i = work.claim(); i < work.count(); i = work.claim()) {
            work.part(i) = readMain(queries, p, p.mains[i]);
            readAside.fetch_add(1, std::memory_order_relaxed);
        }
    } catch (...) {
        // The tree's own connection reads what this one left.
    }
}

/// Connections beside the tree's own that read main categories: one fewer than the processors
/// (the lookup tables have one more), at most kMainReadersAside.
int mainReadersAside()
{
    constexpr unsigned kMainReadersAside = 2;
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::min(kMainReadersAside, cores > 1 ? cores - 1 : 0U));
}

} // namespace

bool TListOfFans::LoadFanList()
{
    fLastError.clear();
    fMainsReadAside = 0;
    Liste->ClearData();
    QString bad;
    const auto excluded = ParseExcludedCats(ExcludedCats, &bad);
    if (!excluded) {
        fLastError = QStringLiteral("Invalid category exclusion \"%1\": expected main[.sub[.series]] numbers").arg(bad);
        return false;
    }
    if (!DBCom->StartConn()) {
        fLastError = QStringLiteral("The catalogue %1 could not be opened").arg(catalogueName(*DBCom));
        return false;
    }

    // Connections beside the tree's own read the lookup tables and main categories of fan types
    // meanwhile: the fan types wait for nothing but their rows, and take their ErP states and space
    // data once the lookup tables are in. Everything the readers use is declared before their
    // futures, which wait for them when freed; the plan's promise is declared after them, so that
    // it is freed first and lets a waiting reader go when the tree gives up before its plan.
    std::atomic<int> readAside{ 0 };
    QHash<QString, KatRow> cats;
    TreePlan plan;
    std::optional<MainsToRead> work;
    std::vector<std::future<void>> mainReaders;
    std::future<std::optional<Lookups>> aside;
    std::promise<const TreePlan*> planned;
    const QString file = databaseFile(DBCom->ADOConnection());
    if (ReadAside)
        aside = std::async(std::launch::async, readLookupsAside, DBCom->DBConn(), file);

    TWKQueryScope queries(*DBCom);
    cats = readCategories(queries.OpenReadOnce(QStringLiteral("SELECT * FROM Kategorien ORDER By Cat_ID")));
    plan.cats = &cats;
    plan.excluded = &*excluded;
    plan.fanSelect = selectColumns(DBCom->ADOConnection(), QStringLiteral("Typdaten"), fanColumns());
    TWKADOQuery& mainQuery = queries.Open(QStringLiteral("SELECT DISTINCT MainCat FROM Kategorien ")
        + MainCatExclusionClause(*excluded) + QStringLiteral("ORDER BY MainCat"));
    for (mainQuery.first(); !mainQuery.eof(); mainQuery.next())
        plan.mains.push_back(mainQuery.AsInteger(QStringLiteral("MainCat"), 0));
    mainQuery.close();

    work.emplace(plan.mains.size());
    if (ReadAside && plan.mains.size() > 1) {
        const std::shared_future<const TreePlan*> published = planned.get_future().share();
        const int readers = std::min(mainReadersAside(), int(plan.mains.size()) - 1);
        try {
            for (int r = 0; r < readers; ++r)
                mainReaders.push_back(std::async(std::launch::async, readMainsAside, DBCom->DBConn(), file, published,
                    std::ref(*work), std::ref(readAside)));
        } catch (const std::system_error&) {
            // No thread for another reader: the readers started and the tree's connection read it all.
        }
    }
    planned.set_value(&plan);
    for (std::size_t i = work->claim(); i < work->count(); i = work->claim())
        work->part(i) = readMain(queries, plan, plan.mains[i]);
    for (std::future<void>& reader : mainReaders)
        reader.get();
    // What a reader beside left unread is read here, on the tree's connection.
    for (std::size_t i = 0; i < work->count(); ++i)
        if (!work->part(i))
            work->part(i) = readMain(queries, plan, plan.mains[i]);

    std::optional<Lookups> lookups = aside.valid() ? aside.get() : std::nullopt;
    if (!lookups)
        lookups = readLookups(queries, *DBCom);
    auto tree = std::make_unique<TCatList>();
    for (std::size_t i = 0; i < work->count(); ++i) {
        MainPart& part = *work->part(i);
        part.reader.applyLookups(*lookups);
        for (auto& [node, codes] : part.codesOf)
            node->FCodes = std::move(codes.text);
        tree->Insert(tree->Count(), std::move(part.node));
    }
    fMainsReadAside = readAside.load();

    gatherUpward(*tree);
    Liste = std::move(tree);
    return true;
}
