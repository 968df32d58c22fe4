"""The library's result codes as exceptions, each with the library's own
sentence for its code (QVFResultText)."""
from typing import TYPE_CHECKING, Dict, Optional, Type

from ._library import library

if TYPE_CHECKING:
    from ._values import CommandResult


def result_text(code: int) -> str:
    """The library's sentence for a result code."""
    text: bytes = library().QVFResultText(code)
    return text.decode()


class QVFError(Exception):
    """A library function that did not succeed: its name, its result code
    and the library's sentence for the code. A command's result words, when
    the camera sent any, are in `result`."""

    def __init__(self, function: str, code: int, result: "Optional[CommandResult]" = None):
        self.function = function
        self.code = code
        self.text = result_text(code)
        self.result = result
        super().__init__("%s: %s (%d)" % (function, self.text, code))


class Failed(QVFError):
    """-1: no such camera, no valid reply, a refusal or a bad record."""


class CredentialsRefused(QVFError):
    """-2: the camera refused the credentials (or answered with error code 2)."""


class MissingArgument(QVFError):
    """-3: an argument is missing or not acceptable; nothing was sent."""


class TooSmall(QVFError):
    """-4 and -6: the room given was too small."""


class NothingToReport(QVFError):
    """-7: no reply, no DHCP server, or no free address."""


class CredentialsLocked(QVFError):
    """-8: the camera has locked its credential check."""


_BY_CODE: Dict[int, Type[QVFError]] = {
    -1: Failed, -2: CredentialsRefused, -3: MissingArgument, -4: TooSmall, -6: TooSmall,
    -7: NothingToReport, -8: CredentialsLocked}


def check(function: str, code: int, result: "Optional[CommandResult]" = None) -> None:
    """Raises the exception of a result code other than 0."""
    if code != 0:
        raise _BY_CODE.get(code, QVFError)(function, code, result)
