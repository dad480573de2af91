// The owning list with a cursor: the walk off either end under each rule, what an index outside
// the list does, and that the list owns (frees, hands back) its items.
#include "platform/core/OwningList.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

struct Item {
    explicit Item(int v = 0, int* alive = nullptr)
        : value(v)
        , count(alive)
    {
        if (count)
            ++*count;
    }
    ~Item()
    {
        if (count)
            --*count;
    }
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    int value;
    int* count;
};

struct StepOnRules {
    static constexpr int kStartCursor = 0;
    static constexpr fs::core::WalkOff kWalkOff = fs::core::WalkOff::StepOn;
    static constexpr bool kClearResetsCursor = false;
    [[noreturn]] static void IndexOutside(int i) { throw std::out_of_range(std::to_string(i)); }
};

struct StayRules {
    static constexpr int kStartCursor = -1;
    static constexpr fs::core::WalkOff kWalkOff = fs::core::WalkOff::Stay;
    static constexpr bool kClearResetsCursor = true;
    static void IndexOutside(int) { }
};

struct LeaveRules {
    static constexpr int kStartCursor = -1;
    static constexpr fs::core::WalkOff kWalkOff = fs::core::WalkOff::Leave;
    static constexpr bool kClearResetsCursor = true;
    [[noreturn]] static void IndexOutside(int i) { throw std::out_of_range(std::to_string(i)); }
};

template <class Rules>
class List : public fs::core::OwningList<Item, Rules> {
public:
    Item* add(int v, int* alive = nullptr) { return this->Append(std::make_unique<Item>(v, alive)); }
    /// Removes item i the way a derived list with its own bookkeeping does.
    void removeAt(int i)
    {
        this->items_.erase(this->items_.begin() + i);
        this->cursorAfterRemoval();
    }
};

// One walk over the items 10, 20, 30, step by step: the value under the cursor after the step (0 for
// none) and the cursor, for each rule.
struct Step {
    char op; // f(irst), l(ast), n(ext), p(revious)
    int stepOnValue, stepOnIndex;
    int stayValue, stayIndex;
};

template <class Rules>
Item* step(List<Rules>& list, char op)
{
    switch (op) {
    case 'f':
        return list.First();
    case 'l':
        return list.Last();
    case 'n':
        return list.Next();
    default:
        return list.Previous();
    }
}

TEST(OwningList, WalkOffEitherEndAsTheRulesSay)
{
    List<StepOnRules> stepOn;
    List<StayRules> stay;
    EXPECT_EQ(stepOn.Index, 0);
    EXPECT_EQ(stay.Index, -1);
    for (int v : { 10, 20, 30 }) {
        stepOn.add(v);
        stay.add(v);
    }
    // Past the last item StepOn keeps counting (3, 4), Stay stops at Count (3); before the first
    // StepOn goes on to -2, Stay stops at -1.
    const Step steps[] = { { 'f', 10, 0, 10, 0 }, { 'n', 20, 1, 20, 1 }, { 'n', 30, 2, 30, 2 },
        { 'n', 0, 3, 0, 3 }, { 'n', 0, 4, 0, 3 }, { 'p', 0, 3, 30, 2 }, { 'f', 10, 0, 10, 0 },
        { 'p', 0, -1, 0, -1 }, { 'p', 0, -2, 0, -1 }, { 'n', 0, -1, 10, 0 }, { 'l', 30, 2, 30, 2 } };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("step ") + std::to_string(n++) + " " + s.op);
        const Item* a = step(stepOn, s.op);
        const Item* b = step(stay, s.op);
        EXPECT_EQ(a ? a->value : 0, s.stepOnValue);
        EXPECT_EQ(stepOn.Index, s.stepOnIndex);
        EXPECT_EQ(b ? b->value : 0, s.stayValue);
        EXPECT_EQ(stay.Index, s.stayIndex);
    }

    // An empty list: First and Last give nothing with the cursor at -1 under both rules.
    List<StepOnRules> emptyStepOn;
    List<StayRules> emptyStay;
    EXPECT_EQ(emptyStepOn.First(), nullptr);
    EXPECT_EQ(emptyStepOn.Index, -1);
    EXPECT_EQ(emptyStay.Last(), nullptr);
    EXPECT_EQ(emptyStay.Index, -1);
}

