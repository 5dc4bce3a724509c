"""What every scene generator shares: numbers as the files keep them, objects and references,
the one dumper all scene files are written with, and the --check that tells whether the files
on disk are what the generator writes.

    from scenefile import ROOT, SCENES, r, v, obj, ref, level_root, dump, write_or_check
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "scenes"
WIDTH = 118


def r(x):
    """A number (or a list of them) for the file: 3 decimals, whole numbers as integers, no -0."""
    if isinstance(x, (list, tuple)):
        return [r(y) for y in x]
    x = round(float(x), 3)
    return int(x) if x.is_integer() else x


def v(*xs):
    return [r(x) for x in xs]


def obj(name, position=None, rotation=None, active=True, **fields):
    """A scene object: its name, "active": false when hidden, position and rotation (rounded),
    then the other fields in the order given; fields given as None are left out."""
    o = {"name": name}
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = r(position)
    if rotation is not None:
        o["rotation"] = r(rotation)
    o.update((k, x) for k, x in fields.items() if x is not None)
    return o


def ref(*parts):
    """A reference to an object by its path: the parts joined with "/"."""
    return "/".join(str(p).strip("/") for p in parts if p not in (None, ""))


def level_root(level):
    """The root object of a level's objects in the gameplay scene (the level file makes them)."""
    return ref("levels", f"level{level}")


# --- the dumper ------------------------------------------------------------------------------
#
# A value goes on one line when it fits in WIDTH. Otherwise its entries go one below the other,
# except that plain entries (numbers, strings, lists of them) share lines, so an object reads as
# a line of its fields followed by its nested parts, and a long list of numbers or names wraps.

def _one_line(x):
    return json.dumps(x, ensure_ascii=False, separators=(", ", ": "))


def _plain(x):
    return not isinstance(x, (dict, list)) or (isinstance(x, list) and all(not isinstance(y, (dict, list)) for y in x))


def _pack(pieces, pad, width):
    """Greedy lines of comma-separated pieces, each line starting with pad."""
    lines, line = [], ""
    for p in pieces:
        if line and len(pad) + len(line) + 2 + len(p) + 1 > width:
            lines.append(line)
            line = p
        else:
            line = p if not line else line + ", " + p
    if line:
        lines.append(line)
    return lines


def _dump(x, indent, width):
    pad = "  " * indent
    one = _one_line(x)
    if len(pad) + len(one) <= width or not isinstance(x, (dict, list)) or not x:
        return one
    inner = "  " * (indent + 1)
    if isinstance(x, list):
        if _plain(x):
            rows = _pack([_one_line(y) for y in x], inner, width)
        else:
            rows = [_dump(y, indent + 1, width) for y in x]
        return "[\n" + ",\n".join(inner + s for s in rows) + "\n" + pad + "]"
    rows, run = [], []
    for k, y in x.items():
        entry = json.dumps(k, ensure_ascii=False) + ": "
        if _plain(y) and len(inner) + len(entry) + len(_one_line(y)) <= width:
            run.append(entry + _one_line(y))
            continue
        rows += _pack(run, inner, width)
        run = []
        rows.append(entry + _dump(y, indent + 1, width))
    rows += _pack(run, inner, width)
    return "{\n" + ",\n".join(inner + s for s in rows) + "\n" + pad + "}"


def dump(doc, width=WIDTH):
    """The text of a scene file."""
    return _dump(doc, 0, width) + "\n"


def load(path):
    """A JSON file as data; a key given twice in one object is an error, since one would be lost."""
    def no_twice(pairs):
        seen = {}
        for k, x in pairs:
            if k in seen:
                raise ValueError(f'{path}: key "{k}" appears twice in one object')
            seen[k] = x
        return seen
    with open(path, encoding="utf-8") as f:
        return json.load(f, object_pairs_hook=no_twice)


# --- writing and --check ---------------------------------------------------------------------

def _shown(path):
    try:
        return str(pathlib.Path(path).resolve().relative_to(ROOT))
    except ValueError:
        return str(path)


def write_or_check(outputs, argv=None):
    """Writes each {path: text}; with --check writes nothing and returns 1 when a file differs
    from what the generator writes, naming the files and the generator to run."""
    argv = sys.argv if argv is None else argv
    generator = _shown(argv[0])
    if "--check" in argv[1:]:
        stale = []
        for path, text in outputs.items():
            path = pathlib.Path(path)
            if not path.exists() or path.read_text(encoding="utf-8") != text:
                stale.append(path)
        for path in stale:
            print(f"{_shown(path)} is not what {generator} writes: edit the generator and run it")
        return 1 if stale else 0
    for path, text in outputs.items():
        pathlib.Path(path).write_text(text, encoding="utf-8")
    return 0
