#!/usr/bin/env python3
"""page_cells.py BUILD_FOLDER: the HTML page of a few small WADs built here, read back with an
HTML parser, against the CSV rows of the same files: a section per file and per map, table
cells equal to the rows, one chart per map, the checks' marks, the problems, names escaped,
no reference that leaves the page, every element closed."""

import csv
import html.parser
import io
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

BUILD = sys.argv[1]
CENSARA = os.path.join(BUILD, "censara")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


# --- Small WADs -------------------------------------------------------------------------------


def thing(kind, flags):
    return struct.pack("<6xHBx", kind, flags)


def linedef(special):
    return struct.pack("<6xH6x", special)


def sector(special):
    return struct.pack("<22xH2x", special)


def wad(entries):
    """A PWAD of (name, data) entries in order, the directory after the data."""
    data = b""
    directory = b""
    for name, lump in entries:
        directory += struct.pack("<II8s", 12 + len(data), len(lump), name.encode())
        data += lump
    return b"PWAD" + struct.pack("<II", len(entries), 12 + len(data)) + data + directory


# Skill bits: 1 for skills 1-2, 2 for skill 3, 4 for skills 4-5.
MIXED = wad([
    ("E1M1", b""),
    ("THINGS", b"".join([
        thing(66, 7), thing(66, 7), thing(66, 3),  # gargoyles
        thing(68, 6), thing(9, 4), thing(6, 0),    # golem, maulotaur, a lich in every group
        thing(79, 4),                              # a blue key for skills 4-5 only
        thing(2001, 1),                            # a crossbow for skills 1-2 only
        thing(1, 7), thing(2, 3), thing(11, 7), thing(11, 7),  # starts
        thing(81, 7), thing(32, 1), thing(85, 7), thing(31, 2),  # health and armor
        thing(10, 7), thing(12, 6), thing(66, 16),  # ammunition; a multiplayer gargoyle
    ])),
    ("LINEDEFS", linedef(11) + linedef(51) + linedef(52)),
    ("SECTORS", sector(9) + sector(4)),
    ("REJECT", bytes(20)),
    ("MAP01", b""),
    ("THINGS", thing(80, 7) + thing(1, 7)),
])
SMALL = wad([("E2M2", b""), ("THINGS", thing(73, 7) + thing(1, 7))])
# Maps without a marker and with one that is not the report's heading, then one the census
# notes and does not count.
ODD = wad([("THINGS", thing(66, 7)), ("MAP03", b""), ("THINGS", thing(66, 7)),
           ("MYLEVEL", b""), ("THINGS", thing(68, 7)),
           ("E1M2", b""), ("TEXTMAP", b"namespace = \"heretic\";")])

work = tempfile.mkdtemp()
paths = []


def put(name, data):
    path = os.path.join(work, name)
    with open(path, "wb") as file:
        file.write(data)
    paths.append(path)
    return path


put("mixed.wad", MIXED)
put("a<b>&\"c'<script>x.wad", SMALL)
put("e\x1b]0;title\x07bell.wad", SMALL)
put("notawad.wad", b"hello, world")
put("odd.wad", ODD)
put("nomap.wad", wad([("README", b"words")]))
archive = io.BytesIO()
with zipfile.ZipFile(archive, "w") as z:
    z.writestr("</h2><i>member.wad", MIXED)
    z.writestr("junk.wad", b"no WAD here")
put("maps.zip", archive.getvalue())


def run(arguments):
    done = subprocess.run([CENSARA] + arguments, capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


csv_status, csv_out, csv_err = run(["--csv", "--jobs", "2"] + paths)
status, page, err = run(["--html", "--jobs", "3"] + paths)
check(status == csv_status == 1, f"status {status}, CSV {csv_status}: some files are no WADs")
check(err == csv_err, f"standard error differs from the CSV run's:\n{err}\n{csv_err}")
rows = list(csv.DictReader(io.StringIO(csv_out)))

# --- The page as a tree -----------------------------------------------------------------------

VOID = {"meta", "br", "rect", "line"}  # rect and line are written with "/>" or closed
ALLOWED = {"html", "head", "meta", "title", "style", "body", "h1", "h2", "h3", "p", "ul", "li",
           "b", "a", "table", "thead", "tbody", "tr", "th", "td", "span", "small", "section",
           "div", "svg", "rect", "line", "text", "script", "br"}


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children = tag, dict(attrs), parent, []

    def text(self):
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)

    def all(self, tag, cls=None):
        for child in self.children:
            if isinstance(child, Node):
                if child.tag == tag and (cls is None or cls in child.attrs.get("class", "").split()):
                    yield child
                yield from child.all(tag, cls)


