// The quoted item of the list texts: written with its quotes doubled, read back up to the closing
// quote, and the reading position left where the caller's list reader continues.
#include "base/WKQuotedText.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(QuotedItem, ReadsUpToTheClosingQuoteAndLeavesThePositionAfterIt)
{
    const struct {
        const char* name;
        QString text;
        qsizetype start;
        QString item;
        qsizetype end;
    } cases[] = {
        // "ab",c: the item ends at the closing quote (index 3); the comma at 4 is the caller's.
        {"followed_by_separator", u"\"ab\",c"_s, 0, u"ab"_s, 4},
        // "a""b" (6 characters): the doubled quote is one quote in the item.
        {"doubled_quote_inside", u"\"a\"\"b\""_s, 0, u"a\"b"_s, 6},
        // "" then x: an empty item, the position on x.
        {"empty_item", u"\"\"x"_s, 0, QString(), 2},
        // "a"" never closed: the doubled quote is read as one, the item runs to the end.
        {"doubled_quote_at_the_end", u"\"a\"\""_s, 0, u"a\""_s, 4},
        // "a b never closed: the rest of the text is the item.
        {"unclosed", u"\"a b"_s, 0, u"a b"_s, 4},
        // A lone quote as the last character: nothing after it.
        {"lone_quote_at_the_end", u"x,\""_s, 2, QString(), 3},
        // Starting in the middle: x,"y"z reads y and stops on z.
        {"starts_in_the_middle", u"x,\"y\"z"_s, 2, u"y"_s, 5},
    };
    for (const auto& c : cases) {
        qsizetype pos = c.start;
        EXPECT_EQ(ReadQuotedItem(c.text, pos), c.item) << c.name;
        EXPECT_EQ(pos, c.end) << c.name;
    }
}

TEST(QuotedItem, QuotedTextReadsBackToTheItem)
{
    for (const QString& item : {QString(), u"plain"_s, u"a \"quoted\" word"_s, u"\"\""_s, u"a,b c"_s}) {
        const QString quoted = QuoteItem(item);
        qsizetype pos = 0;
        EXPECT_EQ(ReadQuotedItem(quoted, pos), item) << item.toStdString();
        EXPECT_EQ(pos, quoted.size()) << item.toStdString();
    }
    EXPECT_EQ(QuoteItem(u"say \"hi\""_s), u"\"say \"\"hi\"\"\""_s);
}
