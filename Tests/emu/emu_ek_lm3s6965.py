#!/usr/bin/env python3
"""The real kavimor_ek_lm3s6965 image in kavimor_emu: XCP update over the pseudo-terminal,
power cuts at the update's flash operations, the SD card update, the select button,
exceptions and system reset, and faults that end a run.

Every run is --unpaced: emulated time follows the instructions executed, so the window of
the backdoor and the order of events are the same on a loaded machine; the waits on the
emulator are bounds that only a fault reaches.

usage: emu_ek_lm3s6965.py KAVIMOR_EMU BOOTLOADER.elf CASE   (CASE: see CASES)"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))
import xcp_link  # noqa: E402

FLASH_SIZE = 256 * 1024
USER_BASE = 0x8000
BLOCK = 512
ERASE_ROW = 0x2000      # the first layout row: 8 erase units of 1 KB
PADDING = 2600          # the test program then spans several write blocks
WINDOW_MS = 500
# Every k-th program operation gets a power cut (besides every erase and the last
# operations); with 128 word operations per block, each block is cut twice.
CUT_STRIDE = 64
RUN_S = 300             # bound for one emulator run
EMU = BOOT_ELF = BOOT_BIN = None


class Emu:
    def __init__(self, workdir, flash, args=(), serial=True, image=True):
        self.link = os.path.join(workdir, "uart") if serial else None
        cmd = [EMU, "--board", "ek_lm3s6965", "--flash", flash, "--unpaced"] + list(args)
        if image:
            cmd += ["--image", BOOT_ELF]
        if self.link:
            if os.path.lexists(self.link):
                os.unlink(self.link)
            cmd += ["--rs232", self.link]
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=xcp_link.die_with_parent)
        self.fd = None
        if self.link:
            self.fd = xcp_link.open_pty(self.link, self.proc)
            self.xcp = xcp_link.XcpLink(self.read, lambda d: os.write(self.fd, d))
        self.received = b""

    def read(self, n):
        data = xcp_link.read_pty(self.fd, n, self.proc)
        self.received += data
        return data

    def finish(self, timeout=RUN_S):
        """Exit status, standard output and standard error once the run ends on its own."""
        try:
            out, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.communicate()
            raise AssertionError("the run did not end within %d s" % timeout)
        finally:
            if self.fd is not None:
                os.close(self.fd)
                self.fd = None
        return self.proc.returncode, out.decode(), err.decode()


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def emulated_ms(err):
    m = re.search(r"([0-9.]+) ms of emulated time", err)
    check(m, "summary with the emulated time: %r" % err[-300:])
    return float(m.group(1))


_programs = {}


def test_program(workdir):
    if workdir not in _programs:
        _programs[workdir] = xcp_link.build_user_program(workdir, padding=PADDING)
    return _programs[workdir]


def expected_user_area(segs):
    image = bytearray(b"\xff" * (FLASH_SIZE - USER_BASE))
    for addr, data in segs:
        image[addr - USER_BASE:addr - USER_BASE + len(data)] = data
    return xcp_link.signed(bytes(image))


def boot_region():
    return BOOT_BIN + b"\xff" * (USER_BASE - len(BOOT_BIN))


def flash_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_flash(path, user=None):
    image = bytearray(boot_region() + b"\xff" * (FLASH_SIZE - USER_BASE))
    if user:
        image[USER_BASE:USER_BASE + len(user)] = user
    with open(path, "wb") as f:
        f.write(image)


def update_over_xcp(workdir, flash, cut_after=None, image=True):
    """Erase, program, PROGRAM 0 and PROGRAM_RESET over the pty; returns the run's end."""
    _, srec, entry = test_program(workdir)
    segs = xcp_link.read_srec(srec)
    args = ["--cut-after", str(cut_after)] if cut_after is not None else []
    e = Emu(workdir, flash, args, image=image)
    try:
        check(e.xcp.connect(timeout=60)[:1] == b"\xff", "CONNECT")
        done = e.xcp.program_segments(segs, timeout=60)
        check(done == b"\xff", "PROGRAM 0 (end of programming): %s" % done.hex(" "))
        e.xcp.exchange([0xCF], timeout=0.5)
    except xcp_link.XcpError:
        pass  # the run ended (program started or power cut): its exit tells which
    status, out, err = e.finish()
    return status, out, err, segs, entry


def started_line(entry):
    return "user program started at 0x%08X\n" % entry


