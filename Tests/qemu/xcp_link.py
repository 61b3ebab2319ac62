"""XCP over the serial frame (a length byte, then the packet) for the emulator and
host-build tests, plus the fixtures they share: a small user program made with the
cross toolchain, its signature, and S-record parsing."""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tty


# Bound for an answer; the tests wait this long only when something is wrong, so it is
# generous enough for a loaded machine.
RESPONSE_S = 10.0


class XcpError(Exception):
    pass


class XcpLink:
    """One XCP master on a byte stream with read(n) / write(data) and a time-out."""

    def __init__(self, read, write):
        self._read = read
        self._write = write

    def exchange(self, request, timeout=RESPONSE_S):
        self._write(bytes([len(request)]) + bytes(request))
        return self.response(timeout)

    def response(self, timeout=RESPONSE_S):
        end = time.monotonic() + timeout
        head = b""
        while not head:
            if time.monotonic() > end:
                raise XcpError("no response")
            head = self._read(1)
        n = head[0]
        data = b""
        while len(data) < n:
            if time.monotonic() > end:
                raise XcpError("response cut short: %r" % data)
            data += self._read(n - len(data))
        return data

    def command(self, request, timeout=RESPONSE_S):
        res = self.exchange(request, timeout)
        if res[:1] != b"\xff":
            raise XcpError("command %02X refused: %s" % (request[0], res.hex(" ")))
        return res

    def connect(self, timeout=RESPONSE_S, resend_s=0.1, settle_s=0.5):
        """CONNECT as hosts send it: repeated every `resend_s` until the slave answers or
        `timeout` passes, since bytes that reach a board before its UART is set up are lost.
        When more than one was sent, the answers to the later ones are read and dropped
        for `settle_s`, so that they cannot be taken for the next command's response."""
        end = time.monotonic() + timeout
        sent = 0
        while True:
            self._write(bytes([2, 0xFF, 0x00]))
            sent += 1
            wait_end = min(end, time.monotonic() + resend_s)
            head = b""
            while not head and time.monotonic() < wait_end:
                head = self._read(1)
            if head:
                break
            if time.monotonic() >= end:
                raise XcpError("no response to CONNECT (sent %d times)" % sent)
        first = self._rest(head[0], end)
        settle_end = time.monotonic() + settle_s
        while sent > 1 and time.monotonic() < settle_end:
            head = self._read(1)
            if head:
                extra = self._rest(head[0], time.monotonic() + RESPONSE_S)
                if extra[:2] != first[:2]:
                    raise XcpError("unexpected packet after CONNECT: %s" % extra.hex(" "))
                sent -= 1
        return first

    def _rest(self, n, end):
        data = b""
        while len(data) < n:
            if time.monotonic() > end:
                raise XcpError("response cut short: %r" % data)
            data += self._read(n - len(data))
        return data

    def set_mta(self, addr):
        self.command([0xF6, 0, 0, 0] + list(addr.to_bytes(4, "little")))

    def upload(self, n):
        return self.command([0xF5, n])[1:]

    def checksum(self, addr, size):
        self.set_mta(addr)
        res = self.command([0xF3, 0, 0, 0] + list(size.to_bytes(4, "little")))
        return int.from_bytes(res[4:8], "little")

    def program_segments(self, segments, chunk=62, timeout=RESPONSE_S):
        """PROGRAM_START, PROGRAM_CLEAR over each segment, PROGRAM in chunks, PROGRAM 0."""
        self.command([0xD2])
        for addr, data in segments:
            self.set_mta(addr)
            self.command([0xD1, 0, 0, 0] + list(len(data).to_bytes(4, "little")), timeout)
        for addr, data in segments:
            self.set_mta(addr)
            for off in range(0, len(data), chunk):
                part = data[off:off + chunk]
                self.command([0xD0, len(part)] + list(part), timeout)
        return self.exchange([0xD0, 0], timeout)


def update_and_reset(xcp, segments, chunk=62):
    """CONNECT, the whole image (program_segments), PROGRAM_RESET. A run that ends on the way
    (program started, power cut) ends this quietly: the run's exit tells which."""
    try:
        if xcp.connect()[:1] != b"\xff":
            raise AssertionError("CONNECT")
        done = xcp.program_segments(segments, chunk=chunk)
        if done != b"\xff":
            raise AssertionError("PROGRAM 0 (end of programming): %s" % done.hex(" "))
        xcp.exchange([0xCF], timeout=0.3)
    except XcpError:
        pass


