#!/usr/bin/env python3
"""Integration tests of the STM32 boards' host builds (kavimor_<board>_host): the board's real
application, core and port on the simulated chip, driven through the runner's options.

usage: board_stm32.py HOST_EXECUTABLE BOARD CASE   (BOARD: see BOARDS, CASE: see CASES)
       board_stm32.py KAVIMOR_EMU BOARD CASE IMAGE.elf   (the real image in the emulator)"""
import os
import select
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "board_ek_lm3s6965"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "usb"))
import board_ek_lm3s6965  # noqa: E402
import usb_update  # noqa: E402
import xcp_link  # noqa: E402

FLASH_BASE = 0x08000000
WINDOW_S = 0.5
PADDING = 2600  # the test program then spans several write blocks
# Bound for a run that ends on its own: in the emulator the USB boards' bootloaders wait out
# their 2.5 s backdoor window at a few tens of million instructions a second.
RUN_S = 60

# flash KB, user program base, signature offset, CAN, SD card file name[, the link that
# carries XCP where it is not the UART]
BOARDS = {
    "olimex_stm32e407": (1024, 0x08008000, 0x188, True, "userapp_olimex_stm32e407.srec"),
    "stm32f207": (512, 0x08008000, 0x184, True, "userapp_stm32f207.srec"),
    "olimex_stm32p103": (128, 0x08006000, 0xEC, True, "userapp_olimex_stm32p103.srec"),
    "stm32l476": (1024, 0x08002800, 0x188, True, None),
    "stm32f091": (256, 0x08002800, 0xC0, True, None),
    "stm32f051": (64, 0x08002000, 0xC0, False, None),
    "nucleo_stm32f103rb": (128, 0x08002000, 0xEC, False, None),
    "stm32g071": (128, 0x08002000, 0xBC, False, None),
    # USB boards with a UART
    "olimex_stm32p405": (1024, 0x08008000, 0x188, True, "userapp_olimex_stm32p405.srec"),
    "stm32f746": (1024, 0x08008000, 0x1C8, True, None),
    # USB only: XCP over the bulk endpoints (--usb)
    "olimexino_stm32": (128, 0x08008000, 0xEC, False, "userapp_olimexino_stm32.srec", "usb"),
}


class Facts:
    def __init__(self, name):
        self.name = name
        kb, self.base, self.cs, self.can, self.card_file, *link = BOARDS[name]
        self.link = link[0] if link else "rs232"
        self.size = kb * 1024


PROGRAM_SOURCE = r"""
    .syntax unified
    .thumb
    .section .text
vectors:
    .word 0x20002000
    .word reset
    .fill (CS_OFFSET / 4 - 2), 4, 0
    .word 0                 @ the signature word
    .thumb_func
    .global reset
reset:
BODY
    .align 2
    .fill PADDING, 1, 0x5A  @ takes the image over several write blocks
"""


# What the test program does: wait for ever, or request a system reset at once (SYSRESETREQ
# through AIRCR), so that the bootloader starts again.
LOOP = "    b reset"
SYSTEM_RESET = """    ldr r0, =0xE000ED0C
    ldr r1, =0x05FA0004
    str r1, [r0]
    b reset
    .ltorg"""


def build_program(workdir, f, body=LOOP, fill=0x5A):
    """A user program image at the board's base with its signature word at the board's
    offset and its padding bytes `fill` (another fill: in a folder of its own); returns
    (bin, srec, entry)."""
    source = PROGRAM_SOURCE.replace("CS_OFFSET", str(f.cs)).replace("BODY", body).replace("0x5A", "0x%02X" % fill)
    folder = workdir if fill == 0x5A else os.path.join(workdir, "fill%02X" % fill)
    os.makedirs(folder, exist_ok=True)
    return xcp_link.build_user_program(folder, base=f.base, padding=PADDING, source=source, cpu="cortex-m0")


