#!/usr/bin/env python3
"""Writes the Python module's _reference.py from docs/reference.py, the one
reference source: the text of every parameter (with its default) and every
long option, which mirano.plot's docstring lists.

Usage: make_reference_doc.py SOURCE_DIR OUTPUT"""
import re
import runpy
import sys
import textwrap


def plain(text):
    """Reference markup as plain text: `code` and *emphasis* lose their marks."""
    return re.sub(r"[`*]", "", text)


def entry(form, meaning):
    lines = textwrap.wrap(plain(meaning), 72, initial_indent="    ", subsequent_indent="    ")
    return [form] + lines


def main(source, output):
    ref = runpy.run_path(f"{source}/docs/reference.py")
    out = ["Parameters (keywords name=value; each with its default):", ""]
    for name, default, meaning in ref["BYTE_PARAMETERS"] + ref["FLOAT_PARAMETERS"]:
        out += entry(f"{name}={default}", meaning)
    for row in ref["EXTENSION_PARAMETERS"]:
        if row.get("available", True):
            out += entry(row["form"], row["help"])
    out += ["", "Long options (keywords with _ for -; True for an option without a value):", ""]
    for row in ref["LONG_OPTIONS"]:
        if row.get("available", True) and row["name"] not in ("help", "version", "quiet"):
            form = row["name"].replace("-", "_") + ("=" + row["value"] if row["value"] else "=True")
            out += entry(form, row["help"])
    text = "\n".join(out) + "\n"
    with open(output, "w", encoding="utf-8") as f:
        f.write('"""Generated from docs/reference.py by src/python/make_reference_doc.py."""\n')
        f.write(f"TEXT = {text!r}\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
