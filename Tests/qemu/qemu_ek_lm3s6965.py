#!/usr/bin/env python3
"""The kavimor_ek_lm3s6965 image in QEMU's lm3s6965evb machine.

QEMU's flash reads 0x00 where nothing was loaded, so every run loads a full 256 KB flash
image: the bootloader, then 0xFF (or a test program at 0x8000). Its flash controller is
not modelled, so programming reports its error here; programming itself is tested on the
host build. The push-buttons read pressed until their key has been pressed and released
once: the select button is the Ctrl key.

QEMU keeps real time, so on a loaded machine the guest may run late, never early: every
wait here ends on what the guest does (output, a response) within a generous bound, and
the one ordering the guest's time decides, the button release before the start decision,
is checked from the monitor's own timing and the run started over when it cannot be
guaranteed.

usage: qemu_ek_lm3s6965.py BOOTLOADER.bin CASE   (CASE: see CASES)"""
import os
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xcp_link  # noqa: E402
import xcp_tcp  # noqa: E402

FLASH_SIZE = 256 * 1024
USER_BASE = 0x8000
CONNECT_RESPONSE = bytes.fromhex("FF 10 00 40 40 00 01 01")
RUNNING = b"user program running\r\n"
BOOT_PATH = ""
PROMPT = b"\r\n(qemu) "
WINDOW_S = 0.5
KEY_HOLD_MS = 50
# Bound for the emulator to come up and the guest to show what is awaited; reached only
# when something is wrong.
BOOT_S = 60


