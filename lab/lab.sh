#!/bin/bash
# Network lab of emulated print-server adapters, built from Linux network namespaces.
#
#   lab.sh run [--id ID] [--no-wine] -- CMD [ARGS...]
#       Builds a lab, runs CMD with LAB_DIR (and LAB_SH) in its environment, removes the lab
#       whatever happens (normal end, error, INT, TERM), and exits with CMD's status.
#   lab.sh up [--id ID] [--no-wine] [--fleet NAME] [--cli PATH]
#       Builds a lab and leaves it running; prints LAB_DIR=... With --fleet (demo: the adapters
#       of scripts/demo.sh; standard: those of the end-to-end tests) the emulators get that
#       fleet, and it also prints the adapters, the command that runs cvnt.exe (--cli, default
#       the build's) inside the lab and the one that takes the lab down.
#   lab.sh down LAB_DIR                  Removes a lab built by "up" (also a half-built one).
#   lab.sh wine LAB_DIR PROGRAM [ARGS]   Runs a Windows program in the lab host namespace,
#                                        with the lab's own prefix and wineserver.
#   lab.sh exec LAB_DIR NODE CMD [ARGS]  Runs a command in a lab namespace
#                                        (NODE: host router switch emu-a emu-b emu-r).
#
# Layout (every name carries the run id, so labs can run side by side):
#
#   host ns ── ha ── bridge A (10.231.1.0/24) ── emu-a ns (adapters)
#          └── hb ── bridge B (10.231.2.0/24) ── emu-b ns (adapters)
#                                             └─ router ns ── bridge R (172.31.228.0/22) ── emu-r ns
#
# The bridges live in a switch namespace of their own: the default namespace gets no interface,
# no route and no bridge. The host namespace has no default route, so a send to
# 255.255.255.255 fails there instead of leaving; it reaches the remote subnet only through
# the router, which forwards directed broadcasts (bc_forwarding).
set -euo pipefail

LAB_SH=$(readlink -f "${BASH_SOURCE[0]}")
LAB_HOME=$(dirname "$LAB_SH")
PY=/usr/bin/python3
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
LAB_ROOT=${CVNT_LAB_ROOT:-/tmp}
# A prepared Wine prefix that labs copy. It is made on first use, inside a namespace of its own,
# and its wineserver runs only while it is being made.
# shellcheck disable=SC1091
. "$LAB_HOME/../scripts/cache-root.sh"
WINE_TEMPLATE=${CVNT_LAB_WINE_TEMPLATE:-$(cvnt_cache_root)/lab-wineprefix}

# Addressing of the lab's own links. They exist only inside the lab's namespaces.
SUBNET_A=10.231.1.0;   MASK_A=255.255.255.0; PFX_A=24; HOST_A=10.231.1.1; EMU_A=10.231.1.250
SUBNET_B=10.231.2.0;   MASK_B=255.255.255.0; PFX_B=24; HOST_B=10.231.2.1; EMU_B=10.231.2.250
ROUTER_B=10.231.2.254
SUBNET_R=172.31.228.0; MASK_R=255.255.252.0; PFX_R=22; ROUTER_R=172.31.231.254; EMU_R=172.31.231.250

die() { echo "lab.sh: $*" >&2; exit 1; }
log() { [ -n "${LAB_QUIET:-}" ] || echo "lab.sh: $*" >&2; }

need_root() { [ "$(id -u)" = 0 ] || die "must run as root"; }

netns_inode() { stat -L -c %i "$1" 2>/dev/null; }
# The namespace lab.sh was started in when it built the lab (the machine's own, towards the real
# network), and init's where it can be read (a container or VM may hide it).
default_netns_inode() { netns_inode /proc/1/ns/net || echo "${OUTER_NETNS_INODE:-}"; }
is_outer_netns() { # inode
    [ "$1" = "${OUTER_NETNS_INODE:-}" ] || [ "$1" = "$(netns_inode /proc/1/ns/net || echo none)" ]
}

