#include "ConnectionTable.h"

#include <cstring>

namespace velquist {

void ConnectionTable::Clear() {
    positions_.fill(-1);
    for (int slot = 0; slot < kSlots; ++slot) {
        records_[static_cast<std::size_t>(slot)] = TerminalRecord{};
        records_[static_cast<std::size_t>(slot)].slot = slot;
    }
}

int ConnectionTable::Admit(const char* address, int socket) {
    int position = 0;
    while (position < kSlots && SlotAt(position) >= 0) {
        ++position;
    }
    int slot = 0;
    while (slot < kSlots && Record(slot).inUse) {
        ++slot;
    }
    if (position == kSlots || slot == kSlots) {
        return -1;
    }
    TerminalRecord& record = Record(slot);
    record = TerminalRecord{};
    record.slot = slot;
    record.position = position;
    record.socket = socket;
    record.inUse = true;
    std::strncpy(record.address.data(), address, record.address.size() - 1);
    positions_[static_cast<std::size_t>(position)] = slot;
    Compact();
    return slot;
}

void ConnectionTable::Remove(int slot) {
    TerminalRecord& record = Record(slot);
    if (record.position >= 0 && SlotAt(record.position) == slot) {
        positions_[static_cast<std::size_t>(record.position)] = -1;
    }
    record = TerminalRecord{};
    record.slot = slot;
    Compact();
}

void ConnectionTable::Compact() {
    int filled = 0;
    for (int position = 0; position < kSlots; ++position) {
        const int slot = SlotAt(position);
        if (slot < 0) {
            continue;
        }
        positions_[static_cast<std::size_t>(position)] = -1;
        positions_[static_cast<std::size_t>(filled)] = slot;
        Record(slot).position = filled;
        ++filled;
    }
}

int ConnectionTable::Count() const {
    int count = 0;
    while (count < kSlots && SlotAt(count) >= 0) {
        ++count;
    }
    return count;
}

int ConnectionTable::Resolve(std::string_view id) const {
    if (id.size() < 6) {
        const int position = id.empty() ? 0 : static_cast<unsigned char>(id[0]);
        return position < kSlots ? SlotAt(position) : -1;
    }
    for (const TerminalRecord& record : records_) {
        if (record.address[0] != '\0' && id == record.address.data()) {
            return record.slot;
        }
    }
    for (const TerminalRecord& record : records_) {
        if (record.address[0] != '\0' && std::string_view(record.address.data()).starts_with(id)) {
            return record.slot;
        }
    }
    return -1;
}

}  // namespace velquist
