/*
 * Keeps labels mapped to borrowed entry pointers and fans calls out to them. The registry is
 * itself a ServiceEntry: readAnswers and addQuery hand the same message to one entry after another
 * through askEveryEntry, so a caller deals with a single entry. Registration, removal and lookup
 * all work on the one map that a pass reads.
 */
#include "framework/ServiceRegistry.h"

#include <vector>

#include "os/LazySingleton.h"

namespace {

LazySingleton<ServiceRegistry> theRegistry;

}  // namespace

ServiceRegistry::ServiceRegistry() = default;

ServiceRegistry::~ServiceRegistry() = default;

// Over a copy of the labels, so that an entry may change the map while it is asked.
template <class Ask>
void ServiceRegistry::askEveryEntry(Ask ask) {
    std::vector<std::string> labels;
    labels.reserve(entries_.size());
    for (const auto& entry : entries_) labels.push_back(entry.first);
    // Looking each label up again just before its turn means that an entry unregistered during the
    // pass is skipped, a replaced one is asked as its replacement, and one added under a new label
    // waits for the next pass.
    for (const std::string& label : labels) {
        ServiceEntry* entry = findEntry(label);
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
