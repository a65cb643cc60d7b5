// The connection table: arrival order, packing, and how terminal ids find a terminal.
#include <gtest/gtest.h>

#include <string>

#include "ConnectionTable.h"

using namespace velquist;

namespace {

std::string AddressAt(const ConnectionTable& table, int position) {
    const int slot = table.SlotAt(position);
    return slot < 0 ? std::string("-") : std::string(table.Record(slot).address.data());
}

TEST(ConnectionTable, KeepsArrivalOrderAndPacksWhenOneLeaves) {
    ConnectionTable table;
    const int first = table.Admit("10.0.0.1", 11);
    const int second = table.Admit("10.0.0.2", 12);
    const int third = table.Admit("10.0.0.3", 13);
    EXPECT_EQ((std::vector{first, second, third}), (std::vector{0, 1, 2}));

    table.Remove(first);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(AddressAt(table, 0), "10.0.0.2");
    EXPECT_EQ(AddressAt(table, 1), "10.0.0.3");
    EXPECT_EQ(AddressAt(table, 2), "-");
    EXPECT_EQ(table.Record(third).position, 1);
    EXPECT_EQ(table.Record(third).slot, third);  // the slot stays

    // A newcomer takes the lowest free slot and the end of the table.
    const int fourth = table.Admit("10.0.0.4", 14);
    EXPECT_EQ(fourth, 0);
    EXPECT_EQ(AddressAt(table, 2), "10.0.0.4");
}

TEST(ConnectionTable, FullAt255) {
    ConnectionTable table;
    for (int i = 0; i < ConnectionTable::kSlots; ++i) {
        ASSERT_EQ(table.Admit("10.0.0.9", i), i);
    }
    EXPECT_EQ(table.Admit("10.0.0.9", 999), -1);
    table.Remove(100);
    EXPECT_EQ(table.Admit("10.0.0.8", 1000), 100);
    EXPECT_EQ(AddressAt(table, 254), "10.0.0.8");
}

TEST(ConnectionTable, ResolvesIds) {
    ConnectionTable table;
    table.Admit("10.0.0.12", 1);    // slot 0
    table.Admit("10.0.0.1", 2);     // slot 1
    table.Admit("192.168.0.7", 3);  // slot 2
    struct Case {
        std::string id;
        int slot;
    };
    const Case cases[] = {
        {"", 0},                      // empty: position 0
        {std::string(1, '\x01'), 1},  // short: first character's code is the position
        {std::string("\x02zz"), 2},
        {std::string(1, '\x03'), -1},  // empty position
        {"10.0.0.1", 1},               // an exact address wins over a lower slot that begins so
        {"10.0.0.12", 0},
        {"10.0.0", 0},  // otherwise the first slot whose address begins with it
        {"192.168", 2},
        {"172.16.0.1", -1},
        {"10.0.0.123", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.Resolve(c.id), c.slot) << "id " << c.id;
    }
}

}  // namespace
