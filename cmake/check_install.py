#!/usr/bin/env python3
"""Checks what a build tree installs, in one of three ways.

  check_install.py --build-dir DIR --source-dir DIR --version V
                   --program NAME --id ID --negative-step=OPTION
  check_install.py ... --package --programs NAME:ID... [--cpack CPACK]
  check_install.py ... --readme README.md --programs NAME:ID...
                   [--generator G] [--launcher L]

The first installs one program into a temporary prefix: it checks the
installed tree file by file, validates the desktop entry and the AppStream
metainfo, runs the installed executable from a temporary folder (--help,
--version, and open / select / the negative step / save on a BMP made here),
compares the manual page and the bash completion with what --help lists,
looks for paths into the source or build tree, and checks the files that only
the Debian package carries (component NAME_deb).

--package makes the Debian packages of the build tree with CPack and checks
them: the fields and files Debian asks for, and no error from lintian when it
is installed. It exits with 77 (skipped) without dpkg-deb and dpkg-shlibdeps.

--readme runs the cmake commands of README's Install section, as they are
written, in a clean copy of the source tree (no build folder, no .git) with
HOME in a temporary folder, and checks what they installed under ~/.local.
--generator and --launcher only make that build faster (CMAKE_GENERATOR,
CMAKE_CXX_COMPILER_LAUNCHER).
"""

import argparse
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

ICON_SIZES = (48, 64, 128, 256)
COPYRIGHT_FORMAT = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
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
        f"share/man/man1/{program}.1.gz",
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


def help_entries(help_text, heading):
    """{option: its entry} of a section of --help, wrapped lines joined, blanks squeezed."""
    section = help_text.split(f"{heading}:\n", 1)[1].split("\n\n", 1)[0]
    entries = []
    for line in section.splitlines():
        if line.startswith("  --"):
            entries.append(line)
        elif entries:
            entries[-1] += " " + line
    return {entry.split()[0]: " ".join(entry.split()) for entry in entries}


def gzip_is_reproducible(path):
    """True when the gzip header holds neither a file name nor a time (gzip -n)."""
    with open(path, "rb") as f:
        head = f.read(10)
    return head[:3] == b"\x1f\x8b\x08" and not head[3] & 0x08 and head[4:8] == bytes(4)


def plain_manual(roff):
    """The manual page's words without font changes and escapes, one space between."""
    text = re.sub(r"\\\[u([0-9A-F]{4,6})\]", lambda m: chr(int(m.group(1), 16)), roff)
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\:", "").replace("\\&", "").replace("\\e", "\\")
    text = "\n".join(re.sub(r"^\.[A-Z]{1,2}\b ?", "", line) for line in text.splitlines())
    return " ".join(text.split())


def check_debian_records(folder, program, version):
    """The copyright file and the changelog in FOLDER, as Debian wants them."""
    with open(os.path.join(folder, "copyright"), encoding="utf-8") as f:
        copyright_text = f.read()
    check(copyright_text.startswith(COPYRIGHT_FORMAT + "\n"),
          "the copyright file is not in the machine-readable format")
    for field in ("Files: *", "Copyright: ", "License: "):
        check(f"\n{field}" in copyright_text, f"the copyright file has no {field.strip()}")
    changelog = os.path.join(folder, "changelog.gz")
    check(gzip_is_reproducible(changelog), "the changelog is not compressed with gzip -n")
    with gzip.open(changelog, "rt", encoding="utf-8") as f:
        top = f.readline()
    check(top.startswith(f"{program} ({version}) "), f"the changelog starts with {top!r}")


