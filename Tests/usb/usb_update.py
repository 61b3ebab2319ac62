"""A complete XCP update over the board runner's --usb link: the runner's USB host
enumerates the board's simulated controller, an XCP master on the link's pseudo-terminal
connects, programs a user program into the simulated flash and has it started.

usage: usb_update.py <board host executable> <user program base> <signature offset>"""
import os
import select
import subprocess
import sys
import tempfile
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))
import xcp_link  # noqa: E402


def user_program(base):
    """A vector table (stack top, entry in thumb state) and a pattern behind it."""
    image = bytearray((i * 7 + 3) & 0xFF for i in range(0x600))
    image[0:4] = (0x20004000).to_bytes(4, "little")
    image[4:8] = (base + 0x201).to_bytes(4, "little")
    return bytes(image)


def main():
    exe, base, cs_offset = sys.argv[1], int(sys.argv[2], 0), int(sys.argv[3], 0)
    with tempfile.TemporaryDirectory(prefix="kvr_usb_") as work:
        link = os.path.join(work, "usb")
        flash = os.path.join(work, "flash.bin")
        proc = subprocess.Popen([exe, "--flash", flash, "--usb", link], stdout=subprocess.PIPE,
                                preexec_fn=xcp_link.die_with_parent)
        fd = None
        try:
            if not xcp_link.wait_for(lambda: os.path.exists(link) or proc.poll() is not None,
                                     xcp_link.RESPONSE_S):
                raise AssertionError("no pseudo-terminal link")
            fd = os.open(link, os.O_RDWR | os.O_NOCTTY)
            tty.setraw(fd)

            def read(n):
                r, _, _ = select.select([fd], [], [], 0.05)
                if not r:
                    if proc.poll() is not None:
                        raise xcp_link.XcpError("the run has ended")
                    return b""
                return os.read(fd, n)

            xcp = xcp_link.XcpLink(read, lambda d: os.write(fd, d))
            res = xcp.connect(timeout=30)
            if res[:1] != b"\xff" or res[3] != 63:
                raise AssertionError("CONNECT answered %s" % res.hex(" "))
            image = user_program(base)
            end = xcp.program_segments([(base, image)], chunk=61)
            if end[:1] != b"\xff":
                raise AssertionError("end of programming refused: %s" % end.hex(" "))
            os.write(fd, bytes([1, 0xCF]))  # PROGRAM_RESET
            out, _ = proc.communicate(timeout=60)
        finally:
            if fd is not None:
                os.close(fd)
            if proc.poll() is None:
                proc.kill()
                proc.communicate()
        expected = "user program started at 0x%08X" % (base + 0x201)
        if proc.returncode != 0 or expected not in out.decode():
            raise AssertionError("exit %d, output %r" % (proc.returncode, out))
        with open(flash, "rb") as f:
            f.seek(base - 0x08000000)
            written = f.read(len(image))
        for i, (got, want) in enumerate(zip(written, image)):
            if cs_offset <= i < cs_offset + 4:
                continue  # the signature the bootloader writes
            if got != want:
                raise AssertionError("flash byte %d is %02X, not %02X" % (i, got, want))
    print("updated over USB and started")
    return 0


if __name__ == "__main__":
    sys.exit(main())