# Names derived from the run id.
set_names() {
    ID=$1
    LAB_DIR=${LAB_DIR:-$LAB_ROOT/cvnt-lab.$ID}
    NS_HOST=cvnt-$ID-host; NS_SWITCH=cvnt-$ID-switch; NS_ROUTER=cvnt-$ID-router
    NS_EMU_A=cvnt-$ID-emu-a; NS_EMU_B=cvnt-$ID-emu-b; NS_EMU_R=cvnt-$ID-emu-r
    NS_BOOT=cvnt-$ID-boot
    BR_A=bra$ID; BR_B=brb$ID; BR_R=brr$ID
    IF_HA=ha$ID; IF_HB=hb$ID; IF_RB=rb$ID; IF_RR=rr$ID
    IF_EA=ea$ID; IF_EB=eb$ID; IF_ER=er$ID
    WINEPREFIX_LAB=$LAB_DIR/wineprefix
    HOSTS_DIR=/etc/netns/$NS_HOST
}

node_ns() {
    case "$1" in
        host) echo "$NS_HOST" ;; router) echo "$NS_ROUTER" ;; switch) echo "$NS_SWITCH" ;;
        emu-a) echo "$NS_EMU_A" ;; emu-b) echo "$NS_EMU_B" ;; emu-r) echo "$NS_EMU_R" ;;
        *) die "unknown node '$1'" ;;
    esac
}

# Per-namespace sysctl: /proc/sys/net shows the namespace of the process that reads it.
ns_sysctl() { # ns key value
    ip netns exec "$1" sh -c "echo $3 > /proc/sys/$(echo "$2" | tr . /)"
}

new_ns() {
    ip netns add "$1"
    echo "$1" >>"$LAB_DIR/namespaces"
    ip -n "$1" link set lo up
    ns_sysctl "$1" net.ipv6.conf.all.disable_ipv6 1
    ns_sysctl "$1" net.ipv6.conf.default.disable_ipv6 1
}

# veth from a node namespace to a bridge of the switch namespace.
attach() { # node-ns ifname bridge address/prefix
    ip -n "$NS_SWITCH" link add "s$2" type veth peer name "$2" netns "$1"
    ip -n "$NS_SWITCH" link set "s$2" master "$3" up
    ip -n "$1" addr add "$4" dev "$2"
    ip -n "$1" link set "$2" up
}

# Wine keeps each server's socket in a directory named by the file "wineserver" of the prefix
# (a fresh one under /tmp when the file is missing), in "server-<device>-<inode of prefix>".
WINE_ENV=(env TMPDIR=/tmp WINEDEBUG=-all)
wine_tmp_dir() { # prefix
    local name
    name=$(cat "$1/wineserver" 2>/dev/null) || return 1
    case "$name" in ""|*/*|.*) return 1 ;; esac
    echo "/tmp/$name"
}
wine_server_dir() { # prefix
    local tmp
    tmp=$(wine_tmp_dir "$1") || return 1
    printf '%s/server-%x-%x' "$tmp" "$(stat -c %d "$1")" "$(stat -c %i "$1")"
}

# The host namespace's own name service: "ip netns exec" binds each file of /etc/netns/NS over
# the one of /etc, so every program of the host namespace (the Wine programs included) reads
# the lab's hosts file and looks names up in it alone, never at a name server of the machine.
# Tests add their names to the file (its path is in lab.json) and take them out again.
write_name_service() {
    mkdir -p "$HOSTS_DIR"
    echo "$HOSTS_DIR" >"$LAB_DIR/name-service"
    cat >"$HOSTS_DIR/hosts" <<EOF
127.0.0.1 localhost
$HOST_A cvnt-lab-host
$ROUTER_B cvnt-lab-router
$EMU_A cvnt-lab-emu-a
$EMU_B cvnt-lab-emu-b
$EMU_R cvnt-lab-emu-r
EOF
    if [ -f /etc/nsswitch.conf ]; then
        sed 's/^hosts:.*/hosts: files/' /etc/nsswitch.conf >"$HOSTS_DIR/nsswitch.conf"
        grep -q '^hosts:' "$HOSTS_DIR/nsswitch.conf" || echo "hosts: files" >>"$HOSTS_DIR/nsswitch.conf"
    fi
    # Should anything ask a name server all the same, it asks the namespace's own loopback.
    if [ -e /etc/resolv.conf ]; then echo "nameserver 127.0.0.1" >"$HOSTS_DIR/resolv.conf"; fi
}