def check_program(args):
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
        if not check(result.returncode == 0 and "Steps:" in result.stdout
                     and "Options:" in result.stdout, f"--help: {result.stderr}"):
            return
        steps = help_entries(result.stdout, "Steps")
        options = help_entries(result.stdout, "Options")
        check(len(steps) > 0, "--help lists no step")
        # --record starts the window, but --help lists it with the options.
        check("--record" in options, f"--help lists no --record among {sorted(options)}")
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

        page = f"{share}/man/man1/{program}.1.gz"
        check(gzip_is_reproducible(page), "the manual page is not compressed with gzip -n")
        with gzip.open(page, "rt", encoding="ascii") as f:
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
        # The batch options are worded for each; --record says the same in both.
        for option in options:
            check(f".B {option}".replace("-", "\\-") in roff,
                  f"the manual page does not list {option}")
        check(options.get("--record", "") in manual,
              f"the manual page does not say what --help says: {options.get('--record')}")
        check(words == set(steps) | set(options),
              f"the completion offers {sorted(words)}, --help lists "
              f"{sorted(set(steps) | set(options))}")
        # What bash offers after "PROGRAM --", "PROGRAM --open in.b",
        # "PROGRAM --record in.b" and "PROGRAM --record --": after --record
        # comes a file name, so no option.
        script = f"source {share}/bash-completion/completions/{program}\n"
        for words_before in ("--", "--open in.b", "--record in.b", "--record --"):
            script += (f"COMP_WORDS=({program} {words_before}); "
                       f"COMP_CWORD={len(words_before.split())}; _{program}; "
                       f"echo \"${{COMPREPLY[*]}}\"\n")
        result = run(["bash", "-c", script], cwd=folder)
        offered = result.stdout.split("\n")
        check(result.returncode == 0 and len(offered) >= 4 and set(offered[0].split()) == words
              and offered[1:4] == ["in.bmp", "in.bmp", ""],
              f"bash completes: {result.stdout}{result.stderr}")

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

        # What only the package carries, and no plain install.
        records = os.path.join(work, "records")
        installed = run([args.cmake, "--install", args.build_dir, "--prefix", records,
                         "--component", f"{program}_deb"])
        if check(installed.returncode == 0, f"cmake --install failed:\n{installed.stderr}"):
            found = installed_tree(records)
            wanted = {f"share/doc/{program}/copyright", f"share/doc/{program}/changelog.gz"}
            if check(found == wanted, f"the {program}_deb component installs {sorted(found)}"):
                check_debian_records(f"{records}/share/doc/{program}", program, args.version)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_package(args, programs):
    tools = [args.cpack, "dpkg-deb", "dpkg-shlibdeps"]
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print(f"SKIP: {' '.join(missing)} not installed")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix="workbench-package-")
    try:
        made = run([args.cpack, "-G", "DEB", "-B", work,
                    "--config", os.path.join(args.build_dir, "CPackConfig.cmake")], cwd=work)
        if not check(made.returncode == 0, f"cpack failed:\n{made.stdout}{made.stderr}"):
            return
        debs = []
        for program, _ in programs:
            names = [n for n in os.listdir(work)
                     if n.startswith(f"{program}_{args.version}_") and n.endswith(".deb")]
            if not check(len(names) == 1, f"cpack made {names} for {program}"):
                continue
            deb = os.path.join(work, names[0])
            debs.append(deb)
            fields = run(["dpkg-deb", "-f", deb, "Package", "Maintainer"]).stdout
            check(f"Package: {program}\n" in fields, f"{names[0]}: {fields}")
            check(re.search(r"^Maintainer: [^<\n]+ <[^@>\s]+@[^@>\s]+\.[a-z]+>$", fields, re.M),
                  f"{names[0]}: the maintainer has no e-mail address: {fields}")
            unpacked = os.path.join(work, program)
            if not check(run(["dpkg-deb", "-x", deb, unpacked]).returncode == 0,
                         f"dpkg-deb -x {names[0]} failed"):
                continue
            found = installed_tree(unpacked)
            manual = {name for name in found if name.startswith("usr/share/man/")}
            check(manual == {f"usr/share/man/man1/{program}.1.gz"},
                  f"{names[0]} holds the manual pages {sorted(manual)}")
            check_debian_records(f"{unpacked}/usr/share/doc/{program}", program, args.version)
        lintian = shutil.which("lintian")
        if lintian and debs:
            # Errors and warnings fail; what lintian only notes is shown.
            result = run([lintian, "--fail-on", "error,warning", *debs])
            print(result.stdout, end="")
            check(result.returncode == 0, f"lintian:\n{result.stdout}{result.stderr}")
        elif not lintian:
            print("lintian is not installed: the packages were not checked by it")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def readme_install_commands(readme):
    """The cmake lines of the first sh block of README's Install section."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n## Install\n", 1)[-1].split("\n## ", 1)[0]
    block = section.split("```sh\n", 1)[-1].split("```", 1)[0]
    return [line for line in block.splitlines() if line.startswith("cmake ")]


def without_build_trees(folder, names):
    """What a fresh clone lacks: .git and every configured build tree."""
    return [name for name in names if name == ".git" or
            os.path.isfile(os.path.join(folder, name, "CMakeCache.txt"))]


def keep_compiler_cache(launcher, env):
    """HOME moves for the README's ~/.local: a ccache launcher keeps the cache
    and the path settings it has with the real HOME."""
    if os.path.basename(launcher) != "ccache":
        return
    for key, variable in (("cache_dir", "CCACHE_DIR"), ("base_dir", "CCACHE_BASEDIR")):
        value = run([launcher, "--get-config", key]).stdout.strip()
        if value:
            env.setdefault(variable, value)
    if run([launcher, "--get-config", "hash_dir"]).stdout.strip() == "false":
        env.setdefault("CCACHE_NOHASHDIR", "1")


def check_readme_install(args, programs):
    commands = readme_install_commands(args.readme)
    steps = (" -S ", "--build ", "--install ")
    if not check(all(any(step in c for c in commands) for step in steps),
                 f"README's Install section does not configure, build and install: {commands}"):
        return
    # In the build tree, which a compiler cache may share paths with.
    work = tempfile.mkdtemp(prefix="readme-install-", dir=args.build_dir)
    try:
        clone = os.path.join(work, "clone")
        shutil.copytree(args.source_dir, clone, symlinks=True, ignore=without_build_trees)
        home = os.path.join(work, "home")
        os.mkdir(home)
        env = dict(os.environ, HOME=home)
        if args.generator:
            env["CMAKE_GENERATOR"] = args.generator
        if args.launcher:
            env["CMAKE_CXX_COMPILER_LAUNCHER"] = args.launcher
            keep_compiler_cache(args.launcher, env)
        for command in commands:
            result = run(["bash", "-c", command], cwd=clone, env=env)
            if not check(result.returncode == 0, f"`{command}` failed with status "
                         f"{result.returncode}:\n{result.stdout[-3000:]}{result.stderr[-3000:]}"):
                return
        prefix = os.path.join(home, ".local")
        found = installed_tree(prefix)
        wanted = set().union(*(expected_tree(program, icon_id) for program, icon_id in programs))
        check(found == wanted, f"README's steps installed: missing {sorted(wanted - found)}, "
                               f"unexpected {sorted(found - wanted)}")
        for program, _ in programs:
            result = run([os.path.join(prefix, "bin", program), "--version"], cwd=home)
            check(result.stdout == f"{program} {args.version}\n",
                  f"the installed {program} --version: {result.stdout}{result.stderr}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--program")
    parser.add_argument("--id")
    parser.add_argument("--negative-step")
    parser.add_argument("--cmake", default="cmake")
    # A cross-build's executable runs under an emulator: one word per option.
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--package", action="store_true")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--readme")
    parser.add_argument("--generator")
    parser.add_argument("--launcher")
    parser.add_argument("--programs", nargs="*", default=[], help="NAME:ID of every program")
    args = parser.parse_args()
    programs = [tuple(entry.split(":", 1)) for entry in args.programs]
    if args.package:
        check_package(args, programs)
    elif args.readme:
        check_readme_install(args, programs)
    elif args.program and args.id and args.negative_step:
        check_program(args)
    else:
        parser.error("--program, --id and --negative-step, or --package, or --readme")


if __name__ == "__main__":
    main()
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    sys.exit(1 if failures else 0)
