#!/usr/bin/env python3
"""The STM32 demo programs on their real images in kavimor_emu, with their bootloaders.

round_trip: a flash holding only the bootloader takes the program's S-record through a
complete XCP update (over the USART, or USB on the USB boards); the bootloader starts the
program; the program blinks its LED every 500 ms of emulated time; a host's CONNECT on the
USART, repeated until answered, makes the program reset into the bootloader, which answers
it in its window. On CAN boards the bootloader then starts the program again (PROGRAM_RESET)
and the same happens over CAN. The Olimexino-STM32 and STM32-H103 programs listen to nothing:
there the round trip ends with the blinking program.
alone (a program without a bootloader of its own): the program started at its vectors
blinks its LED, leaves a packet that is not a CONNECT alone, and resets on each CONNECT
(over the USART, then over CAN).

The emulator's record (--record) gives the LED's changes, the program's starts and the
system resets in emulated time; the waits on it are bounds that only a fault reaches. The
runs are paced (emulated time never ahead of the host's clock), so that a CONNECT repeated
every 100 ms of the host's time always falls into the bootloader's 500 ms window.

usage: emu_stm32_prog.py KAVIMOR_EMU BOARD CASE FIRMWARE_DIR   (BOARD: see BOARDS)"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "qemu"))
sys.path.insert(0, os.path.join(HERE, "..", "board_stm32"))
import board_stm32  # noqa: E402
import xcp_link  # noqa: E402

LED_TOGGLE_US = 500000
# The HAL tick counts whole milliseconds from its first SysTick interrupt: a change comes 500
# ms after the last one, or at most a tick later; a pass of the main loop and the record's
# time stamps (taken per translated block of code) add a few microseconds either way.
TICK_US = 1000
SLACK_US = 200
WAIT_S = 240          # bound for anything the emulator is waited on for (a loaded machine runs it slowly)
BLINKS = 4            # LED changes checked in each run of the program
CONNECT = bytes([2, 0xFF, 0x00])
GET_STATUS = bytes([1, 0xFD])

PLACEHOLDER = (0x55AA11EE).to_bytes(4, "little")
UART, CAN, USB = "uart", "can", "usb"

# board: (case, user program base, the LED level that lights it, the bootloader's transport
# for the update, the transports the program takes a CONNECT on)
BOARDS = {
    "stm32f091": ("round_trip", 0x08002800, 1, UART, (UART, CAN)),
    "stm32f051": ("round_trip", 0x08002000, 1, UART, (UART,)),
    "nucleo_stm32f103rb": ("round_trip", 0x08002000, 1, UART, (UART,)),
    "olimex_stm32p103": ("round_trip", 0x08006000, 0, UART, (UART, CAN)),
    "stm32f207": ("round_trip", 0x08008000, 1, UART, (UART, CAN)),
    "stm32l476": ("round_trip", 0x08002800, 1, UART, (UART, CAN)),
    "stm32g071": ("round_trip", 0x08002000, 1, UART, (UART,)),
    "olimex_stm32e407": ("round_trip", 0x08008000, 0, UART, (UART, CAN)),
    "olimex_stm32p405": ("round_trip", 0x08008000, 0, USB, (UART, CAN)),
    "stm32f746": ("round_trip", 0x08008000, 1, USB, (UART, CAN)),
    "olimexino_stm32": ("round_trip", 0x08008000, 1, USB, ()),
    "olimex_stm32h103": ("round_trip", 0x08004000, 0, USB, ()),
    "nucleo_stm32f303k8": ("alone", 0x08002000, 1, None, (UART, CAN)),
}
EMU = FIRMWARE = None


def check(cond, what):
    if not cond:
        raise AssertionError(what)


class Run:
    """One emulator run with the record in a file and an XCP master on each of `transports`
    (the UART's and the USB link's pseudo-terminals, the UDP CAN channel): self.xcp[transport],
    and self.send[transport](frame) for raw frames."""

    def __init__(self, workdir, board, args, transports):
        self.record = os.path.join(workdir, "record")
        cmd = [EMU, "--board", board, "--run-user", "--record", self.record] + list(args)
        links = {t: os.path.join(workdir, t) for t in transports if t != CAN}
        for t, link in links.items():
            cmd += ["--rs232" if t == UART else "--usb", link]
        self.can = None
        if CAN in transports:
            self.can = board_stm32.CanStream()  # a free port pair
            cmd += ["--can", str(self.can.port)]
        self.proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     preexec_fn=xcp_link.die_with_parent)
        self.fds = {t: xcp_link.open_pty(link, self.proc) for t, link in links.items()}
        self.send = {t: (lambda fd: lambda d: os.write(fd, d))(fd) for t, fd in self.fds.items()}
        self.xcp = {t: xcp_link.XcpLink((lambda fd: lambda n: xcp_link.read_pty(fd, n, self.proc))(fd), self.send[t])
                    for t, fd in self.fds.items()}
        if self.can is not None:
            self.send[CAN] = self.can.write
            self.xcp[CAN] = xcp_link.XcpLink(self.can_read, self.can.write)

    def can_read(self, n):
        data = self.can.read(n)
        if not data and self.proc.poll() is not None:
            raise xcp_link.XcpError("the run has ended")
        return data

    def events(self):
        """The record so far: [(microseconds, what, value)]."""
        if not os.path.exists(self.record):
            return []
        with open(self.record) as f:
            lines = [line.split() for line in f if line.endswith("\n")]
        return [(int(p[0]), p[1], p[2] if len(p) > 2 else None) for p in lines]

    def wait(self, what, predicate):
        """Waits until predicate(events) holds; returns the events then."""
        found = xcp_link.wait_for(lambda: self.proc.poll() is None and predicate(self.events()), WAIT_S)
        check(found, "%s: not within %d s; the run %s; record %s" % (
            what, WAIT_S, "goes on" if self.proc.poll() is None else "ended: %r" % self.stop()[-300:],
            self.events()[-12:]))
        return self.events()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        _, err = self.proc.communicate()
        for fd in self.fds.values():
            os.close(fd)
        self.fds = {}
        if self.can is not None:
            self.can.close()
            self.can = None
        return err.decode()


def since_last(events, what):
    """The events after the last one of kind `what` (all of them when there is none)."""
    at = max([i for i, e in enumerate(events) if e[1] == what], default=-1)
    return events[at + 1:]


def last_start(events):
    starts = [e for e in events if e[1] == "start"]
    return starts[-1] if starts else None


def program_blinks(events, count):
    """True when the program started last has changed its LED `count` times since."""
    if last_start(events) is None:
        return False
    return len([e for e in since_last(events, "start") if e[1] == "led"]) >= count


def check_blinks(events, on_level):
    """The LED changes of the program started last: the first, to the lit level, 500 ms
    after the start (the HAL tick counts from HAL_Init, a moment after it); then every
    500 ms, alternating."""
    start = last_start(events)[0]
    leds = [e for e in since_last(events, "start") if e[1] == "led"]
    times = [start] + [t for t, _, _ in leds]
    for n, (t, _, level) in enumerate(leds):
        gap = times[n + 1] - times[n]
        check(LED_TOGGLE_US - SLACK_US <= gap <= LED_TOGGLE_US + TICK_US + SLACK_US,
              "LED change %d came %.3f ms after the one before (start: %d us): %s" % (n, gap / 1000.0, start, leds))
        check(int(level) == (on_level if n % 2 == 0 else 1 - on_level), "LED change %d to %s: %s" % (n, level, leds))


def count(events, what):
    return len([e for e in events if e[1] == what])


def activate(run, xcp, on_level):
    """The program runs and blinks: CONNECT on `xcp` until answered resets it, and the
    bootloader answers in its window and keeps control."""
    events = run.wait("the program started and blinking", lambda ev: program_blinks(ev, BLINKS))
    check_blinks(events, on_level)
    resets = count(events, "reset")
    check(xcp.connect(timeout=WAIT_S)[:1] == b"\xff", "the bootloader answers CONNECT")
    events = run.events()
    check(count(events, "reset") > resets, "the program reset: %s" % events[-6:])
    check(count(since_last(events, "reset"), "start") == 0, "the bootloader holds after answering: %s" % events[-6:])
    check(xcp.command([0xFD])[:1] == b"\xff", "the bootloader's session goes on (GET_STATUS)")


def signed_image(segs):
    """The program as the bootloader leaves it in flash: its segments (gaps erased) with the
    signature in the placeholder's slot. Returns (first address, bytes)."""
    first, end = segs[0][0], max(a + len(d) for a, d in segs)
    image = bytearray(b"\xff" * (end - first))
    for a, d in segs:
        image[a - first:a - first + len(d)] = d
    slot = bytes(image).find(PLACEHOLDER)
    check(slot > 0 and slot % 4 == 0, "the placeholder stands in the image")
    return first, xcp_link.signed(bytes(image), slot)


