#!/usr/bin/env python3
"""Fails when AVX code can run before the processor check.

Usage: check_wide_code.py OBJDUMP LIBRARY

Disassembles every object of the library (x86-64) and lists the functions
that use a VEX- or EVEX-encoded instruction (AVX, AVX2, AVX-512: their
mnemonics start with "v") or an AVX register. Each must belong to one of
the kernels' per-target namespaces (N_AVX2, N_AVX3, ...), which only run
once the processor is known to have them. Anything else -- an inline
function or template compiled for a wide target and shared with generic
code, a file built with -mavx2, a stray target attribute -- is reported.
The kernels themselves must be found too, or the check saw nothing.
"""

import re
import subprocess
import sys

WIDE_NAMESPACE = re.compile(r"::N_AVX\w*::")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$")
WIDE_REGISTER = re.compile(r"%[yz]mm\d|%k[0-7]\b")


def wide(mnemonic, operands):
    return mnemonic.startswith("v") or WIDE_REGISTER.search(operands) is not None


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    objdump, library = sys.argv[1:]
    listing = subprocess.run(
        [objdump, "-d", "-C", "--no-show-raw-insn", library],
        check=True,
        capture_output=True,
        text=True,
    ).stdout
    obj, function = "?", None
    leaks, kernels = {}, set()
    for line in listing.splitlines():
        if line.endswith(".o:") or ".o:     file format" in line:
            obj = line.split(":")[0]
            continue
        m = FUNCTION.match(line)
        if m:
            function = m.group(1)
            continue
        m = INSTRUCTION.match(line)
        if not m or function is None or not wide(m.group(1), m.group(2)):
            continue
        if WIDE_NAMESPACE.search(function):
            kernels.add(function)
        else:
            leaks.setdefault((obj, function), line.strip())
    for (obj, function), first in sorted(leaks.items()):
        print(f"wide code outside the kernels: {obj}: {function}\n    {first}")
    if not kernels:
        print("no AVX2 or AVX-512 kernel found: the disassembly was not understood")
        return 1
    print(f"{len(kernels)} wide kernel functions, {len(leaks)} wide functions elsewhere")
    return 1 if leaks else 0


if __name__ == "__main__":
    sys.exit(main())