def free_can_port():
    """A port for the board's --can and a socket bound to the one above it (where the board
    sends): the system's own choice of a free port, so that runs side by side never share
    one; the board's port was free a moment ago."""
    while True:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind(("127.0.0.1", 0))
        port = sock.getsockname()[1] - 1
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            try:
                probe.bind(("127.0.0.1", port))
                return port, sock
            except OSError:
                sock.close()


class CanStream:
    """The runner's UDP CAN channel as the byte stream of the serial framing: each packet the
    master writes (its length byte, then the packet) goes out as one frame 0x667 to PORT, and
    each frame 0x7E1 from the board on PORT+1 reads as its length byte and data (the
    identifiers of every CAN board's configuration)."""

    def __init__(self):
        self.port, self.sock = free_can_port()
        self.pending = b""

    def read(self, n):
        if not self.pending:
            r, _, _ = select.select([self.sock], [], [], 0.05)
            if r:
                rec = self.sock.recv(64)
                ident, dlc = struct.unpack_from("<IB", rec)
                if ident == 0x7E1:
                    self.pending = bytes([dlc]) + rec[8:8 + dlc]
        data, self.pending = self.pending[:n], self.pending[n:]
        return data

    def write(self, data):
        while data:
            n = data[0]
            packet, data = data[1:1 + n], data[1 + n:]
            self.sock.sendto(struct.pack("<IB3x", 0x667, n) + packet.ljust(8, b"\0"), ("127.0.0.1", self.port))

    def close(self):
        self.sock.close()


class CanBoard(board_ek_lm3s6965.Board):
    """A run whose XCP master talks over the UDP CAN channel instead of the serial link."""

    def __init__(self, exe, workdir, flash, args):
        self.can = CanStream()
        super().__init__(exe, workdir, flash, list(args) + ["--can", str(self.can.port)], serial=False)
        self.xcp = xcp_link.XcpLink(self.can_read, self.can.write)

    def can_read(self, n):
        data = self.can.read(n)
        if not data and self.proc.poll() is not None:
            raise xcp_link.XcpError("the run has ended")
        return data

    def close(self):
        super().close()
        if self.can is not None:
            self.can.close()
            self.can = None


def Board(exe, workdir, flash, args=(), serial=True, can=False):
    if can:
        return CanBoard(exe, workdir, flash, args)
    return board_ek_lm3s6965.Board(exe, workdir, flash, list(args), serial=serial)


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def started_line(entry):
    return "user program started at 0x%08X\n" % entry


def flash_bytes(path):
    with open(path, "rb") as fh:
        return fh.read()


def expected_user_area(f, segs):
    image = bytearray(b"\xff" * (f.size - (f.base - FLASH_BASE)))
    for addr, data in segs:
        image[addr - f.base:addr - f.base + len(data)] = data
    return xcp_link.signed(bytes(image), f.cs)


def program(exe, workdir, f, flash, cut_after=None, can=False, body=LOOP):
    _, srec, entry = build_program(workdir, f, body=body)
    segs = xcp_link.read_srec(srec)
    args = ["--cut-after", str(cut_after)] if cut_after is not None else []
    b = Board(exe, workdir, flash, args, serial=not can, can=can)
    xcp_link.update_and_reset(b.xcp, segs, chunk=CAN_CHUNK if can else 62)
    status, out = b.finish()
    return status, out, segs, entry


CAN_CHUNK = 6  # a CAN frame carries PROGRAM with at most 6 data bytes


def read_until(proc, text, timeout):
    """The run's standard output up to and including `text`, read as it comes."""
    end = time.monotonic() + timeout
    out = b""
    while text.encode() not in out:
        left = end - time.monotonic()
        check(left > 0, "%r within %d s: %r" % (text, timeout, out))
        r, _, _ = select.select([proc.stdout], [], [], min(left, 0.5))
        if r:
            data = os.read(proc.stdout.fileno(), 4096)
            check(data, "%r before the run ended: %r" % (text, out))
            out += data
    return out.decode()


