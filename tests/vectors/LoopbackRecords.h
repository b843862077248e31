#pragma once
// The two records that a pass stores from replyvectors::kHostConfigFullName when the reply
// comes from a stand-in on 127.0.0.1, which the pass writes as SUBNETADDRESS and
// BROADCASTADDRESS: one record per adapter port, in the order of the ports.

#include <string>

namespace loopbackrecords {

inline const std::string kCommon = "<MACUAA>000400a112c3</MACUAA><MODEL>NCF-200</MODEL><IPADDRESS>10.1.2.3</IPADDRESS>"
                                   "<SUBNETADDRESS>127.0.0.1</SUBNETADDRESS><BROADCASTADDRESS>127.0.0.1</BROADCASTADDRESS>";
inline const std::string kPort1 = "<ADAPTERPORT>1</ADAPTERPORT><NAME>Front desk</NAME>" + kCommon;
inline const std::string kPort2 = "<ADAPTERPORT>2</ADAPTERPORT><NAME>Back office</NAME>" + kCommon;

}  // namespace loopbackrecords
