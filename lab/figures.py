#!/usr/bin/python3
"""Figures of the plug-in's discovery, measured in a lab of its own (not a test).

    /usr/bin/python3 lab/figures.py [--dll PATH] [--host-exe PATH] [--repeat N] [--only N ...]

Prints, in one run:
  1. how many of 1000 adapters that answer one pass in a burst the plug-in records, next to
     what a plain Python reader with a large receive buffer receives of the same burst;
  2. how many of 8 x 1000 adapters the plug-in records when each of 8 passes run at once
     (PARALLEL 8) gets a burst of its own 1000, next to the same passes one after another;
  3. the wall time of one Discover over n targets against n times the time-out
     (n single hosts behind the router, searched by unicast), one after another and with
     PARALLEL n, and the cost per pass beyond the time-outs;
  4. what one pass costs beyond its time-out when 100 adapters answer it with 8 KB replies of
     keys that shared one home slot of the record builder's former hash index, next to 100
     replies of ordinary keys of the same size;
  5. a window of 256 and of 1,024 single hosts (PARALLEL n, time-out 500 ms): the wall time
     beyond the time-out, the most threads of the host process during the search and its
     handles, and the records found;
  6. the remote /22 behind a router that does not forward directed broadcasts: what its
     broadcast address finds, and what a sweep of its 1,022 host addresses (UNICAST, PARALLEL
     1024, RATE 2000) finds, with the wall time;
  7. 30 adapters behind a link that lets one query in three through: what one query finds,
     and what QUERIES 3 finds, in one time-out;
  8. 20 adapters of subnet A beside a host of A that floods each query with 12,000 datagrams
     (without an answer, or well-formed replies of a MACUAA of their own each), at once or
     spread over 3 s: the adapters found, the host's own records, the wall time;
  9. sweeps of absent hosts (SWEEP of a /22, /20 and /18 that no lab subnet holds, routed into the
     router and dropped there), paced and unpaced, at a time-out of 1000 ms: the wall time
     against n / RATE + T + 1 s (+ 2 s for the /18), the most threads and handles of the host
     process during the search and its peak working set.
The first line gives the machine's load average and cores, which the times depend on.
--only N (repeatable) prints only those parts.
"""

import argparse
import ipaddress
import json
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "e2e"))

import fleet  # noqa: E402
import labkit  # noqa: E402
import test_hostile_replies  # noqa: E402

REMOTE_HOSTS = ["172.31.228.11", "172.31.228.12", "172.31.229.40"] + \
    [f"172.31.230.{i}" for i in range(1, 62)]
# Addresses on the remote emulator's interface that no adapter has: a query sent to one of them
# is answered by the adapters told to answer there (the bursts of the parallel passes).
BURST_TARGETS = [f"172.31.231.{241 + i}" for i in range(1, 9)]  # above the adapters
R_ENTRY = "172.31.228.0:255.255.252.0;"
R_BCAST = "172.31.231.255"


def discover(lab, text, flt=None):
    ops = ["init", "discover", text] + (["enumerate", flt] if flt is not None else [])
    run = lab.host(*ops, timeout=600)
    if run.returncode != 0 or not run.of("discover"):
        raise SystemExit("host program failed:\n" + run.describe())
    return run


def timing(lab, repeat):
    print("3. Discover over n targets: one pass after another, and all n at once (PARALLEL n)")
    print("   (UNICAST 1, n single hosts behind the router; three of them have an adapter)")
    print(f"   {'time-out':>9} {'n':>3} {'n x time-out':>13} {'sequential':>11} {'beyond/pass':>12}"
          f" {'PARALLEL n':>11} {'beyond T':>9}")
    for t in (200, 500):
        for n in (1, 2, 4, 8, 16, 64):
            entries = "".join(f"{h}:255.255.252.0;" for h in REMOTE_HOSTS[:n])
            text = f"<TIMEOUT>{t}</TIMEOUT><UNICAST>1</UNICAST><RemoteSubnets>{entries}</RemoteSubnets>"
            sequential = min(discover(lab, text).of("discover")[0].ms for _ in range(repeat))
            parallel = min(discover(lab, f"<PARALLEL>{n}</PARALLEL>" + text).of("discover")[0].ms
                           for _ in range(repeat))
            print(f"   {t:>6} ms {n:>3} {n * t:>10} ms {sequential:>8} ms {(sequential - n * t) / n:>9.1f} ms"
                  f" {parallel:>8} ms {parallel - t:>6} ms")
    print()


