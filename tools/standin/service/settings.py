"""Per-token settings of the configuration services: which fault the
configuration replies carry and which package their URLs name.

A setting is chosen per token, either stored (POST /t/<token>/settings with a
JSON object) or for one request by path segments right after the token,
/t/<token>/set/<name>=<value>/..., which a client whose service origin is
"<stand-in>/t/<token>/set/config=malformed" repeats on every request it makes.
A setting in the path wins over a stored one.

  config=<modes>    faults of the edition configuration (/kq/tarvelex)
  openid=<modes>    faults of the per-openid replies (both forms)
  package=<kind>    the package that the edition configuration's "url" names
  spare=<kind>      the same for "url_spare"
  package-via=<listener>, spare-via=<listener>
                    the listener whose origin "url" and "url_spare" name:
                    http, or one of the HTTPS listeners trusted, other-name,
                    expired, self-signed (serve.py); absent: the one asked
  rate=<bytes/s>    every file served under the token (the packages, the
                    game packages, the pictures) is paced at that many bytes
                    per second per connection; 0 or absent: full speed
  game-announce=<bytes>
                    the game packages of the game lists are announced as that
                    many bytes on a HEAD (their URLs carry the fault prefix
                    /fault/announce/<bytes>, faults.py) and served as usual

<modes> is a comma-separated list of:
  malformed         JSON cut in the middle
  missing-members   members the client reads are left out (see configuration.py)
  no-editions       the edition configuration is an empty object
  wrong-types       every member the client reads has another JSON type
  not-object        the root is an array
  hostile-names     the texts the client takes into file names lead out of
                    its folders and end in a NUL (see hostile.py)
  empty             200 with an empty body
  no-reply          the connection is closed without any reply
  status-<code>     that HTTP status with a short text body
  slow-<ms>         the reply waits that long (combines with the others)
  redirect-loop, endless, endless-declared
                    a transfer without end (see hostile_transfers.py)
  none              a sound reply (the default)

<kind> is one of signed (the default), unsigned, tampered, other-name (signed
under the test root in another name), untrusted-root (signed in the
publisher's name under a root nobody trusts), self-signed, missing (a URL that
answers 404), redirect-loop (a URL that redirects without end).
"""

import re
import threading

from . import hostile_transfers

BODY_FAULTS = ("malformed", "missing-members", "no-editions", "wrong-types", "not-object", "empty", "hostile-names")
PACKAGE_KINDS = ("signed", "unsigned", "tampered", "other-name", "untrusted-root", "self-signed", "missing",
                 "redirect-loop")
NAMES = ("config", "openid", "package", "spare", "rate", "package-via", "spare-via", "game-announce")
LISTENERS = ("http", "trusted", "other-name", "expired", "self-signed")
MAX_DELAY_MS = 600000
MAX_RATE = 1 << 40
MAX_ANNOUNCED = (1 << 63) - 1

_STATUS = re.compile(r"^status-(\d{3})$")
_SLOW = re.compile(r"^slow-(\d{1,6})$")


class SettingError(ValueError):
    pass


class ReplyFault:
    """The parsed fault of a configuration reply."""

    def __init__(self, body=None, status=None, delay_ms=0, no_reply=False, endless_mode=None):
        self.body = body
        self.status = status
        self.delay_ms = delay_ms
        self.no_reply = no_reply
        self.endless_mode = endless_mode

    def __eq__(self, other):
        return isinstance(other, ReplyFault) and vars(self) == vars(other)

    def __repr__(self):
        return "ReplyFault(%r)" % vars(self)


def parse_modes(text):
    """'slow-200,malformed' -> ReplyFault; raises SettingError."""
    fault = ReplyFault()
    for mode in text.split(","):
        mode = mode.strip()
        status, slow = _STATUS.match(mode), _SLOW.match(mode)
        if mode == "none":
            continue
        if mode in BODY_FAULTS:
            fault.body = mode
        elif mode == "no-reply":
            fault.no_reply = True
        elif mode in hostile_transfers.MODES:
            fault.endless_mode = mode
        elif status and 100 <= int(status.group(1)) <= 599:
            fault.status = int(status.group(1))
        elif slow and int(slow.group(1)) <= MAX_DELAY_MS:
            fault.delay_ms = int(slow.group(1))
        else:
            raise SettingError("unknown reply mode %r" % mode)
    return fault


def _check(name, value):
    if not isinstance(value, str):
        raise SettingError("%s wants a text value" % name)
    if name in ("config", "openid"):
        parse_modes(value)
    elif name in ("package", "spare"):
        if value not in PACKAGE_KINDS:
            raise SettingError("%s wants one of %s" % (name, ", ".join(PACKAGE_KINDS)))
    elif name in ("package-via", "spare-via"):
        if value not in LISTENERS:
            raise SettingError("%s wants one of %s" % (name, ", ".join(LISTENERS)))
    elif name == "rate":
        if not value.isdigit() or int(value) > MAX_RATE:
            raise SettingError("rate wants a whole number of bytes per second")
    elif name == "game-announce":
        if not value.isdigit() or int(value) > MAX_ANNOUNCED:
            raise SettingError("game-announce wants a whole number of bytes")
    else:
        raise SettingError("unknown setting %r" % name)


def split_setting_prefix(segments):
    """Splits ["set", "name=value", "set", ..., rest...] into a dict of
    settings and the rest of the path. Raises SettingError."""
    chosen = {}
    while segments and segments[0] == "set":
        if len(segments) < 2 or "=" not in segments[1]:
            raise SettingError("set wants a name=value segment")
        name, _, value = segments[1].partition("=")
        _check(name, value)
        chosen[name] = value
        segments = segments[2:]
    return chosen, segments


class TokenSettings:
    """Stored settings per token."""

    def __init__(self):
        self._lock = threading.Lock()
        self._settings = {}

    def replace(self, token, values):
        """Stores a JSON object of settings (the whole set); raises SettingError."""
        if not isinstance(values, dict):
            raise SettingError("settings are a JSON object")
        for name, value in values.items():
            _check(name, value)
        with self._lock:
            self._settings[token] = dict(values)

    def effective(self, token, overrides):
        with self._lock:
            values = dict(self._settings.get(token, {}))
        values.update(overrides)
        return values


def reply_fault(values, name):
    return parse_modes(values.get(name, "none"))


def package_kind(values, name):
    return values.get(name, "signed")


def listener(values, name):
    """The listener a *-via setting names, or None."""
    return values.get(name)


def announced_game_size(values):
    """Bytes the game packages are announced as on a HEAD, or None."""
    value = values.get("game-announce")
    return int(value) if value is not None else None


def content_rate(values):
    """Bytes per second for the files served under the token, or None."""
    rate = int(values.get("rate", "0"))
    return rate or None
