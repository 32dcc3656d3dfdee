#!/usr/bin/env python3
"""Fails when a source includes a project folder that its row of CONTRIBUTING.md's layout table forbids, or,
inside a folder that the floor table splits into floors (core/, engine/), a floor of the same folder that its own
floor's row forbids; and when a floor's row names a floor its folder lacks or lets floors include each other.

A folder whose contents say "every folder may include it" may be included from every row.

Also fails, outside system/ (and the tests and benchmarks), on a read of HOME, an XDG folder variable or TMPDIR
and on a folder made with mkpath, mkdir, mkdirat or create_directory (or create_directories): folders come only
through system/'s look-ups and makers. And on a program whose main does not call the start-up,
KeepRootInItsOwnFolders() and then PrepareWidgets(...), first (the build's own tools aside). And on an address
opened past the one opener: QDesktopServices::openUrl, a start of xdg-open or xdg-email, a label that opens its
links itself (setOpenExternalLinks with anything but false, the property openExternalLinks likewise, in a source or
a form), or a message box made directly, whose label opens links by itself, outside the opener, the opener for the
user who elevated, the mail sender and the program's own box. Comments are not read; the sources not yet added to git, unless git ignores them, are checked too."""
import re
import subprocess
import sys
from graphlib import CycleError, TopologicalSorter
from pathlib import Path

root = Path(__file__).resolve().parent.parent
row = re.compile(r"^\| `([a-z]+)/` \|(.*)\| ([^|]*) \|\s*$")
floor_row = re.compile(r"^\| `([a-z]+/[a-z]+)/` \|(.*)\|([^|]*)\|\s*$")
open_to_all = "every folder may include it"
include = re.compile(r'^\s*#\s*include\s+"([a-z]+)/(?:([a-z]+)/)?')
unchecked = {"tests", "bench"}
# A read of a folder variable, its name given as it is or through a string class or a literal's prefix.
folder_variable = re.compile(r'\b(?:secure_getenv|getenv|qgetenv|qEnvironmentVariable\w*|(?<=\.|>)value)\s*\(\s*'
                             r'(?:[\w:]+\s*\(\s*)?(?:u8|[uUL])?"(?:HOME|TMPDIR|XDG_\w+_(?:HOME|DIRS?))"')
folder_maker = re.compile(r"\b(mkpath|mkdirat|mkdir|create_directories|create_directory)\s*\(")
# An address opened other than through the one opener, and the sources that may open one: a label set to open
# its links itself (with anything but false, also as the property) opens them past it.
address_opener = re.compile(r'QDesktopServices\s*::\s*openUrl\b|"xdg-(?:open|email)"'
                            r'|setOpenExternalLinks\s*\((?!\s*false\s*\))'
                            r'|"openExternalLinks"(?!\s*\)?\s*,\s*false\s*\))')
openers = {"gui/DesktopOpener.cpp", "system/OpenAsUserWhoElevated.cpp", "library/MailSender.cpp"}
# A message box made directly, whose label opens links by itself; the program's own box (TextMessageBox), which
# shows its text as text and opens nothing, is made in its own sources only.
box_maker = re.compile(r'\bnew\s+QMessageBox\b|\bQMessageBox\s+\w+\s*[({;]|\bQMessageBox\s*[({]'
                       r'|\b(?:make_unique|make_shared)\s*<\s*QMessageBox\s*>'
                       r'|\bQMessageBox\s*::\s*(?:critical|warning|information|question|about|aboutQt)\s*\('
                       r'|\bpublic\s+QMessageBox\b')
box_sources = {"gui/TextMessageBox.h", "gui/TextMessageBox.cpp"}
# The same in a form of Qt Designer: a label that opens its links, and a message box.
form_opener = re.compile(r'<property\s+name="openExternalLinks"\s*>\s*<bool>\s*(?!false\s*<)')
form_box = re.compile(r'class="QMessageBox"')
main_function = re.compile(r"^int\s+main\s*\(", re.MULTILINE)
start_up = "KeepRootInItsOwnFolders() and PrepareWidgets(...)"
first_call = re.compile(r"[^)]*\)\s*\{\s*(?:::)?KeepRootInItsOwnFolders\(\);\s*(?:::)?PrepareWidgets\([^;]*\);")
# A raw string, a name, a number (whose digit separators are no character literals), a string or character
# literal, or a comment; in that order, so that a comment's start inside a literal starts none.
token = re.compile(r'''(?:u8|[uUL])?R"([^()\\\s]*)\(.*?\)\1"|[A-Za-z_]\w*|\.?\d(?:'?[\w.])*'''
                   r'''|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|//[^\n]*|/\*.*?\*/''', re.DOTALL)


def without_comments(text):
    """The source with each comment blanked out, its line breaks kept."""
    def blank(match):
        word = match.group()
        return re.sub(r"[^\n]", " ", word) if word.startswith(("//", "/*")) else word
    return token.sub(blank, text)