class Qemu:
    def __init__(self, workdir, flash, sd_image=None, tcp_forward=None):
        """`tcp_forward`: a port on 127.0.0.1 that QEMU's user network forwards to the
        guest's TCP port 1000 (the guest's address comes from QEMU's DHCP server)."""
        self.dir = workdir
        flash_path = os.path.join(workdir, "flash.bin")
        with open(flash_path, "wb") as f:
            f.write(flash)
        self.uart_path = os.path.join(workdir, "uart.sock")
        self.mon_path = os.path.join(workdir, "monitor.sock")
        args = [shutil.which("qemu-system-arm") or "qemu-system-arm", "-M", "lm3s6965evb",
                "-nographic", "-S",
                "-chardev", "socket,id=u0,path=%s,server=on,wait=off" % self.uart_path,
                "-serial", "chardev:u0",
                "-monitor", "unix:%s,server=on,wait=off" % self.mon_path,
                "-nic", "user,restrict=on" + (",hostfwd=tcp:127.0.0.1:%d-:1000" % tcp_forward
                                              if tcp_forward else ""),
                "-kernel", flash_path]
        if sd_image:
            args += ["-drive", "if=sd,format=raw,file=%s" % sd_image]
        # QEMU's messages go to a file: a pipe nobody reads could fill up and stop it.
        with open(os.path.join(workdir, "qemu.log"), "wb") as log:
            self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=log,
                                         preexec_fn=xcp_link.die_with_parent)
        self.uart = self._connect(self.uart_path)
        self.uart.settimeout(0.05)
        self.mon = self._connect(self.mon_path)
        self.mon.settimeout(0.05)
        self.mon_out = b""
        self._prompts(1)  # the monitor's banner
        self.received = b""

    def _connect(self, path):
        end = time.monotonic() + BOOT_S
        while True:
            try:
                s = socket.socket(socket.AF_UNIX)
                s.connect(path)
                return s
            except OSError:
                if time.monotonic() > end or self.proc.poll() is not None:
                    raise
                time.sleep(0.02)

    def _prompts(self, count):
        """Waits until the monitor has shown `count` prompts, one after each command done."""
        end = time.monotonic() + xcp_link.RESPONSE_S
        while self.mon_out.count(PROMPT) < count:
            if time.monotonic() > end or self.proc.poll() is not None:
                raise AssertionError("the monitor does not answer: %r" % self.mon_out[-200:])
            try:
                self.mon_out += self.mon.recv(4096)
            except socket.timeout:
                pass

    def monitor(self, command):
        """Runs a monitor command and returns once the monitor has carried it out."""
        done = self.mon_out.count(PROMPT)
        self.mon.sendall(command.encode() + b"\n")
        self._prompts(done + 1)

    def start(self, release_select=False):
        """Lets the guest run. With release_select, the select button is pressed and
        released; True when the release is certain to come before the start decision: the
        guest's clock starts with "cont", so the key, pressed by then, is released at most
        that long plus its hold time into the run."""
        t0 = time.monotonic()
        self.monitor("cont")
        if not release_select:
            return True
        self.monitor("sendkey ctrl %d" % KEY_HOLD_MS)
        return time.monotonic() - t0 + KEY_HOLD_MS / 1000 < WINDOW_S * 0.8

    def read(self, n):
        try:
            data = self.uart.recv(n)
        except socket.timeout:
            return b""
        self.received += data
        return data

    def write(self, data):
        # While the guest does not read its UART (the network's link wait), QEMU stops
        # taking bytes and the socket fills: wait for room as long as for a response.
        self.uart.settimeout(xcp_link.RESPONSE_S)
        try:
            self.uart.sendall(data)
        finally:
            self.uart.settimeout(0.05)

    def wait_output(self, pattern, seconds=BOOT_S):
        """True once `pattern` has arrived on UART0 within `seconds`."""
        return xcp_link.wait_for(lambda: (self.read(4096), pattern in self.received)[1], seconds, 0)

    def collect(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.read(4096)
        return self.received

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        for s in (self.uart, self.mon):
            s.close()


def flash_image(boot, program=None):
    image = bytearray(b"\xff" * FLASH_SIZE)
    image[:len(boot)] = boot
    if program:
        image[USER_BASE:USER_BASE + len(program)] = program
    return bytes(image)


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def case_connect_erased(boot, workdir):
    """Erased user area: CONNECT at once and long after the window, the station identifier,
    and the byte sum of the first kilobyte."""
    q = Qemu(workdir, flash_image(boot))
    try:
        q.start()
        link = xcp_link.XcpLink(q.read, q.write)
        check(link.connect() == CONNECT_RESPONSE, "CONNECT at once")
        link.exchange([0xFE])  # DISCONNECT
        time.sleep(WINDOW_S * 3)
        # The window's end starts the network, which first waits 5 s for a link QEMU never shows
        # (longer on a loaded machine); CONNECT is resent slowly meanwhile, so that the guest's
        # line does not fill up with requests it takes only after the wait.
        check(link.connect(timeout=BOOT_S, resend_s=1.0) == CONNECT_RESPONSE,
              "CONNECT long after the window")
        res = link.command([0xFA, 0x01])
        check(res[4] == 7, "GET_ID length: %s" % res.hex(" "))
        check(link.upload(7) == b"Kavimor", "station identifier")
        check(link.checksum(0, 1024) == sum(boot[:1024]) & 0xFF, "checksum of the first kilobyte")
    finally:
        q.stop()


def case_starts_program(boot, workdir):
    """A sealed program at 0x8000 and the select button released: started when the window
    closes; it prints on UART0."""
    prog, _, _ = xcp_link.build_user_program(workdir)
    for _ in range(5):
        q = Qemu(workdir, flash_image(boot, xcp_link.signed(prog)))
        try:
            t0 = time.monotonic()
            if not q.start(release_select=True):
                continue  # the monitor was too slow to be sure of the release: run again
            check(q.wait_output(RUNNING), "program output")
            check(time.monotonic() - t0 >= WINDOW_S * 0.8, "started before the backdoor window closed")
            return
        finally:
            q.stop()
    raise AssertionError("the monitor never released the button early enough: machine too busy")


def case_button_keeps_bootloader(boot, workdir):
    """The same program with the select button held: the bootloader stays and answers."""
    prog, _, _ = xcp_link.build_user_program(workdir)
    q = Qemu(workdir, flash_image(boot, xcp_link.signed(prog)))
    try:
        q.start(release_select=False)
        out = q.collect(WINDOW_S * 3)
        check(RUNNING not in out, "program started although the button is held")
        # The refused start brings the network up, after its 5 s wait for a link (see above).
        check(xcp_link.XcpLink(q.read, q.write).connect(timeout=BOOT_S, resend_s=1.0) == CONNECT_RESPONSE,
              "CONNECT")
    finally:
        q.stop()


def case_sd_update(boot, workdir):
    """/userapp_ek_lm3s6965.srec on the card and an erased user area: the update starts when
    the window closes; /bootlog.txt and UART0 carry its log up to the programming step,
    which fails on QEMU's unmodelled flash controller; the firmware file stays."""
    _, srec, _ = xcp_link.build_user_program(workdir, padding=1536)
    card = os.path.join(workdir, "sd.img")
    xcp_link.make_fat_image(card, {"userapp_ek_lm3s6965.srec": srec})
    seg = xcp_link.read_srec(srec)
    check(len(seg) == 1, "one address range")
    q = Qemu(workdir, flash_image(boot), sd_image=card)
    try:
        q.start()
        check(q.wait_output(b"ERROR\n\r"), "log echo ending in ERROR: %r" % q.received)
        echo = q.received
        # The failed update closes the log before the main loop serves XCP again, so the
        # answer to CONNECT means the card holds the whole log; nothing else may come first.
        check(xcp_link.XcpLink(q.read, q.write).connect() == CONNECT_RESPONSE,
              "CONNECT after the failed update, nothing echoed after the ERROR")
    finally:
        q.stop()
    start = (b"Firmware update request detected\n\rOpening firmware file for reading...OK\n\r"
             b"Starting the programming sequence\n\rParsing firmware file to detect erase blocks...")
    erase = b"Erasing %d bytes from memory at 0x%08X...OK\n\r" % (len(seg[0][1]), seg[0][0])
    check(echo.startswith(start), "echo starts with the update texts: %r" % echo[:200])
    check(erase in echo, "echo holds the erase step")
    check(b"Programming " in echo and echo.endswith(b"...ERROR\n\r"), "echo ends at the failed programming")
    log = xcp_link.read_fat_file(card, "bootlog.txt")
    check(log is not None, "/bootlog.txt written")
    check(log == echo.replace(b"\n", b"\r\n"), "log file = echo with LF written as CR LF: %r" % log[-120:])
    check(xcp_link.read_fat_file(card, "userapp_ek_lm3s6965.srec") is not None, "firmware file kept")
    check(subprocess.run(["fsck.fat", "-n", card], capture_output=True).returncode == 0, "volume clean")


def case_image_layout(boot, workdir):
    """The image as linked: within its 32 KB region, the 60-word vector table at 0 with
    the stack end and the reset handler, the shared parameter buffer at 0x20000000 outside
    what start-up copies and clears, 2 KB of stack above the data."""
    check(len(boot) <= USER_BASE, "image fits 0x0000-0x7FFF: %d bytes" % len(boot))
    elf = BOOT_PATH[:-4] + ".elf"
    nm = subprocess.run(["arm-none-eabi-nm", elf], capture_output=True, text=True, check=True).stdout
    sym = {parts[2]: int(parts[0], 16) for parts in (l.split() for l in nm.splitlines()) if len(parts) == 3}
    words = [int.from_bytes(boot[4 * i:4 * i + 4], "little") for i in range(60)]
    check(words[0] == sym["__stack_top__"] == 0x20010000, "initial stack pointer: end of RAM")
    check(words[1] == sym["reset_handler"] | 1, "reset vector: reset_handler in Thumb state")
    check(all(w == sym["UnusedISR"] | 1 for w in words[2:]), "every other vector: UnusedISR")
    check(sym["sharedParamsBuffer"] == 0x20000000, "shared parameter buffer at 0x20000000")
    check(sym["__data_start__"] >= 0x20000040 and sym["__bss_start__"] >= 0x20000040,
          "data and bss start behind the 64-byte buffer")
    check(sym["__stack_top__"] - sym["__bss_end__"] >= 2048, "2 KB of stack")
    hdr = subprocess.run(["arm-none-eabi-objdump", "-h", elf], capture_output=True, text=True, check=True).stdout
    noinit = [l for l in hdr.splitlines() if " .noinit " in l]
    check(noinit, ".noinit section present")
    flags = hdr.splitlines()[hdr.splitlines().index(noinit[0]) + 1]
    check("LOAD" not in flags, ".noinit is not loaded from the image: %s" % flags.strip())


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def tcp_exchanges(port, requests):
    """Connects through QEMU's forwarded port and sends each request with a header of its
    own; the raw response segments, or None while the board cannot be reached yet (QEMU
    takes the connection at once and drops it when the guest does not answer). Each attempt
    waits the full response bound: the board serves one connection at a time, so giving up
    early would leave it busy with the attempt just abandoned."""
    try:
        link = xcp_tcp.XcpTcp("127.0.0.1", port, timeout=2)
    except xcp_link.XcpError:
        return None
    raw = []
    try:
        for i, req in enumerate(requests):
            link.header = bytes([0xA0 + i, 0x5A, 0xC3, i])  # any value: never examined
            counter = link.counter
            res = link.exchange(req)
            raw.append(counter.to_bytes(4, "little") + res)
    except (xcp_link.XcpError, OSError):
        return None
    finally:
        link.close()
    return raw


def case_tcp_after_program_reset(boot, workdir):
    """A serial CONNECT and a PROGRAM_RESET that cannot start the program (erased user area)
    bring the network up: the address comes from QEMU's DHCP server, and XCP over TCP
    (through a forwarded port) is answered byte-exact with the counter in front."""
    port = free_port()
    q = Qemu(workdir, flash_image(boot), tcp_forward=port)
    try:
        q.start()
        link = xcp_link.XcpLink(q.read, q.write)
        check(link.connect() == CONNECT_RESPONSE, "serial CONNECT")
        # The answer follows the network's start, which waits 5 s for a link QEMU never shows.
        check(link.exchange([0xCF], timeout=BOOT_S) == b"\xff", "PROGRAM_RESET answered on the serial link")
        requests = [[0xFF, 0x00], [0xFD], [0xF6, 0, 0, 0, 0, 0, 0, 0], [0xF3, 0, 0, 0, 0x00, 0x04, 0, 0]]
        raw = None
        end = time.monotonic() + BOOT_S
        while raw is None and time.monotonic() < end:
            raw = tcp_exchanges(port, requests)
            if raw is None:
                time.sleep(0.5)
        check(raw is not None, "no XCP over TCP within %d s: %s" % (BOOT_S, q.collect(0.1)[-100:]))
        total = (sum(boot[:1024]) & 0xFF).to_bytes(4, "little")
        expected = [bytes.fromhex("01 00 00 00") + CONNECT_RESPONSE,
                    bytes.fromhex("02 00 00 00 FF 00 00 00 00 00"),
                    bytes.fromhex("03 00 00 00 FF"),
                    bytes.fromhex("04 00 00 00 FF 01 00 00") + total]
        for got, want in zip(raw, expected):
            check(got == want, "TCP response %s, expected %s" % (got.hex(" "), want.hex(" ")))
    finally:
        q.stop()


CASES = {
    "image_layout": case_image_layout,
    "tcp_after_program_reset": case_tcp_after_program_reset,
    "connect_erased": case_connect_erased,
    "starts_program": case_starts_program,
    "button_keeps_bootloader": case_button_keeps_bootloader,
    "sd_update": case_sd_update,
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    global BOOT_PATH
    BOOT_PATH = sys.argv[1]
    with open(BOOT_PATH, "rb") as f:
        boot = f.read()
    return xcp_link.run_case("qemu_ek_lm3s6965_", CASES[sys.argv[2]], boot)


if __name__ == "__main__":
    sys.exit(main())
