#pragma once

#include <string>

// The configure options of the command line: the adapter (--mac, --port) and its new
// settings, turned into Configure's parameter text.
//
// --dhcp gives <IPADDRSOURCE>1</IPADDRSOURCE>. --address, --mask and --gateway give a static
// configuration: <IPADDRSOURCE>0</IPADDRSOURCE> (so that a record reporting DHCP does not turn
// the request into a DHCP one) and the elements given, in the order IPADDRESS, IPNETMASK,
// IPGATEWAY; a setting left out keeps the adapter's current value, which the plug-in takes
// from its record. --params gives the whole text instead. The three ways exclude each other.
// Every setter throws UsageError for a bad value or a conflict.
class ConfigureOptions {
public:
    // Twelve hexadecimal digits, bare or as six pairs joined by ":" or "-"; kept lower-case,
    // as the plug-in writes MACUAA.
    void setMac(const std::string& text);
    // An ADAPTERPORT value: one character, not a blank, control byte, "<" or ">".
    void setPort(const std::string& text);
    void setDhcp();
    // Strict dotted decimal, not 0.0.0.0 or 255.255.255.255 (the plug-in refuses both).
    void setAddress(const std::string& text);
    // A contiguous dotted mask or a prefix length, 1 to 31 bits.
    void setMask(const std::string& text);
    // As an address. An empty gateway is refused: the plug-in answers it with 487, so it
    // cannot clear a gateway.
    void setGateway(const std::string& text);
    void setParameters(const std::string& text);  // used as it is, even when empty

    // Throws UsageError when --mac or every setting is missing.
    void check() const;
    const std::string& mac() const { return mac_; }
    const std::string& port() const { return port_; }
    std::string parameterText() const;

private:
    enum class Mode { None, Dhcp, Static, Raw };
    void choose(Mode mode);

    Mode mode_ = Mode::None;
    std::string mac_;
    std::string port_;
    std::string address_;
    std::string mask_;
    std::string gateway_;
    std::string rawText_;
};
