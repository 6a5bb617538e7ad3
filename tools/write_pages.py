#!/usr/bin/env python3
"""Writes a program's manual page and bash completion from what the program
itself lists with --list-steps, so --help, the page and the completion never
disagree. Both programs use it at build time; neither links anything for it.

usage: write_pages.py --program COMMAND --name NAME --template PAGE.in
                      --man OUT.1 --completion OUT.bash

The template is the page's roff with three marks filled in: @VERSION@, @STEPS@
(one item per step) and @WINDOW_OPTIONS@ (one item per option of the window).
"""

import argparse
import os
import subprocess
import sys


def roff(text):
    """Text for roff: backslashes and hyphens escaped, characters beyond ASCII
    as \\[uXXXX], so the page renders the same whatever the reader's encoding."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\e")
        elif ch == "-":
            out.append("\\-")
        elif ord(ch) >= 0x80:
            out.append("\\[u%04X]" % ord(ch))
        else:
            out.append(ch)
    result = "".join(out)
    # A line starting with a dot or quote would be read as a request.
    if result[:1] in (".", "'"):
        result = "\\&" + result
    return result


def item(head, text):
    # A long list of values may break after any comma.
    return ".TP\n.B " + roff(head).replace(",", ",\\:") + "\n" + roff(text) + "\n"


def read_listing(command):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    done = subprocess.run(command + ["--list-steps"], stdout=subprocess.PIPE, env=env,
                          check=True, timeout=120)
    version, steps, options = None, [], []
    for line in done.stdout.decode("utf-8").splitlines():
        fields = line.split("\t")
        if fields[0] == "version" and len(fields) == 2:
            version = fields[1]
        elif fields[0] in ("step", "option") and len(fields) == 5:
            entry = dict(zip(("option", "shape", "parameter", "text"), fields[1:]))
            (steps if fields[0] == "step" else options).append(entry)
        else:
            sys.exit("write_pages.py: unexpected line in the step listing: %r" % line)
    if version is None or not steps:
        sys.exit("write_pages.py: the step listing has no version or no steps")
    return version, steps, options


def head_of(entry):
    return entry["option"] + (" " + entry["parameter"] if entry["parameter"] else "")


def manual_page(template, version, steps, options):
    page = template.replace("@VERSION@", version)
    page = page.replace("@STEPS@\n", "".join(item(head_of(s), s["text"]) for s in steps))
    return page.replace("@WINDOW_OPTIONS@\n",
                        "".join(item(head_of(o), o["text"]) for o in options))


def bash_completion(name, version, steps, options):
    """Step options after any word; after a step that takes a file, file
    names; after an on/off step, on and off; after numbers, nothing. The
    window's options (--record SCRIPT) come last."""
    words = [s["option"] for s in steps] + ["--quiet", "--help", "--version"]
    words += [o["option"] for o in options]
    everything = steps + options
    def cases(shape):
        return "|".join(e["option"] for e in everything if e["shape"] == shape)
    files, switches, numbers = cases("file"), cases("switch"), cases("numbers")
    out = ["# bash completion for %s %s\n" % (name, version),
           "_%s() {\n" % name,
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n",
           "    case $prev in\n",
           "    %s)\n" % files,
           "        compopt -o filenames\n",
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n",
           "        return ;;\n"]
    if switches:
        out += ["    %s)\n" % switches,
                "        mapfile -t COMPREPLY < <(compgen -W 'on off' -- \"$cur\")\n",
                "        return ;;\n"]
    if numbers:
        out += ["    %s)\n" % numbers,
                "        COMPREPLY=()\n",
                "        return ;;\n"]
    out += ["    esac\n",
            "    if [[ $cur == -* ]]; then\n",
            "        mapfile -t COMPREPLY < <(compgen -W '%s' -- \"$cur\")\n" % " ".join(words),
            "    else\n",
            "        compopt -o filenames\n",
            "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n",
            "    fi\n",
            "}\n",
            "complete -F _%s %s\n" % (name, name)]
    return "".join(out)


def write(path, text):
    # Written beside and renamed: an interrupted build leaves no half page.
    part = path + ".part"
    with open(part, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(part, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, action="append",
                        help="the program, or an emulator and its words first (repeat)")
    parser.add_argument("--name", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--man", required=True)
    parser.add_argument("--completion", required=True)
    args = parser.parse_args()
    version, steps, options = read_listing(args.program)
    with open(args.template, encoding="utf-8") as f:
        template = f.read()
    write(args.man, manual_page(template, version, steps, options))
    write(args.completion, bash_completion(args.name, version, steps, options))


if __name__ == "__main__":
    main()
