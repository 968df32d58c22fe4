"""The Python package as a user installs it: pip builds it from python/
with Debian's setuptools, and the installed copy knows its version and
says it is typed. Nothing here loads the library or sends anything."""
import shutil
import subprocess
import sys
from pathlib import Path

import qvffinder

TOP = Path(__file__).resolve().parents[2]
VERSION = (TOP / "VERSION").read_text().strip()


def test_the_package_from_the_tree_has_the_projects_version(tmp_path: Path) -> None:
    assert qvffinder.__version__ == VERSION
    # Another copy installed further down the path lends it no version.
    other = tmp_path / "qvffinder-9.9.dist-info"
    other.mkdir()
    (other / "METADATA").write_text("Metadata-Version: 2.1\nName: qvffinder\nVersion: 9.9\n")
    assert _run_python("import qvffinder; print(qvffinder.__version__)",
                       str(TOP / "python"), str(tmp_path)) == [VERSION]


def _run_python(code: str, *path: str) -> list[str]:
    return subprocess.run(
        [sys.executable, "-c", code], cwd="/", check=True, capture_output=True, text=True,
        env={"PYTHONPATH": ":".join(path), "PYTHONDONTWRITEBYTECODE": "1"}).stdout.split()


def test_pip_installs_it_with_its_version_and_types(tmp_path: Path) -> None:
    # Built from a copy: a build writes into the folder it builds.
    source = tmp_path / "python"
    shutil.copytree(TOP / "python", source, ignore=shutil.ignore_patterns("__pycache__"))
    target = tmp_path / "site"
    subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-index",
                    "--no-build-isolation", "--no-deps", "--no-compile", "--target", str(target),
                    str(source)], check=True, capture_output=True)
    assert (target / "qvffinder" / "py.typed").is_file()
    assert [p.name for p in target.glob("*.dist-info")] == ["qvffinder-%s.dist-info" % VERSION]
    shown = _run_python("import importlib.metadata as m, qvffinder; "
                        "print(m.version('qvffinder'), qvffinder.__version__, qvffinder.__file__)",
                        str(target))
    assert shown == [VERSION, VERSION, str(target / "qvffinder" / "__init__.py")]