# What the bootloader area holds: nothing on the host builds (the bootloader runs natively),
# the image itself in the emulator (its .bin beside the .elf).
BOOT_AREA = b""


def boot_area_erased(f, data):
    """The bootloader area as it was before the run."""
    size = f.base - FLASH_BASE
    return data[:size] == BOOT_AREA + b"\xff" * (size - len(BOOT_AREA))


def case_program_over_pty(exe, workdir, f):
    """A complete XCP update over the USART: the image and its signature in the user area,
    the bootloader area untouched, the program started, and started again on the next run."""
    flash = os.path.join(workdir, "flash.bin")
    status, out, segs, entry = program(exe, workdir, f, flash)
    check(status == 0 and out == started_line(entry), "PROGRAM_RESET starts the program: %d %r" % (status, out))
    data = flash_bytes(flash)
    check(len(data) == f.size, "flash file holds the whole flash")
    check(boot_area_erased(f, data), "bootloader area unchanged")
    check(data[f.base - FLASH_BASE:] == expected_user_area(f, segs), "user area = image with its signature")
    status, out = Board(exe, workdir, flash, serial=False).finish(timeout=RUN_S)
    check(status == 0 and out == started_line(entry), "next reset starts the program: %r" % out)


def case_program_over_can(exe, workdir, f):
    """The same complete update over the UDP CAN channel (CAN boards)."""
    flash = os.path.join(workdir, "flash.bin")
    status, out, segs, entry = program(exe, workdir, f, flash, can=True)
    check(status == 0 and out == started_line(entry), "PROGRAM_RESET over CAN starts the program: %d %r" % (status, out))
    check(flash_bytes(flash)[f.base - FLASH_BASE:] == expected_user_area(f, segs), "user area over CAN")


def case_can_after_reset(exe, workdir, f):
    """Emulator only: a system reset keeps the CAN channel. A program that requests a system
    reset at once, updated over CAN and started; only then the host sends CONNECT, which the
    bootloader can answer only in the backdoor window of a start after that reset."""
    check(isinstance(exe, list), "the program runs in the emulator")
    _, srec, entry = build_program(workdir, f, body=SYSTEM_RESET)
    b = Board(exe + ["--run-user"], workdir, os.path.join(workdir, "flash.bin"), can=True)
    try:
        check(b.xcp.connect()[:1] == b"\xff", "CONNECT before the update")
        check(b.xcp.program_segments(xcp_link.read_srec(srec), chunk=CAN_CHUNK) == b"\xff", "update over CAN")
        b.xcp.exchange([0xCF], timeout=0.3)
    except xcp_link.XcpError:
        pass  # the program starts before PROGRAM_RESET is answered
    read_until(b.proc, started_line(entry), RUN_S)
    answer = b.xcp.connect(timeout=RUN_S)
    b.still_running_after(0)
    check(answer[:1] == b"\xff", "CONNECT over CAN after the program's reset: %r" % answer)


def case_can_option(exe, workdir, f):
    """--can: --help tells it; a board without CAN refuses it, naming what it serves; a bad or
    taken PORT is a clear error with status 2, before anything runs."""
    flash = os.path.join(workdir, "flash.bin")
    cmd = (list(exe) if isinstance(exe, list) else [exe]) + ["--flash", flash]
    r = subprocess.run(cmd + ["--help"], capture_output=True, text=True, timeout=xcp_link.RESPONSE_S)
    check(r.returncode == 0 and "--can PORT" in r.stdout, "--help tells --can PORT: %r" % r.stdout)

    def refused(port, words):
        r = subprocess.run(cmd + ["--can", port], capture_output=True, text=True, timeout=xcp_link.RESPONSE_S)
        first = r.stderr.splitlines()[0] if r.stderr else ""
        check(r.returncode == 2, "--can %r: status %d, %r" % (port, r.returncode, r.stderr))
        for w in words:
            check(w in first, "message for --can %r names %r: %r" % (port, w, first))
        check("terminate" not in r.stderr and "exception" not in r.stderr, "no exception: %r" % r.stderr)

    if not f.can:
        refused("5000", ["serves --flash, --rs232, --button and --cut-after only"])
        return
    for port in ("x", "12ab", "-5", "0", "65535", "70000", "99999999999999999999"):
        refused(port, ["bad CAN port '%s'" % port, "1 to 65534"])
    refused("", ["--can", "UDP port"])
    can = CanStream()  # holds the port above its own; the one taken here is that one
    try:
        refused(str(can.port + 1), ["CAN port %d" % (can.port + 1), "in use"])
    finally:
        can.close()


