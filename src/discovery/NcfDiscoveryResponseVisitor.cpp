#include "discovery/NcfDiscoveryResponseVisitor.h"

#include <string>
#include <string_view>

#include "discovery/SenderAdapterLimit.h"
#include "net/ByteBuffer.h"
#include "protocol/AdapterRecords.h"
#include "protocol/NcfComponent.h"
#include "protocol/RecordSink.h"
#include "protocol/ReplyLines.h"
#include "settings/RecordKey.h"
#include "text/NumberText.h"

namespace {

// Each record into the visitor's texts, its key beside it, unless the sender's limit of adapters
// refuses the record's adapter (its MACUAA value, as the key reads it).
class KeyedRecords : public RecordSink {
public:
    KeyedRecords(std::list<std::string>& records, std::vector<std::string>& keys, std::uint32_t sender,
                 SenderAdapterLimit* limit)
        : records_(records), keys_(keys), sender_(sender), limit_(limit) {}
    void take(std::string&& record, std::string_view macuaa, std::string_view port) override {
        if (limit_ != nullptr && !limit_->admits(sender_, macuaa)) return;
        records_.push_back(std::move(record));
        keys_.push_back(recordKey(macuaa, port));
    }

private:
    std::list<std::string>& records_;
    std::vector<std::string>& keys_;
    std::uint32_t sender_;
    SenderAdapterLimit* limit_;
};

// A reply yields a record or two; the key list is sized for that once.
constexpr std::size_t kUsualRecords = 4;

}  // namespace

NcfDiscoveryResponseVisitor::NcfDiscoveryResponseVisitor(ByteBuffer* datagram, std::uint32_t subnet,
                                                         std::uint32_t broadcast, std::uint32_t sender,
                                                         SenderAdapterLimit* limit, const ServiceAnswers* found)
    : subnet_(subnet),
      broadcast_(broadcast),
      sender_(sender),
      limit_(limit),
      searched_(found != nullptr),
      found_(found != nullptr ? *found : ServiceAnswers{}) {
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
    KeyedRecords sink(texts(), keys_, sender_, limit_);
    buildAdapterRecords(lines, ncf->recordBuilder(), sink);
    visit1(component, link0);
}
