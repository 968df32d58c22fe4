// The camera object's DDNS provider list: how the camera's text is split
// and when the list is fetched again.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "LANDAPObj.h"

namespace {

// Subclass that lets a test write lastDDNSUpdate directly, so the list can be aged without
// waiting.
class ProviderList : public CLANDAPObj {
public:
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        // One entry needs at most 127 characters and the terminator, as the 200-character case
        // below shows.
        char name[128];
        for (int i = 0; i < GetDDNSProvidersCount(); ++i) {
            GetDDNSProvider(i, name);
            names.push_back(name);
        }
        return names;
    }
    void UpdatedSecondsAgo(int64_t seconds)
    {
        // A negative argument moves the stamp ahead of the clock, which gives the case from the
        // future.
        lastDDNSUpdate = static_cast<uint32_t>(time(nullptr) - seconds);
    }
};

TEST(DDNSProviderList, TextIsSplitAtEverySeparator)
{
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a;b;;c;", {"a", "b", "", "c", ""}},
        {"dyndns", {"dyndns"}},
        {";", {"", ""}},
        {"", {}},
        {std::string(200, 'n'), {std::string(127, 'n')}},  // cut to an entry
    };
    // A new list for each case: an unfilled one answers 1 to NeedUpdateDDNSList, so the 0 below
    // must come from this update.
    for (const Case& c : cases) {
        ProviderList list;
        std::string text = c.text;
        // The call takes a writable buffer, hence the copy of the const case. For the empty text
        // this points at the terminator.
        list.UpdateDDNSProviders(&text[0]);
        EXPECT_EQ(list.Names(), c.names) << c.text;
        EXPECT_EQ(list.NeedUpdateDDNSList(), 0) << c.text;  // even an empty text counts
    }
}

TEST(DDNSProviderList, IsFetchedAgainWhenOlderThanAMinuteOrFromTheFuture)
{
    ProviderList list;
    EXPECT_EQ(list.NeedUpdateDDNSList(), 1);  // never fetched
    struct Age {
        int64_t seconds;
        int need;
    };
    // The limit is inclusive: 60 seconds still counts as fresh, 61 does not.
    for (Age age : {Age{30, 0}, Age{60, 0}, Age{61, 1}, Age{-5, 1}}) {
        list.UpdatedSecondsAgo(age.seconds);
        EXPECT_EQ(list.NeedUpdateDDNSList(), age.need) << age.seconds;
    }
}

TEST(DDNSProviderList, IndexPastTheEndIsMinusOne)
{
    ProviderList list;
    std::string text = "a;b";
    list.UpdateDDNSProviders(&text[0]);
    char name[128];
    EXPECT_EQ(list.GetDDNSProvider(1, name), 1);
    EXPECT_EQ(list.GetDDNSProvider(2, name), -1);
    EXPECT_EQ(list.GetDDNSProvider(-1, name), -1);
}

}  // namespace