def parallel_bursts(lab, repeat):
    print("2. 8 passes, each answered by 1000 adapters of its own within 100 ms (time-out 1500 ms)")
    print("   (the replies come from lab/e2e/burst.py in the remote emulator's namespace)")
    print(f"   {'passes':>10} {'replies sent':>13} {'longest burst':>14} {'recorded by the plug-in':>24} {'wall time':>10}")
    emu = lab.emu("r")
    interface = lab.info["emulators"]["r"]["interface"]
    adapters = []
    for k, target in enumerate(BURST_TARGETS):
        for a in fleet.many(1000, "172.31.228.0/22", mac_prefix=f"0004f{k}")["adapters"]:
            a["answer_only_to"] = [target]
            a["name"] = f"p{k}-{a['name']}"
            adapters.append(a)
    config = os.path.join(lab.dir, "configs", "parallel-bursts.json")
    with open(config, "w") as f:
        json.dump({"adapters": adapters}, f)
    lines = [f"ip address add {x}/32 dev {interface}" for x in BURST_TARGETS]
    rc, out, err = lab.exec("emu-r", ["sh", "-c", "\n".join(lines)])
    if rc != 0:
        raise SystemExit(f"cannot add the burst targets: {out}{err}")
    try:
        emu.load({"adapters": []})  # it logs the queries; the bursts answer them
        entries = "".join(f"{x}:255.255.255.255;" for x in BURST_TARGETS)
        base = f"<TIMEOUT>1500</TIMEOUT><RemoteSubnets>{entries}</RemoteSubnets>"
        for label, text in (("PARALLEL 8", "<PARALLEL>8</PARALLEL>" + base), ("one by one", base)):
            for _ in range(repeat):
                emu.clear()
                sender = subprocess.Popen(
                    [lab.sh, "exec", lab.dir, "emu-r", labkit.PY, os.path.join(HERE, "e2e", "burst.py"),
                     "--netns", lab.ns("emu-r"), "--outer", str(lab.info["outer_netns_inode"]),
                     "--state", lab.info["emulators"]["r"]["state"], "--config", config,
                     "--spread-ms", "100",
                     "--queries", str(len(BURST_TARGETS)), "--wait", "120"],
                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                if sender.stderr.readline().strip() != "ready":
                    raise SystemExit("burst sender did not start: " + sender.stderr.read())
                run = discover(lab, text, "")
                report = json.loads(sender.communicate(timeout=180)[0].strip().splitlines()[-1])
                found = len(set(run.of("enumerate")[0].records))
                print(f"   {label:>10} {report['sent']:>13} {report['longest_burst_ms']:>11} ms"
                      f" {found:>19}/8000 {run.of('discover')[0].ms:>7} ms")
    finally:
        emu.load({"adapters": []})
        lab.exec("emu-r", ["sh", "-c", "\n".join(f"ip address del {x}/32 dev {interface}" for x in BURST_TARGETS)])
    print()


def burst(lab, repeat):
    print("1. 1000 adapters answering one pass in a burst (remote subnet, time-out 3000 ms)")
    print(f"   {'spread':>8} {'replies sent':>13} {'recorded by the plug-in':>24} {'received by a plain reader':>27}")
    emu = lab.emu("r")
    for spread in (100, 0):
        emu.load(fleet.many(1000, "172.31.228.0/22", spread_ms=spread))
        for _ in range(repeat):
            emu.clear()
            run = discover(lab, f"<TIMEOUT>3000</TIMEOUT><RemoteSubnets>{R_ENTRY}</RemoteSubnets>", "")
            sent = sum(a["discovery_replies"] for a in emu.state()["adapters"])
            found = len({r for r in run.of("enumerate")[0].records})
            reference = len(lab.probe("host", "query", R_BCAST, "--wait", "3")["replies"])
            print(f"   {spread:>5} ms {sent:>13} {found:>19}/1000 {reference:>22}/1000")
    print()


FLOOD_KEYS = 1050  # four-character keys: with the rest of the reply, about 7.7 KB
FLOOD_TIMEOUT = 1000


def hash_flood(lab, repeat):
    print(f"4. 100 adapters answering one pass with replies of {FLOOD_KEYS} four-character keys"
          f" (remote subnet, time-out {FLOOD_TIMEOUT} ms)")
    print("   colliding: every key shared one home slot of the record builder's former hash index")
    print(f"   {'keys':>10} {'reply bytes':>12} {'recorded':>9} {'Discover':>9} {'beyond the time-out':>20}")
    hot = hash_flood_keys()
    emu = lab.emu("r")
    text = f"<TIMEOUT>{FLOOD_TIMEOUT}</TIMEOUT><RemoteSubnets>{R_ENTRY}</RemoteSubnets>"
    for label, keys, prefix in (("colliding", hot, "0004e1"),
                                ("ordinary", test_hostile_replies.ordinary_keys(FLOOD_KEYS), "0004e2")):
        emu.load(test_hostile_replies.keyed_fleet(100, "172.31.228.0/22", keys, prefix))
        for _ in range(repeat):
            emu.clear()
            run = discover(lab, text, "")
            found = len(set(run.of("enumerate")[0].records))
            ms = run.of("discover")[0].ms
            print(f"   {label:>10} {reply_bytes(keys):>12} {found:>5}/100 {ms:>6} ms {ms - FLOOD_TIMEOUT:>17} ms")
    emu.load({"adapters": []})
    print()


def reply_bytes(keys):
    """The size of the reply that the emulator sends for an adapter with these keys."""
    sys.path.insert(0, os.path.join(HERE, "emulator"))
    import adapter_emulator
    entry = test_hostile_replies.keyed_fleet(1, "172.31.228.0/22", keys, "0004e0")["adapters"][0]
    return len(adapter_emulator.Adapter(entry, 0).reply_wire(("host-config",)))


def hash_flood_keys():
    lines = 4 + FLOOD_KEYS + 1 + 2  # MACUAA, IPADDRESS, IPNETMASK, IPGATEWAY, keys, port, the pass's two
    return test_hostile_replies.colliding_keys(FLOOD_KEYS, test_hostile_replies.index_slots(lines))


def stats_discover(lab, text):
    run = lab.host("sample", "init", "stats", "discover", text, "stats", "enumerate", "", timeout=600)
    if run.returncode != 0 or not run.of("discover"):
        raise SystemExit("host program failed:\n" + run.describe())
    return run


def many_targets(lab, repeat):
    t = 500
    print(f"5. A window of n single hosts (PARALLEL n, time-out {t} ms, one receiving thread)")
    print(f"   {'n':>5} {'RATE':>5} {'adapters':>9} {'asked':>6} {'wall time':>10} {'beyond T':>9} {'threads':>8} {'handles':>8}"
          f" {'peak handles':>13} {'records':>8}")
    emu = lab.emu("r")
    network = ipaddress.IPv4Network("172.31.228.0/22")
    hosts = [str(h) for h in network.hosts()]
    # The emulator answers a few hundred unicast queries in a time-out (it is one Python
    # process): among 1,024 targets, 64 adapters spread over the /22 answer, the rest are absent.
    for n, adapters, rate in ((256, 256, None), (1024, 64, None), (1024, 64, 2000)):
        config = fleet.many(adapters, str(network), first_host=1)
        for i, a in enumerate(config["adapters"]):
            a["ip"] = str(network.network_address + 1 + i * (len(hosts) // adapters if n > 256 else 1))
        emu.load(config)
        # 1,022 host addresses in the /22 and two absent hosts of subnet A make 1,024 targets.
        targets = hosts[:n] if n <= len(hosts) else hosts + [f"10.231.1.{200 + i}" for i in range(n - len(hosts))]
        entries = "".join(f"{h}:255.255.255.255;" for h in targets)
        pacing = "" if rate is None else f"<RATE>{rate}</RATE>"
        text = f"<TIMEOUT>{t}</TIMEOUT><PARALLEL>{n}</PARALLEL>{pacing}<RemoteSubnets>{entries}</RemoteSubnets>"
        best = None
        for _ in range(repeat):
            emu.clear()
            run = stats_discover(lab, text)
            asked = len({q["dst"] for q in emu.state()["queries"]})
            if best is None or run.of("discover")[-1].ms < best.of("discover")[-1].ms:
                best = run
        _, after = best.stats
        ms = best.of("discover")[-1].ms
        print(f"   {n:>5} {rate or '':>5} {adapters:>9} {asked:>6} {ms:>7} ms {ms - t:>6} ms {after['peak_threads']:>8} {after['handles']:>8}"
              f" {after['peak_handles']:>13} {len(best.of('enumerate')[0].records):>8}")
    print()


def set_directed_broadcasts(lab, on):
    lab.exec("router", ["sh", "-c", f"for f in /proc/sys/net/ipv4/conf/*/bc_forwarding; do echo {1 if on else 0} > $f;"
                                    " done; ip route flush cache"])


def sweep(lab, repeat):
    t = 1000
    print(f"6. The remote /22 behind a router that stops directed broadcasts (40 adapters, time-out {t} ms)")
    print(f"   {'search':>44} {'queries':>8} {'found':>6} {'wall time':>10}")
    emu = lab.emu("r")
    network = ipaddress.IPv4Network("172.31.228.0/22")
    config = fleet.many(40, str(network), first_host=1)
    for i, a in enumerate(config["adapters"]):
        a["ip"] = str(network.network_address + 1 + i * 25)
    emu.load(config)
    set_directed_broadcasts(lab, False)
    try:
        hosts = "".join(f"{h}:{network.netmask};" for h in network.hosts())
        for label, queries, text in (
                ("by its broadcast address", 1, f"<RemoteSubnets>{network.network_address}:{network.netmask};</RemoteSubnets>"),
                ("sweep: UNICAST, PARALLEL 1024, RATE 2000", 1022,
                 f"<UNICAST>1</UNICAST><PARALLEL>1024</PARALLEL><RATE>2000</RATE><RemoteSubnets>{hosts}</RemoteSubnets>"),
                ("sweep: SWEEP of the /22 (RATE 2000)", 1022, f"<SWEEP>{network}</SWEEP>")):
            for _ in range(repeat):
                emu.clear()
                run = discover(lab, f"<TIMEOUT>{t}</TIMEOUT>" + text, "")
                print(f"   {label:>44} {queries:>8} {len(run.of('enumerate')[0].records):>3}/40"
                      f" {run.of('discover')[0].ms:>7} ms")
    finally:
        set_directed_broadcasts(lab, True)
    print()


def lossy(lab, repeat):
    t = 1000
    print(f"7. 30 adapters behind a link that lets one query in three through (time-out {t} ms, PARALLEL 30)")
    print(f"   {'QUERIES':>8} {'found':>6} {'wall time':>10}")
    emu = lab.emu("r")
    config = fleet.many(30, "172.31.228.0/22")
    for i, a in enumerate(config["adapters"]):
        a.setdefault("faults", {}).update(hears_every=3, hears_phase=i % 3)
    hosts = "".join(f"{a['ip']}:255.255.255.255;" for a in config["adapters"])
    for queries in (1, 2, 3):
        for _ in range(repeat):
            emu.load(config)  # the adapters count the queries that reach them from 0 again
            run = discover(lab, f"<TIMEOUT>{t}</TIMEOUT><PARALLEL>30</PARALLEL><QUERIES>{queries}</QUERIES>"
                                f"<RemoteSubnets>{hosts}</RemoteSubnets>", "")
            print(f"   {queries:>8} {len(run.of('enumerate')[0].records):>3}/30 {run.of('discover')[0].ms:>7} ms")
    print()


def floods(lab, repeat):
    print("8. 20 adapters of subnet A beside a host of A flooding each query with 12,000 datagrams")
    print("   (LocalSubnets 1: subnets A and B one after another; B's 3 ports are found too)")
    print(f"   {'flood':>22} {'sent':>13} {'adapters answer':>16} {'time-out':>9} {'found':>6} {'its own':>8}"
          f" {'wall time':>10}")
    emu = lab.emu("a")
    for label, flood_bytes in (("1-byte datagrams", 1), ("40-byte datagrams", 40), ("replies, MACUAA each", 0)):
        for delay, spread, t in ((150, 0, 1000), (600, 0, 1000), (2500, 3000, 3500)):
            config = fleet.many(20, "10.231.1.0/24", first_host=100)
            for a in config["adapters"]:
                a.setdefault("faults", {})["delay_ms"] = delay
            config["adapters"].append(fleet.adapter("0004dd000000", "10.231.1.77", "255.255.255.0", faults={
                "flood": 12000, "flood_bytes": flood_bytes, "flood_ms": spread}))
            emu.load(config)
            for _ in range(repeat):
                emu.clear()
                run = discover(lab, f"<LocalSubnets>1</LocalSubnets><TIMEOUT>{t}</TIMEOUT>", "")
                records = run.of("enumerate")[0].records
                found = len({r for r in records if "<MACUAA>0004ee" in r})
                own = len({r for r in records if "<MACUAA>0004dd" in r})
                sent = "at once" if spread == 0 else f"over {spread} ms"
                print(f"   {label:>22} {sent:>13} {delay:>13} ms {t:>6} ms {found:>3}/20 {own:>8}"
                      f" {run.of('discover')[0].ms:>7} ms")
    emu.load(fleet.standard()["a"])
    print()


def absent_sweeps(lab, repeat):
    t = 1000
    print(f"9. Sweeps of absent hosts: SWEEP of blocks of {labkit.ABSENT_RANGE}, routed into the router and"
          f" dropped there (time-out {t} ms)")
    print("   (RATE 1000000 is as fast as the plug-in sends; threads and handles: the most during the search,"
          " the host's own and its sampler included)")
    print(f"   {'range':>14} {'hosts':>6} {'RATE':>8} {'limit':>9} {'wall time':>10} {'threads':>8}"
          f" {'handles':>8} {'before':>7} {'peak WS':>9}")
    rows = (("10.250.0.0/22", 2000, 1), ("10.250.0.0/20", 2000, 1), ("10.250.0.0/18", 8000, 2),
            ("10.250.0.0/22", 1000000, None), ("10.250.0.0/20", 1000000, None), ("10.250.0.0/18", 1000000, None))
    with labkit.AbsentRange(lab):
        for block, rate, slack in rows:
            n = ipaddress.IPv4Network(block).num_addresses - 2
            limit = f"{n * 1000 // rate + t + slack * 1000} ms" if slack else ""
            for _ in range(repeat):
                text = f"<TIMEOUT>{t}</TIMEOUT><RATE>{rate}</RATE><SWEEP>{block}</SWEEP>"
                run = stats_discover(lab, text)
                before, after = run.stats
                print(f"   {block:>14} {n:>6} {rate:>8} {limit:>9} {run.of('discover')[0].ms:>7} ms"
                      f" {after['peak_threads']:>8} {after['peak_handles']:>8} {before['handles']:>7}"
                      f" {after['peak_ws'] / 1048576:>6.1f} MB")
    print()


def inside(args):
    lab = labkit.Lab()
    if not os.path.exists(lab.dll):
        raise SystemExit(f"plug-in not built: {lab.dll}")
    load = os.getloadavg()
    print(f"machine: load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}, {os.cpu_count()} cores")
    print(f"plug-in: {os.environ.get('CVNT_DLL')}\n")
    parts = set(args.only or range(1, 10))
    # The bursts first: the timing part sends to absent hosts whose addresses the burst fleet
    # would take over while the router still holds those packets.
    if 1 in parts:
        burst(lab, args.repeat)
    if 2 in parts:
        parallel_bursts(lab, args.repeat)
    if 4 in parts:
        hash_flood(lab, args.repeat)
    config = fleet.standard()
    for name, emu in lab.emulators.items():
        emu.load(config[name])
    if 3 in parts:
        timing(lab, args.repeat)
    for number, part in ((5, many_targets), (6, sweep), (7, lossy), (8, floods), (9, absent_sweeps)):
        if number in parts:
            part(lab, args.repeat)
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--dll")
    p.add_argument("--host-exe")
    p.add_argument("--repeat", type=int, default=1, help="runs per row (timing: the fastest counts)")
    p.add_argument("--only", type=int, action="append", choices=range(1, 10), help="print only this part")
    args = p.parse_args()
    if labkit.inside_lab():
        sys.exit(inside(args))
    sys.exit(labkit.run_in_new_lab(__file__, sys.argv[1:], dll=args.dll, host_exe=args.host_exe))


if __name__ == "__main__":
    main()