# Starts a wineserver for prefix $2 inside namespace $1 and checks that it really runs there.
start_wineserver() { # ns prefix pidfile
    local ns=$1 prefix=$2 pidfile=$3 pid i dir
    ip netns exec "$ns" "${WINE_ENV[@]}" WINEPREFIX="$prefix" "$WINESERVER" -f -p \
        </dev/null >/dev/null 2>&1 &
    pid=$!
    echo "$pid" >"$pidfile"
    for i in $(seq 100); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$WINESERVER" ] && break
        kill -0 "$pid" 2>/dev/null || die "wineserver did not start"
        sleep 0.05
    done
    [ "$(netns_inode "/proc/$pid/ns/net")" = "$(netns_inode "/run/netns/$ns")" ] \
        || die "wineserver $pid is not inside $ns"
    ! is_outer_netns "$(netns_inode "/proc/$pid/ns/net")" \
        || die "wineserver $pid runs in the default namespace"
    for i in $(seq 200); do
        dir=$(wine_server_dir "$prefix") && [ -S "$dir/socket" ] && return 0
        kill -0 "$pid" 2>/dev/null || die "wineserver of $prefix exited"
        sleep 0.05
    done
    die "wineserver of $prefix has no socket"
}

stop_wineserver() { # prefix pidfile
    local prefix=$1 pidfile=$2 pid i tmp
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    "${WINE_ENV[@]}" WINEPREFIX="$prefix" "$WINESERVER" -k >/dev/null 2>&1 || true
    for i in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$WINESERVER" ]; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
    # The lab's prefix got a server directory of its own (see below): remove it whole.
    if tmp=$(wine_tmp_dir "$prefix"); then
        rm -rf "$tmp"
        rm -f "$prefix/wineserver"
    fi
}

# The prepared prefix, made once and then only copied. Made inside a namespace with nothing but
# lo, so that nothing its first start does can reach a network.
ensure_wine_template() {
    [ -d "$WINE_TEMPLATE/drive_c" ] && return 0
    mkdir -p "$(dirname "$WINE_TEMPLATE")"
    exec 9>"$WINE_TEMPLATE.lock"
    flock 9
    if [ ! -d "$WINE_TEMPLATE/drive_c" ]; then
        local tmp=$WINE_TEMPLATE.tmp.$ID
        echo "$tmp" >"$LAB_DIR/template-tmp"
        rm -rf "$tmp"
        log "preparing the Wine prefix $WINE_TEMPLATE (once)"
        new_ns "$NS_BOOT"
        mkdir -p "$tmp"
        start_wineserver "$NS_BOOT" "$tmp" "$LAB_DIR/pids/boot-wineserver"
        ip netns exec "$NS_BOOT" "${WINE_ENV[@]}" WINEPREFIX="$tmp" "$WINE" wineboot -i \
            </dev/null >/dev/null 2>&1
        stop_wineserver "$tmp" "$LAB_DIR/pids/boot-wineserver"
        ip netns del "$NS_BOOT"
        [ -d "$tmp/drive_c" ] || die "wineboot did not make a prefix"
        rm -rf "$WINE_TEMPLATE"
        mv "$tmp" "$WINE_TEMPLATE"
        rm -f "$LAB_DIR/template-tmp"
    fi
    flock -u 9
    exec 9>&-
}

