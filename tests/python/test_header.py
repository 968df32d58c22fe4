"""The Python package's records and prototypes held to the C headers, which
are the interface: clang reads the headers, the C compiler lays the records
out, and every name, offset, size, field type and prototype of the package
must be theirs. The exported-conventions test's table of calls is held to
the header's functions the same way. Nothing here loads the library."""
import ctypes
import json
import re
import subprocess
from pathlib import Path
from typing import Any, Dict, Iterator, List, Tuple

import pytest

from qvffinder import _library, _records

TOP = Path(__file__).resolve().parents[2]
HEADERS = TOP / "QVFFinder" / "SDKCommon"
CONVENTIONS_TEST = TOP / "tests" / "unit" / "exported_conventions_test.cpp"

# C types as one spelling: sizes by name, pointers as ptr(...).
_C_NAMES = {"int": "int32_t", "unsigned int": "uint32_t", "short": "int16_t",
            "unsigned short": "uint16_t", "unsigned char": "uint8_t", "signed char": "int8_t"}


def _ast() -> List[Dict[str, Any]]:
    dump = subprocess.run(
        ["clang", "-Xclang", "-ast-dump=json", "-fsyntax-only", "-x", "c", "-I", str(HEADERS),
         str(HEADERS / "QVFLANFinderLib.h")], check=True, capture_output=True, text=True).stdout
    inner: List[Dict[str, Any]] = json.loads(dump)["inner"]
    return inner


@pytest.fixture(scope="module")
def ast() -> List[Dict[str, Any]]:
    return _ast()


def _typedefs(ast: List[Dict[str, Any]]) -> Dict[str, str]:
    return {d["name"]: d["type"]["qualType"] for d in ast if d["kind"] == "TypedefDecl"}


def _c_type(text: str, typedefs: Dict[str, str]) -> str:
    """One spelling of a C type as a header writes it."""
    text = re.sub(r"\bconst\b", "", text).strip()
    text = re.sub(r"\s+", " ", text)
    function = re.fullmatch(r"(.+?) \(\*\)\((.*)\)", text)
    if function:
        arguments = [a for a in function.group(2).split(",") if a.strip()]
        return "fn(%s; %s)" % (_c_type(function.group(1), typedefs),
                               ", ".join(_c_type(a, typedefs) for a in arguments))
    if text.endswith("*"):
        return "ptr(%s)" % _c_type(text[:-1], typedefs)
    array = re.fullmatch(r"(.+?) ?\[(\d+)\]", text)
    if array:
        return "%s[%s]" % (_c_type(array.group(1), typedefs), array.group(2))
    if text in ("QVFFinderHandle", "struct CLANCamFinder"):
        return "ptr(void)" if text == "QVFFinderHandle" else "void"
    if text in typedefs and re.search(r"\(\*\)", typedefs[text]):
        return _c_type(typedefs[text], typedefs)
    return _C_NAMES.get(text, text)


# The base of every CFUNCTYPE class, which ctypes does not name publicly.
_FUNCTION_POINTER: type = ctypes.CFUNCTYPE(None).__mro__[1]
_PY_NAMES = {ctypes.c_int8: "int8_t", ctypes.c_uint8: "uint8_t", ctypes.c_int16: "int16_t",
             ctypes.c_uint16: "uint16_t", ctypes.c_int32: "int32_t", ctypes.c_uint32: "uint32_t",
             ctypes.c_char: "char", ctypes.c_void_p: "ptr(void)", ctypes.c_char_p: "ptr(char)"}


def _py_type(kind: Any) -> str:
    """The same spelling of a ctypes type."""
    if kind is None:
        return "void"
    if kind in _PY_NAMES:
        return _PY_NAMES[kind]
    if isinstance(kind, type) and issubclass(kind, ctypes.Array):
        return "%s[%d]" % (_py_type(kind._type_), int(getattr(kind, "_length_")))
    if isinstance(kind, type) and issubclass(kind, ctypes._Pointer):
        return "ptr(%s)" % _py_type(kind._type_)
    if isinstance(kind, type) and issubclass(kind, _FUNCTION_POINTER):
        return "fn(%s; %s)" % (_py_type(getattr(kind, "_restype_")),
                               ", ".join(_py_type(a) for a in getattr(kind, "_argtypes_")))
    c_name: str = getattr(kind, "_c_name_", kind.__name__)
    return c_name


def _python_records() -> Iterator[Any]:
    for value in vars(_records).values():
        if isinstance(value, type) and issubclass(value, ctypes.Structure) and hasattr(value, "_c_name_"):
            yield value


