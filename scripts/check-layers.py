#!/usr/bin/env python3
"""Checks that the code's includes point down the layers and form no cycle, and that each free
function is declared in the unit that defines it.

Reads the quoted includes ("folder/Unit.h") of every .h and .cpp under the code folders. A
unit is a header with its source file (RSLog.h and RSLog.cpp are the unit log/RSLog). Fails,
listing the offending arrows, when a file includes one of a higher layer, one of another folder
of its own layer, or one outside the layers; and when the units or the folders include each
other in a cycle. Folders outside the layers (tools, tests, bench, fuzz) may include anything.

A function declared in one unit's header and defined in another unit's source makes an arrow
that no include shows: the defining unit depends on the declaring one at link time, and the
declaring unit's callers reach code they do not include. Those are listed too.

Usage: check-layers.py [source root]; exits 0 when the graph is clean, 1 otherwise.
"""

import os
import re
import sys

# Lowest first. Folders that share a line form one layer and may not include each other. A
# folder inside another (app/cli in app) is a room of its own.
LAYERS = [
    ["platform"],
    ["lang"],
    ["prefs"],
    ["log", "config"],
    ["transfer"],
    ["viewer"],
    ["serve"],
    ["app/start"],
    ["app/cli", "app/window"],
    ["app"],
]
OUTSIDE = ["tools", "tests", "bench", "fuzz"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def rank_of(folder):
    for rank, folders in enumerate(LAYERS):
        if folder in folders:
            return rank
    return None


def source_files(root):
    tops = sorted({f.split("/", 1)[0] for layer in LAYERS for f in layer} | set(OUTSIDE))
    for top in tops:
        base = os.path.join(root, top)
        for folder, subfolders, files in os.walk(base):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, target):
    """The included file's path from the root, or None for a file the sources do not hold
    (generated files such as .moc)."""
    for candidate in (target, os.path.join(os.path.dirname(including), target)):
        path = os.path.normpath(candidate).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, path)):
            return path
    return None


def unit_of(path):
    return os.path.splitext(path)[0]


ROOMS = sorted([f for layer in LAYERS for f in layer] + OUTSIDE, key=len, reverse=True)


def folder_of(path):
    """The innermost room that holds the file; the top folder for one outside every room."""
    for room in ROOMS:
        if path.startswith(room + "/"):
            return room
    return path.split("/", 1)[0]


COMMENT_OR_TEXT = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|"(?:\\.|[^"\\\n])*"|'
    r"'(?:\\.|[^'\\\n])*'",
    re.DOTALL)
PREPROCESSOR = re.compile(r"^\s*#.*?(?<!\\)$", re.MULTILINE | re.DOTALL)
NAMESPACE = re.compile(r"(?:^|\s)namespace(?:\s+([\w:]+))?\s*$")
# A function's head at namespace scope: a return type, the (possibly qualified) name, the
# parameters, then qualifiers. No "=" before the parameters: that is a variable.
FUNCTION = re.compile(r"^(?:template\s*<[^{};]*>\s*)?(?P<type>[\w:<>,\s\*&]*[\w>\*&])\s+[\*&]*"
                      r"(?P<name>(?:\w+::)*~?\w+)\s*\((?P<params>.*)\)[\s\w\->:<>,\*&]*$",
                      re.DOTALL)
NOT_A_TYPE = {"return", "else", "new", "delete", "throw", "using", "typedef", "friend", "case",
              "goto"}


def scope_items(text):
    """The declarations (ending in ";") and definitions (ending in "{") at namespace scope,
    each as (kind, qualified name); anonymous namespaces and static functions are skipped:
    no other unit can reach them."""
    text = PREPROCESSOR.sub(" ", COMMENT_OR_TEXT.sub(" ", text))
    items, scopes, statement, depth_other = [], [], [], 0
    for char in text:
        if depth_other:
            depth_other += {"{": 1, "}": -1}.get(char, 0)
            continue
        if char not in "{};":
            statement.append(char)
            continue
        head = " ".join("".join(statement).split())
        statement = []
        if char == "}":
            if scopes:
                scopes.pop()
            continue
        namespace = NAMESPACE.search(head) if char == "{" else None
        if namespace:
            scopes.append(namespace.group(1) or "")
            continue
        match = FUNCTION.match(head)
        if match and "" not in scopes and not set(match.group("type").split()) & NOT_A_TYPE \
                and not head.startswith(("static ", "extern ")) and "=" not in head.split("(")[0]:
            name = "::".join([s for s in scopes] + [match.group("name")])
            items.append(("definition" if char == "{" else "declaration", name))
        if char == "{":
            depth_other = 1
    return items