start_emulator() { # name ns ifname base/prefix
    local name=$1 ns=$2 ifname=$3 base=$4 pid i
    ip netns exec "$ns" "$PY" "$LAB_HOME/emulator/adapter_emulator.py" \
        --name "$name" --interface "$ifname" --base "$base" --netns "$ns" \
        --outer-netns-inode "$OUTER_NETNS_INODE" \
        --control "$LAB_DIR/emu-$name.sock" --state "$LAB_DIR/emu-$name.state.json" \
        </dev/null >>"$LAB_DIR/emu-$name.log" 2>&1 &
    pid=$!
    echo "$pid" >"$LAB_DIR/pids/emu-$name"
    for i in $(seq 200); do
        [ -S "$LAB_DIR/emu-$name.sock" ] && return 0
        kill -0 "$pid" 2>/dev/null || { cat "$LAB_DIR/emu-$name.log" >&2; die "emulator $name exited"; }
        sleep 0.05
    done
    die "emulator $name did not come up"
}

write_description() {
    local host_ino
    host_ino=$(netns_inode "/run/netns/$NS_HOST")
    cat >"$LAB_DIR/lab.env" <<EOF
LAB_ID=$ID
NS_HOST=$NS_HOST
NS_HOST_INODE=$host_ino
OUTER_NETNS_INODE=$OUTER_NETNS_INODE
WINEPREFIX_LAB=$WINEPREFIX_LAB
WINE_ENABLED=$WITH_WINE
EOF
    cat >"$LAB_DIR/lab.json" <<EOF
{
  "id": "$ID",
  "dir": "$LAB_DIR",
  "lab_sh": "$LAB_SH",
  "outer_netns_inode": $OUTER_NETNS_INODE,
  "wine": $([ "$WITH_WINE" = 1 ] && echo true || echo false),
  "namespaces": {"host": "$NS_HOST", "switch": "$NS_SWITCH", "router": "$NS_ROUTER",
                 "emu-a": "$NS_EMU_A", "emu-b": "$NS_EMU_B", "emu-r": "$NS_EMU_R"},
  "host": {"interfaces": {"$IF_HA": "$HOST_A", "$IF_HB": "$HOST_B"}, "hosts_file": "$HOSTS_DIR/hosts"},
  "router": {"b": "$ROUTER_B", "r": "$ROUTER_R"},
  "emulators": {
    "a": {"node": "emu-a", "interface": "$IF_EA", "base": "$EMU_A", "subnet": "$SUBNET_A",
          "mask": "$MASK_A", "prefix": $PFX_A, "broadcast": "10.231.1.255", "local": true,
          "control": "$LAB_DIR/emu-a.sock", "state": "$LAB_DIR/emu-a.state.json"},
    "b": {"node": "emu-b", "interface": "$IF_EB", "base": "$EMU_B", "subnet": "$SUBNET_B",
          "mask": "$MASK_B", "prefix": $PFX_B, "broadcast": "10.231.2.255", "local": true,
          "control": "$LAB_DIR/emu-b.sock", "state": "$LAB_DIR/emu-b.state.json"},
    "r": {"node": "emu-r", "interface": "$IF_ER", "base": "$EMU_R", "subnet": "$SUBNET_R",
          "mask": "$MASK_R", "prefix": $PFX_R, "broadcast": "172.31.231.255", "local": false,
          "control": "$LAB_DIR/emu-r.sock", "state": "$LAB_DIR/emu-r.state.json"}
  }
}
EOF
}