def _c_layouts(ast: List[Dict[str, Any]], names: List[str], tmp: Path) -> Dict[str, Any]:
    """Size, and name, offset, size and type of each field, as the C compiler
    lays out each record named."""
    typedefs = _typedefs(ast)
    records = {}
    for d in ast:
        if d["kind"] == "RecordDecl" and d.get("completeDefinition") and d.get("name") in names:
            records[d["name"]] = [(f["name"], _c_type(f["type"]["qualType"], typedefs))
                                  for f in d.get("inner", []) if f["kind"] == "FieldDecl"]
    probe = ['#include <stddef.h>', '#include <stdio.h>', '#include "QVFFinderTypes.h"',
             "int main(void) {"]
    for name, fields in records.items():
        probe.append('printf("%%s - %%zu\\n", "%s", sizeof(struct %s));' % (name, name))
        for field, _ in fields:
            probe.append('printf("%%s %%s %%zu %%zu\\n", "%s", "%s", offsetof(struct %s, %s), '
                         'sizeof(((struct %s*)0)->%s));' % (name, field, name, field, name, field))
    probe.append("return 0; }")
    (tmp / "probe.c").write_text("\n".join(probe) + "\n")
    subprocess.run(["cc", "-I", str(HEADERS), "-o", str(tmp / "probe"), str(tmp / "probe.c")],
                   check=True)
    measured: Dict[str, Dict[str, Tuple[int, int]]] = {}
    sizes: Dict[str, int] = {}
    for line in subprocess.run([str(tmp / "probe")], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        record, field, *numbers = line.split()
        if field == "-":
            sizes[record] = int(numbers[0])
        else:
            measured.setdefault(record, {})[field] = (int(numbers[0]), int(numbers[1]))
    return {name: (sizes[name], [(field, kind) + measured[name][field] for field, kind in fields])
            for name, fields in records.items()}


def test_every_record_of_the_package_is_the_headers(ast: List[Dict[str, Any]], tmp_path: Path) -> None:
    python = list(_python_records())
    c = _c_layouts(ast, [r._c_name_ for r in python], tmp_path)
    for record in python:
        assert record._c_name_ in c, "%s mirrors %s, which the header does not have" % (
            record.__name__, record._c_name_)
        size, fields = c[record._c_name_]
        mine = [(name, _py_type(kind), getattr(record, name).offset, getattr(record, name).size)
                for name, kind in record._fields_]
        assert (ctypes.sizeof(record), mine) == (size, fields), record.__name__


def test_every_record_a_function_takes_has_its_python_record(ast: List[Dict[str, Any]]) -> None:
    typedefs = _typedefs(ast)
    mirrored = {r._c_name_ for r in _python_records()}
    taken = set()
    for d in ast:
        if d["kind"] == "FunctionDecl" and d["name"].startswith("QVF"):
            for p in d.get("inner", []):
                if p["kind"] == "ParmVarDecl":
                    taken.update(re.findall(r"ptr\(((?:_QVF|MAC_)\w+)\)",
                                            _c_type(p["type"]["qualType"], typedefs)))
    assert taken <= mirrored, sorted(taken - mirrored)


def _c_prototypes(ast: List[Dict[str, Any]]) -> Dict[str, Tuple[str, List[str]]]:
    typedefs = _typedefs(ast)
    prototypes = {}
    for d in ast:
        if d["kind"] == "FunctionDecl" and d["name"].startswith("QVF"):
            result = _c_type(d["type"]["qualType"].split("(")[0], typedefs)
            arguments = [_c_type(p["type"]["qualType"], typedefs)
                         for p in d.get("inner", []) if p["kind"] == "ParmVarDecl"]
            prototypes[d["name"]] = (result, arguments)
    return prototypes


def test_every_prototype_of_the_package_is_the_headers(ast: List[Dict[str, Any]]) -> None:
    c = _c_prototypes(ast)
    python = {name: (_py_type(result), [_py_type(a) for a in arguments])
              for name, (result, arguments) in _library._PROTOTYPES.items()}
    assert sorted(python) == sorted(c)
    for name in c:
        assert python[name] == c[name], name


def test_the_conventions_test_calls_every_function_that_takes_a_handle(ast: List[Dict[str, Any]]) -> None:
    # Made and released without the checks the others share.
    own_rules = {"QVFCreateFinder", "QVFDestroyFinder"}
    takes_handle = {name for name, (_, arguments) in _c_prototypes(ast).items()
                    if arguments[:1] == ["ptr(void)"] and name not in own_rules}
    table = set(re.findall(r'\{"(QVF\w+)",', CONVENTIONS_TEST.read_text()))
    assert table == takes_handle, (sorted(takes_handle - table), sorted(table - takes_handle))
