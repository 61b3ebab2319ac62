#!/usr/bin/env python3
"""What the real kavimor_ek_lm3s6965 image costs per programmed byte, measured in kavimor_emu
(one instruction = one cycle): a 64 KB XCP update over the pseudo-terminal with the UART
and flash trace, then one table. Not a test: tools/bench runs it.

usage: bench_ek_lm3s6965.py KAVIMOR_EMU BOOTLOADER.elf"""
import os
import select
import shutil
import statistics
import subprocess
import sys
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))
import xcp_link  # noqa: E402

CLOCK_HZ = 50_000_000
BAUD = 57600
CHUNK = 62                 # PROGRAM data bytes per request
UPDATE_BYTES = 64 * 1024


def run_update(emu, elf, workdir):
    """Returns (trace lines, [(request kind, request length)]) for the requests after CONNECT."""
    program, _, _ = xcp_link.build_user_program(workdir)
    data = program + bytes((i * 7) & 0xFF for i in range(UPDATE_BYTES - len(program)))
    link, trace, flash = (os.path.join(workdir, n) for n in ("uart", "trace.txt", "flash.bin"))
    proc = subprocess.Popen([emu, "--board", "ek_lm3s6965", "--image", elf, "--flash", flash, "--unpaced",
                             "--rs232", link, "--trace-uart", trace],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=xcp_link.die_with_parent)
    xcp_link.wait_for(lambda: os.path.exists(link), xcp_link.RESPONSE_S)
    fd = os.open(link, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)

    def read(n):
        r, _, _ = select.select([fd], [], [], 0.05)
        return os.read(fd, n) if r else b""

    sent = []

    def write(d):
        sent.append(d)
        os.write(fd, d)

    x = xcp_link.XcpLink(read, write)
    x.connect(timeout=60)
    sent.clear()
    kinds = []

    def command(kind, request):
        kinds.append((kind, len(request) + 1))
        x.command(request, timeout=120)

    command("start", [0xD2])
    command("mta", [0xF6, 0, 0, 0] + list((0x8000).to_bytes(4, "little")))
    command("clear", [0xD1, 0, 0, 0] + list(len(data).to_bytes(4, "little")))
    command("mta", [0xF6, 0, 0, 0] + list((0x8000).to_bytes(4, "little")))
    for off in range(0, len(data), CHUNK):
        part = data[off:off + CHUNK]
        command("program", [0xD0, len(part)] + list(part))
    command("end", [0xD0, 0])
    try:
        x.exchange([0xCF], timeout=1)  # PROGRAM_RESET: the program starts and the run ends
    except xcp_link.XcpError:
        pass
    proc.wait(timeout=120)
    os.close(fd)
    with open(trace) as f:
        lines = [line.split() for line in f]
    return lines, kinds, len(data)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    workdir = xcp_link.temp_dir("bench_ek_lm3s6965_")
    try:
        lines, kinds, size = run_update(sys.argv[1], sys.argv[2], workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    rx = [int(l[1]) for l in lines if l[0] == "rx"]
    tx = [int(l[1]) for l in lines if l[0] == "tx"]
    flash = [int(l[1]) for l in lines if l[0] == "flash"]
    # The requests after CONNECT are the last bytes received, without the final PROGRAM_RESET.
    total = sum(n for _, n in kinds)
    ends, pos = [], len(rx) - 2 - total
    for _, n in kinds:
        pos += n
        ends.append(rx[pos - 1])
    spans = {}
    for (kind, _), end in zip(kinds, ends):
        start = next(t for t in tx if t > end)
        writes = any(end <= f < start for f in flash)
        spans.setdefault((kind, writes), []).append(start - end)
    with_write = spans.get(("program", True), [])
    without = spans.get(("program", False), [])
    program_total = sum(with_write) + sum(without) + sum(spans.get(("end", True), []) + spans.get(("end", False), []))
    clear_total = sum(spans.get(("clear", True), []))
    wire_s = (CHUNK + 3 + 2) * 10 / BAUD  # length byte + command + count + data, then response

    def row(name, cycles):
        print("%-52s %12.0f %12.3f" % (name, cycles, cycles / CLOCK_HZ * 1000))

    print("kavimor_ek_lm3s6965 in kavimor_emu (1 instruction = 1 cycle at 50 MHz)")
    print("%-52s %12s %12s" % ("", "instructions", "ms at 50 MHz"))
    for name, vals in (("PROGRAM request to response, without block write", without),
                       ("PROGRAM request to response, with a block write", with_write)):
        if vals:
            row(name + ": min", min(vals))
            row(name + ": median", statistics.median(vals))
            row(name + ": max", max(vals))
    row("per programmed byte over the %d KB update" % (size // 1024), program_total / size)
    row("per erased KB (PROGRAM_CLEAR of %d KB)" % (size // 1024), clear_total / (size / 1024))
    print("%-52s %12s %12.3f" % ("wire time of one PROGRAM exchange (%d+2 bytes, %d 8N1)" % (CHUNK + 3, BAUD),
                                  "", wire_s * 1000))
    return 0


if __name__ == "__main__":
    sys.exit(main())
