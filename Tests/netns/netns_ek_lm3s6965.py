#!/usr/bin/env python3
"""The EK-LM3S6965 host build on a TAP device against real peers, inside a network
namespace of its own (documentation addresses, no route out; it goes away with the test):
a DHCP server gives the board its address, Linux answers its ARP and pings it, and a TCP
client speaking the bootloader's framing runs a whole update.

usage: netns_ek_lm3s6965.py HOST_EXECUTABLE CASE   (CASE: see CASES)
Exit 77 (skipped) when this machine cannot make a network namespace."""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "qemu"))
import xcp_link  # noqa: E402
import xcp_tcp  # noqa: E402

SKIP = 77
TAP = "kvrtap0"
HOST_IP = "192.0.2.1"
BOARD_IP = "192.0.2.10"
BOARD_MAC = "08:00:27:69:5b:45"
USER_BASE = 0x8000
FLASH_SIZE = 256 * 1024
LEASE_S = 60.0   # bound for the board to be configured and reachable
INNER = "--inside-namespace"


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def run(*cmd):
    subprocess.run(list(cmd), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class Peers:
    """Processes started inside the namespace, stopped (and reaped) in reverse order."""

    def __init__(self):
        self.procs = []

    def start(self, cmd, **kw):
        p = subprocess.Popen(cmd, preexec_fn=xcp_link.die_with_parent, **kw)
        self.procs.append(p)
        return p

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.kill()
            p.wait()


def set_up_link():
    run("ip", "link", "set", "lo", "up")
    run("ip", "tuntap", "add", "dev", TAP, "mode", "tap")
    run("ip", "addr", "add", HOST_IP + "/24", "dev", TAP)
    run("ip", "link", "set", TAP, "up")


def start_dnsmasq(peers, workdir):
    return peers.start(["dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--port=0", "--bind-interfaces",
                        "--interface=" + TAP, "--except-interface=lo",
                        "--dhcp-range=%s,%s,255.255.255.0,2m" % (BOARD_IP, BOARD_IP),
                        "--dhcp-leasefile=" + os.path.join(workdir, "dnsmasq.leases"),
                        "--pid-file=" + os.path.join(workdir, "dnsmasq.pid")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start_udhcpd(peers, workdir):
    conf = os.path.join(workdir, "udhcpd.conf")
    with open(conf, "w") as f:
        f.write("start %s\nend %s\ninterface %s\nlease_file %s\npidfile %s\nmax_leases 4\n"
                "opt subnet 255.255.255.0\nopt router %s\nopt lease 120\n"
                % (BOARD_IP, BOARD_IP, TAP, os.path.join(workdir, "udhcpd.leases"),
                   os.path.join(workdir, "udhcpd.pid"), HOST_IP))
    open(os.path.join(workdir, "udhcpd.leases"), "w").close()
    return peers.start(["udhcpd", "-f", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start_dhcpd(peers, workdir):
    conf = os.path.join(workdir, "dhcpd.conf")
    with open(conf, "w") as f:
        f.write("authoritative;\ndefault-lease-time 120;\nmax-lease-time 120;\n"
                "subnet 192.0.2.0 netmask 255.255.255.0 {\n  range %s %s;\n  option routers %s;\n}\n"
                % (BOARD_IP, BOARD_IP, HOST_IP))
    leases = os.path.join(workdir, "dhcpd.leases")
    open(leases, "w").close()
    return peers.start(["dhcpd", "-f", "-4", "-q", "-cf", conf, "-lf", leases,
                        "-pf", os.path.join(workdir, "dhcpd.pid"), TAP],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


SERVERS = {"dnsmasq": start_dnsmasq, "udhcpd": start_udhcpd, "dhcpd": start_dhcpd}


def start_board(peers, exe, workdir, args=()):
    flash = os.path.join(workdir, "flash.bin")
    board = peers.start([exe, "--flash", flash, "--tap", TAP] + list(args),
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return board, flash


def ping(count):
    """Echo replies received out of `count` requests, one a second."""
    r = subprocess.run(["ping", "-n", "-c", str(count), "-i", "0.5", "-W", "2", BOARD_IP],
                       capture_output=True, text=True)
    for line in r.stdout.splitlines():
        if " received" in line:
            return int(line.split(",")[1].split()[0])
    return 0


def await_address(board):
    """Waits until the board answers pings at its leased address."""
    end = time.monotonic() + LEASE_S
    while time.monotonic() < end:
        if board.poll() is not None:
            raise AssertionError("the board run ended: %r" % (board.communicate()[1],))
        if ping(1) == 1:
            return
    raise AssertionError("no answer at %s within %.0f s: no lease" % (BOARD_IP, LEASE_S))


def update_over_tcp(workdir):
    """CONNECT, erase, the S-record image, PROGRAM 0, PROGRAM_RESET; returns the segments and
    the entry address."""
    _, srec, entry = xcp_link.build_user_program(workdir, padding=2600)
    segs = xcp_link.read_srec(srec)
    link = xcp_tcp.XcpTcp(BOARD_IP)
    try:
        res = link.connect()
        check(res[:1] == b"\xff" and res[3] == 64, "CONNECT over TCP: %s" % res.hex(" "))
        check(link.command([0xFD])[:1] == b"\xff", "GET_STATUS")
        done = link.program_segments(segs)
        check(done == b"\xff", "PROGRAM 0 (end of programming): %s" % done.hex(" "))
        link.sock.sendall(link.header + bytes([0xCF]))  # PROGRAM_RESET: the program starts
    finally:
        link.close()
    return segs, entry


def expected_user_area(segs):
    image = bytearray(b"\xff" * (FLASH_SIZE - USER_BASE))
    for addr, data in segs:
        image[addr - USER_BASE:addr - USER_BASE + len(data)] = data
    return xcp_link.signed(bytes(image))


def case_update(exe, workdir, server, board_args=(), pin_neighbour=False):
    peers = Peers()
    try:
        set_up_link()
        SERVERS[server](peers, workdir)
        board, flash = start_board(peers, exe, workdir, board_args)
        if pin_neighbour:
            # Linux knows the board's MAC without asking, so the board has to ask for
            # Linux's: its ARP request gets Linux's answer before the pings come back.
            run("ip", "neigh", "replace", BOARD_IP, "lladdr", BOARD_MAC, "dev", TAP, "nud", "permanent")
        await_address(board)
        check(ping(4) >= 3, "pings answered")
        segs, entry = update_over_tcp(workdir)
        out, err = board.communicate(timeout=30)
        check(board.returncode == 0, "the run ends with the program started: %d %r" % (board.returncode, err))
        check(out.decode() == "user program started at 0x%08X\n" % entry, "runner output: %r" % out)
        with open(flash, "rb") as f:
            data = f.read()
        check(data[USER_BASE:] == expected_user_area(segs), "user area = image with its signature")
    except subprocess.SubprocessError as e:
        raise AssertionError(str(e))
    finally:
        peers.stop()


CASES = {
    # An erased flash: the failed start of the user program brings the network up.
    "dnsmasq_update": lambda exe, wd: case_update(exe, wd, "dnsmasq"),
    # The demo program's request in the shared parameter brings it up at once.
    "udhcpd_update": lambda exe, wd: case_update(exe, wd, "udhcpd", ["--shared-param", "1"], pin_neighbour=True),
    "dhcpd_update": lambda exe, wd: case_update(exe, wd, "dhcpd", ["--shared-param", "1"]),
}


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    if INNER not in sys.argv:
        # A fresh network namespace for this process only: nothing leaves it, and it is gone
        # (with its TAP device and routes) when the process ends.
        if subprocess.run(["unshare", "--net", "true"], capture_output=True).returncode != 0:
            print("SKIPPED: this machine cannot make a network namespace (unshare --net)")
            return SKIP
        return subprocess.run(["unshare", "--net", sys.executable] + sys.argv + [INNER]).returncode
    return xcp_link.run_case("netns_ek_lm3s6965_", CASES[sys.argv[2]], sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