build_lab() {
    need_root
    mkdir "$LAB_DIR" 2>/dev/null || die "$LAB_DIR exists already (id in use?)"
    mkdir "$LAB_DIR/pids" "$LAB_DIR/configs"
    : >"$LAB_DIR/namespaces"
    echo $$ >"$LAB_DIR/owner"
    OUTER_NETNS_INODE=$(netns_inode /proc/self/ns/net)
    echo "$OUTER_NETNS_INODE" >"$LAB_DIR/outer-netns"
    for ns in $(ip netns list 2>/dev/null | awk '{print $1}'); do
        case "$ns" in cvnt-$ID-*) die "namespace $ns exists already" ;; esac
    done

    for ns in "$NS_SWITCH" "$NS_HOST" "$NS_ROUTER" "$NS_EMU_A" "$NS_EMU_B" "$NS_EMU_R"; do
        new_ns "$ns"
    done
    for br in "$BR_A" "$BR_B" "$BR_R"; do
        ip -n "$NS_SWITCH" link add "$br" type bridge
        ip -n "$NS_SWITCH" link set "$br" up
    done
    attach "$NS_HOST" "$IF_HA" "$BR_A" "$HOST_A/$PFX_A"
    attach "$NS_HOST" "$IF_HB" "$BR_B" "$HOST_B/$PFX_B"
    attach "$NS_ROUTER" "$IF_RB" "$BR_B" "$ROUTER_B/$PFX_B"
    attach "$NS_ROUTER" "$IF_RR" "$BR_R" "$ROUTER_R/$PFX_R"
    attach "$NS_EMU_A" "$IF_EA" "$BR_A" "$EMU_A/$PFX_A"
    attach "$NS_EMU_B" "$IF_EB" "$BR_B" "$EMU_B/$PFX_B"
    attach "$NS_EMU_R" "$IF_ER" "$BR_R" "$EMU_R/$PFX_R"

    # Only the remote subnet is routed from the host; there is no default route.
    ip -n "$NS_HOST" route add "$SUBNET_R/$PFX_R" via "$ROUTER_B"
    ip -n "$NS_EMU_R" route add 10.231.0.0/16 via "$ROUTER_R"

    write_name_service

    ns_sysctl "$NS_ROUTER" net.ipv4.ip_forward 1
    for conf in all default "$IF_RB" "$IF_RR"; do
        ns_sysctl "$NS_ROUTER" "net.ipv4.conf.$conf.bc_forwarding" 1
        ns_sysctl "$NS_ROUTER" "net.ipv4.conf.$conf.rp_filter" 0
    done
    # Emulators move adapter addresses; the base address stays primary, but keep secondaries
    # alive should a primary ever go.
    for pair in "$NS_EMU_A:$IF_EA" "$NS_EMU_B:$IF_EB" "$NS_EMU_R:$IF_ER"; do
        for conf in all default "${pair#*:}"; do
            ns_sysctl "${pair%%:*}" "net.ipv4.conf.$conf.promote_secondaries" 1
        done
    done
    # Static neighbours along the paths of the lab's bursts (emulators and router towards the
    # host, the host towards the router): a burst of a thousand replies towards a neighbour not
    # resolved yet (the entry goes once unused for a minute on a busy machine) would wait for
    # the answer to one ARP request, or a second after a lost one, and arrive after the pass.
    mac_of() { ip netns exec "$1" cat "/sys/class/net/$2/address"; }
    ip -n "$NS_ROUTER" neigh replace "$HOST_B" lladdr "$(mac_of "$NS_HOST" "$IF_HB")" dev "$IF_RB" nud permanent
    ip -n "$NS_HOST" neigh replace "$ROUTER_B" lladdr "$(mac_of "$NS_ROUTER" "$IF_RB")" dev "$IF_HB" nud permanent
    ip -n "$NS_EMU_R" neigh replace "$ROUTER_R" lladdr "$(mac_of "$NS_ROUTER" "$IF_RR")" dev "$IF_ER" nud permanent
    ip -n "$NS_EMU_A" neigh replace "$HOST_A" lladdr "$(mac_of "$NS_HOST" "$IF_HA")" dev "$IF_EA" nud permanent
    ip -n "$NS_EMU_B" neigh replace "$HOST_B" lladdr "$(mac_of "$NS_HOST" "$IF_HB")" dev "$IF_EB" nud permanent

    start_emulator a "$NS_EMU_A" "$IF_EA" "$EMU_A/$PFX_A"
    start_emulator b "$NS_EMU_B" "$IF_EB" "$EMU_B/$PFX_B"
    start_emulator r "$NS_EMU_R" "$IF_ER" "$EMU_R/$PFX_R"

    if [ "$WITH_WINE" = 1 ]; then
        ensure_wine_template
        cp -a "$WINE_TEMPLATE" "$WINEPREFIX_LAB"
        # Without this file the lab's server makes a directory of its own under /tmp, which the
        # lab removes with it.
        rm -f "$WINEPREFIX_LAB/wineserver"
        start_wineserver "$NS_HOST" "$WINEPREFIX_LAB" "$LAB_DIR/pids/wineserver"
        write_description
        NS_HOST_INODE=$(netns_inode "/run/netns/$NS_HOST")
        ( guard_and_run wineboot ) </dev/null >/dev/null 2>&1 || die "wineboot failed in $NS_HOST"
    fi
    write_description
    log "lab $ID is up: $LAB_DIR"
}