TEST(OwningList, LeaveSetsTheCursorOffTheListAtEitherEnd)
{
    List<LeaveRules> list;
    EXPECT_EQ(list.Index, -1);
    EXPECT_EQ(list.Next(), nullptr); // an empty list has nothing to start on
    EXPECT_EQ(list.Index, -1);
    for (int v : { 10, 20, 30 })
        list.add(v);
    // Items 10, 20, 30: the value after the step (0 for none) and the cursor. Off either end the
    // cursor is -1, so Next then starts again at the first item and Previous stays off.
    struct LeaveStep {
        char op;
        int value, index;
    };
    const LeaveStep steps[] = { { 'f', 10, 0 }, { 'n', 20, 1 }, { 'n', 30, 2 }, { 'n', 0, -1 }, { 'n', 10, 0 },
        { 'p', 0, -1 }, { 'p', 0, -1 }, { 'l', 30, 2 }, { 'p', 20, 1 }, { 'p', 10, 0 }, { 'p', 0, -1 },
        { 'n', 10, 0 } };
    int n = 0;
    for (const LeaveStep& s : steps) {
        SCOPED_TRACE(std::string("step ") + std::to_string(n++) + " " + s.op);
        const Item* a = step(list, s.op);
        EXPECT_EQ(a ? a->value : 0, s.value);
        EXPECT_EQ(list.Index, s.index);
    }

    // A removal that leaves the cursor past the end takes it off the list; one before the cursor
    // leaves it where it is. Under Stay the cursor is left alone.
    list.Last();
    list.removeAt(2);
    EXPECT_EQ(list.Index, -1);
    EXPECT_EQ(list.Next()->value, 10);
    list.add(30);
    EXPECT_EQ(list.Next()->value, 20);
    list.removeAt(0); // 20, 30 left, the cursor still at position 1
    EXPECT_EQ(list.Index, 1);
    ASSERT_NE(list.CurItem(), nullptr);
    EXPECT_EQ(list.CurItem()->value, 30);
    List<StayRules> stay;
    for (int v : { 10, 20, 30 })
        stay.add(v);
    stay.Last();
    stay.removeAt(2);
    EXPECT_EQ(stay.Index, 2);

    EXPECT_THROW(list.GetItem(2), std::out_of_range); // 20, 30 left
    EXPECT_THROW(list.GetItem(-1), std::out_of_range);
}

TEST(OwningList, IndexOutsideThrowsOrGivesNothing)
{
    List<StepOnRules> strict;
    List<StayRules> lenient;
    Item* a = strict.add(1);
    lenient.add(1);

    EXPECT_THROW(strict.GetItem(1), std::out_of_range);
    EXPECT_THROW(strict.GetItem(-1), std::out_of_range);
    EXPECT_EQ(lenient.GetItem(1), nullptr);
    EXPECT_EQ(lenient.GetItem(-1), nullptr);

    // Insert takes 0 .. Count; beyond, the strict list throws and keeps its items, the lenient
    // one appends.
    EXPECT_THROW(strict.Insert(2, std::make_unique<Item>(2)), std::out_of_range);
    EXPECT_EQ(strict.Count(), 1);
    lenient.Insert(5, std::make_unique<Item>(2));
    ASSERT_EQ(lenient.Count(), 2);
    EXPECT_EQ(lenient.GetItem(1)->value, 2);
    strict.Insert(0, std::make_unique<Item>(0));
    ASSERT_EQ(strict.Count(), 2);
    EXPECT_EQ(strict.GetItem(0)->value, 0);
    EXPECT_EQ(strict.GetItem(1), a);

    // SetItem outside: the strict list throws, the lenient one hands the item straight back.
    EXPECT_THROW(strict.SetItem(2, std::make_unique<Item>(9)), std::out_of_range);
    std::unique_ptr<Item> back = lenient.SetItem(2, std::make_unique<Item>(9));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 9);
    EXPECT_EQ(lenient.Count(), 2);
}

TEST(OwningList, OwnsItsItems)
{
    int alive = 0;
    {
        List<StayRules> list;
        Item* a = list.add(1, &alive);
        Item* b = list.add(2, &alive);
        list.add(3, &alive);
        EXPECT_EQ(alive, 3);

        // Remove frees the item and reports where it was; an item not in the list changes nothing.
        EXPECT_EQ(list.Remove(b), 1);
        EXPECT_EQ(alive, 2);
        const Item stranger(7);
        EXPECT_EQ(list.Remove(&stranger), -1);
        EXPECT_EQ(list.Count(), 2);

        // SetItem hands the old item to the caller, who frees it.
        std::unique_ptr<Item> old = list.SetItem(0, std::make_unique<Item>(4, &alive));
        EXPECT_EQ(old.get(), a);
        EXPECT_EQ(alive, 3);
        old.reset();
        EXPECT_EQ(alive, 2);

        // TakeAll hands every item over in order and leaves the list empty.
        std::vector<std::unique_ptr<Item>> taken = list.TakeAll();
        EXPECT_EQ(list.Count(), 0);
        ASSERT_EQ(taken.size(), 2U);
        EXPECT_EQ(taken[0]->value, 4);
        EXPECT_EQ(taken[1]->value, 3);
        taken.clear();
        EXPECT_EQ(alive, 0);

        list.add(5, &alive);
        list.Last();
        EXPECT_EQ(list.Index, 0);
    }
    EXPECT_EQ(alive, 0); // the list frees what it still holds
}

TEST(OwningList, ClearDataFreesAndMovesTheCursorAsTheRulesSay)
{
    int alive = 0;
    List<StepOnRules> keeps;
    List<StayRules> resets;
    for (int v : { 1, 2 }) {
        keeps.add(v, &alive);
        resets.add(v, &alive);
    }
    keeps.Last();
    resets.Last();
    keeps.ClearData();
    resets.ClearData();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(keeps.Count(), 0);
    EXPECT_EQ(keeps.Index, 1);
    EXPECT_EQ(resets.Index, -1);
    EXPECT_EQ(keeps.CurItem(), nullptr);
}

} // namespace
