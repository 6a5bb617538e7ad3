#!/usr/bin/env python3
"""Installs one program of a build tree into a temporary prefix and checks it.

  check_install.py --build-dir DIR --program NAME --id ID --version V
                   --negative-step=OPTION

It checks the installed tree file by file, validates the desktop entry and
the AppStream metainfo, runs the installed executable from a temporary folder
(--help, --version, and open / select / the negative step / save on a BMP made
here), compares the manual page and the bash completion with the steps that
--help lists, and looks for paths into the source or build tree.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

ICON_SIZES = (48, 64, 128, 256)
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def expected_tree(program, icon_id):
    files = {
        f"bin/{program}",
        f"share/applications/{icon_id}.desktop",
        f"share/metainfo/{icon_id}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{icon_id}.svg",
        f"share/man/man1/{program}.1",
        f"share/bash-completion/completions/{program}",
    }
    files |= {f"share/icons/hicolor/{s}x{s}/apps/{icon_id}.png" for s in ICON_SIZES}
    return files


def installed_tree(prefix):
    found = set()
    for folder, _, names in os.walk(prefix):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), prefix))
    return found


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


def bmp_24(width, height, pixel):
    """An uncompressed bottom-up 24-bit BMP; pixel(x, y) gives (b, g, r)."""
    stride = (width * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(bytes(pixel(x, y)) for x in range(width))
        rows += row + bytes(stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows


def bmp_pixels(data):
    """(width, height, {(x, y): (b, g, r)}) of an uncompressed 24-bit BMP."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    pixels = {}
    for y in range(abs(height)):
        row = offset + (height - 1 - y if height > 0 else y) * stride
        for x in range(width):
            pixels[(x, y)] = tuple(data[row + 3 * x: row + 3 * x + 3])
    return width, abs(height), pixels


def help_steps(help_text):
    """{option: its entry} of the Steps section, wrapped lines joined, blanks squeezed."""
    section = help_text.split("Steps:\n", 1)[1].split("\n\n", 1)[0]
    entries = []
    for line in section.splitlines():
        if line.startswith("  --"):
            entries.append(line)
        elif entries:
            entries[-1] += " " + line
    return {entry.split()[0]: " ".join(entry.split()) for entry in entries}


