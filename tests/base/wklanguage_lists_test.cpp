// Translation lists: cursors, the hashed lookup against a plain scan under every kind of change,
// the language items' cache when items go away, siblings and copies.
#include "LangTestDb.h"
#include "base/WKLanguage.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>
#include <random>

using fs::test::u8;

namespace {

/// Walks the cursor of a list through the rules every cursor list shares. add() appends one item
/// and returns it; whether it moves the cursor is checked by the caller.
template <typename List, typename Add>
void checkCursor(List& list, Add add)
{
    SCOPED_TRACE(typeid(List).name());
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Index(), -1);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Next(), nullptr); // on an empty list Next finds nothing
    EXPECT_EQ(list.Index(), -1);

    auto* a = add();
    auto* b = add();
    auto* c = add();
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Index(), 0);
    EXPECT_EQ(list.Next(), b);
    EXPECT_EQ(list.Next(), c);
    EXPECT_EQ(list.Next(), nullptr); // past the end
    EXPECT_EQ(list.Index(), -1);
    EXPECT_EQ(list.Next(), a); // starts again at the first entry
    EXPECT_EQ(list.Previous(), nullptr); // before the start
    EXPECT_EQ(list.Index(), -1);
    EXPECT_EQ(list.Previous(), nullptr);
    EXPECT_EQ(list.Last(), c);
    EXPECT_EQ(list.Index(), 2);
    EXPECT_EQ(list.Previous(), b);
    EXPECT_EQ(list.IndexOf(b), 1);

    // Removing the entry under the cursor at the end leaves no current entry.
    list.Last();
    EXPECT_EQ(list.Remove(c), 2);
    EXPECT_EQ(list.Index(), -1);
    EXPECT_EQ(list.Remove(c), -1); // gone already
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Next(), a);
}

TEST(LanguageLists, CursorsFollowTheSameRules)
{
    TWKListOfLanguages languages;
    checkCursor(languages, [&] { return languages.Add(); });
    TWKTranslations texts;
    checkCursor(texts, [&] { return texts.Add(); });
    TWKLanguage language;
    checkCursor(language, [&] { return language.getItem(language.AddItem(std::make_unique<TWKLangItem>())); });

    // Add and AddItem of the two lists move the cursor to the new entry.
    languages.First();
    TWKLoLItem* added = languages.Add();
    EXPECT_EQ(languages.Index(), languages.Count() - 1);
    EXPECT_EQ(languages.getItem(languages.Index()), added);
    texts.First();
    const int appended = texts.AddItem(std::make_unique<TWKTranslate>());
    EXPECT_EQ(appended, texts.Count() - 1);
    EXPECT_EQ(texts.Index(), appended);
    EXPECT_THROW(texts.getItem(texts.Count()), std::out_of_range);
    EXPECT_THROW(languages.Insert(languages.Count() + 1, std::make_unique<TWKLoLItem>()), std::out_of_range);

    // TWKLangList has no cursor: First and Last are the ends.
    TWKLangList list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    TWKLangItem* de = list.Add(kLangGerman);
    TWKLangItem* en = list.Add(kLangEnglish);
    EXPECT_EQ(list.First(), de);
    EXPECT_EQ(list.Last(), en);
    EXPECT_EQ(de->Index(), 0);
    EXPECT_EQ(en->Index(), 1);
    EXPECT_EQ(de->Parent(), &list);
    EXPECT_EQ(de->Translations()->Parent(), de);
}

TEST(LanguageLists, SiblingsFollowThePositionInTheList)
{
    TWKLangList list;
    TWKLangItem* de = list.Add(kLangGerman);
    TWKLangItem* fr = list.Add(1036);
    EXPECT_EQ(de->NextSibling(sdNext), fr);
    EXPECT_EQ(de->NextSibling(sdPrevious), nullptr);
    EXPECT_EQ(fr->NextSibling(sdNext), nullptr);
    // An item inserted in front moves the others along.
    auto en = std::make_unique<TWKLangItem>(nullptr, kLangEnglish);
    TWKLangItem* enp = en.get();
    list.Insert(0, std::move(en));
    EXPECT_EQ(enp->Parent(), &list);
    EXPECT_EQ(de->Index(), 1);
    EXPECT_EQ(de->NextSibling(sdPrevious), enp);
    list.Remove(enp);
    EXPECT_EQ(de->NextSibling(sdPrevious), nullptr);
    EXPECT_EQ(list.Find(1036), fr);
    EXPECT_EQ(list.Find(2057), nullptr);
    TWKLangItem loose;
    EXPECT_EQ(loose.NextSibling(sdNext), nullptr);
}

