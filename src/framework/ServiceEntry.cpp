/*
 * Provides the neutral service, which leaves the query unchanged yet still adds a result when
 * answers are read.
 */
#include "framework/ServiceEntry.h"

#include <string>

#include "framework/ServiceMessage.h"

ServiceEntry::ServiceEntry() = default;

ServiceEntry::~ServiceEntry() = default;

void ServiceEntry::readAnswers(ServiceMessage& message) { message.addResult(std::string()); }

void ServiceEntry::addQuery(ServiceMessage&) {}