def case_xcp_update(workdir):
    """The complete update into an erased flash file: the program with its signature, the
    bootloader region byte-identical, the program's entry started with VTOR at 0x8000."""
    flash = os.path.join(workdir, "flash.bin")
    status, out, err, segs, entry = update_over_xcp(workdir, flash)
    check(status == 0 and out == started_line(entry), "PROGRAM_RESET starts the program: %d %r %r" % (status, out, err[-300:]))
    check("VTOR 0x00008000 at the user program's entry" in err, "VTOR set to the program's table: %r" % err)
    check(re.search(r"\n?kavimor_emu: [0-9]+ instructions executed", err), "instructions reported")
    data = flash_bytes(flash)
    check(len(data) == FLASH_SIZE, "flash file holds the whole flash")
    check(data[:USER_BASE] == boot_region(), "bootloader region byte-identical")
    check(data[USER_BASE:] == expected_user_area(segs), "user area = image with its signature")
    # The next boot starts it after the window; with --run-user it runs and prints.
    e = Emu(workdir, flash, ["--run-user", "--run-for", "2000"], image=False)
    # The program writes its text without waiting for room in the transmit FIFO, so what
    # arrives is what the 16-deep FIFO took, as on the chip.
    check(e.wait_output(b"user program run"), "program output: %r" % e.received)
    status, out, _ = e.finish()
    check(status == 6 and out == started_line(entry) + "time limit\n", "next boot: %d %r" % (status, out))


def _wait_output(self, pattern, seconds=RUN_S):
    return xcp_link.wait_for(lambda: (self.read(4096), pattern in self.received)[1], seconds, 0)


Emu.wait_output = _wait_output


def cut_points(total):
    erases = ERASE_ROW // 0x400
    return sorted(set(range(0, erases + 1)) | set(range(erases + 1, total, CUT_STRIDE)) | {total - 1})


def case_power_cut(workdir, part, parts):
    """A power cut at each chosen flash operation of the update: the next boot on the flash
    as left starts nothing and leaves the bootloader region alone; the update run again
    completes and starts the program."""
    _, srec, entry = test_program(workdir)
    size = sum(len(d) for _, d in xcp_link.read_srec(srec))
    total = ERASE_ROW // 0x400 + -(-size // BLOCK) * (BLOCK // 4)
    cuts = cut_points(total)[part::parts]
    for cut in cuts:
        flash = os.path.join(workdir, "cut%d.bin" % cut)
        status, out, err, _, _ = update_over_xcp(workdir, flash, cut_after=cut)
        check(status == 3 and out == "power cut\n", "cut after %d: %d %r %r" % (cut, status, out, err[-200:]))
        # Start-up (under 200 ms) and the window have passed by then.
        status, out, _ = Emu(workdir, flash, ["--run-for", str(WINDOW_MS * 2)], serial=False, image=False).finish()
        check(status == 6 and "user program started" not in out, "cut after %d: next boot %d %r" % (cut, status, out))
        check(flash_bytes(flash)[:USER_BASE] == boot_region(), "cut after %d: bootloader region" % cut)
        status, out, _, _, _ = update_over_xcp(workdir, flash, image=False)
        check(status == 0 and out == started_line(entry), "cut after %d: update again: %d %r" % (cut, status, out))
    if part == 0:
        flash = os.path.join(workdir, "whole.bin")
        status, out, _, _, _ = update_over_xcp(workdir, flash, cut_after=total)
        check(status == 0 and out == started_line(entry), "cut after the last operation: %d %r" % (status, out))


def case_sd_update(workdir):
    """The S-record on a mkfs.vfat card: programmed with its signature and started; the log
    on the card holds the update's lines up to its success; the firmware file is deleted."""
    _, srec, entry = test_program(workdir)
    segs = xcp_link.read_srec(srec)
    card = os.path.join(workdir, "sd.img")
    xcp_link.make_fat_image(card, {"userapp_ek_lm3s6965.srec": srec})
    flash = os.path.join(workdir, "flash.bin")
    status, out, err = Emu(workdir, flash, ["--sd", card], serial=False).finish()
    check(status == 0 and out == started_line(entry), "update starts the program: %d %r %r" % (status, out, err[-300:]))
    check(flash_bytes(flash)[USER_BASE:] == expected_user_area(segs), "user area = image with its signature")
    check(flash_bytes(flash)[:USER_BASE] == boot_region(), "bootloader region byte-identical")
    check(xcp_link.read_fat_file(card, "userapp_ek_lm3s6965.srec") is None, "firmware file deleted")
    log = xcp_link.read_fat_file(card, "bootlog.txt") or b""
    for line in (b"Firmware update request detected\r\n\r",
                 b"Opening firmware file for reading...OK\r\n\r",
                 b"Starting the programming sequence\r\n\r",
                 b"Parsing firmware file to detect erase blocks...OK\r\n\r",
                 b"Erasing %d bytes from memory at 0x%08X...OK\r\n\r" % (len(segs[0][1]), segs[0][0]),
                 b"Writing program checksum...OK\r\n\r",
                 b"Closing firmware file\r\n\r"):
        check(line in log, "log holds %r: %r" % (line, log[:400]))
    check(log.endswith(b"Firmware update successfully completed\r\n\r"), "log ends with success: %r" % log[-80:])
    check(subprocess.run(["fsck.fat", "-n", card], capture_output=True).returncode == 0, "volume clean")


