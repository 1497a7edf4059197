#pragma once
// The run time's own records of classes, selectors, instance variables and protocols, and the
// lock that guards them. Only the run time's sources include this.

#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/objc/builtin_class.hpp"
#include "platform/objc/runtime.hpp"

namespace platform::objc {

struct SelectorRecord {
    std::string name;
};

struct IvarRecord {
    std::string name;
    std::ptrdiff_t offset = 0;
    std::size_t size = 0;
    std::string types;
};

struct Protocol {
    std::string_view name;
};

struct MethodRecord {
    IMP imp = nullptr;
    std::string types;
};

struct ClassRecord {
    std::string name;
    Class superclass = nullptr;
    bool builtin = false;
    bool registered = false;
    Construct construct = nullptr;  // built-in classes with C++ instances
    std::size_t instance_size = sizeof(Object);
    std::unordered_map<SEL, MethodRecord> methods;
    std::vector<Protocol*> protocols;
    std::vector<std::unique_ptr<IvarRecord>> ivars;
};

// Every class by name, registered or not (an unregistered name is still taken).
struct ClassTable {
    std::shared_mutex mutex;
    std::unordered_map<std::string, std::unique_ptr<ClassRecord>> classes;
};

ClassTable& class_table();

// Registers every built-in class once; objc_getClass calls it before it looks a name up.
void ensure_builtin_classes();

}  // namespace platform::objc
