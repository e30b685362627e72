#!/usr/bin/env python3
"""The layout check must refuse an include of a higher floor and an unknown folder, and accept a
tree that keeps the floors."""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layout  # noqa: E402


def tree(files: dict[str, str]) -> pathlib.Path:
    root = pathlib.Path(tempfile.mkdtemp())
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return root


def main() -> int:
    good = tree({
        "src/store/A.cpp": '#include "store/A.h"\n#include "platform/Prompt.h"\n',
        "src/movements/B.cpp": '#include "kit/EntryKit.h"\n#include <QString>\n',
        "src/app/main.cpp": '#include "movements/B.h"\n',
        "tests/kit/T.cpp": '#include "support/TestContext.h"\n#include "kit/EntryKit.h"\n',
    })
    assert check_layout.check(good) == [], check_layout.check(good)

    planted = tree({
        "src/movements/B.cpp": '#include "app/Activation.h"\n',
        "src/store/C.h": '  #  include "kit/EntryKit.h"\n',
        "tests/kit/T.cpp": '#include "tables/TFCODICI.h"\n',
        "src/updater/U.cpp": '#include "updater/Update.h"\n#include "platform/HttpClient.h"\n',
    })
    faults = check_layout.check(planted)
    assert any("src/movements/B.cpp:1" in f and "app/" in f for f in faults), faults
    assert any("src/store/C.h:1" in f and "kit/" in f for f in faults), faults
    assert any("tests/kit/T.cpp:1" in f and "tables/" in f for f in faults), faults
    # The updater links nothing of the main program, not even its lowest floor.
    assert [f for f in faults if "src/updater" in f] == ["src/updater/U.cpp:2: updater may not include platform/"], faults

    unknown = tree({"src/unlisted/R.cpp": '#include "store/A.h"\n'})
    assert any("src/unlisted" in f for f in check_layout.check(unknown))
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
