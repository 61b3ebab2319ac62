#!/usr/bin/env python3
"""Integration tests of kavimor_ek_lm3s6965_host: the board's real application, core and
port on the simulated chip, driven through its options.

usage: board_ek_lm3s6965.py HOST_EXECUTABLE CASE [USERAPP.srec]   (CASE: see CASES; the
       demo program's S-record for the case that programs it)"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))
import xcp_link  # noqa: E402

FLASH_SIZE = 256 * 1024
USER_BASE = 0x8000
BLOCK = 512
ERASE_ROW = 0x2000      # the first layout row, 8 erase units of 1 KB
PADDING = 2600          # the test program then spans several write blocks
WINDOW_S = 0.5


class Board:
    def __init__(self, exe, workdir, flash, args=(), serial=True):
        self.link = os.path.join(workdir, "uart") if serial else None
        # exe: the host build, or a command that runs the image (the emulator with its options)
        cmd = (list(exe) if isinstance(exe, (list, tuple)) else [exe]) + ["--flash", flash] + list(args)
        if self.link:
            cmd += ["--rs232", self.link]
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE,
                                     preexec_fn=xcp_link.die_with_parent)
        self.fd = None
        if self.link:
            self.fd = xcp_link.open_pty(self.link, self.proc)
            self.xcp = xcp_link.XcpLink(self.read, lambda d: os.write(self.fd, d))

    def read(self, n):
        return xcp_link.read_pty(self.fd, n, self.proc)

    def finish(self, timeout=60):
        """Exit status and standard output once the run ends on its own."""
        try:
            out, _ = self.proc.communicate(timeout=timeout)
        finally:
            self.close()
        return self.proc.returncode, out.decode()

    def still_running_after(self, seconds):
        time.sleep(seconds)
        running = self.proc.poll() is None
        self.proc.kill()
        out, _ = self.proc.communicate()
        self.close()
        return running, out.decode()

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def started_line(entry):
    return "user program started at 0x%08X\n" % entry


_programs = {}


def test_program(workdir):
    """The test program as (bin, srec, entry), built once per run."""
    if workdir not in _programs:
        _programs[workdir] = xcp_link.build_user_program(workdir, padding=PADDING)
    return _programs[workdir]


def program_over_xcp(exe, workdir, flash, cut_after=None, srec=None):
    """Erase, program the S-record image (the test program unless `srec` is given),
    PROGRAM 0, PROGRAM_RESET over the pty."""
    if srec is None:
        _, srec, _ = test_program(workdir)
    segs = xcp_link.read_srec(srec)
    entry = reset_entry(segs)
    args = ["--cut-after", str(cut_after)] if cut_after is not None else []
    b = Board(exe, workdir, flash, args)
    xcp_link.update_and_reset(b.xcp, segs)
    status, out = b.finish()
    return status, out, segs, entry


def reset_entry(segs):
    """Word 1 of the vector table at the user program base."""
    for addr, data in segs:
        if addr <= USER_BASE + 4 and USER_BASE + 8 <= addr + len(data):
            off = USER_BASE + 4 - addr
            return int.from_bytes(data[off:off + 4], "little")
    raise AssertionError("the S-record holds no vector table at 0x%X" % USER_BASE)


def flash_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def expected_user_area(segs):
    image = bytearray(b"\xff" * (FLASH_SIZE - USER_BASE))
    for addr, data in segs:
        image[addr - USER_BASE:addr - USER_BASE + len(data)] = data
    return xcp_link.signed(bytes(image))


def case_program_over_pty(exe, workdir):
    """The complete update over XCP leaves the image with its signature in the flash file,
    the bootloader area untouched, and starts the program; the next run starts it too."""
    flash = os.path.join(workdir, "flash.bin")
    status, out, segs, entry = program_over_xcp(exe, workdir, flash)
    check(status == 0 and out == started_line(entry), "PROGRAM_RESET starts the program: %d %r" % (status, out))
    data = flash_bytes(flash)
    check(len(data) == FLASH_SIZE, "flash file holds the whole flash")
    check(data[:USER_BASE] == b"\xff" * USER_BASE, "bootloader area unchanged")
    check(data[USER_BASE:] == expected_user_area(segs), "user area = image with its signature")
    status, out = Board(exe, workdir, flash, serial=False).finish()
    check(status == 0 and out == started_line(entry), "next reset starts the program: %r" % out)


def case_userapp_over_pty(exe, workdir):
    """The demo program's own S-record, sent by an XCP update over the pty into an erased
    flash file: programmed with its signature in place of the placeholder, and started at
    its reset entry, then again from the flash file alone."""
    check(USERAPP_SREC and os.path.exists(USERAPP_SREC), "demo program S-record: %r" % USERAPP_SREC)
    flash = os.path.join(workdir, "flash.bin")
    status, out, segs, entry = program_over_xcp(exe, workdir, flash, srec=USERAPP_SREC)
    check(entry & 1 and USER_BASE < entry < FLASH_SIZE, "reset entry 0x%08X in Thumb state behind the base" % entry)
    check(status == 0 and out == started_line(entry), "PROGRAM_RESET starts the program: %d %r" % (status, out))
    data = flash_bytes(flash)
    check(data[:USER_BASE] == b"\xff" * USER_BASE, "bootloader area unchanged")
    check(data[USER_BASE:] == expected_user_area(segs), "user area = image with its signature")
    check(data[USER_BASE + 0xF0:USER_BASE + 0xF4] != bytes.fromhex("EE11AA55"), "placeholder replaced")
    status, out = Board(exe, workdir, flash, serial=False).finish()
    check(status == 0 and out == started_line(entry), "next reset starts the program: %r" % out)


def case_button_keeps_bootloader(exe, workdir):
    """A valid program and the push-button pressed: the bootloader stays and answers."""
    flash = os.path.join(workdir, "flash.bin")
    status, _, _, _ = program_over_xcp(exe, workdir, flash)
    check(status == 0, "programmed")
    b = Board(exe, workdir, flash, ["--button", "pressed"])
    time.sleep(WINDOW_S * 2)
    check(b.xcp.connect()[:1] == b"\xff", "CONNECT after the window")
    running, out = b.still_running_after(0.2)
    check(running and "user program started" not in out, "the bootloader stays: %r" % out)


def case_sd_update(exe, workdir):
    """The same image from /userapp_ek_lm3s6965.srec on the card: programmed with its
    signature and started; the firmware file is deleted and the log records the update."""
    _, srec, entry = test_program(workdir)
    segs = xcp_link.read_srec(srec)
    card = os.path.join(workdir, "sd.img")
    xcp_link.make_fat_image(card, {"userapp_ek_lm3s6965.srec": srec})
    flash = os.path.join(workdir, "flash.bin")
    status, out = Board(exe, workdir, flash, ["--sd", card], serial=False).finish(timeout=120)
    check(status == 0 and out == started_line(entry), "update starts the program: %d %r" % (status, out))
    check(flash_bytes(flash)[USER_BASE:] == expected_user_area(segs), "user area = image with its signature")
    check(xcp_link.read_fat_file(card, "userapp_ek_lm3s6965.srec") is None, "firmware file deleted")
    log = xcp_link.read_fat_file(card, "bootlog.txt") or b""
    check(log.startswith(b"Firmware update request detected\r\n\r"), "log starts with the request: %r" % log[:60])
    check(log.endswith(b"Firmware update successfully completed\r\n\r"), "log ends with success: %r" % log[-60:])
    check(subprocess.run(["fsck.fat", "-n", card], capture_output=True).returncode == 0, "volume clean")


def case_sd_update_unread_terminal(exe, workdir):
    """An update from the card whose log echo is far more than the pseudo-terminal holds,
    with the terminal open but never read: the bytes nobody takes are lost, as on a wire,
    and the update completes and starts the program instead of waiting for a reader."""
    data, _, entry = test_program(workdir)
    image = os.path.join(workdir, "large.bin")
    with open(image, "wb") as f:
        f.write(data + b"\xa5" * 40000)  # about 2500 records, some 120 KB of echo
    srec = os.path.join(workdir, "large.srec")
    subprocess.run(["arm-none-eabi-objcopy", "-I", "binary", "-O", "srec", "--change-addresses",
                    "0x%X" % USER_BASE, image, srec], check=True)
    card = os.path.join(workdir, "sd.img")
    xcp_link.make_fat_image(card, {"userapp_ek_lm3s6965.srec": srec})
    flash = os.path.join(workdir, "flash.bin")
    b = Board(exe, workdir, flash, ["--sd", card])  # opens the terminal, never reads it
    try:
        status, out = b.finish(timeout=120)
    except subprocess.TimeoutExpired:
        b.proc.kill()
        b.proc.communicate()
        raise AssertionError("the update waits for ever for a reader of the terminal")
    check(status == 0 and out == started_line(entry), "update starts the program: %d %r" % (status, out))
    check(flash_bytes(flash)[USER_BASE:] == expected_user_area(xcp_link.read_srec(srec)),
          "user area = image with its signature")


def case_power_cut(exe, workdir):
    """A power cut at a chosen flash operation of the XCP update (erase units, blocks, the
    signature block last) leaves a flash file from which the next run starts nothing; with
    no cut before the last operation the next run starts the program."""
    probe = os.path.join(workdir, "probe.bin")
    _, _, segs, entry = program_over_xcp(exe, workdir, probe)
    size = sum(len(d) for _, d in segs)
    blocks = -(-size // BLOCK)
    total = ERASE_ROW // 0x400 + blocks * (BLOCK // 4)  # erase units, then one operation per word
    cuts = [0, 1, 7, 8, 9, 8 + BLOCK // 4, total - BLOCK // 4, total - 1]
    for cut in cuts:
        flash = os.path.join(workdir, "cut%d.bin" % cut)
        status, out, _, _ = program_over_xcp(exe, workdir, flash, cut_after=cut)
        check(status == 3 and out == "power cut\n", "cut after %d: %d %r" % (cut, status, out))
        running, out = Board(exe, workdir, flash, serial=False).still_running_after(WINDOW_S * 3)
        check(running and "user program started" not in out, "cut after %d: next run started %r" % (cut, out))
        check(flash_bytes(flash)[:USER_BASE] == b"\xff" * USER_BASE, "cut after %d: bootloader area" % cut)
    flash = os.path.join(workdir, "whole.bin")
    status, out, _, _ = program_over_xcp(exe, workdir, flash, cut_after=total)
    check(status == 0 and out == started_line(entry), "cut after the last operation: %d %r" % (status, out))


def case_options(exe, workdir):
    """--help lists the options; bad options exit with status 2."""
    r = subprocess.run([exe, "--help"], capture_output=True, text=True, timeout=xcp_link.RESPONSE_S)
    check(r.returncode == 0, "--help status")
    for opt in ("--flash", "--rs232", "--sd", "--button", "--cut-after", "--tap", "--shared-param", "--help"):
        check(opt in r.stdout, "--help lists " + opt)
    for bad in (["--bogus"], ["--button", "half"], ["--cut-after", "-1"], ["--cut-after"], ["--flash"],
                ["--can", "5000"], ["--tap", "kvr-no-such-tap"], ["--shared-param", "256"]):
        r = subprocess.run([exe] + bad, capture_output=True, timeout=xcp_link.RESPONSE_S)
        check(r.returncode == 2, "bad options %r: status %d" % (bad, r.returncode))
    # The message names the option, the refused value and what is allowed.
    for bad, words in ((["--button", "maybe"], ["--button", "'maybe'", "pressed or released"]),
                       (["--cut-after", "x"], ["--cut-after", "'x'", "whole number"]),
                       (["--shared-param", "300"], ["--shared-param", "'300'", "0 to 255"]),
                       (["--flash"], ["--flash needs a file"]),
                       (["--bogus"], ["unknown option '--bogus'"])):
        r = subprocess.run([exe] + bad, capture_output=True, text=True, timeout=xcp_link.RESPONSE_S)
        first = r.stderr.splitlines()[0] if r.stderr else ""
        for w in words:
            check(w in first, "message for %r names %r: %r" % (bad, w, first))
    # A run with no link says so at once instead of waiting silently.
    p = subprocess.Popen([exe, "--flash", os.path.join(workdir, "erased.bin")], stderr=subprocess.PIPE,
                         text=True, preexec_fn=xcp_link.die_with_parent)
    try:
        line = p.stderr.readline()
    finally:
        p.kill()
        p.wait()
    check("erased.bin" in line and "no link to a host" in line, "start line: %r" % line)
    short = os.path.join(workdir, "short.bin")
    with open(short, "wb") as f:
        f.write(b"\xff" * 1000)
    r = subprocess.run([exe, "--flash", short], capture_output=True, timeout=xcp_link.RESPONSE_S)
    check(r.returncode == 2, "a flash file of the wrong size is refused: %d" % r.returncode)
    check(os.path.getsize(short) == 1000, "the refused flash file is left as it was")


CASES = {
    "program_over_pty": case_program_over_pty,
    "userapp_over_pty": case_userapp_over_pty,
    "button_keeps_bootloader": case_button_keeps_bootloader,
    "sd_update": case_sd_update,
    "sd_update_unread_terminal": case_sd_update_unread_terminal,
    "power_cut": case_power_cut,
    "options": case_options,
}


USERAPP_SREC = None


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[2] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    global USERAPP_SREC
    USERAPP_SREC = sys.argv[3] if len(sys.argv) == 4 else None
    return xcp_link.run_case("board_ek_lm3s6965_", CASES[sys.argv[2]], sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
