"""Adapter configurations for the emulators of the lab.

The standard fleet: three adapters on local subnet A, two on local subnet B, three on the remote
subnet R behind the router. Between them they cover one, two and three ports, quoted values,
"_network-scan" strings holding "=", an empty "_network-scan" string and one without "=".
"""

import copy
import ipaddress

TXT_PORT = [["PORTNAME", "LPT1"], ["PORTSTATUS", '"Ready to print"']]


def adapter(mac, ip, mask, gateway="", ports=None, **extra):
    entry = {"mac": mac, "ip": ip, "mask": mask, "gateway": gateway,
            "ports": ports if ports is not None else {"1": [["PORTNAME", "LPT1"]]}}
    entry.update(extra)
    return entry


STANDARD = {
    "a": {"adapters": [
        adapter("000400a112c3", "10.231.1.11", "255.255.255.0", "10.231.1.254",
                ports={"1": TXT_PORT, "2": [["PORTNAME", "LPT2"], ["PORTSTATUS", '"Paper out"']]},
                props=[["MODEL", '"Net Adapter 3"'], ["FIRMWARE", "5.12"]],
                scan=[["SERIAL", "NA3-0001"], ["URL", "http://10.231.1.11/?page=status"],
                      ["LOCATION", "Room 12"]]),
        adapter("0004001a2b3c", "10.231.1.12", "255.255.255.0", "10.231.1.254",
                scan=[["SERIAL", "NA1-0002"]]),
        adapter("00040055aa01", "10.231.1.13", "255.255.255.0", "",
                ports={"1": [["PORTNAME", "LPT1"]], "2": [["PORTNAME", "COM1"]],
                       "3": [["PORTNAME", "USB1"], ["PORTMODE", "bidirectional"]]},
                host_extra=['COMMENT "a "quoted" value"'],
                scan=[["SERIAL", "NA3-0003"]], scan_extra=["", "NOEQUALSIGN"]),
    ]},
    "b": {"adapters": [
        adapter("000400b20001", "10.231.2.11", "255.255.255.0", "10.231.2.254",
                props=[["MODEL", '"Net Adapter 1"']]),
        adapter("000400b20002", "10.231.2.12", "255.255.255.0", "10.231.2.254",
                ports={"1": TXT_PORT, "2": [["PORTNAME", "LPT2"]]}),
    ]},
    "r": {"adapters": [
        adapter("000400c30001", "172.31.228.11", "255.255.252.0", "172.31.231.254"),
        adapter("000400c30002", "172.31.228.12", "255.255.252.0", "172.31.231.254",
                ports={"1": TXT_PORT, "2": [["PORTNAME", "LPT2"]]}),
        adapter("000400c30003", "172.31.229.40", "255.255.252.0", "172.31.231.254",
                scan=[["SERIAL", "R-3"]]),
    ]},
}


def standard():
    return copy.deepcopy(STANDARD)


def many(count, network, first_host=10, spread_ms=0, mac_prefix="0004ee"):
    """`count` one-port adapters with consecutive addresses of `network` (a.b.c.d/len)."""
    net = ipaddress.IPv4Network(network)
    hosts = list(net.hosts())[first_host - 1:first_host - 1 + count]
    if len(hosts) < count:
        raise ValueError(f"{network} has no room for {count} adapters")
    return {"burst_spread_ms": spread_ms, "adapters": [
        adapter(f"{mac_prefix}{i:06x}", str(h), str(net.netmask), "",
                ports={"1": [["PORTNAME", "LPT1"]]}, name=f"b{i:04d}")
        for i, h in enumerate(hosts)]}


def with_faults(config, mac, **faults):
    for a in config["adapters"]:
        if a["mac"] == mac:
            a.setdefault("faults", {}).update(faults)
            return config
    raise KeyError(mac)