def case_sd_option(exe, workdir, f):
    """--sd: a board without a card slot refuses it, naming what it serves (not --sd); on a
    card board a card image that cannot be read is a clear error. Both with status 2, before
    anything runs."""
    cmd = (list(exe) if isinstance(exe, list) else [exe]) + ["--flash", os.path.join(workdir, "flash.bin")]
    r = subprocess.run(cmd + ["--sd", os.path.join(workdir, "missing.img")], capture_output=True, text=True,
                       timeout=xcp_link.RESPONSE_S)
    first = r.stderr.splitlines()[0] if r.stderr else ""
    check(r.returncode == 2, "--sd: status %d, %r" % (r.returncode, r.stderr))
    if f.card_file is None:
        check("serves --flash" in first and "--sd" not in first.split("serves")[1], "refusal: %r" % first)
    else:
        check("cannot read SD card image %s" % os.path.join(workdir, "missing.img") in first, "error: %r" % first)
        if not isinstance(exe, list):  # a host runner: its refusal lists --sd among the others
            r = subprocess.run(cmd + ["--tap", "tap0"], capture_output=True, text=True, timeout=xcp_link.RESPONSE_S)
            check(r.returncode == 2 and "--sd, --button and --cut-after only" in r.stderr, "refusal: %r" % r.stderr)


def case_button_keeps_bootloader(exe, workdir, f):
    """A valid program and the push-button pressed: the bootloader stays and answers."""
    flash = os.path.join(workdir, "flash.bin")
    status, _, _, _ = program(exe, workdir, f, flash)
    check(status == 0, "programmed")
    b = Board(exe, workdir, flash, ["--button", "pressed"])
    time.sleep(WINDOW_S * 2)
    check(b.xcp.connect()[:1] == b"\xff", "CONNECT after the window")
    running, out = b.still_running_after(0.2)
    check(running and "user program started" not in out, "the bootloader stays: %r" % out)


def case_sd_update(exe, workdir, f):
    """The same image from the board's file on a mkfs.vfat card: programmed with its
    signature and started, the bootloader area untouched, the file deleted, the log on the
    card recording the update (SD boards)."""
    _, srec, entry = build_program(workdir, f)
    segs = xcp_link.read_srec(srec)
    card = os.path.join(workdir, "sd.img")
    xcp_link.make_fat_image(card, {f.card_file: srec})
    flash = os.path.join(workdir, "flash.bin")
    status, out = Board(exe, workdir, flash, ["--sd", card], serial=False).finish(timeout=RUN_S)
    check(status == 0 and out == started_line(entry), "update starts the program: %d %r" % (status, out))
    check(flash_bytes(flash)[f.base - FLASH_BASE:] == expected_user_area(f, segs), "user area = image")
    check(boot_area_erased(f, flash_bytes(flash)), "bootloader area unchanged")
    check(xcp_link.read_fat_file(card, f.card_file) is None, "firmware file deleted")
    log = xcp_link.read_fat_file(card, "bootlog.txt") or b""
    erase = b"Erasing %d bytes from memory at 0x%08X...OK\r\n\r" % (len(segs[0][1]), segs[0][0])
    check(log.startswith(b"Firmware update request detected\r\n\r") and erase in log, "log of the update: %r" % log[:300])
    check(log.endswith(b"Firmware update successfully completed\r\n\r"), "log ends with success: %r" % log[-60:])
    check(subprocess.run(["fsck.fat", "-n", card], capture_output=True).returncode == 0, "volume clean")