def die_with_parent():
    """For Popen's preexec_fn: the child is killed when the test process ends, so that a
    test stopped by its time-out leaves no emulator or board runner behind."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def open_pty(link, proc):
    """Waits for a runner's pseudo-terminal link and opens it in raw mode; returns its fd."""
    if not wait_for(lambda: os.path.exists(link) or proc.poll() is not None, RESPONSE_S):
        raise AssertionError("no pseudo-terminal link")
    fd = os.open(link, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    return fd


def read_pty(fd, n, proc):
    """Up to n bytes from the terminal (b"" after 50 ms without any); XcpError once the
    run behind it has ended and nothing is left."""
    r, _, _ = select.select([fd], [], [], 0.05)
    data = b""
    if r:
        try:
            data = os.read(fd, n)
        except OSError:  # the runner's end of the terminal has gone
            pass
    if not data and proc.poll() is not None:
        raise XcpError("the run has ended")
    return data


def wait_for(predicate, timeout, step=0.02):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


PROGRAM_SOURCE = r"""
    .syntax unified
    .cpu cortex-m3
    .thumb
    .section .text
vectors:
    .word 0x20010000
    .word reset
    .fill 58, 4, 0
    .word 0                 @ 0xF0: the signature word
    .thumb_func
    .global reset
reset:
    ldr r0, =0x4000C000     @ UART0 data register
    adr r1, message
1:  ldrb r2, [r1], #1
    cbz r2, 2f
    str r2, [r0]
    b 1b
2:  b 2b
    .align 2
message:
    .asciz "user program running\r\n"
    .align 2
padding:                    @ takes the image over several write blocks
    .fill PADDING, 1, 0x5A
"""

CHECKSUM_OFFSET = 0xF0


def build_user_program(workdir, base=0x8000, padding=0, source=PROGRAM_SOURCE, cpu="cortex-m3"):
    """Assembles the test program (`source`, by default the one above) at `base`, `padding`
    bytes longer than its code; returns (bin bytes, srec path, entry)."""
    src = os.path.join(workdir, "prog.S")
    elf = os.path.join(workdir, "prog.elf")
    with open(src, "w") as f:
        f.write(source)
    subprocess.run(["arm-none-eabi-gcc", "-mcpu=" + cpu, "-mthumb", "-nostdlib",
                    "-Wl,-Ttext=0x%X" % base, "-DPADDING=%d" % padding, "-Wl,-e,reset", "-o", elf, src], check=True)
    binary = os.path.join(workdir, "prog.bin")
    srec = os.path.join(workdir, "prog.srec")
    subprocess.run(["arm-none-eabi-objcopy", "-O", "binary", elf, binary], check=True)
    subprocess.run(["arm-none-eabi-objcopy", "-O", "srec", elf, srec], check=True)
    with open(binary, "rb") as f:
        data = f.read()
    entry = int.from_bytes(data[4:8], "little")
    return data, srec, entry


def signed(image, offset=CHECKSUM_OFFSET):
    """The image with the signature word at `offset`: words 0 to 6 and it sum to 0 modulo 2^32."""
    total = sum(int.from_bytes(image[4 * i:4 * i + 4], "little") for i in range(7))
    cs = (-total) & 0xFFFFFFFF
    return image[:offset] + cs.to_bytes(4, "little") + image[offset + 4:]


def read_srec(path):
    """Data records of an S-record file as [(address, bytes)], adjacent records merged."""
    segs = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if len(line) < 4 or line[1] not in "123":
                continue
            raw = bytes.fromhex(line[2:])
            alen = {"1": 2, "2": 3, "3": 4}[line[1]]
            addr = int.from_bytes(raw[1:1 + alen], "big")
            data = raw[1 + alen:-1]
            if segs and segs[-1][0] + len(segs[-1][1]) == addr:
                segs[-1] = (segs[-1][0], segs[-1][1] + data)
            else:
                segs.append((addr, data))
    return segs


def make_fat_image(path, files, size_kb=4096):
    """A FAT image made by mkfs.vfat holding {name: local path}, copied in with mcopy."""
    if os.path.exists(path):
        os.unlink(path)
    subprocess.run(["mkfs.vfat", "-C", path, str(size_kb)], check=True, stdout=subprocess.DEVNULL)
    for name, local in files.items():
        subprocess.run(["mcopy", "-i", path, local, "::" + name], check=True)


def read_fat_file(image, name):
    """A file's content from a FAT image (mtype), or None when it is not there."""
    r = subprocess.run(["mtype", "-i", image, "::" + name], capture_output=True)
    return r.stdout if r.returncode == 0 else None


def temp_dir(prefix):
    return tempfile.mkdtemp(prefix=prefix)


def run_case(prefix, case, *args):
    """Runs case(*args, workdir) in a fresh temporary folder and reports the outcome as the
    test scripts' exit status: 0 passed, 1 failed (with the reason on standard error)."""
    workdir = temp_dir(prefix)
    try:
        case(*args, workdir)
    except (AssertionError, XcpError) as e:
        print("FAILED: %s" % e, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("passed")
    return 0
