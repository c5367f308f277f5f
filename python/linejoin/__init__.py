"""Joins the hard-wrapped lines of plain text: each paragraph comes back as one line.

    >>> import linejoin
    >>> linejoin.unwrap(text)                      # str in, str out; bytes in, bytes out
    >>> linejoin.convert_file("book.txt", "out.txt")
    >>> linejoin.convert_file("book.txt")          # in place, safely
    >>> linejoin.explain(text)["width"]

The automatic mode reads each text's line endings, encoding, wrap width and paragraph layout;
``fixed=True`` applies the window's fixed rule instead. The conversions release the GIL, so
threads convert texts at the same time. Every failure is a ``linejoin.Error``; a failure for
which the system gave a reason is also the ``OSError`` of that reason (``FileNotFoundError``,
``PermissionError``, ...), with ``errno``, ``strerror`` and ``filename``.
"""

import os as _os

from ._linejoin import __version__, convert_file, explain, unwrap

__all__ = [
    "unwrap",
    "convert_file",
    "explain",
    "Error",
    "OptionError",
    "EncodingError",
    "StreamError",
    "OpenError",
    "InputIsOutputError",
    "FilerError",
    "ReadError",
    "FileChangedError",
    "InOutError",
]


class Error(Exception):
    """A failure of linejoin. ``str()`` is its message, as the window shows it; ``filename`` is
    the file it concerns (None when none); ``line`` is the failure as linejoin-cli reports it,
    without the program's name: ``"out.txt: I/O error 112 (No space left on device)."``"""

    def __str__(self):
        return getattr(self, "message", None) or super().__str__()

    def __reduce__(self):
        # Rebuilt from what it carries, so that it crosses processes (multiprocessing, Dask).
        if not hasattr(self, "message"):
            return super().__reduce__()
        return (
            _failure,
            (self._kind, self.message, self.filename, self.errno, self.code, self.line),
        )


class OptionError(Error, ValueError):
    """Options that cannot go together, or a value an option does not take."""


class EncodingError(Error):
    """A text the automatic mode does not convert: UTF-16 or UTF-32."""


class StreamError(Error):
    """The input could not be sized or read whole."""


class OpenError(StreamError):
    """The input could not be opened for reading."""


class InputIsOutputError(StreamError):
    """The output is the very file being read."""


class FilerError(StreamError):
    """The input changed or could not be read."""


class ReadError(FilerError):
    """Fewer bytes could be read than the input holds."""


class FileChangedError(FilerError):
    """A file converted in place was changed by another program meanwhile; it keeps that
    change."""


class InOutError(Error):
    """An output could not be written; ``code`` is the input/output code of its message."""


# The kinds of a failure that also name the system's reason: made once for each pair of a kind
# and an OSError subclass, so that `except FileNotFoundError` and `except linejoin.OpenError`
# both catch a missing input.
_with_reason = {}


def _kind_with_reason(kind, errno):
    reason = type(OSError(errno, ""))
    if (kind, reason) not in _with_reason:
        _with_reason[kind, reason] = type(
            kind.__name__, (kind, reason), {"__module__": __name__, "__doc__": kind.__doc__}
        )
    return _with_reason[kind, reason]


def _failure(kind, message, filename, errno, code, line):
    """The exception for a failure of the library: called by the extension, and by pickle."""
    cls = globals()[kind]
    if errno:
        failure = _kind_with_reason(cls, errno)(errno, _os.strerror(errno), filename)
    else:
        failure = cls(message)
        failure.filename = filename
        failure.errno = None
        failure.strerror = None
    failure._kind = kind
    failure.message = message
    failure.code = code
    failure.line = line
    return failure