def line_of(text, offset):
    """The number of the line that holds the offset."""
    return text.count("\n", 0, offset) + 1


def read_table(pattern):
    """The table's rows as folder to allowed folders, and the folders open to all."""
    table = {}
    shared = set()
    for line in (root / "CONTRIBUTING.md").read_text().splitlines():
        match = pattern.match(line)
        if match:
            folder, contents, allowed = match.groups()
            table[folder] = {word.strip() for word in allowed.split(",") if word.strip()}
            if open_to_all in contents:
                shared.add(folder)
    return table, shared


def floor_faults(source, number, target, subfolder, floors):
    """The floor rule for one include of a source that lies in a folder with floors."""
    own = "/".join(source.split("/")[:2])
    if target != source.split("/", 1)[0] or not subfolder:
        return []
    wanted = f"{target}/{subfolder}"
    if wanted == own or wanted not in floors or subfolder in floors[own]:
        return []
    return [f"{source}:{number}: {own}/ may not include {wanted}/"]


def floor_table_faults(floors):
    """Rows of the floor table that allow a floor their folder lacks, or that let floors include each other."""
    faults = []
    below = {}
    for floor, allowed in floors.items():
        folder = floor.split("/")[0]
        below[floor] = {f"{folder}/{name}" for name in allowed} & set(floors)
        faults += [f"CONTRIBUTING.md: floor {floor}/ allows {name}, no floor of {folder}/"
                   for name in sorted(allowed) if f"{folder}/{name}" not in floors]
    try:
        TopologicalSorter(below).prepare()
    except CycleError as error:
        faults.append("CONTRIBUTING.md: the floors " + " -> ".join(error.args[1]) + " may include each other")
    return faults


def environment_faults(source, text):
    """Reads of the folder variables and folders made outside system/."""
    if source.startswith("system/"):
        return []
    faults = [f"{source}:{line_of(text, match.start())}: reads a folder variable; use system/'s look-ups"
              for match in folder_variable.finditer(text)]
    faults += [f"{source}:{line_of(text, match.start())}: makes a folder with {match.group(1)}; use MakeFolderPath "
               f"or MakeFolderToWriteIn" for match in folder_maker.finditer(text)]
    return faults


def opener_faults(source, text):
    """Addresses opened past the one opener (DesktopOpener), which opens them as the user who elevated, and message
    boxes made past the program's own, in a source without its comments or in a form."""
    form = source.endswith(".ui")
    faults = [] if source in openers else [
        f"{source}:{line_of(text, match.start())}: opens an address past DesktopOpener::Open"
        for match in (form_opener if form else address_opener).finditer(text)]
    faults += [] if source in box_sources else [
        f"{source}:{line_of(text, match.start())}: makes a message box past TextMessageBox, whose label opens links"
        for match in (form_box if form else box_maker).finditer(text)]
    return faults


def start_up_faults(source, text):
    """A program's main whose first statement is not the start-up. The build's own tools (tools/), which
    the build runs and nothing installs, take their environment as it is."""
    if "/tools/" in source:
        return []
    return [f"{source}:{line_of(text, match.start())}: main does not call {start_up} first"
            for match in main_function.finditer(text) if not first_call.match(text, match.end())]


def main():
    table, shared = read_table(row)
    floors, _ = read_table(floor_row)
    if "core" not in table:
        sys.exit("check-layout: no layout table found in CONTRIBUTING.md")
    everything = set(table)
    floored = {floor.split("/")[0] for floor in floors}
    if not {"core", "engine"} <= floored:
        sys.exit("check-layout: no floor table of core/ and engine/ found in CONTRIBUTING.md")
    sources = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "*.cpp", "*.h", "*.ui"],
                             cwd=root, check=True, capture_output=True, text=True).stdout.split()
    faults = floor_table_faults(floors)
    for form in [source for source in sources if source.endswith(".ui")]:
        faults += opener_faults(form, (root / form).read_text())
    sources = [source for source in sources if not source.endswith(".ui")]
    for source in sources:
        folder = source.split("/", 1)[0]
        if folder in unchecked:
            continue
        if folder not in table:
            faults.append(f"{source}: folder {folder}/ has no row in the layout table")
            continue
        if folder in floored and "/".join(source.split("/")[:2]) not in floors:
            faults.append(f"{source}: lies on no floor of the floor table")
            continue
        allowed = table[folder]
        if "everything below" in allowed:
            names = list(table)
            allowed = set(names[names.index(folder) + 1:])
        text = without_comments((root / source).read_text())
        faults += environment_faults(source, text) + start_up_faults(source, text) + opener_faults(source, text)
        for number, line in enumerate(text.splitlines(), 1):
            match = include.match(line)
            if not match:
                continue
            target, subfolder = match.groups()
            if target in everything and target != folder and target not in allowed | shared:
                faults.append(f"{source}:{number}: {folder}/ may not include {target}/")
            if folder in floored:
                faults += floor_faults(source, number, target, subfolder, floors)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