def case_button(workdir):
    """A valid program: with the select button held the bootloader stays and answers;
    released, the program starts once 500 ms of emulated time have passed."""
    prog, _, entry = test_program(workdir)
    flash = os.path.join(workdir, "flash.bin")
    write_flash(flash, xcp_link.signed(prog))
    e = Emu(workdir, flash, ["--button", "pressed", "--run-for", str(WINDOW_MS * 3)], image=False)
    check(e.xcp.connect(timeout=60)[:1] == b"\xff", "CONNECT with the button held")
    status, out, _ = e.finish()
    check(status == 6 and out == "time limit\n", "the bootloader stays: %d %r" % (status, out))
    status, out, err = Emu(workdir, flash, serial=False, image=False).finish()
    check(status == 0 and out == started_line(entry), "released: started %d %r" % (status, out))
    # The window opens after the start-up (the crystal's start-up wait runs at 12 MHz).
    ms = emulated_ms(err)
    check(WINDOW_MS <= ms < WINDOW_MS + 300, "started after the window: %.3f ms" % ms)


def symbol_address(name):
    out = subprocess.run(["arm-none-eabi-nm", "-C", BOOT_ELF], check=True, capture_output=True, text=True).stdout
    m = re.search(r"^([0-9a-f]{8}) \w (.*::)?%s$" % re.escape(name), out, re.M)
    check(m, "symbol %s in the image" % name)
    return int(m.group(1), 16)


def case_disconnect_starts(workdir):
    """A valid program and a host that connected in the window: its DISCONNECT after the
    window is answered, and then the program starts. The answer is still in the UART's
    transmit FIFO at the jump; the bootloader leaves UART0 running, so it reaches the host."""
    prog, _, entry = test_program(workdir)
    flash = os.path.join(workdir, "flash.bin")
    write_flash(flash, xcp_link.signed(prog))
    e = Emu(workdir, flash, image=False)
    counter = symbol_address("millisecond_counter")
    try:
        check(e.xcp.connect(timeout=60)[:1] == b"\xff", "CONNECT in the window")

        def window_passed():
            res = e.xcp.command([0xF4, 4, 0, 0] + list(counter.to_bytes(4, "little")))
            return int.from_bytes(res[1:5], "little") > WINDOW_MS + 100
        check(xcp_link.wait_for(window_passed, 60), "the window time passes while connected")
        try:
            res = e.xcp.exchange([0xFE])
        except xcp_link.XcpError as err:
            res = err
    finally:
        status, out, _ = e.finish()
    check(res == b"\xff", "DISCONNECT answered: %r" % res)
    check(status == 0 and out == started_line(entry), "then the program starts: %d %r" % (status, out))


FAULT_SOURCE = r"""
    .syntax unified
    .cpu cortex-m3
    .thumb
    .word 0x20010000
    .word reset
    .fill 58, 4, 0
    .thumb_func
    .global reset
reset:
    ldr r1, =0x400FE104     @ RCGC1: UART0's clock on
    movs r2, #1
    str r2, [r1]
    ldr r1, =0x4000C000     @ UART0: enable, then a marker character
    movs r2, #0x70
    str r2, [r1, #0x2C]
    ldr r2, =0x301
    str r2, [r1, #0x30]
    movs r2, #'F'
    str r2, [r1]
    ldr r1, =0x400FF000     @ no model owns this: recorded, not fatal
    ldr r2, [r1]
    FAULT
1:  b 1b
"""