def program_first(exe, workdir, f):
    """The flash with the test program put there over XCP (over USB on the boards without a
    UART); returns (flash file, user area)."""
    if f.link == "usb":
        image, _, entry = build_program(workdir, f)
        cmd = exe if isinstance(exe, list) else [exe]
        flash = usb_update.update(cmd, workdir, f.base, f.cs, image, entry)
    else:
        flash = os.path.join(workdir, "flash.bin")
        status, out, _, _ = program(exe, workdir, f, flash)
        check(status == 0, "first program over XCP: %d %r" % (status, out))
    return flash, flash_bytes(flash)[f.base - FLASH_BASE:]


def case_sd_without_update_file(exe, workdir, f):
    """A card that holds an S-record under another name than the board's: no update, no
    log; the program in flash starts unchanged and the card keeps its file."""
    flash, before = program_first(exe, workdir, f)
    entry = build_program(workdir, f)[2]
    _, other, _ = build_program(workdir, f, fill=0xA5)
    card = os.path.join(workdir, "sd.img")
    xcp_link.make_fat_image(card, {"firmware.srec": other})
    status, out = Board(exe, workdir, flash, ["--sd", card], serial=False).finish(timeout=RUN_S)
    check(status == 0 and out == started_line(entry), "the program in flash starts: %d %r" % (status, out))
    check(flash_bytes(flash)[f.base - FLASH_BASE:] == before, "user area unchanged")
    check(xcp_link.read_fat_file(card, "bootlog.txt") is None, "no update, no log")
    check(xcp_link.read_fat_file(card, "firmware.srec") == flash_bytes(other), "the other file stays")


def corrupt_last_data_line(srec, path):
    """`srec` with the checksum byte of its last data record inverted, written to `path`."""
    with open(srec) as fh:
        lines = fh.read().splitlines()
    last = max(i for i, line in enumerate(lines) if line[:2] in ("S1", "S2", "S3"))
    bad = (~int(lines[last][-2:], 16)) & 0xFF
    lines[last] = lines[last][:-2] + "%02X" % bad
    with open(path, "w") as fh:
        fh.write("\n".join(lines) + "\n")


# How the log of a file that fails the first pass ends (each line as the core hands it over).
FIRST_PASS_FAILED = b"Parsing firmware file to detect erase blocks...ERROR\n\r"


def refused_over_rs232(exe, workdir, flash, card):
    """A run with the bad file on the card: the log echoed on the serial link up to its
    failure, then CONNECT answered there; returns the echo as the card's log holds it."""
    b = Board(exe, workdir, flash, ["--sd", card])
    try:
        # The log is echoed on the serial link as it is written: wait for its failure there.
        echo, end = b"", time.monotonic() + RUN_S
        while not echo.endswith(FIRST_PASS_FAILED) and time.monotonic() < end:
            echo += b.read(256)
        check(echo.endswith(FIRST_PASS_FAILED), "echo of the log: %r" % echo)
        check(b.xcp.connect()[:1] == b"\xff", "the bootloader answers CONNECT after the failure")
        running, out = b.still_running_after(0.2)
        check(running and "user program started" not in out, "the program is not started: %r" % out)
    finally:
        if b.proc.poll() is None:
            b.proc.kill()
            b.proc.communicate()
        b.close()
    return echo.replace(b"\n", b"\r\n")


