"""This package's version: as its installed metadata (dist-info) gives it,
or as the source tree it is run from gives it (python/VERSION, the
project's version)."""
import importlib.metadata
from pathlib import Path


def package_version() -> str:
    here = Path(__file__).resolve().parent
    try:
        installed = importlib.metadata.distribution("qvffinder")
        # Only the metadata of this very copy: another may be installed
        # beside the one a test or a developer runs.
        if Path(str(installed.locate_file("qvffinder"))).resolve() == here:
            return installed.version
    except importlib.metadata.PackageNotFoundError:
        pass
    tree = here.parent / "VERSION"
    if tree.is_file():
        return tree.read_text(encoding="ascii").strip()
    return "0+unknown"