FAULTS = [
    ("unmapped read", "ldr r1, =0x60000000\n    ldr r2, [r1]", "read of unmapped address 0x60000000"),
    ("unmapped write", "ldr r1, =0x70000010\n    str r2, [r1]", "write to unmapped address 0x70000010"),
    ("undefined instruction", ".short 0xDEFF", "undefined instruction at 0x"),
    ("jump outside memory", "ldr r1, =0x30000001\n    bx r1", "fetch from unmapped address 0x30000000"),
    ("store into flash", "movs r1, #0\n    str r2, [r1, #0x400]", "write to read-only memory at 0x00000400"),
    ("peripheral without its clock", "ldr r1, =0x40008000\n    ldr r2, [r1, #0xC]",
     "SSI0: access to a peripheral whose clock is off (RCGC) at 0x4000800C"),
]


ASSERT_SOURCE = r"""
    .syntax unified
    .cpu cortex-m3
    .thumb
    .word 0x20010000
    .word reset
    .fill 58, 4, 0
    .thumb_func
    .global reset
reset:
    adr r0, file
    movs r1, #42
    bl _Z13AssertFailurePKcj
    .thumb_func
    .global _Z13AssertFailurePKcj
_Z13AssertFailurePKcj:
    b _Z13AssertFailurePKcj
    .align 2
file:
    .asciz "boot.cpp"
"""


def build_elf(workdir, name, source):
    src = os.path.join(workdir, name + ".S")
    elf = os.path.join(workdir, name + ".elf")
    with open(src, "w") as f:
        f.write(source)
    subprocess.run(["arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-nostdlib", "-Wl,-Ttext=0",
                    "-Wl,-e,reset", "-o", elf, src], check=True)
    return elf


def case_faults(workdir):
    """A fault of the emulated CPU ends the run with a message naming the address and status
    4, never a hang; an access no model owns is reported and the run goes on."""
    for name, code, message in FAULTS:
        elf = build_elf(workdir, "fault", FAULT_SOURCE.replace("FAULT", code))
        flash = os.path.join(workdir, "fault.bin")
        if os.path.exists(flash):
            os.unlink(flash)
        e = Emu(workdir, flash, ["--image", elf], serial=False, image=False)
        status, out, err = e.finish(timeout=60)
        check(status == 4 and out.startswith("fault: ") and message in out, "%s: %d %r" % (name, status, out))
        check("0x400FF000, which no model owns" in err, "%s: unowned access reported: %r" % (name, err))
    # An image with symbols: entering the core's AssertFailure ends the run as on the host.
    elf = build_elf(workdir, "assert", ASSERT_SOURCE)
    status, out, _ = Emu(workdir, os.path.join(workdir, "assert.bin"), ["--image", elf], serial=False,
                         image=False).finish(timeout=60)
    check(status == 4 and out == "assertion failed at boot.cpp:42\n", "assertion: %d %r" % (status, out))


def case_paced(workdir):
    """Without --unpaced emulated time never runs ahead of the host's clock."""
    elf = build_elf(workdir, "idle", ASSERT_SOURCE.replace("bl _Z13AssertFailurePKcj", "1: b 1b"))
    flash = os.path.join(workdir, "idle.bin")
    cmd = [EMU, "--board", "ek_lm3s6965", "--flash", flash, "--image", elf, "--run-for", "400"]
    t0 = time.monotonic()
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=RUN_S)
    took = time.monotonic() - t0
    check(r.returncode == 6 and r.stdout == "time limit\n", "paced run: %d %r" % (r.returncode, r.stdout))
    check(took >= 0.4, "400 ms of emulated time took %.3f s of the host's" % took)


EXC_SOURCE = r"""
    .syntax unified
    .cpu cortex-m3
    .thumb
    .word 0x20010000
    .word reset
    .fill 13, 4, 0
    .word systick           @ exception 15
    .fill 44, 4, 0
    .thumb_func
    .global reset
reset:
    ldr r1, =0x400FE104     @ RCGC1: UART0's clock on
    movs r2, #1
    str r2, [r1]
    ldr r1, =0x4000C000     @ UART0 on
    movs r2, #0x70
    str r2, [r1, #0x2C]
    ldr r2, =0x301
    str r2, [r1, #0x30]
    ldr r4, =0x20000000     @ [0]: magic, [4]: resets seen, [8]: ticks
    ldr r5, =0xC0FFEE00
    ldr r0, [r4]
    cmp r0, r5
    beq warm
    str r5, [r4]            @ power-on: RAM set up
    movs r0, #0
    str r0, [r4, #4]
warm:
    ldr r0, [r4, #4]
    adds r0, #'0'
    str r0, [r1]            @ the number of resets seen so far
    ldr r3, =0x400FE05C     @ RESC: 's' after a software reset
    ldr r0, [r3]
    tst r0, #0x10
    beq 3f
    movs r0, #'s'
    str r0, [r1]
3:
    movs r0, #0
    str r0, [r4, #8]
    ldr r3, =0xE000E010     @ SysTick: 1000 cycles, interrupt on
    ldr r0, =999
    str r0, [r3, #4]
    movs r0, #0
    str r0, [r3, #8]
    movs r0, #7
    str r0, [r3]
    cpsie i
1:  ldr r0, [r4, #8]
    cmp r0, #5
    blt 1b
    cpsid i
    movs r0, #'!'
    str r0, [r1]
    ldr r0, [r4, #4]
    cmp r0, #1
    bge 2f
    adds r0, #1
    str r0, [r4, #4]
    ldr r3, =0xE000ED0C     @ system reset, RAM kept
    ldr r0, =0x05FA0004
    str r0, [r3]
2:  b 2b

    .thumb_func
systick:
    ldr r0, =0x20000000
    ldr r2, [r0, #8]
    adds r2, #1
    str r2, [r0, #8]
    movs r2, #'t'
    ldr r0, =0x4000C000
    str r2, [r0]
    bx lr
"""


