#include "discovery/NcfDiscoveryResponseVisitor.h"

#include <string>
#include <string_view>

#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/NcfComponent.h"
#include "protocol/RecordSink.h"
#include "protocol/ReplyLines.h"
#include "settings/RecordKey.h"
#include "text/NumberText.h"

namespace {

// Each record into the visitor's texts, its key beside it.
class KeyedRecords : public RecordSink {
public:
    KeyedRecords(std::list<std::string>& records, std::vector<std::string>& keys) : records_(records), keys_(keys) {}
    void take(std::string&& record, std::string_view macuaa, std::string_view port) override {
        records_.push_back(std::move(record));
        keys_.push_back(recordKey(macuaa, port));
    }

private:
    std::list<std::string>& records_;
    std::vector<std::string>& keys_;
};

// A reply yields a record or two; the key list is sized for that once.
constexpr std::size_t kUsualRecords = 4;

}  // namespace

NcfDiscoveryResponseVisitor::NcfDiscoveryResponseVisitor(ByteBuffer* datagram, std::uint32_t subnet,
                                                         std::uint32_t broadcast, const ServiceAnswers* found)
    : subnet_(subnet), broadcast_(broadcast), searched_(found != nullptr), found_(found ? *found : ServiceAnswers{}) {
    static const std::string name("NcfDiscoveryResponseVisitor");  // made once, not per datagram
    setName(name);
    setData(datagram);
}

NcfDiscoveryResponseVisitor::~NcfDiscoveryResponseVisitor() = default;

// The datagram is read in place into the lines that the component keeps for its pass's replies
// (one block of text, ReplyLines), so the records are built without copying the datagram, its
// lines or its records on the way, and without new buffers for each reply.
void NcfDiscoveryResponseVisitor::visitNcf(Component* component, Component* link0) {
    NcfComponent* const ncf = static_cast<NcfComponent*>(component);
    ReplyLines& lines = ncf->replyLines();
    if (ByteBuffer* datagram = getData()) {
        ncf->decodeReply(*datagram, searched_ ? &found_ : nullptr, lines);
    } else {
        lines.clear();
    }
    setData(nullptr);
    lines.appendOwn("SUBNETADDRESS", addressToText(subnet_));
    lines.appendOwn("BROADCASTADDRESS", addressToText(broadcast_));
    keys_.reserve(kUsualRecords);
    KeyedRecords sink(texts(), keys_);
    buildAdapterRecords(lines, ncf->recordBuilder(), sink);
    visit1(component, link0);
}