def case_round_trip(workdir, board, base, on_level, update, listens):
    boot = os.path.join(FIRMWARE, "Target/Demo/%s/Boot/kavimor_%s.elf" % (board, board))
    srec = os.path.join(FIRMWARE, "Target/Demo/%s/Prog/userapp_%s.srec" % (board, board))
    segs = xcp_link.read_srec(srec)
    entry = "0x%08X" % int.from_bytes(segs[0][1][4:8], "little")
    first, image = signed_image(segs)
    check(first == base, "the program is linked at the bootloader's user program base")
    flash = os.path.join(workdir, "flash.bin")
    run = Run(workdir, board, ["--image", boot, "--flash", flash], {update} | set(listens))
    try:
        # Only the bootloader: it waits for a host. The update ends with PROGRAM_RESET.
        xcp_link.update_and_reset(run.xcp[update], segs, chunk=61 if update == USB else 62)
        events = run.wait("the program started", lambda ev: last_start(ev) is not None)
        check(count(events, "start") == 1 and last_start(events)[2] == entry, "started at its entry: %s" % events)
        with open(flash, "rb") as fh:
            fh.seek(base - board_stm32.FLASH_BASE)
            got = fh.read(len(image))
            diff = [i for i in range(len(image)) if got[i] != image[i]]
            check(not diff, "the flash holds the program and its signature: %d bytes differ from offset 0x%X on"
                  % (len(diff), diff[0] if diff else 0))
        if not listens:
            events = run.wait("the program blinking", lambda ev: program_blinks(ev, BLINKS))
            check_blinks(events, on_level)
        for n, transport in enumerate(listens):
            if n > 0:
                # The bootloader starts the program again, for a CONNECT on the next transport.
                run.send[UART](bytes([1, 0xCF]))  # PROGRAM_RESET
                run.wait("the program started again", lambda ev: count(ev, "start") == n + 1)
            activate(run, run.xcp[transport], on_level)
    finally:
        err = run.stop()
    check("fault" not in err, "no fault: %r" % err[-300:])