proc_start() { # pid -> its start time (field 22 of /proc/pid/stat), to tell a reused pid
    sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20
}

kill_pid_in_lab() { # pid  (only if it still lives in one of the lab's namespaces)
    local pid=$1 ino ns
    ino=$(netns_inode "/proc/$pid/ns/net") || return 0
    while read -r ns; do
        [ -n "$ns" ] || continue
        if [ "$ino" = "$(netns_inode "/run/netns/$ns")" ]; then
            kill -TERM "$pid" 2>/dev/null || true
            return 0
        fi
    done <"$LAB_DIR/namespaces"
}

# On INT or TERM: stop the command (whatever it left running inside the lab goes with the lab),
# then leave, which removes the lab.
on_signal() {
    trap '' INT TERM
    if [ -n "${CHILD:-}" ]; then
        kill -TERM "$CHILD" 2>/dev/null
        wait "$CHILD" 2>/dev/null
    fi
    exit "$1"
}

destroy_lab() {
    trap '' INT TERM
    set +e
    [ -d "$LAB_DIR" ] || return 0
    local ns pid f i live
    if [ -f "$LAB_DIR/pids/wineserver" ]; then
        stop_wineserver "$WINEPREFIX_LAB" "$LAB_DIR/pids/wineserver"
    fi
    if [ -f "$LAB_DIR/pids/boot-wineserver" ] && [ -f "$LAB_DIR/template-tmp" ]; then
        stop_wineserver "$(cat "$LAB_DIR/template-tmp")" "$LAB_DIR/pids/boot-wineserver"
    fi
    for f in "$LAB_DIR"/pids/emu-*; do
        [ -f "$f" ] && kill_pid_in_lab "$(cat "$f")"
    done
    # The command of "run", should lab.sh itself have been killed without its traps.
    if [ -f "$LAB_DIR/pids/command" ]; then
        read -r pid start <"$LAB_DIR/pids/command"
        if [ -n "$start" ] && [ "$(proc_start "$pid")" = "$start" ]; then
            kill -TERM "$pid" 2>/dev/null
        fi
    fi
    # Whatever still runs inside the lab's namespaces was started by the lab.
    for i in $(seq 50); do
        live=
        while read -r ns; do
            if [ -z "$ns" ] || [ ! -e "/run/netns/$ns" ]; then continue; fi
            for pid in $(ip netns pids "$ns" 2>/dev/null); do
                live=1
                if [ "$i" -lt 30 ]; then kill -TERM "$pid" 2>/dev/null; else kill -KILL "$pid" 2>/dev/null; fi
            done
        done <"$LAB_DIR/namespaces"
        [ -z "$live" ] && break
        sleep 0.1
    done
    while read -r ns; do
        [ -n "$ns" ] && [ -e "/run/netns/$ns" ] && ip netns del "$ns"
    done <"$LAB_DIR/namespaces"
    if [ -f "$LAB_DIR/name-service" ]; then
        rm -rf "$(cat "$LAB_DIR/name-service")"
    fi
    if [ -f "$LAB_DIR/template-tmp" ]; then
        rm -rf "$(cat "$LAB_DIR/template-tmp")"
    fi
    rm -rf "$LAB_DIR"
    log "lab $ID removed"
}

