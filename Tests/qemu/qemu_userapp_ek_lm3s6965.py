#!/usr/bin/env python3
"""The real kavimor_ek_lm3s6965 and userapp_ek_lm3s6965 images together in QEMU's
lm3s6965evb machine: one flash image with the bootloader at 0 and the program at 0x8000,
sealed with the signature the bootloader computes (words 0 to 6 and it sum to 0).

What the host sees decides every step: the program's LED on PF0 (GPIO port F data,
read through the monitor), the bootloader's XCP answers on UART0, and the shared
parameter buffer at 0x20000000 (read through the monitor). The program never answers
XCP, so an answer always comes from the bootloader.

usage: qemu_userapp_ek_lm3s6965.py BOOTLOADER.bin PROGRAM.bin CASE   (CASE: see CASES)"""
import os
import re
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qemu_ek_lm3s6965 as board  # noqa: E402
import xcp_link  # noqa: E402

USER_BASE = 0x8000
RAM_BASE = 0x20000000
RAM_END = 0x20010000
SHARED_PARAMS_SIZE = 64
SHARED_PARAMS_ID = 0xCE42E7A2
PLACEHOLDER = 0x55AA11EE
SLOT = 0xF0
VECTORS = 60
SYSTICK_VECTOR = 15
GPIO_F_DATA_PF0 = 0x40025000 + (0x01 << 2)  # masked data address of PF0 alone
LED_TOGGLE_S = 0.5
# One CONNECT every so often while the chip resets into the bootloader.
RETRY_S = 0.1
# The address QEMU's DHCP server hands out first, as the stack keeps it in memory.
GUEST_IP = bytes([10, 0, 2, 15])
# XCP CONNECT in mode 0 behind the 4 header bytes of the TCP transport.
TCP_CONNECT = bytes([0, 0, 0, 0, 0xFF, 0x00])


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def read_word(q, addr):
    """One 32-bit word of the guest's memory or peripherals, read through the monitor."""
    start = len(q.mon_out)
    q.monitor("xp /1wx 0x%08x" % addr)
    m = re.search(rb"%08x: 0x([0-9a-f]{8})" % addr, q.mon_out[start:])
    check(m is not None, "monitor did not show 0x%08X: %r" % (addr, q.mon_out[start:]))
    return int(m.group(1), 16)


def led_changes(q, count, seconds=board.BOOT_S):
    """Waits until the LED on PF0 has changed `count` times; returns the monotonic times
    of the changes (each known to within one monitor round trip)."""
    times = []
    end = time.monotonic() + seconds
    last = read_word(q, GPIO_F_DATA_PF0) & 1
    while len(times) < count:
        check(time.monotonic() < end, "the LED changed %d times, not %d" % (len(times), count))
        now = read_word(q, GPIO_F_DATA_PF0) & 1
        if now != last:
            times.append(time.monotonic())
            last = now
        time.sleep(0.02)
    return times


def start_both(boot, prog, workdir, tcp_forward=None):
    """QEMU with both images and the select button released before the start decision, so
    that the bootloader starts the program when its window closes. `tcp_forward`: a port
    on 127.0.0.1 that QEMU's user network forwards to the guest's TCP port 1000."""
    for _ in range(5):
        q = board.Qemu(workdir, board.flash_image(boot, xcp_link.signed(prog)), tcp_forward=tcp_forward)
        t0 = time.monotonic()
        if q.start(release_select=True):
            return q, t0
        q.stop()  # the monitor was too slow to be sure of the release: run again
    raise AssertionError("the monitor never released the button early enough: machine too busy")


def connect_until_answer(q, seconds=board.BOOT_S):
    """Sends CONNECT again and again, as a host does, until an answer arrives."""
    link = xcp_link.XcpLink(q.read, q.write)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            return link.connect(timeout=RETRY_S)
        except xcp_link.XcpError:
            pass
    raise AssertionError("no answer to CONNECT within %d s" % seconds)


def symbols():
    nm = subprocess.run(["arm-none-eabi-nm", PROG_PATH[:-4] + ".elf"], capture_output=True, text=True,
                        check=True).stdout
    return {p[2]: int(p[0], 16) for p in (line.split() for line in nm.splitlines()) if len(p) == 3}