def case_alone(workdir, board, base, on_level, update, listens):
    elf = os.path.join(FIRMWARE, "Target/Demo/%s/Prog/userapp_%s.elf" % (board, board))
    run = Run(workdir, board, ["--image", elf, "--start-at", "0x%08X" % base], set(listens))
    try:
        run.wait("the program blinking", lambda ev: program_blinks(ev, BLINKS))
        # Another packet leaves it running: two more changes and no reset.
        run.send[UART](GET_STATUS)
        events = run.wait("the program blinking on after GET_STATUS", lambda ev: program_blinks(ev, BLINKS + 2))
        check(count(events, "reset") == 0, "GET_STATUS left it running: %s" % events)
        check_blinks(events, on_level)
        sends = [t for t in listens for _ in range(2)]  # each transport twice
        for n, transport in enumerate(sends, 1):
            run.send[transport](CONNECT)
            run.wait("reset %d" % n, lambda ev: count(ev, "reset") == n)
            events = run.wait("started again after reset %d" % n,
                              lambda ev: program_blinks(since_last(ev, "reset"), 2))
            check_blinks(since_last(events, "reset"), on_level)
        check(count(run.events(), "reset") == len(sends), "one reset per CONNECT: %s" % run.events())
    finally:
        err = run.stop()
    check("fault" not in err, "no fault: %r" % err[-300:])


CASES = {"round_trip": case_round_trip, "alone": case_alone}


def main():
    global EMU, FIRMWARE
    if len(sys.argv) != 5 or sys.argv[2] not in BOARDS or sys.argv[3] != BOARDS[sys.argv[2]][0]:
        print(__doc__, file=sys.stderr)
        return 2
    EMU, board, case, FIRMWARE = sys.argv[1:]
    return xcp_link.run_case("emu_stm32_prog_", lambda workdir: CASES[case](workdir, board, *BOARDS[board][1:]))


if __name__ == "__main__":
    sys.exit(main())