class Tree(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#root", [], None)
        self.at = self.root
        self.doctype = None

    def handle_decl(self, decl):
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        check(tag in ALLOWED, f"unexpected element <{tag}>")
        node = Node(tag, attrs, self.at)
        self.at.children.append(node)
        if tag not in VOID:
            self.at = node

    def handle_startendtag(self, tag, attrs):
        check(tag in ALLOWED, f"unexpected element <{tag}>")
        self.at.children.append(Node(tag, attrs, self.at))

    def handle_endtag(self, tag):
        if tag in VOID and self.at.tag != tag:
            return
        check(self.at.tag == tag, f"</{tag}> closes <{self.at.tag}>")
        if self.at.parent is not None:
            self.at = self.at.parent

    def handle_data(self, data):
        self.at.children.append(data)


tree = Tree()
tree.feed(page)
tree.close()
check(tree.doctype == "DOCTYPE html", f"doctype {tree.doctype!r}")
check(tree.at is tree.root, f"<{tree.at.tag}> is never closed")
root = tree.root

# Nothing leaves the page: links point into it, nothing is fetched, no URL anywhere.
for node in root.all("a"):
    check(node.attrs.get("href", "").startswith("#"), f"link {node.attrs}")
for tag in ("script", "meta", "svg", "rect", "text", "line"):
    for node in root.all(tag):
        for name in ("src", "href", "xlink:href"):
            check(name not in node.attrs, f"<{tag} {name}=...>")
lowered = page.lower()
for word in ("http:", "https:", "url(", "@import", "//"):
    check(word not in lowered.replace("</", ""), f"{word!r} on the page")
ids = [node.attrs["id"] for tag in ("section", "h2") for node in root.all(tag) if "id" in node.attrs]
check(len(ids) == len(set(ids)), "ids repeat")
for node in root.all("a"):
    check(node.attrs["href"][1:] in ids, f"link to a missing section: {node.attrs['href']}")

# --- Files and maps against the rows ----------------------------------------------------------


def shown(name):
    """A name as the page and standard error show it: control characters as question marks."""
    return "".join("?" if ord(c) < 32 or ord(c) == 127 else c for c in name)


WEAPONS = ["gauntlets", "ethereal_crossbow", "dragon_claw", "hellstaff", "phoenix_rod",
           "firemace"]
AMMUNITION = ["wand_crystal", "ethereal_arrows", "claw_orb", "lesser_runes", "flame_orb",
              "mace_spheres", "crystal_geode", "arrow_quiver", "energy_orb", "greater_runes",
              "inferno_orb", "mace_sphere_pile", "bag_of_holding"]
KEYS = {"yellow_key": "Yellow Key", "green_key": "Green Key", "blue_key": "Blue Key"}


def map_name(row):
    """A map's name as the page writes it: the report's heading, then the marker where it is
    another name."""
    marker = shown(row["marker"])
    names = [row["map"]] + ([marker] if marker != row["map"] else [])
    return " ".join(name for name in names if name) or "(no map name)"


expected_files = [shown(p) for p in paths[:6]]
expected_files[6:] = [shown(paths[6]) + "::</h2><i>member.wad", shown(paths[6]) + "::junk.wad"]
wads = list(root.all("section", "wad"))
headings = [next(w.all("h2")).text() for w in wads]
check(headings == expected_files, f"file sections: {headings}")

maps_by_file = {}
for row in rows:
    maps = maps_by_file.setdefault(shown(row["file"]), [])
    if not maps or row["skill_low"] == "1":
        maps.append([])
    maps[-1].append(row)


def number(cell):
    return int(next(cell.all("span")).text())


summary_rows = list(next(root.all("table")).all("tr"))[2:]
summary_at = 0
for section in wads:
    name = next(section.all("h2")).text()
    maps = maps_by_file.get(name, [])
    map_sections = list(section.all("section", "map"))
    check(len(map_sections) == len(maps), f"{name}: {len(map_sections)} map sections")
    for map_section, groups in zip(map_sections, maps):
        where = f"{name} {groups[0]['map']}"
        check([(r["skill_low"], r["skill_high"]) for r in groups] ==
              [("1", "2"), ("3", "3"), ("4", "5")], f"{where}: the rows' groups")
        check(next(map_section.all("h3")).text() == map_name(groups[0]), f"{where}: heading")
        check(len(list(map_section.all("svg"))) == 1, f"{where}: one chart")
        tables = list(map_section.all("table"))
        cells = {}
        for tr in tables[0].all("tr"):
            heads = list(tr.all("th"))
            cells[heads[0].text()] = list(tr.all("td"))
        for g, row in enumerate(groups):
            n = lambda column: int(row[column])
            want = {
                "Monsters": n("monsters"),
                "Monster hit points": n("monster_hit_points"),
                "Health": n("health"),
                "Armor": n("armor"),
                "Weapons": sum(n(c) for c in WEAPONS),
                "Ammunition pick-ups": sum(n(c) for c in AMMUNITION),
            }
            for heading, value in want.items():
                got = number(cells[heading][g])
                check(got == value, f"{where} group {g + 1}: {heading} {got}, the row's {value}")
            keys = [label for column, label in KEYS.items() if n(column)]
            got_keys = cells["Keys"][g].children[0]
            check(got_keys == (", ".join(keys) or "none"), f"{where}: keys {got_keys!r}")
            starts = cells["Starts"][g].text()
            players = [str(p) for p in range(1, 5) if n(f"coop{p}")]
            check(starts.startswith("players " + " ".join(players)) if players else True,
                  f"{where}: starts {starts!r}")
            if n("deathmatch"):
                check(f"{n('deathmatch')} deathmatch" in starts, f"{where}: starts {starts!r}")
        wide = {list(tr.all("th"))[0].text(): list(tr.all("td"))
                for tr in tables[1].all("tr") if list(tr.all("td"))}
        for heading, column in [("Exits", "exits"), ("Secret exits", "secret_exits"),
                                ("Crushers", "crushers"), ("Teleporters", "teleporters"),
                                ("Movers", "movers"), ("Secrets", "secrets"),
                                ("Damage areas", "damage_areas"),
                                ("Reject bytes", "reject_bytes")]:
            got = wide[heading][0].text()
            value = groups[0][column] or "\u2013"
            check(got == value, f"{where}: {heading} {got!r}, the row's {value!r}")
        # The summary row of the map: its link and the two sums of every group.
        summary = [td.text() for td in summary_rows[summary_at].all("td")]
        link = next(summary_rows[summary_at].all("a")).attrs["href"]
        summary_at += 1
        check(link == "#" + map_section.attrs["id"], f"{where}: summary link {link}")
        check(summary[1] == name and summary[2] == map_name(groups[0]), f"{where}: {summary[:3]}")
        hit_points = [r["monster_hit_points"] for r in groups]
        check(summary[3:6] == hit_points, f"{where}: summary hit points {summary[3:6]}")
        check(summary[6:9] == [r["health"] for r in groups], f"{where}: summary health")
check(summary_at == len(summary_rows) == sum(len(m) for m in maps_by_file.values()),
      "one summary row per map")

# The marks of the mixed map: the blue key, the crossbow and the second start.
mixed = next(w for w in wads if next(w.all("h2")).text() == shown(paths[0]))
marks = [[b.text() for b in td.all("b", "lack")] for tr in mixed.all("tr") for td in tr.all("td")]
want_marks = [["lacks Ethereal Crossbow"], ["lacks Ethereal Crossbow"],  # weapons
              ["lacks Blue Key"], ["lacks Blue Key"], [],                # keys
              [], [], ["lacks Player 2 start"]]                          # starts
check([m for m in marks if m] == [m for m in want_marks if m], f"marks {marks}")
check(summary_rows[0].all("td") and list(summary_rows[0].all("td"))[9].text() ==
      "key, weapon, start", "the summary's marks of the mixed map")

# Every line of standard error is on the page, beside its file, as a note or a problem.
page_lines = [li.text() for li in next(root.all("ul", "lines")).all("li")]
notes = [li.text() for li in next(root.all("ul", "lines")).all("li", "note")]
check(f"{shown(paths[5])}: note: no map" in notes, f"the WAD without a map: {notes}")
check(any(line.startswith(f"{shown(paths[4])}: note: ") and "UDMF" in line for line in notes),
      f"the UDMF map: {notes}")
for line in err.splitlines():
    file, reason = line[len("censara: "):].split(": ", 1)
    check(f"{file}: problem: {reason}" in page_lines or f"{file}: note: {reason}" in page_lines,
          f"{line!r} is not on the page")
check(len(page_lines) == len(err.splitlines()), f"lines on the page: {page_lines}")

# Markup characters and control characters of names.
check("<script>x" not in page and "</h2><i>" not in page and "\x1b" not in page and "\x07" not in page, "a name's raw bytes")

subprocess.run(["rm", "-rf", work])
if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("page cells: all checks passed")
