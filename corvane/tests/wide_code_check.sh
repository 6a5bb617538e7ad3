#!/bin/sh
# Fails when a function outside the renderer kernels' wide namespaces uses
# AVX registers: such code would run, or be picked by the linker, before or
# without the processor check.
#
#   wide_code_check.sh OBJDUMP FILE...    (object files, archives, programs)
#
# The wide widths' code lives in Highway's per-target namespaces (N_AVX2,
# N_AVX3, ...); any function whose name holds none of them must not touch a
# ymm or zmm register. A template of generic code instantiated for a kernel
# type carries the namespace in its name too, so it cannot stand in for the
# generic one either.
set -eu
objdump=$1
shift
status=0
for file in "$@"; do
    if ! "$objdump" -d -C --no-show-raw-insn "$file" >"${TMPDIR:-/tmp}/wide_code_check.$$"; then
        echo "cannot disassemble $file"
        rm -f "${TMPDIR:-/tmp}/wide_code_check.$$"
        exit 1
    fi
    if ! awk -v file="$file" '
        /^[0-9a-f]+ <.*>:$/ { name = $0; wide = (name ~ /N_AVX[0-9A-Z_]*::/); next }
        /%[yz]mm[0-9]/ && !wide && !(name in seen) {
            seen[name] = 1
            print file ": wide instructions outside the kernels in " name
            bad = 1
        }
        END { exit bad }' "${TMPDIR:-/tmp}/wide_code_check.$$"; then
        status=1
    fi
    rm -f "${TMPDIR:-/tmp}/wide_code_check.$$"
done
if [ "$status" -eq 0 ]; then
    echo "no wide code outside the kernels in: $*"
fi
exit "$status"