def tcp_connect_until_answer(port, seconds=2 * board.BOOT_S, attempt_s=10.0):
    """XCP CONNECT over TCP as a host sends it: repeated every RETRY_S until a response
    arrives; a connection that stays silent for `attempt_s` or is closed is given up for a
    new one (the one the program had is gone with its reset). Each image serves one TCP
    connection and answers a SYN only once it knows the host's Ethernet address, so a
    connection is given time for QEMU's own SYN retries. Returns the response bytes."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=attempt_s) as sock:
                sock.settimeout(RETRY_S)
                attempt_end = min(end, time.monotonic() + attempt_s)
                while time.monotonic() < attempt_end:
                    sock.sendall(TCP_CONNECT)
                    try:
                        data = sock.recv(256)
                    except socket.timeout:
                        continue
                    if not data:
                        break  # closed from the other side
                    return data
        except OSError:
            time.sleep(RETRY_S)
    raise AssertionError("no answer to CONNECT over TCP within %d s" % seconds)


def case_image_layout(boot, prog, workdir):
    """The program as linked: at 0x8000 within 0x8000-0x3FFFF, its 60-entry vector table
    (stack end, reset entry, SysTick handler, every other vector the unused handler), the
    placeholder right behind it and nowhere else, and below 0x20000040 nothing but the
    shared parameter buffer, which start-up neither loads nor clears."""
    elf = PROG_PATH[:-4] + ".elf"
    sym = symbols()
    check(USER_BASE + len(prog) <= 0x40000, "image fits 0x8000-0x3FFFF: %d bytes" % len(prog))
    check(sym["vectors"] == USER_BASE, "vector table at the link base")
    words = [int.from_bytes(prog[4 * i:4 * i + 4], "little") for i in range(len(prog) // 4)]
    check(words[0] == sym["__stack_top__"] == RAM_END, "initial stack pointer: end of RAM")
    check(words[1] == sym["reset_handler"] | 1, "reset vector: reset_handler in Thumb state")
    check(words[SYSTICK_VECTOR] == sym["TimerISRHandler"] | 1, "SysTick vector: TimerISRHandler")
    others = [w for i, w in enumerate(words[2:VECTORS], 2) if i != SYSTICK_VECTOR]
    check(all(w == sym["UnusedISR"] | 1 for w in others), "every other vector: UnusedISR")
    check(words[SLOT // 4] == PLACEHOLDER, "placeholder at base + 0xF0")
    check(words.count(PLACEHOLDER) == 1, "the placeholder stands only in its slot")
    check(sym["sharedParamsBuffer"] == RAM_BASE, "shared parameter buffer at 0x20000000")
    low = [n for n, a in sym.items() if RAM_BASE <= a < RAM_BASE + SHARED_PARAMS_SIZE
           and n not in ("sharedParamsBuffer", "__noinit_start__")]
    check(not low, "only the shared parameter buffer below 0x20000040: %s" % low)
    hdr = subprocess.run(["arm-none-eabi-objdump", "-h", elf], capture_output=True, text=True, check=True).stdout
    lines = hdr.splitlines()
    for i, line in enumerate(lines):
        f = line.split()
        if len(f) == 7 and f[0].isdigit():
            name, size, vma, flags = f[1], int(f[2], 16), int(f[3], 16), lines[i + 1]
            if RAM_BASE <= vma < RAM_END and size > 0 and "ALLOC" in flags:
                if name == ".noinit":
                    check(vma == RAM_BASE and size == SHARED_PARAMS_SIZE, ".noinit is the 64-byte buffer")
                    check("LOAD" not in flags, ".noinit is not loaded from the image: %s" % flags.strip())
                else:
                    check(vma >= RAM_BASE + SHARED_PARAMS_SIZE, "%s starts at 0x%08X, below 0x20000040" % (name, vma))
    for start in ("__data_start__", "__bss_start__"):
        check(sym[start] >= RAM_BASE + SHARED_PARAMS_SIZE, "%s behind the buffer" % start)


def case_starts_program(boot, prog, workdir):
    """(1) The bootloader starts the program when its window closes: the LED first changes
    some 500 ms after the start of the program, then every 500 ms; the shared parameter
    buffer is valid with parameter 0 cleared; nothing comes back on UART0."""
    q, t0 = start_both(boot, prog, workdir)
    try:
        changes = led_changes(q, 3)
        check(changes[0] - t0 >= (board.WINDOW_S + LED_TOGGLE_S) * 0.8,
              "first LED change %.2f s after the start, before window and blink time" % (changes[0] - t0))
        for a, b in zip(changes, changes[1:]):
            check(b - a >= LED_TOGGLE_S * 0.8, "LED changes %.2f s apart" % (b - a))
        check(read_word(q, RAM_BASE) == SHARED_PARAMS_ID, "shared parameter buffer set up")
        check(read_word(q, RAM_BASE + 4) & 0xFF == 0, "shared parameter 0 is 0")
        # The program never transmits: a GET_STATUS, which is no activation request, gets
        # no answer, and the LED goes on blinking.
        before = len(q.received)
        q.write(bytes([0x01, 0xFD]))
        led_changes(q, 1)
        q.collect(0.1)
        check(len(q.received) == before, "the program sent %r" % q.received[before:])
    finally:
        q.stop()


def case_serial_activation(boot, prog, workdir):
    """(2) With the program running, CONNECT on UART0 makes it reset the chip; the
    bootloader answers the repeated CONNECT in its window. A serial request leaves shared
    parameter 0 at 0 (no early network start)."""
    q, _ = start_both(boot, prog, workdir)
    try:
        led_changes(q, 2)
        # A GET_STATUS frame is not an activation request: the program keeps blinking.
        q.write(bytes([0x01, 0xFD]))
        led_changes(q, 1)
        check(connect_until_answer(q) == board.CONNECT_RESPONSE, "the bootloader's CONNECT answer")
        check(read_word(q, RAM_BASE + 4) & 0xFF == 0, "shared parameter 0 stays 0")
        # Connected, the bootloader stays: it answers again well after its window.
        time.sleep(board.WINDOW_S * 2)
        link = xcp_link.XcpLink(q.read, q.write)
        check(link.connect() == board.CONNECT_RESPONSE, "the bootloader stays connected")
        check(link.checksum(USER_BASE, 4) == sum(prog[:4]) & 0xFF, "the bootloader reads the program's flash")
    finally:
        q.stop()


def case_tcp_activation(boot, prog, workdir):
    """(3) With QEMU's user network: the program takes its address by DHCP; a CONNECT on
    TCP port 1000 makes it set shared parameter 0 and reset; the bootloader starts its
    network at once, takes its address and answers the repeated CONNECT with counter 1."""
    port = board.free_port()
    q, _ = start_both(boot, prog, workdir, tcp_forward=port)
    hostaddr = symbols()["uip_hostaddr"]
    try:
        led_changes(q, 1)
        check(xcp_link.wait_for(lambda: read_word(q, hostaddr).to_bytes(4, "little") == GUEST_IP, board.BOOT_S, 0.05),
              "the program holds %s from DHCP" % ".".join(map(str, GUEST_IP)))
        res = tcp_connect_until_answer(port)
        check(len(res) >= 5 and res[:4] == (1).to_bytes(4, "little"), "counter 1 first: %s" % res.hex(" "))
        check(res[4] == 0xFF, "a positive CONNECT answer from the bootloader: %s" % res.hex(" "))
        check(read_word(q, RAM_BASE + 4) & 0xFF == 1, "shared parameter 0 is 1: the program asked for the network")
    finally:
        q.stop()


CASES = {
    "image_layout": case_image_layout,
    "starts_program": case_starts_program,
    "serial_activation": case_serial_activation,
    "tcp_activation": case_tcp_activation,
}

PROG_PATH = ""


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    global PROG_PATH
    PROG_PATH = sys.argv[2]
    with open(sys.argv[1], "rb") as f:
        boot = f.read()
    with open(PROG_PATH, "rb") as f:
        prog = f.read()
    return xcp_link.run_case("qemu_userapp_ek_lm3s6965_", CASES[sys.argv[3]], boot, prog)


if __name__ == "__main__":
    sys.exit(main())
