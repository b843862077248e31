"""Adapter configurations for the emulators of the lab.

The standard fleet: three adapters on local subnet A, two on local subnet B, three on the remote
subnet R behind the router. Between them they cover one, two and three ports, quoted values,
"_network-scan" strings holding "=", an empty "_network-scan" string and one without "=".
The demo's fleet (lab/demo.py, and `lab.sh up --fleet demo` to try cvnt by hand) is six of them.

    /usr/bin/python3 lab/e2e/fleet.py check NAME        exit 0 when NAME is a fleet of FLEETS
    /usr/bin/python3 lab/e2e/fleet.py load LAB_DIR NAME  loads it into the lab's emulators and
                                                         prints what each subnet holds
"""

import copy
import ipaddress
import os
import sys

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


def demo():
    """Six adapters of the standard fleet: two on subnet A (one with two ports), two on B,
    two behind the router."""
    config = standard()
    config["a"]["adapters"] = config["a"]["adapters"][:2]
    config["r"]["adapters"] = config["r"]["adapters"][:2]
    return config


FLEETS = {"demo": demo, "standard": standard}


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


def describe(name, config, lab_info):
    """What a fleet puts where: one line per subnet of the lab, its adapters with their ports."""
    adapters = [a for e in config.values() for a in e["adapters"]]
    ports = sum(len(a["ports"]) for a in adapters)
    rows = []
    for emu, info in lab_info["emulators"].items():
        where = f"{info['subnet']}/{info['prefix']}, " + ("local" if info["local"] else "behind the router")
        held = [f"{a['mac']} at {a['ip']}" + (f" ({len(a['ports'])} ports)" if len(a["ports"]) > 1 else "")
                for a in config.get(emu, {"adapters": []})["adapters"]]
        rows.append((where + ":", ", ".join(held) or "none"))
    width = max(len(where) for where, _ in rows)
    return "\n".join([f"The {name} fleet: {len(adapters)} adapters with {ports} ports"]
                     + [f"  {where:<{width}}  {held}" for where, held in rows])


def main(argv):
    if len(argv) == 2 and argv[0] == "check":
        if argv[1] in FLEETS:
            return 0
        print(f"fleet.py: no fleet '{argv[1]}' (fleets: {', '.join(FLEETS)})", file=sys.stderr)
        return 2
    if len(argv) == 3 and argv[0] == "load":
        sys.dont_write_bytecode = True
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import labkit
        lab_dir, name = argv[1], argv[2]
        if name not in FLEETS:
            return main(["check", name])
        lab = labkit.Lab(lab_dir)
        config = FLEETS[name]()
        for emu, emulator in lab.emulators.items():
            emulator.load(config.get(emu, {"adapters": []}))
        print(describe(name, config, lab.info))
        return 0
    print(__doc__.split("\n\n")[-1].rstrip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
