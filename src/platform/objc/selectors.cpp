/*
 * Interns selector names: each distinct name gets one SelectorRecord that is never freed, so
 * registering an equal name again yields the same SEL pointer. Finding a known name takes only a
 * shared lock; the first registration takes the exclusive one.
 */
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "platform/objc/class_record.hpp"
#include "platform/objc/runtime.hpp"

namespace platform::objc {
namespace {

struct SelectorTable {
    std::shared_mutex mutex;
    std::unordered_map<std::string_view, std::unique_ptr<SelectorRecord>> selectors;
};

SelectorTable& selector_table() {
    static SelectorTable* table = new SelectorTable();  // lives as long as the process
    return *table;
}

}  // namespace

SEL sel_registerName(std::string_view name) {
    SelectorTable& table = selector_table();
    {
        std::shared_lock lock(table.mutex);
        if (auto it = table.selectors.find(name); it != table.selectors.end()) {
            return it->second.get();
        }
    }
    std::unique_lock lock(table.mutex);
    // Looked up again because another thread may have registered the name between the two locks.
    // Without this, emplace() would refuse the duplicate, its record would be destroyed and `sel`
    // would dangle.
    if (auto it = table.selectors.find(name); it != table.selectors.end())
        return it->second.get();
    auto record = std::make_unique<SelectorRecord>(SelectorRecord{std::string(name)});
    SEL sel = record.get();
    // The key views the record's own name, which never moves.
    table.selectors.emplace(record->name, std::move(record));
    return sel;
}

std::string_view sel_getName(SEL sel) {
    return sel == nullptr ? std::string_view() : sel->name;
}

SEL sel_init() {
    static SEL sel = sel_registerName("init");
    return sel;
}

SEL sel_dealloc() {
    static SEL sel = sel_registerName("dealloc");
    return sel;
}

}  // namespace platform::objc