def case_exceptions_and_reset(workdir):
    """SysTick interrupts are taken through the vector table and return to the interrupted
    code; a system reset restarts from flash with RAM kept: the program counts its resets."""
    elf = build_elf(workdir, "exc", EXC_SOURCE)
    flash = os.path.join(workdir, "exc.bin")
    trace = os.path.join(workdir, "uart.trace")
    status, out, err = Emu(workdir, flash, ["--image", elf, "--run-for", "200", "--trace-uart", trace],
                           serial=False, image=False).finish()
    check(status == 6 and err.count("system reset") == 1, "one system reset, then the time limit: %d %r" % (status, err))
    with open(trace) as f:
        sent = bytes(int(line.split()[2], 16) for line in f if line.startswith("tx "))
    check(sent == b"0ttttt!1sttttt!", "ticks, reset with RAM kept and its cause, ticks again: %r" % sent)


def case_options(workdir):
    """--help lists the options; bad options and files exit with status 2."""
    r = subprocess.run([EMU, "--help"], capture_output=True, text=True, timeout=30)
    check(r.returncode == 0, "--help status")
    for opt in ("--board", "--image", "--flash", "--rs232", "--can", "--sd", "--button", "--cut-after", "--run-user",
                "--unpaced", "--run-for", "one clock cycle"):
        check(opt in r.stdout, "--help tells " + opt)
    junk = os.path.join(workdir, "junk.elf")
    with open(junk, "wb") as f:
        f.write(b"\x7fELF\x01\x01" + b"\0" * 10)
    big = os.path.join(workdir, "big.bin")
    with open(big, "wb") as f:
        f.write(b"\0" * (FLASH_SIZE + 4))
    for bad in ([], ["--board", "nosuch"], ["--board", "ek_lm3s6965", "--bogus"],
                ["--board", "ek_lm3s6965", "--button", "half"], ["--board", "ek_lm3s6965", "--cut-after", "-1"],
                ["--board", "ek_lm3s6965", "--image", os.path.join(workdir, "missing.elf")],
                ["--board", "ek_lm3s6965", "--image", junk], ["--board", "ek_lm3s6965", "--image", big],
                ["--board", "ek_lm3s6965", "--can", "5000"],
                ["--board", "ek_lm3s6965", "--usb", os.path.join(workdir, "usb"), "--run-for", "100"]):
        r = subprocess.run([EMU] + bad, capture_output=True, timeout=30)
        check(r.returncode == 2, "bad options %r: status %d" % (bad, r.returncode))


CASES = {
    "xcp_update": case_xcp_update,
    "sd_update": case_sd_update,
    "button": case_button,
    "faults": case_faults,
    "exceptions_and_reset": case_exceptions_and_reset,
    "options": case_options,
    "paced": case_paced,
    "disconnect_starts": case_disconnect_starts,
}


def main():
    global EMU, BOOT_ELF, BOOT_BIN
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    EMU, BOOT_ELF, case = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(BOOT_ELF[:-4] + ".bin", "rb") as f:
        BOOT_BIN = f.read()
    m = re.fullmatch(r"power_cut_(\d+)of(\d+)", case)
    if m:
        run = lambda w: case_power_cut(w, int(m.group(1)), int(m.group(2)))  # noqa: E731
    elif case in CASES:
        run = CASES[case]
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return xcp_link.run_case("emu_ek_lm3s6965_", run)

if __name__ == "__main__":
    sys.exit(main())
