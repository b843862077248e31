#pragma once

#include <string>

// The discovery options of the command line, turned into Discover's parameter text.
//
// Without options the text is <LocalSubnets>1</LocalSubnets>: the computer's own subnets.
// --local off writes 0 there; --remote entries go into RemoteSubnets, each as ADDR:MASK
// followed by ";"; --timeout and --unicast add TIMEOUT and UNICAST. PARALLEL comes last: 16
// passes at a time unless --parallel says otherwise, and no element at all for --parallel 1,
// so that the text is then the one the service itself sends for a sequential run. --params
// gives the whole text instead and excludes the other options. Every setter throws UsageError for a bad value;
// whether an option may be repeated is the command line's business.
class DiscoveryOptions {
public:
    void setTimeout(const std::string& milliseconds);  // 1 to 2147483647 (the plug-in reads it as an int)
    void setLocal(const std::string& onOff);           // "on" or "off"
    void addRemote(const std::string& subnet);         // ADDR/MASK, ADDR:MASK or ADDR (one host)
    void setUnicast();
    void setParallel(const std::string& passes);       // 1 to 64
    void setParameters(const std::string& text);       // used as it is, even when empty

    std::string parameterText() const;

private:
    void composing();

    bool raw_ = false;
    bool composed_ = false;
    std::string rawText_;
    std::string timeout_;
    bool local_ = true;
    std::string remote_;
    bool unicast_ = false;
    unsigned parallel_ = kDefaultParallel;

public:
    static constexpr unsigned kDefaultParallel = 16;
    static constexpr unsigned kMaxParallel = 64;  // the plug-in takes more as 64
};
