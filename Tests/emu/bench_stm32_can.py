#!/usr/bin/env python3
"""What an XCP update over CAN costs on a real STM32 image, measured in kavimor_emu (one
instruction = one cycle at the board's clock): a 64 KB update over the UDP CAN channel with
the CAN and flash trace, then one table. The emulated bus delivers frames at once, so each
frame's wire time at the bus's bit rate is computed from its bits (with the stuff bits its
contents need) and added. Not a test: tools/bench runs it.

usage: bench_stm32_can.py KAVIMOR_EMU BOARD BOOTLOADER.elf CLOCK_HZ BIT_RATE"""
import os
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "qemu"))
sys.path.insert(0, os.path.join(HERE, "..", "board_stm32"))
import board_stm32  # noqa: E402
import xcp_link  # noqa: E402

UPDATE_BYTES = 64 * 1024
REQUEST_ID, RESPONSE_ID = 0x667, 0x7E1
KINDS = {0xFF: "CONNECT", 0xD2: "PROGRAM_START", 0xF6: "SET_MTA", 0xD1: "PROGRAM_CLEAR", 0xD0: "PROGRAM",
         0xCF: "PROGRAM_RESET"}


def frame_bits(ident, data):
    """Bits of a data frame with an 11-bit identifier on the wire: SOF to the CRC with the
    stuff bits the contents need, CRC delimiter, ACK slot and delimiter, end of frame and
    the intermission before the next frame (47 + 8 * n bits plus the stuff bits)."""
    bits = [0] + [(ident >> (10 - i)) & 1 for i in range(11)] + [0, 0, 0]  # RTR, IDE, r0
    bits += [(len(data) >> (3 - i)) & 1 for i in range(4)]
    for byte in data:
        bits += [(byte >> (7 - i)) & 1 for i in range(8)]
    crc = 0
    for b in bits:
        top = ((crc >> 14) & 1) ^ b
        crc = (crc << 1) & 0x7FFF
        if top:
            crc ^= 0x4599
    bits += [(crc >> (14 - i)) & 1 for i in range(15)]
    stuff, run, last = 0, 0, None
    for b in bits:
        run = run + 1 if b == last else 1
        last = b
        if run == 5:  # a bit of the other level follows, which starts a run of its own
            stuff += 1
            last, run = 1 - b, 1
    return len(bits) + stuff + 1 + 2 + 7 + 3


def run_update(emu, board, elf, workdir):
    """The trace of a CONNECT and a 64 KB update with PROGRAM requests of 6 bytes."""
    f = board_stm32.Facts(board)
    program, _, _ = board_stm32.build_program(workdir, f)
    data = program + bytes((i * 7) & 0xFF for i in range(UPDATE_BYTES - len(program)))
    trace = os.path.join(workdir, "trace.txt")
    b = board_stm32.Board([emu, "--board", board, "--image", elf, "--unpaced", "--trace-uart", trace], workdir,
                          os.path.join(workdir, "flash.bin"), can=True)
    try:
        b.xcp.connect(timeout=60)
        b.xcp.command([0xD2])
        b.xcp.set_mta(f.base)
        b.xcp.command([0xD1, 0, 0, 0] + list(len(data).to_bytes(4, "little")), timeout=120)
        b.xcp.set_mta(f.base)
        for off in range(0, len(data), board_stm32.CAN_CHUNK):
            part = data[off:off + board_stm32.CAN_CHUNK]
            b.xcp.command([0xD0, len(part)] + list(part), timeout=120)
        b.xcp.command([0xD0, 0], timeout=120)
        b.xcp.exchange([0xCF], timeout=1)
    except xcp_link.XcpError:
        pass  # PROGRAM_RESET: the program starts and the run ends
    status, out = b.finish(timeout=120)
    if status != 0:
        raise AssertionError("the update did not start the program: %d %r" % (status, out))
    with open(trace) as fh:
        return [line.split() for line in fh]