def refused_over_usb(exe, workdir, flash, card):
    """The same on a board without a UART: the log's failure awaited on the card (closing the
    log writes its size there), then CONNECT over USB. A CONNECT in the backdoor window would
    keep the update from starting, so the host sends none before. Returns the card's log."""
    run = usb_update.UsbRun(exe, workdir, flash, ["--sd", card])
    log = None

    def failed():
        nonlocal log
        check(run.proc.poll() is None, "the run goes on after the failure: status %r" % run.proc.poll())
        log = xcp_link.read_fat_file(card, "bootlog.txt")
        return log is not None and log.endswith(FIRST_PASS_FAILED.replace(b"\n", b"\r\n"))

    try:
        # Past the 2.5 s backdoor window at a few tens of million instructions a second.
        check(xcp_link.wait_for(failed, RUN_S, step=0.2), "the log's failure on the card within %d s: %r" % (RUN_S, log))
        run.connect()
        running, out = run.still_running_after(0.2)
        check(running and "user program started" not in out, "the program is not started: %r" % out)
    finally:
        run.close()
    return log


def case_sd_bad_checksum(exe, workdir, f):
    """An update file whose last data record has a wrong checksum: found while the first
    pass looks for erase blocks, before anything is erased. The log on the card ends with
    the failure, the program in flash is unchanged and not started, the file stays, and the
    bootloader serves XCP."""
    flash, before = program_first(exe, workdir, f)
    _, other, _ = build_program(workdir, f, fill=0xA5)
    bad = os.path.join(workdir, "bad.srec")
    corrupt_last_data_line(other, bad)
    card = os.path.join(workdir, "sd.img")
    xcp_link.make_fat_image(card, {f.card_file: bad})
    seen = (refused_over_usb if f.link == "usb" else refused_over_rs232)(exe, workdir, flash, card)
    check(flash_bytes(flash)[f.base - FLASH_BASE:] == before, "user area unchanged")
    check(xcp_link.read_fat_file(card, f.card_file) == flash_bytes(bad), "the bad file stays on the card")
    log = xcp_link.read_fat_file(card, "bootlog.txt") or b""
    check(log == seen, "the log on the card is the one seen at the failure: %r" % log)
    check(log.startswith(b"Firmware update request detected\r\n\r"), "log of the request: %r" % log[:60])
    check(b"Erasing" not in log and b"Programming" not in log, "nothing erased or programmed: %r" % log)
    check(subprocess.run(["fsck.fat", "-n", card], capture_output=True).returncode == 0, "volume clean")


def case_sd_power_cut(exe, workdir, f):
    """A power cut at chosen flash operations of an update from the card: the cut run never
    starts a program and leaves the bootloader area and the firmware file alone; at the next
    power-on the bootloader updates from the same file again, starts the program and
    deletes the file."""
    if isinstance(exe, list):
        exe = exe + ["--unpaced"]  # the runs wait on nothing outside
    _, srec, entry = build_program(workdir, f)
    segs = xcp_link.read_srec(srec)
    for cut in (0, 3, 60):
        card = os.path.join(workdir, "sd%d.img" % cut)
        xcp_link.make_fat_image(card, {f.card_file: srec})
        flash = os.path.join(workdir, "cut%d.bin" % cut)
        status, out = Board(exe, workdir, flash, ["--sd", card, "--cut-after", str(cut)], serial=False).finish(120)
        check(status == 3 and out == "power cut\n", "cut after %d: %d %r" % (cut, status, out))
        check(boot_area_erased(f, flash_bytes(flash)), "cut after %d: bootloader area" % cut)
        check(xcp_link.read_fat_file(card, f.card_file) == flash_bytes(srec), "cut after %d: the file stays" % cut)
        status, out = Board(exe, workdir, flash, ["--sd", card], serial=False).finish(timeout=RUN_S)
        check(status == 0 and out == started_line(entry), "after cut %d the update runs again: %d %r" % (cut, status, out))
        check(flash_bytes(flash)[f.base - FLASH_BASE:] == expected_user_area(f, segs), "after cut %d: user area" % cut)
        check(xcp_link.read_fat_file(card, f.card_file) is None, "after cut %d: file deleted" % cut)
        log = xcp_link.read_fat_file(card, "bootlog.txt") or b""
        check(log.endswith(b"Firmware update successfully completed\r\n\r"), "after cut %d: log %r" % (cut, log[-60:]))


