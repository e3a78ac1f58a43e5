#!/usr/bin/env python3
"""Checks that the code's includes point down the layers and form no cycle.

Reads the quoted includes ("folder/Unit.h") of every .h and .cpp under the code folders. A
unit is a header with its source file (RSLog.h and RSLog.cpp are the unit log/RSLog). Fails,
listing the offending arrows, when a file includes one of a higher layer, one of another folder
of its own layer, or one outside the layers; and when the units or the folders include each
other in a cycle. Folders outside the layers (tools, tests, bench, fuzz) may include anything.

Usage: check-layers.py [source root]; exits 0 when the graph is clean, 1 otherwise.
"""

import os
import re
import sys

# Lowest first. Folders that share a line form one layer and may not include each other.
LAYERS = [
    ["platform"],
    ["lang"],
    ["prefs"],
    ["log", "config"],
    ["transfer"],
    ["viewer"],
    ["serve"],
    ["shopview"],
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
    for top in [f for layer in LAYERS for f in layer] + OUTSIDE:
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


def folder_of(path):
    return path.split("/", 1)[0]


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
    for path in source_files(root):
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
    if wrong or folder_cycles or unit_cycles:
        print("\nFAILED: the includes above break the layers.")
        return 1
    print("OK: every include points down, no cycle.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
