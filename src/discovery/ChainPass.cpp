#include "discovery/ChainPass.h"

#include "discovery/DiscoveryRequestVisitor.h"
#include "discovery/PassChain.h"
#include "discovery/ReplyCollectionVisitor.h"

ChainPass::ChainPass(std::unique_ptr<PassChain> chain, Component& owner) : chain_(std::move(chain)), owner_(owner) {}

ChainPass::~ChainPass() = default;

std::uint32_t ChainPass::sendQuery() {
    DiscoveryRequestVisitor request;
    chain_->send(request, owner_);
    return request.getResult();
}

PassTally ChainPass::finish() {
    chain_->close();  // datagrams arriving from here on are lost
    ReplyCollectionVisitor collection;
    chain_->send(collection, owner_);
    chain_.reset();
    return collection.tally();
}