// Index of the first entry whose field equals probe without regard to case; a plain scan.
template <typename Field>
int scanFirst(const TWKTranslations& texts, const QString& probe, Field field)
{
    if (probe.isEmpty())
        return -1;
    for (int i = 0; i < texts.Count(); ++i)
        if (field(*texts.getItem(i)).compare(probe, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void expectLookupsMatchAScan(const TWKTranslations& texts, const QStringList& probes)
{
    const auto id = [](const TWKTranslate& t) { return t.TransID(); };
    const auto de = [](const TWKTranslate& t) { return t.De_Txt(); };
    for (const QString& probe : probes) {
        const int byID = scanFirst(texts, probe, id);
        const int byDe = scanFirst(texts, probe, de);
        ASSERT_EQ(texts.IndexOfID(probe), byID) << probe.toStdString();
        ASSERT_EQ(texts.IndexOfDe(probe), byDe) << probe.toStdString();
        const int entry = byID >= 0 ? byID : byDe;
        ASSERT_EQ(texts.FindEntry(probe), entry) << probe.toStdString();
        ASSERT_EQ(texts.GetTranslation(probe), entry < 0 ? QString() : texts.getItem(entry)->Text) << probe.toStdString();
    }
}

TEST(LanguageLists, HashedLookupAgreesWithAScanAfterEveryChange)
{
    // Keys and German texts drawn from a small pool, so that entries share them in different
    // letter case and the first-match rule is exercised all the time.
    // The Kelvin sign folds to "k", and the Deseret letters outside the 16-bit range fold as a pair.
    const QStringList pool = {u8(""), u8("Druck"), u8("druck"), u8("DRUCK"), u8("Ähre"), u8("äHRE"), u8("Fan"),
                              u8("fAN"), u8("Straße"), u8("x"), u8("Kelvin"), u8("\u212Aelvin"), u8("\U00010400"),
                              u8("\U00010428"), u8("ΣΊΣΥΦΟΣ"), u8("σίσυφος")};
    QStringList probes = pool;
    probes << u8("nothing") << u8("STRASSE");
    std::mt19937 random(20240305);
    auto pick = [&] { return pool[qsizetype(random() % quint32(pool.size()))]; };
    auto entry = [&](int n) {
        auto t = std::make_unique<TWKTranslate>();
        t->setTransID(pick());
        t->setDe_Txt(pick());
        t->Text = QStringLiteral("text %1").arg(n);
        return t;
    };

    TWKTranslations texts;
    for (int step = 0; step < 600; ++step) {
        const int count = texts.Count();
        const int at = count > 0 ? int(random() % quint32(count)) : 0;
        switch (random() % 7) {
        case 0:
        case 1:
            texts.AddItem(entry(step));
            break;
        case 2:
            texts.Insert(int(random() % quint32(count + 1)), entry(step));
            break;
        case 3:
            if (count > 0)
                texts.Remove(texts.getItem(at));
            break;
        case 4:
            if (count > 0)
                texts.setItem(at, entry(step));
            break;
        case 5:
            if (count > 0)
                texts.getItem(at)->setTransID(pick());
            break;
        default:
            if (count > 0)
                texts.getItem(at)->setDe_Txt(pick());
            break;
        }
        SCOPED_TRACE(step);
        expectLookupsMatchAScan(texts, probes);
        if (HasFatalFailure())
            return;
    }

    // A deep copy answers the same and is independent of the original.
    TWKTranslations copy;
    copy.Assign(texts);
    expectLookupsMatchAScan(copy, probes);
    ASSERT_GT(copy.Count(), 0);
    copy.getItem(0)->setTransID(u8("nur in der Kopie"));
    EXPECT_EQ(copy.IndexOfID(u8("NUR IN DER KOPIE")), 0);
    EXPECT_EQ(texts.IndexOfID(u8("nur in der Kopie")), -1);
    texts.Clear();
    expectLookupsMatchAScan(texts, probes);
}

TEST(LanguageLists, CaselessHashAgreesWithCaseInsensitiveComparison)
{
    const QStringList texts = {u8("Ventilator"), u8("VENTILATOR"), u8("ventilaTor"), u8("Ähre"), u8("äHRE"),
                               u8("Kelvin"), u8("\u212Aelvin"), u8("\U00010400x"), u8("\U00010428X"), u8("ΣΊΣΥΦΟΣ"),
                               u8("σίσυφος"), u8("Straße"), u8("STRASSE"), u8(""), u8("ventilato")};
    int equalPairs = 0;
    for (const QString& a : texts)
        for (const QString& b : texts)
            if (a.compare(b, Qt::CaseInsensitive) == 0) {
                ++equalPairs;
                EXPECT_EQ(fs::lang::caselessHash(a), fs::lang::caselessHash(b)) << a.toStdString() << " / " << b.toStdString();
            }
    // Four texts equal only to themselves (simple folding keeps "ß"), 3x3 for the Ventilator
    // group, 2x2 for each of the four pairs (umlaut, Kelvin sign, Deseret, Greek with final sigma).
    EXPECT_EQ(equalPairs, 4 + 9 + 4 * 4);
    EXPECT_NE(fs::lang::caselessHash(u8("Ventilator")), fs::lang::caselessHash(u8("ventilato")));
}

TEST(LanguageLists, SetTranslationChangesTheEntryThatGetTranslationReads)
{
    TWKTranslations texts;
    for (const auto& [id, de, text] : {std::tuple{"", "Druck", "Printing"}, std::tuple{"Druck", "Druckerhöhung", "Pressure"}}) {
        TWKTranslate* t = texts.Add();
        t->setTransID(u8(id));
        t->setDe_Txt(u8(de));
        t->Text = u8(text);
    }
    EXPECT_EQ(texts.GetTranslation(u8("druck")), u8("Pressure"));
    EXPECT_TRUE(texts.SetTranslation(u8("DRUCK"), u8("Pressure rise")));
    EXPECT_EQ(texts.getItem(0)->Text, u8("Printing"));
    EXPECT_EQ(texts.getItem(1)->Text, u8("Pressure rise"));
    EXPECT_TRUE(texts.getItem(1)->Changed);
    EXPECT_GT(texts.getItem(1)->ChangeDate, fs::kDate1900);
    EXPECT_TRUE(texts.SetTranslation(u8("DRUCKERHÖHUNG"), u8("by German text")));
    EXPECT_EQ(texts.getItem(1)->Text, u8("by German text"));
    EXPECT_FALSE(texts.SetTranslation(u8("nirgends"), u8("x")));
    EXPECT_FALSE(texts.SetTranslation(QString(), u8("x")));
    EXPECT_EQ(texts.GetTranslation(QString()), QString());
}

TEST(LanguageLists, CachedLanguageItemsNeverOutliveTheirItems)
{
    fs::test::LanguageFiles files;
    TWKListOfLanguages list;
    TWKLanguage language;
    ASSERT_NO_FATAL_FAILURE(files.loadLanguages(list, language));
    language.SetLangID(kLangEnglish);
    language.SetFallBack1(kLangGerman);
    language.SetFallBack2(1036);
    ASSERT_EQ(language.T(u8("only_de")), u8("Nur deutsch"));

    // Removing the German item clears the fallback that pointed at it.
    language.Remove(language.Find(kLangGerman));
    EXPECT_EQ(language.FallBack1Item(), nullptr);
    EXPECT_NE(language.CurLangItem(), nullptr);
    EXPECT_EQ(language.T(u8("only_de")), u8("only_de"));
    // Replacing an item through the list does the same.
    const int en = language.IndexOf(language.Find(kLangEnglish));
    language.setItem(en, std::make_unique<TWKLangItem>(nullptr, kLangEnglish));
    EXPECT_EQ(language.CurLangItem(), nullptr);
    EXPECT_EQ(language.T(u8("lbl_Fan")), u8("lbl_Fan"));

    ASSERT_TRUE(language.LoadLanguages());
    language.SetLangID(kLangGerman);
    ASSERT_EQ(language.T(u8("lbl_Fan")), u8("Ventilator"));
    language.ClearData();
    EXPECT_EQ(language.Count(), 0);
    EXPECT_EQ(language.CurLangItem(), nullptr);
    EXPECT_EQ(language.FallBack2Item(), nullptr);
    EXPECT_EQ(language.T(u8("lbl_Fan")), u8("lbl_Fan"));
    EXPECT_EQ(language.LangID(), kLangGerman); // the identifiers stay
}

TEST(LanguageLists, AssignMakesIndependentCopies)
{
    TWKListOfLanguages list;
    list.setSource(u8("/daten/"));
    list.setCatalog(u8("KFX.mdb"));
    TWKLoLItem* de = list.Add();
    de->LangID = kLangGerman;
    de->ShortCut = u8("de");
    TWKListOfLanguages copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Source(), u8("/daten/"));
    EXPECT_EQ(copy.Catalog(), u8("KFX.mdb"));
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_NE(copy.getItem(0), de);
    de->ShortCut = u8("xx");
    EXPECT_EQ(copy.ShortCutOf(kLangGerman), u8("de"));

    TWKLangList items;
    TWKLangItem* item = items.Add(kLangGerman);
    item->setIDField(u8("Schluessel"));
    TWKTranslate* t = item->Translations()->Add();
    t->setTransID(u8("k"));
    t->Text = u8("Wert");
    TWKLangList itemsCopy;
    itemsCopy.Assign(items);
    ASSERT_EQ(itemsCopy.Count(), 1);
    EXPECT_EQ(itemsCopy.First()->IDField(), u8("Schluessel"));
    EXPECT_EQ(itemsCopy.First()->Parent(), &itemsCopy);
    EXPECT_EQ(itemsCopy.First()->Translations()->GetTranslation(u8("K")), u8("Wert"));
    t->Text = u8("geändert");
    EXPECT_EQ(itemsCopy.First()->Translations()->GetTranslation(u8("K")), u8("Wert"));
}

} // namespace