def case_sd_clock_limits(exe, workdir, f):
    """Emulator only, Olimex STM32-E407: the SDIO card clock follows the PLL's 48 MHz
    domain. The image as built (Q = 7: 48 MHz) identifies the card at 400 kHz (its update
    passes in sd_update); the same image with its clock tree's Q set to 0, which leaves Q at
    its reset value 4 (84 MHz), would identify the card at 700 kHz: the run ends there as a
    fault and the card is not written."""
    check(isinstance(exe, list), "the clock check runs the image in the emulator")
    elf = exe[exe.index("--image") + 1]
    symbols = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, text=True, check=True).stdout
    tree = next(int(line.split()[0], 16) for line in symbols.splitlines() if line.endswith(" boardClockTree"))
    image = bytearray(BOOT_AREA)
    words = [int.from_bytes(image[tree - FLASH_BASE + 4 * i:tree - FLASH_BASE + 4 * i + 4], "little") for i in range(8)]
    check(words[4:8] == [12, 336, 2, 7], "the clock tree's PLL M, N, P, Q: %r" % words)
    q_at = tree - FLASH_BASE + 4 * 7
    image[q_at:q_at + 4] = (0).to_bytes(4, "little")
    patched = os.path.join(workdir, "q_left.bin")
    with open(patched, "wb") as fh:
        fh.write(image)
    _, srec, _ = build_program(workdir, f)
    card = os.path.join(workdir, "sd.img")
    xcp_link.make_fat_image(card, {f.card_file: srec})
    run = exe[:exe.index("--image")] + ["--image", patched, "--unpaced"]
    status, out = Board(run, workdir, os.path.join(workdir, "flash.bin"), ["--sd", card], serial=False).finish()
    check(status == 4 and out.startswith("fault: SDIO: card identified at 700000 Hz, above 400 kHz"),
          "identification above 400 kHz ends the run: %d %r" % (status, out))
    check(xcp_link.read_fat_file(card, "bootlog.txt") is None, "the card is not written")


def case_power_cut(exe, workdir, f):
    """A power cut at chosen flash operations of the update never leaves a program that
    starts, and never touches the bootloader area; without a cut the program starts."""
    for cut in (0, 1, 2, 5, 40, 300):
        flash = os.path.join(workdir, "cut%d.bin" % cut)
        status, out, _, entry = program(exe, workdir, f, flash, cut_after=cut)
        if status == 0:
            check(out == started_line(entry), "cut after %d never reached: %r" % (cut, out))
            continue
        check(status == 3 and out == "power cut\n", "cut after %d: %d %r" % (cut, status, out))
        running, out = Board(exe, workdir, flash, serial=False).still_running_after(WINDOW_S * 3)
        check(running and "user program started" not in out, "cut after %d: next run started %r" % (cut, out))
        check(boot_area_erased(f, flash_bytes(flash)), "cut after %d: bootloader area" % cut)


# A port register the bootloader changes for its LED, and its reset value, per kind of port
# bus: F1 APB2 (GPIOC CRH), F2 AHB1 (GPIOF MODER), F0 AHB (GPIOA MODER), L4 AHB2, G0 IOP.
PORT_AT_RESET = {"olimex_stm32p103": (0x40011004, 0x44444444), "stm32f207": (0x40021400, 0),
                 "stm32f091": (0x48000000, 0x28000000), "stm32l476": (0x48000000, 0xABFFFFFF),
                 "stm32g071": (0x50000000, 0xEBFFFFFF)}


