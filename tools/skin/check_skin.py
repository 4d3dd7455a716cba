#!/usr/bin/python3
"""Checks the installer skin before it is packed.

    check_skin.py SKIN_DIR IMAGE_DIR [CODE_REFS]

SKIN_DIR holds the layouts, multi_language.tsv and language/; IMAGE_DIR the drawn images (with
enlarge200/). CODE_REFS lists what the windows' code asks of the skin, one "key NAME" or
"image PATH" a line. Fails (exit 1, one line per fault) when:
- a layout, a language bundle or the language table is malformed;
- a layout names an image that is missing at 100 % or 200 %;
- a layout uses a font id that it does not define;
- a layout or the code uses an '@' language key that multi_language.tsv lacks;
- a language bundle lacks an id that the English bundle has, or holds an empty text.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

IMAGE_ATTRIBUTES = {
    "bkimage", "normalimage", "hotimage", "pushedimage", "focusedimage", "disabledimage", "foreimage",
    "hotforeimage", "selectedimage", "selectedhotimage", "selecteddisabledimage", "layeredimage",
    "standardimage", "focusringimage",
}
RESOURCE_ELEMENTS = {"font", "image", "default", "multilanguage", "include"}
LANGUAGE_TABLE = "multi_language.tsv"
FIRST_LANGUAGE = "zh_CN"
REFERENCE_BUNDLE = "downloader_en.xml"


def image_name(value):
    """The file an image attribute string names, or None for colours and resources."""
    if "='" not in value:
        return value
    pairs = dict(re.findall(r"(\w+)='([^']*)'", value))
    if "res" in pairs or "color" in pairs:
        return None
    return pairs.get("file")


def read_language_table(path, faults):
    keys = set()
    try:
        with open(path, encoding="utf-8") as f:
            lines = [line.rstrip("\r\n") for line in f if line.strip("\r\n")]
    except (OSError, UnicodeDecodeError) as error:
        faults.append(f"{LANGUAGE_TABLE}: cannot be read ({error})")
        return keys
    if len(lines) < 2:
        faults.append(f"{LANGUAGE_TABLE}: the two header rows are missing")
        return keys
    codes, names = lines[0].split("\t"), lines[1].split("\t")
    if len(codes) < 3 or codes[1] != "language_code" or codes[2] != FIRST_LANGUAGE:
        faults.append(f"{LANGUAGE_TABLE}: the first row must read '<category> language_code {FIRST_LANGUAGE} ...'")
        return keys
    if len(names) != len(codes) or names[1] != "language_name":
        faults.append(f"{LANGUAGE_TABLE}: the second row must read '<category> language_name' and name every language")
        return keys
    for number, line in enumerate(lines[2:], start=3):
        cells = line.split("\t")
        if len(cells) != len(codes) or not all(cells):
            faults.append(f"{LANGUAGE_TABLE}:{number}: expected {len(codes)} non-empty cells")
            continue
        if cells[1] in keys:
            faults.append(f"{LANGUAGE_TABLE}:{number}: key '{cells[1]}' appears twice")
        keys.add(cells[1])
    return keys


def check_layout(path, name, image_dir, skin_dir, keys, faults):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        faults.append(f"{name}: malformed XML ({error})")
        return
    fonts = {e.get("id") for e in root if e.tag.lower() == "font"}
    for element in root.iter():
        if element is not root and element.tag.lower() in RESOURCE_ELEMENTS:
            continue
        for attribute, value in element.attrib.items():
            attribute = attribute.lower()
            if attribute in IMAGE_ATTRIBUTES:
                image = image_name(value)
                if image is not None:
                    image = image.replace("\\", "/")
                    for scale_dir in ("", "enlarge200"):
                        if not any(os.path.isfile(os.path.join(d, scale_dir, image)) for d in (image_dir, skin_dir)):
                            where = "200 % image" if scale_dir else "image"
                            faults.append(f"{name}: <{element.tag} {attribute}> names the {where} '{image}', which the skin lacks")
            elif attribute == "font" and element is not root:
                if value not in fonts:
                    faults.append(f"{name}: <{element.tag}> uses font id {value}, which the layout does not define")
            if value.startswith("@") and len(value) > 1 and value[1:] not in keys:
                faults.append(f"{name}: <{element.tag} {attribute}> uses the language key '{value[1:]}', which {LANGUAGE_TABLE} lacks")


def read_bundle(path, name, faults):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        faults.append(f"{name}: malformed XML ({error})")
        return None
    if root.tag != "StringBundle":
        faults.append(f"{name}: the root element must be StringBundle")
        return None
    texts = {}
    for string in root.findall("String"):
        ident = string.get("id", "")
        if not ident or not (string.text or "").strip():
            faults.append(f"{name}: a String with id '{ident}' has no id or no text")
        texts[ident] = string.text
    return texts


def check_bundles(language_dir, faults):
    bundles = sorted(f for f in os.listdir(language_dir) if f.endswith(".xml")) if os.path.isdir(language_dir) else []
    if REFERENCE_BUNDLE not in bundles:
        faults.append(f"language/{REFERENCE_BUNDLE} is missing")
        return
    read = {b: read_bundle(os.path.join(language_dir, b), "language/" + b, faults) for b in bundles}
    reference = read[REFERENCE_BUNDLE] or {}
    for bundle, texts in read.items():
        if texts is None:
            continue
        for ident in sorted(set(reference) - set(texts)):
            faults.append(f"language/{bundle}: the id '{ident}' is missing")


def check_code_refs(path, image_dir, skin_dir, keys, faults):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            kind, _, value = line.partition(" ")
            if kind == "key" and value not in keys:
                faults.append(f"the windows use the language key '{value}', which {LANGUAGE_TABLE} lacks")
            elif kind == "image":
                for scale_dir in ("", "enlarge200"):
                    if not any(os.path.isfile(os.path.join(d, scale_dir, value)) for d in (image_dir, skin_dir)):
                        faults.append(f"the windows use the image '{os.path.join(scale_dir, value)}', which the skin lacks")
            elif kind not in ("key", "image"):
                faults.append(f"{os.path.basename(path)}:{number}: unknown entry '{line}'")


def check(skin_dir, image_dir, code_refs=None):
    faults = []
    keys = read_language_table(os.path.join(skin_dir, LANGUAGE_TABLE), faults)
    for folder, _, files in os.walk(skin_dir):
        relative = os.path.relpath(folder, skin_dir).replace(os.sep, "/")
        if relative == "language" or relative.startswith("language/"):
            continue
        for file in sorted(files):
            if file.endswith(".xml"):
                name = file if relative == "." else f"{relative}/{file}"
                check_layout(os.path.join(folder, file), name, image_dir, skin_dir, keys, faults)
    check_bundles(os.path.join(skin_dir, "language"), faults)
    if code_refs:
        check_code_refs(code_refs, image_dir, skin_dir, keys, faults)
    return faults


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    faults = check(*sys.argv[1:])
    for fault in faults:
        print("skin check: " + fault, file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
