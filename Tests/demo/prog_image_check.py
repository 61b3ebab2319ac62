#!/usr/bin/env python3
"""Checks a demo program's built image as its bootloader will take it: the signature
placeholder 0x55AA11EE stands at base + slot and nowhere else (at any byte offset, so no
other copy can be mistaken for the slot), the initial stack pointer lies in the program's
RAM, and the reset and SysTick vectors point into the image as Thumb code.

usage: prog_image_check.py IMAGE.bin BASE SLOT RAM_ORIGIN RAM_END"""
import struct
import sys

PLACEHOLDER = struct.pack("<I", 0x55AA11EE)
SYSTICK = 15


def main():
    path, base, slot, ram_origin, ram_end = sys.argv[1], *(int(a, 0) for a in sys.argv[2:6])
    data = open(path, "rb").read()
    errors = []
    found = [i for i in range(len(data) - 3) if data[i:i + 4] == PLACEHOLDER]
    if found != [slot]:
        errors.append(f"placeholder at {[hex(i) for i in found]}, expected only at {slot:#x}")
    words = struct.unpack_from(f"<{slot // 4}I", data)
    if not ram_origin < words[0] <= ram_end or words[0] % 8:
        errors.append(f"initial stack pointer {words[0]:#010x} outside RAM {ram_origin:#x}..{ram_end:#x}")
    for name, index in (("reset", 1), ("SysTick", SYSTICK)):
        v = words[index]
        if not (v & 1) or not base + slot + 4 <= (v & ~1) < base + len(data):
            errors.append(f"{name} vector {v:#010x} is not Thumb code inside the image")
    for e in errors:
        print(f"{path}: {e}")
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