def case_ports_reset_for_program(exe, workdir, f):
    """Emulator only: the bus reset before the start leaves the GPIO ports at their reset
    values for the program. A program that requests a system reset when the LED's port register
    holds its reset value (and else waits for ever) is started again and again."""
    check(isinstance(exe, list), "the program runs in the emulator")
    addr, value = PORT_AT_RESET[f.name]
    body = """    ldr r0, =0x%08X
    ldr r1, [r0]
    ldr r2, =0x%08X
    cmp r1, r2
    bne reset
""" % (addr, value) + SYSTEM_RESET
    flash = os.path.join(workdir, "flash.bin")
    status, out, _, entry = program(exe, workdir, f, flash, body=body)
    check(status == 0 and out == started_line(entry), "PROGRAM_RESET starts the program: %d %r" % (status, out))
    status, out = Board(exe + ["--run-user", "--run-for", "2000", "--unpaced"], workdir, flash, serial=False).finish(RUN_S)
    check(status == 6 and out.count(started_line(entry)) >= 2, "the program found its port reset: %d %r" % (status, out))


# Flash operations between two cuts of the sweep, by program unit (odd: the cuts fall at
# every phase of an erase or write block): about eight cuts per update.
SWEEP_STRIDE = {"stm32f207": 131, "stm32f091": 193}


def case_power_cut_sweep(exe, workdir, f):
    """Emulator only: a power cut after every SWEEP_STRIDE-th flash operation of the update,
    from the first erase to the last program, until an update completes. After each cut the
    next start (0.8 s of emulated time, past the 0.5 s backdoor window) never starts a
    program, and the bootloader area holds the image unchanged."""
    check(isinstance(exe, list), "the sweep runs the image in the emulator")
    exe = exe + ["--unpaced"]  # emulated time runs freely: the runs wait on nothing outside
    cut = 0
    while True:
        flash = os.path.join(workdir, "cut%d.bin" % cut)
        status, out, _, entry = program(exe, workdir, f, flash, cut_after=cut)
        if status == 0:
            check(out == started_line(entry) and cut > 0, "uncut update starts the program: %r" % out)
            return
        check(status == 3 and out == "power cut\n", "cut after %d: %d %r" % (cut, status, out))
        status, out = Board(exe + ["--run-for", "800"], workdir, flash, serial=False).finish()
        check(status == 6 and "user program started" not in out, "cut after %d: next run %d %r" % (cut, status, out))
        check(boot_area_erased(f, flash_bytes(flash)), "cut after %d: bootloader area" % cut)
        os.unlink(flash)
        cut += SWEEP_STRIDE.get(f.name, 97)


CASES = {
    "program_over_pty": case_program_over_pty,
    "program_over_can": case_program_over_can,
    "can_after_reset": case_can_after_reset,
    "can_option": case_can_option,
    "button_keeps_bootloader": case_button_keeps_bootloader,
    "sd_option": case_sd_option,
    "sd_update": case_sd_update,
    "sd_without_update_file": case_sd_without_update_file,
    "sd_bad_checksum": case_sd_bad_checksum,
    "sd_power_cut": case_sd_power_cut,
    "sd_clock_limits": case_sd_clock_limits,
    "power_cut": case_power_cut,
    "power_cut_sweep": case_power_cut_sweep,
    "ports_reset_for_program": case_ports_reset_for_program,
}


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[2] not in BOARDS or sys.argv[3] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case = CASES[sys.argv[3]]
    exe = sys.argv[1]
    if len(sys.argv) == 5:
        global BOOT_AREA, RUN_S
        exe = [exe, "--board", sys.argv[2], "--image", sys.argv[4]]
        RUN_S = 240
        BOOT_AREA = flash_bytes(os.path.splitext(sys.argv[4])[0] + ".bin")
    return xcp_link.run_case("board_stm32_", lambda exe, board, workdir: case(exe, workdir, Facts(board)),
                             exe, sys.argv[2])


if __name__ == "__main__":
    sys.exit(main())
