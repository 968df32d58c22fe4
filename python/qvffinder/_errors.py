"""The library's result codes as exceptions, each with the library's own
sentence for its code (QVFResultText)."""
from ._library import library


def result_text(code):
    return library().QVFResultText(code).decode()


class QVFError(Exception):
    """A library function that did not succeed: its name, its result code
    and the library's sentence for the code. A command's result words, when
    the camera sent any, are in `result`."""

    code = None

    def __init__(self, function, code, result=None):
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


_BY_CODE = {-1: Failed, -2: CredentialsRefused, -3: MissingArgument, -4: TooSmall,
            -6: TooSmall, -7: NothingToReport, -8: CredentialsLocked}


def check(function, code, result=None):
    """Raises the exception of a result code other than 0."""
    if code != 0:
        raise _BY_CODE.get(code, QVFError)(function, code, result)