def plain_manual(roff):
    """The manual page's words without font changes and escapes, one space between."""
    text = re.sub(r"\\\[u([0-9A-F]{4,6})\]", lambda m: chr(int(m.group(1), 16)), roff)
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\:", "").replace("\\&", "").replace("\\e", "\\")
    text = "\n".join(re.sub(r"^\.[A-Z]{1,2}\b ?", "", line) for line in text.splitlines())
    return " ".join(text.split())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--id", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--negative-step", required=True)
    parser.add_argument("--cmake", default="cmake")
    # A cross-build's executable runs under an emulator: one word per option.
    parser.add_argument("--emulator", action="append", default=[])
    args = parser.parse_args()
    program, icon_id = args.program, args.id

    work = tempfile.mkdtemp(prefix=f"{program}-install-")
    try:
        prefix = os.path.join(work, "prefix")
        installed = run([args.cmake, "--install", args.build_dir, "--prefix", prefix,
                         "--component", program])
        if not check(installed.returncode == 0, f"cmake --install failed:\n{installed.stderr}"):
            return
        found = installed_tree(prefix)
        wanted = expected_tree(program, icon_id)
        check(found == wanted, f"installed tree differs: missing {sorted(wanted - found)}, "
                               f"unexpected {sorted(found - wanted)}")
        if found != wanted:
            return
        share = os.path.join(prefix, "share")
        executable = os.path.join(prefix, "bin", program)
        check(os.access(executable, os.X_OK), "the executable is not executable")
        for size in ICON_SIZES:
            path = f"{share}/icons/hicolor/{size}x{size}/apps/{icon_id}.png"
            check(png_size(path) == (size, size), f"{path} is not a {size} x {size} PNG")

        desktop = f"{share}/applications/{icon_id}.desktop"
        result = run(["desktop-file-validate", desktop])
        check(result.returncode == 0 and not result.stdout.strip(),
              f"desktop-file-validate: {result.stdout}{result.stderr}")
        entry = desktop_entry(desktop)
        check(entry.get("Exec") == f"{program} %f", f"Exec is {entry.get('Exec')}")
        check(entry.get("Icon") == icon_id, f"Icon is {entry.get('Icon')}")
        metainfo = f"{share}/metainfo/{icon_id}.metainfo.xml"
        result = run(["appstreamcli", "validate", "--no-net", metainfo])
        check(result.returncode == 0, f"appstreamcli validate: {result.stdout}{result.stderr}")
        with open(metainfo, encoding="utf-8") as f:
            check(f"<launchable type=\"desktop-id\">{icon_id}.desktop</launchable>" in f.read(),
                  "the metainfo does not launch the desktop entry")

        # The installed program, from a folder outside both trees, with no
        # display: batch mode needs none.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        folder = os.path.join(work, "run")
        os.mkdir(folder)
        result = run(args.emulator + [executable, "--help"], cwd=folder, env=env)
        check(result.returncode == 0 and "Steps:" in result.stdout, f"--help: {result.stderr}")
        steps = help_steps(result.stdout)
        check(len(steps) > 0, "--help lists no step")
        result = run(args.emulator + [executable, "--version"], cwd=folder, env=env)
        check(result.stdout == f"{program} {args.version}\n", f"--version: {result.stdout}")

        picture = bmp_24(5, 3, lambda x, y: (x * 40, y * 90, 200 - x * 10))
        with open(os.path.join(folder, "in.bmp"), "wb") as f:
            f.write(picture)
        result = run(args.emulator + [executable, "--open", "in.bmp", "--select", "0,0",
                                      args.negative_step, "--save", "out.bmp"],
                     cwd=folder, env=env)
        if check(result.returncode == 0, f"batch chain: status {result.returncode}, "
                                         f"{result.stderr}"):
            with open(os.path.join(folder, "out.bmp"), "rb") as f:
                width, height, pixels = bmp_pixels(f.read())
            _, _, source = bmp_pixels(picture)
            check((width, height) == (5, 3), f"the saved picture is {width} x {height}")
            check(pixels == {p: tuple(255 - c for c in v) for p, v in source.items()},
                  "the saved picture is not the negative of the opened one")

        with open(f"{share}/man/man1/{program}.1", encoding="ascii") as f:
            roff = f.read()
        manual = plain_manual(roff)
        check(f"{program.upper()} 1" in roff and args.version in roff.splitlines()[0],
              "the manual page's title line lacks the name or the version")
        for section in ("STEPS", "EXIT STATUS"):
            check(f".SH {section}" in roff, f"the manual page has no {section} section")
        with open(f"{share}/bash-completion/completions/{program}", encoding="ascii") as f:
            completion = f.read()
        # The words offered for an argument that starts with --.
        lists = [set(w.split()) for w in re.findall(r"compgen -W '([^']*)'", completion)]
        words = next((w for w in lists if "--help" in w), set())
        for option, entry in steps.items():
            check(entry in manual, f"the manual page does not say what --help says: {entry}")
            check(option in words, f"the completion does not offer {option}")
        check(words - set(steps) <= {"--quiet", "--help", "--version"},
              f"the completion offers steps --help does not list: {sorted(words - set(steps))}")
        # What bash offers after "PROGRAM --" and after "PROGRAM --open in.b".
        script = (f"source {share}/bash-completion/completions/{program}\n"
                  f"COMP_WORDS=({program} --); COMP_CWORD=1; _{program}; echo \"${{COMPREPLY[*]}}\"\n"
                  f"COMP_WORDS=({program} --open in.b); COMP_CWORD=2; _{program}; "
                  f"echo \"${{COMPREPLY[*]}}\"\n")
        result = run(["bash", "-c", script], cwd=folder)
        offered = result.stdout.split("\n")
        check(result.returncode == 0 and len(offered) >= 2 and set(offered[0].split()) == words
              and offered[1] == "in.bmp", f"bash completes: {result.stdout}{result.stderr}")

        # Nothing installed may lead back into the trees it was made from:
        # no library path, no library found there, no file naming them.
        trees = [os.path.realpath(args.source_dir), os.path.realpath(args.build_dir)]
        result = run(["readelf", "-d", "-S", executable])
        check(result.returncode == 0 and "RPATH" not in result.stdout
              and "RUNPATH" not in result.stdout, "the executable carries a library path")
        # Debug information and sanitizer reports name source files without
        # needing them; such a build's executable is not searched.
        diagnostic = (".debug_info" in result.stdout or "libasan" in result.stdout
                      or "libubsan" in result.stdout or "libtsan" in result.stdout)
        if args.emulator:
            # ldd cannot load a foreign executable; its own loader lists the
            # libraries under the emulator instead.
            loader = re.search(r"program interpreter: ([^\]]+)\]",
                               run(["readelf", "-l", executable]).stdout)
            result = run(args.emulator + [loader.group(1) if loader else "", "--list",
                                          executable], env=env)
        else:
            result = run(["ldd", executable], env=env)
        check(result.returncode == 0 and not any(tree in result.stdout for tree in trees),
              f"ldd: {result.stdout}{result.stderr}")
        for name in sorted(found):
            if diagnostic and name.startswith("bin/"):
                continue
            with open(os.path.join(prefix, name), "rb") as f:
                data = f.read()
            for tree in trees:
                check(tree.encode() not in data, f"{name} names {tree}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    sys.exit(1 if failures else 0)
