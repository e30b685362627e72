#!/usr/bin/env python3
"""Keeps the floors of src/: every #include "<folder>/..." of a library must name its own folder or
one it may use. Exits 1 and names each file and line that breaks the rule; also fails when a folder
under src/ or tests/ is not in the table, so a new subsystem must say where it stands.

Usage: check_layout.py [ROOT]"""
import pathlib
import re
import sys

# What each folder may include, besides itself. Lowest floor first.
ALLOWED = {
    # The signing module is a library of its own that the program loads at run time; customs
    # includes its C interface.
    "signing_module": set(),
    "platform": set(),
    "store": {"platform"},
    "kit": {"store", "platform"},
    "prints": {"kit", "store", "platform"},
    "tables": {"kit", "store", "platform"},
    "settings": {"kit", "store", "platform"},
    "movements": {"kit", "store", "platform"},
    "customs": {"movements", "prints", "kit", "store", "platform", "signing_module"},
    "reports": {"movements", "customs", "prints", "kit", "store", "platform"},
    # The plant exchange registers machine data with the movements' computations and shows it
    # with the searches' report.
    "plant": {"reports", "movements", "prints", "kit", "store", "platform"},
    "app": {"plant", "reports", "customs", "movements", "settings", "tables", "prints", "kit", "store", "platform"},
    # The updater is a program of its own that links nothing of the main program.
    "updater": set(),
}
# Test folders mirror src/ and may also use the shared test support.
TEST_EXTRA = {"support"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/')


def check(root: pathlib.Path) -> list[str]:
    faults = []
    for top, extra in (("src", set()), ("tests", TEST_EXTRA), ("bench", TEST_EXTRA)):
        base = root / top
        if not base.is_dir():
            continue
        for folder in sorted(p for p in base.iterdir() if p.is_dir()):
            name = folder.name
            if top in ("tests", "bench") and name == "support":
                allowed = set(ALLOWED) | {"support"}
            elif name not in ALLOWED:
                faults.append(f"{folder.relative_to(root)}: folder not in the layout table of tools/check_layout.py")
                continue
            else:
                allowed = ALLOWED[name] | {name} | extra
            for path in sorted(folder.rglob("*")):
                if path.suffix not in (".h", ".cpp"):
                    continue
                for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                    match = INCLUDE.match(line)
                    if match and match.group(1) in ALLOWED and match.group(1) not in allowed:
                        faults.append(f"{path.relative_to(root)}:{number}: {name} may not include {match.group(1)}/")
    return faults


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layout")
        return 1
    print("layout kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
