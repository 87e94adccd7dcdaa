#!/usr/bin/env python3
"""Fails when the library's units call one another in a circle.

    check_calls.py NM LIBRARY            the units of a built static library
    check_calls.py --listing FILE        an `nm -A` listing saved in FILE (the check's own test)

Each object of the library is one unit. A unit calls another when it uses a symbol the other
defines; a circle of such calls (a unit reaching, through others, back to one that called it) is
what makes a change in one unit ripple through the rest, and the input road in particular must run
one way: from the platform's callbacks through the input door to the hooks. The check lists every
circle, one unit chain a line, and exits 1; with none it says so and exits 0.
"""
import os
import subprocess
import sys


def read_listing(text):
    """nm -A lines -> ({unit: set(defined)}, {unit: set(used)})."""
    defined, used = {}, {}
    for line in text.splitlines():
        # "lib.a:unit.cpp.o:0000000000000000 T ryx_init" or "lib.a:unit.cpp.o:                 U glfwInit"
        head, _, rest = line.rpartition(":")
        if not head:
            continue
        unit = os.path.basename(head.split(":")[-1])
        for suffix in (".cpp.o", ".c.o", ".obj", ".o"):
            if unit.endswith(suffix):
                unit = unit[: -len(suffix)]
                break
        fields = rest.split()
        if len(fields) < 2:
            continue
        kind, name = fields[-2], fields[-1]
        if kind == "U":
            used.setdefault(unit, set()).add(name)
        elif kind in ("T", "D", "B", "R", "V", "W"):
            defined.setdefault(unit, set()).add(name)
    return defined, used


def call_graph(defined, used):
    owner = {}
    for unit, names in defined.items():
        for name in names:
            owner.setdefault(name, unit)
    graph = {unit: set() for unit in set(defined) | set(used)}
    for unit, names in used.items():
        for name in names:
            callee = owner.get(name)
            if callee and callee != unit:
                graph[unit].add(callee)
    return graph


def circles(graph):
    """The strongly connected components of more than one unit (Tarjan), each sorted."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        work = [(node, iter(sorted(graph[node])))]
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        while work:
            current, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[current] = min(low[current], index[child])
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


def path_within(graph, component):
    """One circle through the component's first unit, as a chain of names."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(graph[node]):
            if child == start:
                chain = [node]
                while previous[chain[-1]] is not None:
                    chain.append(previous[chain[-1]])
                return list(reversed(chain)) + [start]
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)
    return component


def main(argv):
    if len(argv) == 3 and argv[1] == "--listing":
        with open(argv[2], encoding="utf-8") as f:
            text = f.read()
    elif len(argv) == 3:
        text = subprocess.run([argv[1], "-A", argv[2]], check=True, capture_output=True,
                              text=True).stdout
    else:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    graph = call_graph(*read_listing(text))
    found = circles(graph)
    for component in found:
        print("check_calls: units that call one another in a circle: "
              + " -> ".join(path_within(graph, component))
              + (f" (and {len(component)} units in all: {', '.join(component)})"
                 if len(component) > 2 else ""))
    if found:
        return 1
    print(f"check_calls: ok, {len(graph)} units and no circle of calls")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
