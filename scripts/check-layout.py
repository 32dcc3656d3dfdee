#!/usr/bin/env python3
"""Fails when a source includes a project folder that its row of CONTRIBUTING.md's layout table forbids.

A folder whose contents say "every folder may include it" may be included from every row."""
import re
import subprocess
import sys
from pathlib import Path

root = Path(__file__).resolve().parent.parent
row = re.compile(r"^\| `([a-z]+)/` \|(.*)\| ([^|]*) \|\s*$")
open_to_all = "every folder may include it"
include = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')
unchecked = {"tests", "bench"}


def allowed_folders():
    table = {}
    shared = set()
    for line in (root / "CONTRIBUTING.md").read_text().splitlines():
        match = row.match(line)
        if match:
            folder, contents, allowed = match.groups()
            table[folder] = {word.strip() for word in allowed.split(",")}
            if open_to_all in contents:
                shared.add(folder)
    return table, shared


def main():
    table, shared = allowed_folders()
    if "core" not in table:
        sys.exit("check-layout: no layout table found in CONTRIBUTING.md")
    everything = set(table)
    sources = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=root, check=True,
                             capture_output=True, text=True).stdout.split()
    faults = []
    for source in sources:
        folder = source.split("/", 1)[0]
        if folder in unchecked:
            continue
        if folder not in table:
            faults.append(f"{source}: folder {folder}/ has no row in the layout table")
            continue
        allowed = table[folder]
        if "everything below" in allowed:
            names = list(table)
            allowed = set(names[names.index(folder) + 1:])
        for number, line in enumerate((root / source).read_text().splitlines(), 1):
            match = include.match(line)
            if not match:
                continue
            target = match.group(1)
            if target in everything and target != folder and target not in allowed | shared:
                faults.append(f"{source}:{number}: {folder}/ may not include {target}/")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
