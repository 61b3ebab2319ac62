"""A complete XCP update over the board runner's --usb link: the runner's USB host
enumerates the board's simulated controller, an XCP master on the link's pseudo-terminal
connects, programs a user program into the simulated flash and has it started. The image
emulator's --usb link serves the same (Tests/emu/emu_usb.py).

usage: usb_update.py <board host executable> <user program base> <signature offset>"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "board_ek_lm3s6965"))
import board_ek_lm3s6965  # noqa: E402
import xcp_link  # noqa: E402

FLASH_BASE = 0x08000000


def user_program(base):
    """A vector table (stack top, entry in thumb state) and a pattern behind it."""
    image = bytearray((i * 7 + 3) & 0xFF for i in range(0x600))
    image[0:4] = (0x20004000).to_bytes(4, "little")
    image[4:8] = (base + 0x201).to_bytes(4, "little")
    return bytes(image)


def started_line(base, entry=None):
    """What the run prints when it starts user_program (or a program entered at `entry`)."""
    return "user program started at 0x%08X" % (base + 0x201 if entry is None else entry)


class UsbRun(board_ek_lm3s6965.Board):
    """A run (`cmd`, the host build or the emulator with its options) with an XCP master on
    its --usb link."""

    def __init__(self, cmd, work, flash, args=()):
        link = os.path.join(work, "usb")
        super().__init__(cmd, work, flash, ["--usb", link] + list(args), serial=False)
        self.fd = xcp_link.open_pty(link, self.proc)
        self.xcp = xcp_link.XcpLink(lambda n: xcp_link.read_pty(self.fd, n, self.proc),
                                    lambda d: os.write(self.fd, d))

    def connect(self):
        """CONNECT, answered with the USB packet size (63 bytes)."""
        res = self.xcp.connect(timeout=30)
        if res[:1] != b"\xff" or res[3] != 63:
            raise AssertionError("CONNECT answered %s" % res.hex(" "))

    def close(self):
        super().close()
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()


def update(cmd, work, base, cs_offset, image=None, entry=None):
    """The whole update of `image` (by default user_program; another image gives its `entry`)
    into the run's --flash file, checked; returns that file."""
    flash = os.path.join(work, "flash.bin")
    run = UsbRun(cmd, work, flash)
    if image is None:
        image = user_program(base)
    try:
        run.connect()
        end = run.xcp.program_segments([(base, image)], chunk=61)
        if end[:1] != b"\xff":
            raise AssertionError("end of programming refused: %s" % end.hex(" "))
        os.write(run.fd, bytes([1, 0xCF]))  # PROGRAM_RESET
        status, out = run.finish()
    finally:
        run.close()
    if status != 0 or started_line(base, entry) not in out:
        raise AssertionError("exit %d, output %r" % (status, out))
    with open(flash, "rb") as f:
        f.seek(base - FLASH_BASE)
        written = f.read(len(image))
    for i, (got, want) in enumerate(zip(written, image)):
        if cs_offset <= i < cs_offset + 4:
            continue  # the signature the bootloader writes
        if got != want:
            raise AssertionError("flash byte %d is %02X, not %02X" % (i, got, want))
    return flash


def main():
    exe, base, cs_offset = sys.argv[1], int(sys.argv[2], 0), int(sys.argv[3], 0)
    with tempfile.TemporaryDirectory(prefix="kvr_usb_") as work:
        update([exe], work, base, cs_offset)
    print("updated over USB and started")
    return 0


if __name__ == "__main__":
    sys.exit(main())
