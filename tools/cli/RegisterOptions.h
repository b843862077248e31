#pragma once

#include <string>

// The register options of the command line, turned into RegisterRemoteSubnets' parameter
// text: --remote entries (as discover reads them) into <RemoteSubnets>...</RemoteSubnets>,
// or --params as the whole text. The two exclude each other. The plug-in stores the text
// after <LocalSubnets>1</LocalSubnets> as the service's search.
class RegisterOptions {
public:
    void addRemote(const std::string& subnet);
    void setParameters(const std::string& text);  // used as it is, even without RemoteSubnets

    // Throws UsageError when neither was given.
    std::string parameterText() const;

private:
    bool raw_ = false;
    std::string rawText_;
    std::string remote_;
};