BLOCK = 512  # the flash engine's write block


def exchanges(lines):
    """(kind, cycles from the request taken to the response sent, wire bits of request and
    response) per answered request, in order. PROGRAM requests are told apart by what the
    flash engine does: add to the block buffer, start a new block buffer (read from flash),
    or also write the previous block first."""
    result, request, flash, mta = [], None, False, 0
    for line in lines:
        if line[0] == "flash":
            flash = True
            continue
        ident, cycle = int(line[2], 16), int(line[1])
        data = bytes.fromhex(line[3]) if line[3] != "-" else b""
        if line[0] == "canrx" and ident == REQUEST_ID:
            request, flash = (cycle, data), False
        elif line[0] == "cantx" and ident == RESPONSE_ID and request is not None:
            start, req = request
            kind = KINDS.get(req[0], "0x%02X" % req[0])
            if kind == "SET_MTA":
                mta = int.from_bytes(req[4:8], "little")
            elif kind == "PROGRAM" and req[1] == 0:
                kind = "PROGRAM 0 (end): last blocks written"
            elif kind == "PROGRAM":
                new_block = mta % BLOCK == 0 or (mta + req[1] - 1) // BLOCK != mta // BLOCK
                kind += (", previous block written" if flash else ", new block buffer") if new_block else \
                    ", into the block buffer"
                mta += req[1]
            result.append((kind, cycle - start, frame_bits(REQUEST_ID, req) + frame_bits(RESPONSE_ID, data)))
            request = None
    return result


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    emu, board, elf = sys.argv[1:4]
    clock_hz, bit_rate = int(sys.argv[4]), int(sys.argv[5])
    workdir = xcp_link.temp_dir("bench_stm32_can_")
    try:
        done = exchanges(run_update(emu, board, elf, workdir))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    us = lambda cycles: cycles / clock_hz * 1e6  # noqa: E731
    wire_us = lambda bits: bits / bit_rate * 1e6  # noqa: E731
    rows = {}
    for kind, cycles, bits in done:
        rows.setdefault(kind, []).append((cycles, bits))
    print("kavimor_%s in kavimor_emu over CAN (1 instruction = 1 cycle at %g MHz, bus %d kbit/s)"
          % (board, clock_hz / 1e6, bit_rate // 1000))
    print("%-46s %6s %10s %10s %10s %12s %10s" % ("request, from taken to answered", "count", "min us", "median us",
                                                  "max us", "wire us each", "total ms"))
    order = ["CONNECT", "PROGRAM_START", "SET_MTA", "PROGRAM_CLEAR", "PROGRAM, into the block buffer",
             "PROGRAM, new block buffer", "PROGRAM, previous block written", "PROGRAM 0 (end): last blocks written",
             "PROGRAM_RESET"]
    for kind in order + sorted(set(rows) - set(order)):
        if kind not in rows:
            continue
        cycles = [c for c, _ in rows[kind]]
        bits = [b for _, b in rows[kind]]
        total_ms = (us(sum(cycles)) + wire_us(sum(bits))) / 1000
        print("%-46s %6d %10.1f %10.1f %10.1f %12.1f %10.2f" % (kind, len(cycles), us(min(cycles)),
                                                               us(statistics.median(cycles)), us(max(cycles)),
                                                               wire_us(statistics.median(bits)), total_ms))
    update = [(c, b) for kind, c, b in done if kind not in ("CONNECT", "PROGRAM_RESET")]
    boot_ms = us(sum(c for c, _ in update)) / 1000
    wire_ms = wire_us(sum(b for _, b in update)) / 1000
    print("update of %d KB, PROGRAM_START to PROGRAM 0: %.1f ms = %.1f ms in the bootloader + %.1f ms on the "
          "wire (%d exchanges; the host's own time not counted)" % (UPDATE_BYTES // 1024, boot_ms + wire_ms, boot_ms,
                                                                    wire_ms, len(update)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
