#!/usr/bin/env python3
"""The real images of the STM32 USB boards in kavimor_emu, each under the same USB host
model as their host builds (its --usb link): the image boots and enumerates with the
descriptors the host USB tests expect, takes a complete XCP update over USB and starts the
program, and the push-button keeps it in the bootloader.

usage: emu_usb.py KAVIMOR_EMU BOARD IMAGE.elf CASE BASE SIGNATURE_OFFSET EXPECTED_TOOL BCD_USB BCD_DEVICE SERIAL
       (CASE: see CASES; the user program's base and signature offset; the tool that prints the
       expected descriptors with its arguments: bcdUSB, bcdDevice, unique-id|fixed)"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "usb"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))
import usb_update  # noqa: E402
import xcp_link  # noqa: E402

# Emulated time of the runs without a master: enumeration takes some 20 ms; the backdoor
# window, which the USB transport extends so that a host can enumerate the device, 2.5 s.
ENUMERATION_MS = 1000
PAST_WINDOW_MS = 3000
START_BOUND_MS = 5000


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def run_alone(cmd, work, flash, ms, args=()):
    """A run with emulated time running freely for at most `ms`: exit status and output."""
    run = usb_update.UsbRun(cmd, work, flash, ["--unpaced", "--run-for", str(ms)] + list(args))
    return run.finish(timeout=240)  # a few tens of million instructions a second on a loaded machine


def check_enumerations(path, expected, count):
    """`count` enumerations in the --usb-descriptors file, each of them `expected`."""
    with open(path) as f:
        got = f.read()
    check(got == expected * count, "%d enumerations expected, each\n%s\nbut the host read\n%s" % (count, expected, got))


def case_enumeration(cmd, work, base, cs, expected):
    """The image boots, the host enumerates it once, and every descriptor and string it
    read is what the device must answer; nothing faults and no user program starts."""
    descriptors = os.path.join(work, "descriptors.txt")
    flash = os.path.join(work, "flash.bin")
    status, out = run_alone(cmd, work, flash, ENUMERATION_MS, ["--usb-descriptors", descriptors])
    check(status == 6 and out == "time limit\n", "the bootloader runs on: %d %r" % (status, out))
    check_enumerations(descriptors, expected, 1)


# A user program that asks for a system reset at once (AIRCR SYSRESETREQ).
RESET_CODE = bytes.fromhex("0248" "0349" "0160" "fee7" "fee7" "fee7") + \
    (0xE000ED0C).to_bytes(4, "little") + (0x05FA0004).to_bytes(4, "little")


def case_reset(cmd, work, base, cs, expected):
    """The bootloader releases USB and starts a program that resets the chip: the device goes
    from the bus, the bootloader comes back and the host enumerates it again, the same."""
    image = bytearray(usb_update.user_program(base))
    image[0x200:0x200 + len(RESET_CODE)] = RESET_CODE
    flash = usb_update.update(cmd, work, base, cs, bytes(image))
    descriptors = os.path.join(work, "descriptors.txt")
    args = ["--run-user", "--usb-descriptors", descriptors]
    status, out = run_alone(cmd, work, flash, PAST_WINDOW_MS + 1000, args)
    check(status == 6 and out == usb_update.started_line(base) + "\ntime limit\n", "one start, then the bootloader: %d %r"
          % (status, out))
    check_enumerations(descriptors, expected, 2)


def case_update(cmd, work, base, cs, expected):
    """A complete XCP update over USB: programmed, signed and started."""
    usb_update.update(cmd, work, base, cs)


def case_button(cmd, work, base, cs, expected):
    """With a valid program, the button pressed keeps the bootloader past its window; released,
    the program starts."""
    flash = usb_update.update(cmd, work, base, cs)
    status, out = run_alone(cmd, work, flash, PAST_WINDOW_MS, ["--button", "pressed"])
    check(status == 6 and "user program started" not in out, "pressed: the bootloader stays: %d %r" % (status, out))
    status, out = run_alone(cmd, work, flash, START_BOUND_MS, ["--button", "released"])
    check(status == 0 and usb_update.started_line(base) in out, "released: the program starts: %d %r" % (status, out))


def case_options(cmd, work, base, cs, expected):
    """The USB options where they do not apply are refused with what the board serves."""
    emu = cmd[0]
    link = os.path.join(work, "link")
    for args, text in [(cmd + ["--rs232", link], "--rs232: this board has no UART; it serves --flash, --usb, --button"),
                       (cmd + ["--usb-descriptors", os.path.join(work, "d.txt")], "--usb-descriptors needs --usb"),
                       ([emu, "--board", "stm32f091", "--usb", link], "--usb: this board has no USB device; it serves")]:
        r = subprocess.run(args, capture_output=True, text=True, timeout=60)
        check(r.returncode == 2 and text in r.stderr, "%s: %d %r" % (" ".join(args[1:]), r.returncode, r.stderr[:200]))


CASES = {"enumeration": case_enumeration, "update": case_update, "button": case_button, "reset": case_reset,
         "options": case_options}


def main():
    if len(sys.argv) != 11 or sys.argv[4] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    emu, board, image, case = sys.argv[1:5]
    base, cs = int(sys.argv[5], 0), int(sys.argv[6], 0)
    expected = subprocess.run(sys.argv[7:11], capture_output=True, text=True, check=True).stdout
    cmd = [emu, "--board", board, "--image", image]
    return xcp_link.run_case("emu_usb_", lambda work: CASES[case](cmd, work, base, cs, expected))


if __name__ == "__main__":
    sys.exit(main())