def foreign_definitions(root, paths):
    """(defining file, declaring header, name) of each free function that a unit defines while
    another unit declares it and its own header does not."""
    declared, defined = {}, []
    for path in paths:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            items = scope_items(f.read())
        for kind, name in items:
            if kind == "declaration" and path.endswith(".h"):
                declared.setdefault(name, set()).add(path)
            elif kind == "definition" and path.endswith(".cpp"):
                defined.append((path, name))
    found = []
    for path, name in defined:
        headers = declared.get(name, set())
        if headers and not any(unit_of(h) == unit_of(path) for h in headers):
            found.extend((path, header, name) for header in sorted(headers))
    return found


def cycles(graph):
    """The strongly connected components of more than one node (Tarjan), each sorted."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        # An explicit stack keeps deep graphs clear of the recursion limit.
        work = [(node, iter(sorted(graph.get(node, ()))))]
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        while work:
            current, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = counter[0]
                    counter[0] += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(graph.get(succ, ())))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[current] = min(low[current], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[current])
            if low[current] == index[current]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == current:
                        break
                if len(component) > 1:
                    found.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(found)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    arrows = []  # (including file, included file)
    paths = list(source_files(root))
    for path in paths:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            included = resolve(root, path, target)
            if included is not None:
                arrows.append((path, included))

    layered = {f for layer in LAYERS for f in layer}
    wrong = []
    unit_graph, folder_graph, unit_arrows = {}, {}, {}
    for source, target in arrows:
        src_folder, dst_folder = folder_of(source), folder_of(target)
        src_unit, dst_unit = unit_of(source), unit_of(target)
        if src_unit != dst_unit:
            unit_graph.setdefault(src_unit, set()).add(dst_unit)
            unit_arrows.setdefault((src_unit, dst_unit), []).append(f"{source} -> {target}")
        if src_folder not in layered:
            continue
        if src_folder != dst_folder:
            folder_graph.setdefault(src_folder, set()).add(dst_folder)
        src_rank, dst_rank = rank_of(src_folder), rank_of(dst_folder)
        if dst_rank is None:
            wrong.append(f"{source} -> {target}  ({dst_folder}/ is outside the layers)")
        elif dst_rank > src_rank:
            wrong.append(f"{source} -> {target}  (up: {src_folder} includes {dst_folder})")
        elif dst_rank == src_rank and src_folder != dst_folder:
            wrong.append(f"{source} -> {target}  ({src_folder} and {dst_folder} are one layer)")

    layered_paths = [p for p in paths if folder_of(p) in layered]
    foreign = foreign_definitions(root, layered_paths)
    unit_cycles = cycles(unit_graph)
    folder_cycles = cycles(folder_graph)

    print("Layers, lowest first: " + " < ".join(" = ".join(layer) for layer in LAYERS))
    print(f"{len(arrows)} includes read.")
    if wrong:
        print(f"\n{len(wrong)} includes point up or sideways:")
        for line in wrong:
            print("  " + line)
    if folder_cycles:
        print(f"\n{len(folder_cycles)} cycles between folders (each folder reaches the others):")
        for component in folder_cycles:
            print("  " + ", ".join(component))
    if unit_cycles:
        print(f"\n{len(unit_cycles)} cycles between units (each unit reaches the others):")
        for component in unit_cycles:
            members = set(component)
            print("  " + ", ".join(component))
            for (src, dst), lines in sorted(unit_arrows.items()):
                if src in members and dst in members:
                    for line in lines:
                        print("      " + line)
    if foreign:
        print(f"\n{len(foreign)} functions are defined in another unit than the one declaring them:")
        for path, header, name in foreign:
            print(f"  {name}: declared in {header}, defined in {path}")
    if wrong or folder_cycles or unit_cycles or foreign:
        print("\nFAILED: the arrows above break the layers.")
        return 1
    print("OK: every include points down, no cycle, every function defined where declared.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
