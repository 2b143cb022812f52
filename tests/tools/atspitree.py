#!/usr/bin/env python3
"""Reads a program's accessible tree over AT-SPI, as a screen reader does, for the real-window tests.

Needs python3's GObject bindings and the Atspi typelib (Debian: python3-gi, gir1.2-atspi-2.0) and
a running accessibility bus. Commands:

  find APP TEXT [TEXT...]   wait until the application named APP shows a node whose name, description
                            or text holds every TEXT; print the node (role, states, name) and the
                            roles of the nodes above it
  dump APP                  print the application's tree, one node a line

Only nodes a screen reader would reach count: those found from the desktop down through each node's
children, and only showing ones. Waits give up after --timeout seconds (default 20) with exit code 1.
"""

import argparse
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# A tree larger than this is a runaway (a table's cells, say); the walk stops there.
MAX_NODES = 5000


def application(name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_name() == name:
            return app
    return None


def node_texts(node):
    texts = [node.get_name() or "", node.get_description() or ""]
    if "Text" in node.get_interfaces():
        texts.append(Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node)) or "")
    return texts


def walk(node, path=()):
    """Yields (node, path of the roles above it), depth first, showing nodes only."""
    stack = [(node, path)]
    seen = 0
    while stack and seen < MAX_NODES:
        current, above = stack.pop()
        seen += 1
        yield current, above
        count = current.get_child_count()
        for index in reversed(range(count)):
            child = current.get_child_at_index(index)
            if child is None:
                continue
            if not child.get_state_set().contains(Atspi.StateType.SHOWING):
                continue
            stack.append((child, above + (current.get_role_name(),)))


def describe(node):
    states = [s.value_nick for s in node.get_state_set().get_states()]
    return "%s [%s] %r" % (node.get_role_name(), ",".join(sorted(states)), node.get_name())


def find(app_name, wanted, timeout):
    deadline = time.monotonic() + timeout
    app = None
    while time.monotonic() < deadline:
        app = application(app_name)
        if app is not None:
            for node, above in walk(app):
                try:
                    texts = node_texts(node)
                except gi.repository.GLib.Error:
                    continue
                if any(all(w in t for w in wanted) for t in texts):
                    print("found: " + describe(node))
                    print("under: " + " > ".join(above))
                    return 0
        time.sleep(0.5)
    if app is None:
        print("no application named %r on the accessibility bus" % app_name, file=sys.stderr)
    else:
        print("no showing node of %r holds %r; its tree:" % (app_name, wanted), file=sys.stderr)
        dump(app, sys.stderr)
    return 1


def dump(app, out):
    for node, above in walk(app):
        print("  " * len(above) + describe(node), file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("command", choices=["find", "dump"])
    parser.add_argument("app")
    parser.add_argument("texts", nargs="*")
    args = parser.parse_args()
    if args.command == "find":
        if not args.texts:
            parser.error("find needs a text")
        return find(args.app, args.texts, args.timeout)
    app = application(args.app)
    if app is None:
        print("no application named %r on the accessibility bus" % args.app, file=sys.stderr)
        return 1
    dump(app, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
