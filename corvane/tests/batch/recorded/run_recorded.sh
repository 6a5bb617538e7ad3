#!/bin/sh
# Runs every batch step of corvane on small inputs and prints, per run, the
# exit status and checksums of standard output, standard error and the saved
# picture. The printed list is compared with expected.txt: a change in any
# byte of any step's output shows as a changed line.
# usage: run_recorded.sh PROGRAM SAMPLES_DIR WORK_DIR
set -u
program=$1
samples=$2
work=$3
mkdir -p "$work"
n=0
run() {
    n=$((n + 1))
    out="$work/out.bmp"
    rm -f "$out"
    (cd "$work" && "$program" "$@" >"$work/stdout" 2>"$work/stderr")
    status=$?
    picture=-
    [ -f "$out" ] && picture=$(sha256sum <"$out" | cut -c1-16)
    printf '%s %s %s %s %s\n' "$n" "$status" "$(sha256sum <"$work/stdout" | cut -c1-16)" \
        "$(sha256sum <"$work/stderr" | cut -c1-16)" "$picture"
}
# Messages name files as given: the runs use names relative to the work
# folder, so the checksums do not depend on where the tree is checked out.
for f in shapes-200x150.bmp rings-451x377.bmp corvane-dipole.cfg; do
    cp "$samples/$f" "$work/$f"
done
pic=shapes-200x150.bmp
big=rings-451x377.bmp
cfg=corvane-dipole.cfg
run --help
run --version
run --bogus
run --open "$pic" --select 0,0 --copy-right --save out.bmp
run --open "$pic" --select 0,0 --save out.bmp
run --new --save out.bmp
run --open "$big" --select 40,20 --copy-right --save out.bmp
run --open "$big" --click 100,80 --copy-right --save out.bmp
run --open "$pic" --select 0,0 --desaturate --save out.bmp
run --open "$pic" --select 0,0 --invert --save out.bmp
run --open "$pic" --select 0,0 --ordered-dithering --save out.bmp
run --open "$pic" --select 0,0 --floyd-steinberg 3,2,5 --save out.bmp
run --open "$pic" --select 0,0 --floyd-steinberg 1,2,3
run --open "$pic" --select 0,0 --double --save out.bmp
run --open "$pic" --select 0,0 --roberts 30 --save out.bmp
run --open "$pic" --select 0,0 --sobel 20 --save out.bmp
run --open "$pic" --select 0,0 --sobel 400
run --open "$pic" --select 0,0 --blur --save out.bmp
run --open "$pic" --select 0,0 --sharpen --save out.bmp
run --open "$pic" --select 0,0 --emboss --save out.bmp
run --open "$pic" --select 0,0 --watercolor --save out.bmp
run --open "$pic" --select 0,0 --invert --copy-left --blur --save out.bmp
run --open "$pic" --select 0,0 --absorption off
run --open "$pic" --select 0,0 --config "$cfg" --absorption off --render 6,5,4 --save out.bmp
run --open "$pic" --select 0,0 --config "$cfg" --emission off --render 4,6,3 --save out.bmp
run --open "$pic" --select 0,0 --config "$cfg" --render 5,5,5 --save out.bmp
run --open "$pic" --select 0,0 --config "$cfg" --render 0,5,5
run --open "$pic" --select 0,0 --render 5,5,5
run --config missing.cfg
run --open missing.bmp
run --new --save out.bmp
run --open "$pic" --select 0,0 --sobel x
