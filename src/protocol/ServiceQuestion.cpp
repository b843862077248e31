#include "protocol/ServiceQuestion.h"

ByteBuffer encodeServiceQuestion(const std::vector<std::string>& labels, std::uint16_t qtype, std::uint16_t qclass) {
    ByteBuffer question(std::uint32_t{0}, 0xFF);
    for (const std::string& label : labels) {
        const std::uint8_t length = static_cast<std::uint8_t>(label.size());
        question.append(&length, 1);
        question.append(label.data(), static_cast<std::uint32_t>(label.size()));
    }
    const std::uint8_t tail[] = {
        0,
        static_cast<std::uint8_t>(qtype >> 8), static_cast<std::uint8_t>(qtype & 0xFF),
        static_cast<std::uint8_t>(qclass >> 8), static_cast<std::uint8_t>(qclass & 0xFF),
    };
    question.append(tail, sizeof tail);
    return question;
}
