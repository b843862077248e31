#include "framework/ServiceRegistry.h"

#include <array>
#include <cstddef>
#include <vector>

#include "os/LazySingleton.h"

namespace {

LazySingleton<ServiceRegistry> theRegistry;

}  // namespace

ServiceRegistry::ServiceRegistry() = default;

ServiceRegistry::~ServiceRegistry() = default;

// Over a copy of the labels, so that an entry may change the map while it is asked. The few
// labels of the discovery's services are copied to the stack, so that reading a reply allocates
// nothing here.
template <class Ask>
void ServiceRegistry::askEveryEntry(Ask ask) {
    constexpr std::size_t kFewEntries = 4;
    const bool spill = entries_.size() > kFewEntries;
    std::array<std::string, kFewEntries> few;
    std::vector<std::string> many;
    if (spill) many.reserve(entries_.size());
    std::size_t count = 0;
    for (const auto& entry : entries_) {
        if (spill) {
            many.push_back(entry.first);
        } else {
            few[count] = entry.first;
        }
        ++count;
    }
    for (std::size_t at = 0; at < count; ++at) {
        ServiceEntry* entry = findEntry(spill ? many[at] : few[at]);
        if (entry != nullptr) ask(*entry);
    }
}

void ServiceRegistry::readAnswers(ServiceMessage& message) {
    askEveryEntry([&message](ServiceEntry& entry) { entry.readAnswers(message); });
}

void ServiceRegistry::addQuery(ServiceMessage& message) {
    askEveryEntry([&message](ServiceEntry& entry) { entry.addQuery(message); });
}

void ServiceRegistry::registerEntry(const std::string& label, ServiceEntry* entry) { entries_[label] = entry; }

void ServiceRegistry::unregisterEntry(const std::string& label) { entries_.erase(label); }

ServiceEntry* ServiceRegistry::findEntry(const std::string& label) const {
    const auto found = entries_.find(label);
    return found == entries_.end() ? nullptr : found->second;
}

ServiceRegistry* ServiceRegistry::getInstance() { return theRegistry.get(); }

ServiceRegistry* ServiceRegistry::existingInstance() { return theRegistry.exists() ? theRegistry.get() : nullptr; }

void ServiceRegistry::destroyInstance() { theRegistry.destroy(); }
