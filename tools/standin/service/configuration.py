"""The configuration replies of the maker's services, with their URLs
pointing back at the stand-in (under the same token):

  /kq/tarvelex                            the edition configuration
  /player_files/openidconfig/<openid>.data  per-openid configuration, region form
  /voz/properties?openid=..&packageName=..  per-openid configuration, other regions

and the faults a reply can carry (settings.py). Every builder returns the
JSON value of a sound reply; faulty() turns it into the bytes of a faulty one.
"""

import json

# member, release file name, version, version shown
EDITIONS = [
    ("voz", "kqinst3.0.exe", "3.0.0.1", "3.0"),
    ("voz4", "kqinst4.0.exe", "4.0.0.1", "4.0"),
    ("voz64", "kqinst64.exe", "64.0.0.1", "64"),
    ("voz9", "kqinst9.0.exe", "9.0.0.1", "9.0"),
    ("voz5", "kqinst5.0.exe", "5.0.0.1", "5.0"),
    ("voz5(64)", "kqinst5(64).exe", "5.64.0.1", "5.0 (64)"),
]
RELEASE_FILES = [edition[1] for edition in EDITIONS]

# Folder below the served root (and below /download) for each package kind.
PACKAGE_FOLDERS = {"signed": "release", "unsigned": "unsigned", "tampered": "tampered", "other-name": "other-name",
                   "untrusted-root": "untrusted-root", "self-signed": "self-signed", "missing": "missing"}

GAME_PACKAGE = "com.vantor.standin.game"
GAME_NAME = "Standin Game"
GAME_TITLE = "Standin Game \u6d4b\u8bd5"  # non-ASCII on purpose: the title goes through code pages
GAME_ID = 4242
GAME_APK_SIZE = 1 << 20
GAME_APK_SEED = 4242

# name -> (width, height, kind): the pictures of the per-openid replies
PICTURES = {
    "launch_h": (192, 108, "jpg"),
    "launch_v": (108, 192, "jpg"),
    "wallpaper": (320, 180, "jpg"),
    "install_bg": (320, 180, "jpg"),
    "game": (64, 64, "png"),
    "icon": (48, 48, "png"),
}


def picture_url(base, name):
    width, height, kind = PICTURES[name]
    return "%s/pictures/%dx%d/%s.%s" % (base, width, height, name, kind)


def package_url(base, kind, file_name, spare=False):
    return "%s/download/%s/%s%s" % (base, PACKAGE_FOLDERS[kind], file_name, "?spare=1" if spare else "")


def edition_configuration(base, url_kind, spare_kind):
    """{member: {"ver", "url", "url_spare", "vershow"}} for every edition;
    base is the stand-in URL with the token."""
    return {member: {"ver": ver,
                     "url": package_url(base, url_kind, file_name),
                     "url_spare": package_url(base, spare_kind, file_name, spare=True),
                     "vershow": shown}
            for member, file_name, ver, shown in EDITIONS}


def apk_url(base):
    return "%s/gen/%d/%d/standin-game.apk" % (base, GAME_APK_SIZE, GAME_APK_SEED)


def region_openid_configuration(base, openid):
    return {"code": 0, "msg": "ok", "openid": openid, "data": {
        "packageName": GAME_PACKAGE,
        "installFileName": GAME_NAME,
        "installApkUrl": apk_url(base),
        "playerLoadingBgV": picture_url(base, "launch_v"),
        "playerLoadingBgH": picture_url(base, "launch_h"),
        "startupTitle": GAME_TITLE,
        "desktopGameIco": picture_url(base, "icon"),
        "desktopGamePng": picture_url(base, "game"),
        "desktopGameName": GAME_NAME,
        "installBg": picture_url(base, "install_bg"),
        "desktopWallpaper": picture_url(base, "wallpaper"),
        "resolution": "1280x720",
        "gameid": GAME_ID,
        "cleanmodel": 1,
        "blockAds": 0,
        "xapk": 0,
    }}


def properties_configuration(base, openid, package_name):
    package = package_name or GAME_PACKAGE
    return {
        "code": 200, "msg": "ok", "openid": openid,
        "result": [{
            "app_download_url": apk_url(base),
            "app_package_name": package,
            "gamename": GAME_NAME,
            "game_slt_url": picture_url(base, "game"),
            "resolution": "1280x720",
            "gameid": str(GAME_ID),
            "xapk": "0",
            "from_appstore": "0",
        }],
        "launch_h": picture_url(base, "launch_h"),
        "launch_V": picture_url(base, "launch_v"),
        "title": GAME_TITLE,
        "runapp": package,
        "qqlink": "",
        "shortcutname": GAME_NAME,
        "shortcuturl": picture_url(base, "icon"),
        "heapsize": "2048",
        "ad": 0,
        "cleanmodel": 1,
        "runappstore": 0,
        "root": False,
    }


# -- faults ----------------------------------------------------------------

def _wrong_type(value):
    """A value of another JSON type than `value`."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, str):
        return 9 if value else None
    if isinstance(value, list):
        return {"0": value[0]} if value else {}
    if isinstance(value, dict):
        return [value]
    return None


# For each reply kind: what "missing-members" leaves out, and which object
# holds the members "wrong-types" retypes (None: the root itself).
_MISSING = {
    # Only "url" stays: no version, no spare URL, no version shown.
    "edition": lambda value: {m: {"url": e["url"]} for m, e in value.items()},
    # No game: the pictures and flags stay.
    "region": lambda value: dict(value, data={k: v for k, v in value["data"].items()
                                              if k not in ("packageName", "installApkUrl", "installFileName")}),
    # No app list and no package texts: the integer and boolean members stay.
    "properties": lambda value: {k: v for k, v in value.items() if k != "result" and not isinstance(v, str)},
}


def _retyped(kind, value):
    if kind == "edition":
        return {member: {k: _wrong_type(v) for k, v in edition.items()} for member, edition in value.items()}
    if kind == "region":
        return dict(value, data={k: _wrong_type(v) for k, v in value["data"].items()})
    return {k: (v if k in ("code", "msg", "openid") else _wrong_type(v)) for k, v in value.items()}


def faulty(kind, value, body_fault):
    """The reply bytes of `value` (kind "edition", "region" or "properties")
    with a body fault (settings.BODY_FAULTS) or None."""
    if body_fault == "empty":
        return b""
    if body_fault == "no-editions":
        value = {} if kind == "edition" else value
    elif body_fault == "missing-members":
        value = _MISSING[kind](value)
    elif body_fault == "wrong-types":
        value = _retyped(kind, value)
    elif body_fault == "not-object":
        value = [value]
    text = json.dumps(value, ensure_ascii=False, indent=1).encode("utf-8")
    if body_fault == "malformed":
        return text[:len(text) // 2]
    return text
