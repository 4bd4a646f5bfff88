#!/usr/bin/env python3
"""Prints deb-src entries (deb822) for the Debian archives this machine already takes binary
packages from, so `apt-get source` fetches the sources of the very versions it installs.

Reads /etc/apt/sources.list, /etc/apt/sources.list.d/*.list and *.sources; an archive already
listed for sources is left out. Standard library only."""

import glob
import os
import sys

APT = "/etc/apt"


def deb822_stanzas(text):
    stanza = {}
    key = None
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if not line.strip():
            if stanza:
                yield stanza
            stanza, key = {}, None
            continue
        if line[0] in " \t" and key:
            stanza[key] += " " + line.strip()
            continue
        key, _, value = line.partition(":")
        key = key.strip()
        stanza[key] = value.strip()
    if stanza:
        yield stanza


def archives():
    """(types, uris, suites, components, signed_by) for every enabled entry."""
    for path in [os.path.join(APT, "sources.list")] + sorted(glob.glob(os.path.join(APT, "sources.list.d", "*.list"))):
        if not os.path.isfile(path):
            continue
        for line in open(path, encoding="utf-8", errors="replace"):
            words = line.split("#", 1)[0].split()
            if len(words) < 3 or words[0] not in ("deb", "deb-src"):
                continue
            options = ""
            if words[1].startswith("["):
                end = next(i for i, w in enumerate(words) if w.endswith("]"))
                options = " ".join(words[1:end + 1])[1:-1]
                words = [words[0]] + words[end + 1:]
            signed = ""
            for option in options.split():
                if option.startswith("signed-by="):
                    signed = option.split("=", 1)[1]
            yield ({words[0]}, words[1], words[2], " ".join(words[3:]), signed)
    for path in sorted(glob.glob(os.path.join(APT, "sources.list.d", "*.sources"))):
        for stanza in deb822_stanzas(open(path, encoding="utf-8", errors="replace").read()):
            if stanza.get("Enabled", "yes").lower() == "no":
                continue
            types = set(stanza.get("Types", "").split())
            for uri in stanza.get("URIs", "").split():
                for suite in stanza.get("Suites", "").split():
                    yield (types, uri, suite, stanza.get("Components", ""), stanza.get("Signed-By", ""))


def main():
    entries = list(archives())
    have_sources = {(uri, suite) for types, uri, suite, _, _ in entries if "deb-src" in types}
    wanted = []
    for types, uri, suite, components, signed in entries:
        # Only Debian's own archives: other vendors' repositories are not ours to take sources from.
        if "deb" not in types or (uri, suite) in have_sources or "debian" not in uri:
            continue
        if (uri, suite, components, signed) not in wanted:
            wanted.append((uri, suite, components, signed))
    if not wanted:
        sys.exit("deb-src.py: no Debian archive found in %s to take sources from" % APT)
    print("# Debian source packages for the browser build's libraries (tools/web/setup.sh)")
    for uri, suite, components, signed in wanted:
        print("\nTypes: deb-src\nURIs: %s\nSuites: %s\nComponents: %s" % (uri, suite, components or "main"))
        if signed:
            print("Signed-By: %s" % signed)


if __name__ == "__main__":
    main()
