/*
 * Checks an owning and a non-owning object list through a subclass that logs its notifications and
 * through items whose destructor bumps a shared counter, so both the order of events and the
 * moment of freeing can be asserted.
 */
#include "music/objlist.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Thing {
    explicit Thing(int v, int* freed) : value(v), freedCount(freed) {}
    ~Thing() { ++*freedCount; }
    int value;
    int* freedCount;
};

// Records every notification as "<action><value>".
class RecordingList : public tObjectList<Thing> {
public:
    using tObjectList<Thing>::tObjectList;
    std::vector<std::string> log;

protected:
    void Notify(Thing* item, tListNotification action) override
    {
        const char* name = action == tListNotification::lnAdded ? "+" : action == tListNotification::lnExtracted ? "x" : "-";
        log.push_back(name + std::to_string(item->value));
    }
};

}  // namespace

TEST(ObjectList, NotifiesEveryChangeAndFreesOwnedItems)
{
    int freed = 0;
    RecordingList list;
    list.Add(std::make_unique<Thing>(1, &freed));
    list.Add(std::make_unique<Thing>(3, &freed));
    list.Insert(1, std::make_unique<Thing>(2, &freed));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1)->value, 2);

    auto extracted = list.ExtractAt(0);
    EXPECT_EQ(extracted->value, 1);
    EXPECT_EQ(freed, 0);
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(list.Delete(5));
    list.Add(std::make_unique<Thing>(4, &freed));
    list.Clear();
    EXPECT_EQ(freed, 3);
    // Delete(5) is out of range and leaves no entry. Clear meets the list 3, 4 and reports "-4"
    // before "-3", so this line also pins clearing from last to first.
    EXPECT_EQ(list.log, (std::vector<std::string>{"+1", "+3", "+2", "x1", "-2", "+4", "-4", "-3"}));
    // The extracted item outlived Clear because the caller holds it; releasing it brings the count
    // to four.
    extracted.reset();
    EXPECT_EQ(freed, 4);
}

TEST(ObjectList, NonOwningListLeavesItemsAlone)
{
    int freed = 0;
    Thing a(1, &freed);
    {
        RecordingList view(false);
        view.Add(&a);
        EXPECT_EQ(view.Remove(&a), 0);
        // Added again so that the view is destroyed while it still holds an item.
        view.Add(&a);
    }
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(RecordingList(false).Extract(&a), nullptr);
}