load_lab() { # LAB_DIR
    if [ -z "${1:-}" ] || [ ! -f "$1/lab.env" ]; then die "not a lab directory: ${1:-}"; fi
    LAB_DIR=$(readlink -f "$1")
    # shellcheck disable=SC1091
    . "$LAB_DIR/lab.env"
    set_names "$LAB_ID"
}

# Runs a Wine program; refuses unless this process is inside the lab's host namespace and the
# lab's wineserver runs there too.
guard_and_run() {
    local here_ino server_pid
    here_ino=$(netns_inode /proc/self/ns/net)
    if [ "$here_ino" != "$NS_HOST_INODE" ] && [ "${1:-}" != _inside ]; then
        # Not yet inside: enter the host namespace and check again there.
        exec ip netns exec "$NS_HOST" "$LAB_SH" _guarded "$LAB_DIR" _inside "$@"
    fi
    [ "${1:-}" = _inside ] && shift
    ! is_outer_netns "$here_ino" || die "refusing to run Wine in the default network namespace"
    [ "$here_ino" = "$NS_HOST_INODE" ] || die "refusing to run Wine outside the lab host namespace"
    server_pid=$(cat "$LAB_DIR/pids/wineserver" 2>/dev/null) || die "the lab has no wineserver"
    [ "$(netns_inode "/proc/$server_pid/ns/net")" = "$NS_HOST_INODE" ] \
        || die "the lab's wineserver is not running in $NS_HOST"
    exec "${WINE_ENV[@]}" WINEPREFIX="$WINEPREFIX_LAB" "$WINE" "$@"
}

parse_build_opts() {
    WITH_WINE=1; ID=
    while [ $# -gt 0 ]; do
        case "$1" in
            --id) ID=$2; shift 2 ;;
            --no-wine) WITH_WINE=0; shift ;;
            --) shift; break ;;
            *) break ;;
        esac
    done
    REST=("$@")
    if [ -z "$ID" ]; then
        ID=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
    fi
    [[ "$ID" =~ ^[a-z0-9]{1,8}$ ]] || die "run id must be 1 to 8 lower-case letters or digits"
    unset LAB_DIR   # a new lab, even when started from inside another one
    set_names "$ID"
}

