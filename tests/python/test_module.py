"""The module describes itself: help() lists the engine's parameters and
long options, the type stubs match the functions, the version is the
program's."""
import ast
import inspect
import pathlib
import pydoc
import runpy
import subprocess

import mirano
from conftest import BINARY, SOURCE

STUBS = pathlib.Path(mirano.__file__).with_name("__init__.pyi")


def reference_forms():
    """The names help() must list, from the one reference source."""
    ref = runpy.run_path(str(SOURCE / "docs" / "reference.py"))
    names = [row[0] for row in ref["BYTE_PARAMETERS"] + ref["FLOAT_PARAMETERS"]]
    names += [row["form"].split("=")[0] for row in ref["EXTENSION_PARAMETERS"]]
    names += [row["name"].replace("-", "_") for row in ref["LONG_OPTIONS"]
              if row["name"] not in ("help", "version", "quiet")]
    return names


def test_help_lists_every_parameter_and_long_option():
    names = reference_forms()
    assert {"fmax", "bandwidth", "cmap", "figsize", "time_label"} <= set(names)
    for function in (mirano.plot, mirano.spectrogram):
        text = pydoc.render_doc(function, renderer=pydoc.plaintext)
        listed = {line.strip().split("=")[0] for line in text.splitlines() if "=" in line}
        assert [n for n in names if n not in listed] == []


def stub_signatures():
    tree = ast.parse(STUBS.read_text())
    found = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            a = node.args
            found[node.name] = ([p.arg for p in a.args], [p.arg for p in a.kwonlyargs], a.kwarg is not None)
    return found


def test_the_stubs_match_the_functions():
    stubs = stub_signatures()
    for name in ("plot", "spectrogram", "read"):
        parameters = inspect.signature(getattr(mirano, name)).parameters.values()
        positional = [p.name for p in parameters if p.kind == p.POSITIONAL_OR_KEYWORD]
        keywords = [p.name for p in parameters if p.kind == p.KEYWORD_ONLY]
        any_keyword = any(p.kind == p.VAR_KEYWORD for p in parameters)
        assert stubs[name] == (positional, keywords, any_keyword), name
    assert (STUBS.parent / "py.typed").exists()


def test_the_version_is_the_programs(tmp_path):
    printed = subprocess.run([BINARY, "--version"], capture_output=True, text=True).stdout
    assert mirano.__version__ and mirano.__version__ in printed


def readme_example():
    """The README's Python example: the indented block after its marker."""
    text = (SOURCE / "README.md").read_text()
    after = text.split("<!-- python example -->\n", 1)[1].lstrip("\n")
    lines = []
    for line in after.splitlines():
        if not line.startswith("    "):
            break
        lines.append(line[4:])
    return "\n".join(lines)


def test_the_readme_example_gives_the_page_its_picture_shows(monkeypatch):
    example = readme_example()
    assert len(example.splitlines()) == 3
    monkeypatch.chdir(SOURCE / "examples")
    scope = {}
    exec(example, scope)
    assert scope["fig"]._repr_png_().startswith(b"\x89PNG\r\n\x1a\n")
    picture = SOURCE / "docs" / "jupyter-mirano.png"
    assert picture.read_bytes().startswith(b"\x89PNG\r\n\x1a\n")
    assert "](docs/jupyter-mirano.png)" in (SOURCE / "README.md").read_text()
