/*
 * Writes the question front to back into one buffer, so the order of the appends is the wire
 * order.
 */
#include "protocol/ServiceQuestion.h"

ByteBuffer encodeServiceQuestion(const std::vector<std::string>& labels, std::uint16_t qtype, std::uint16_t qclass) {
    ByteBuffer question(std::uint32_t{0}, 0xFF);
    for (const std::string& label : labels) {
        // The one-byte count relies on short labels: "_tcp" gives 4, then its four characters.
        const std::uint8_t length = static_cast<std::uint8_t>(label.size());
        question.append(&length, 1);
        question.append(label.data(), static_cast<std::uint32_t>(label.size()));
    }
    const std::uint8_t root = 0;  // the name's closing zero-length label
    question.append(&root, 1);
    question.appendU16(qtype);
    question.appendU16(qclass);
    return question;
}