# The options of "up" beyond those of every build: a fleet for the emulators, and the cvnt.exe
# that the printed command runs.
parse_up_opts() {
    FLEET=; CLI=
    local rest=()
    while [ $# -gt 0 ]; do
        case "$1" in
            --fleet) [ $# -ge 2 ] || die "--fleet needs a name"; FLEET=$2; shift 2 ;;
            --cli) [ $# -ge 2 ] || die "--cli needs a path"; CLI=$2; shift 2 ;;
            *) rest+=("$1"); shift ;;
        esac
    done
    parse_build_opts "${rest[@]}"
    [ ${#REST[@]} -eq 0 ] || die "usage: lab.sh up [--id ID] [--no-wine] [--fleet NAME] [--cli PATH]"
    if [ -n "$CLI" ] && [ -z "$FLEET" ]; then die "--cli goes with --fleet"; fi
    if [ -n "$FLEET" ]; then
        "$PY" "$LAB_HOME/e2e/fleet.py" check "$FLEET" || exit 2
    fi
    CLI=$(readlink -m "${CLI:-$LAB_HOME/../build/win/tools/cli/cvnt.exe}")
}

# What someone trying cvnt by hand needs next: the adapters, the command that runs cvnt inside
# the lab (cvnt's own arguments follow cvnt.exe, so any of them can replace the example's) and
# the one that removes the lab.
print_guide() { # summary of the fleet
    printf '\n%s\n' "$1"
    if [ "$WITH_WINE" = 1 ]; then
        printf '\nRun cvnt inside the lab (cvnt'"'"'s arguments after cvnt.exe, as on Windows):\n'
        printf '  %q wine %q %q discover --remote %s\n' "$LAB_SH" "$LAB_DIR" "$CLI" "$SUBNET_R/$PFX_R"
        if [ ! -f "$CLI" ]; then
            printf '  (%s is not built yet: bash scripts/build.sh --programs)\n' "$CLI"
        elif [ ! -f "$(dirname "$CLI")/cvntncf.dll" ]; then
            printf '  (cvnt.exe loads cvntncf.dll from its own folder, and there is none: give --dll PATH after cvnt.exe)\n'
        fi
    else
        printf '\nThis lab has no Wine (--no-wine): cvnt cannot run in it.\n'
    fi
    printf '\nTake the lab down:\n  %q down %q\n' "$LAB_SH" "$LAB_DIR"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
    run)
        parse_build_opts "$@"
        set -- "${REST[@]}"
        [ $# -gt 0 ] || die "usage: lab.sh run [--id ID] [--no-wine] -- CMD [ARGS...]"
        trap 'destroy_lab' EXIT
        trap 'on_signal 130' INT
        trap 'on_signal 143' TERM
        build_lab
        # In the background, so that a signal interrupts the wait at once (bash runs traps only
        # between commands); stdin stays the caller's.
        LAB_DIR=$LAB_DIR LAB_SH=$LAB_SH "$@" <&0 &
        CHILD=$!
        echo "$CHILD $(proc_start "$CHILD")" >"$LAB_DIR/pids/command"
        status=0
        wait "$CHILD" || status=$?
        CHILD=
        exit "$status"
        ;;
    up)
        parse_up_opts "$@"
        trap 'destroy_lab' EXIT
        trap 'on_signal 130' INT
        trap 'on_signal 143' TERM
        build_lab
        if [ -n "$FLEET" ]; then
            summary=$("$PY" "$LAB_HOME/e2e/fleet.py" load "$LAB_DIR" "$FLEET") \
                || die "the emulators did not take the fleet $FLEET"
        fi
        trap - EXIT INT TERM
        echo "LAB_DIR=$LAB_DIR"
        [ -z "$FLEET" ] || print_guide "$summary"
        ;;
    down)
        need_root
        if [ -f "${1:-}/lab.env" ]; then
            load_lab "$1"
        elif [ -f "${1:-}/namespaces" ]; then   # a lab that failed before its description
            LAB_DIR=$(readlink -f "$1"); set_names "${LAB_DIR##*/cvnt-lab.}"
        else
            die "not a lab directory: ${1:-}"
        fi
        destroy_lab
        ;;
    wine)
        need_root
        load_lab "${1:-}"; shift
        [ "$WINE_ENABLED" = 1 ] || die "this lab was built without Wine"
        [ $# -gt 0 ] || die "usage: lab.sh wine LAB_DIR PROGRAM [ARGS...]"
        guard_and_run "$@"
        ;;
    _guarded)
        load_lab "${1:-}"; shift
        guard_and_run "$@"
        ;;
    exec)
        need_root
        load_lab "${1:-}"; shift
        ns=$(node_ns "${1:-}"); shift
        [ $# -gt 0 ] || die "usage: lab.sh exec LAB_DIR NODE CMD [ARGS...]"
        exec ip netns exec "$ns" "$@"
        ;;
    *)
        sed -n '2,27p' "$LAB_SH" | sed 's/^# \{0,1\}//' >&2
        exit 2
        ;;
esac
