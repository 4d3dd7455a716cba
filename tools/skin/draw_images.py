#!/usr/bin/python3
"""Draws every image of the installer skin at 100 % and 200 %.

    draw_images.py OUTPUT_DIR

writes OUTPUT_DIR/<name>.png and OUTPUT_DIR/enlarge200/<name>.png for every name in IMAGES.
Shapes are drawn four times larger than needed and reduced with a Lanczos filter, so edges are
anti-aliased at both scales; shadows are blurred at the final resolution.
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SUPERSAMPLE = 4

# Theme colours (the defaults of the skin's colours.ini) and the accents drawn on them.
TOOLBAR = (0x23, 0x23, 0x2C)
CONTENT = (0x17, 0x17, 0x1F)
MAIN_CONTENT = (0x20, 0x20, 0x3A)
POPUP_TITLE = (0x36, 0x36, 0x3D)
POPUP_BODY = (0x28, 0x28, 0x2E)
ACCENT = (0x6C, 0x5C, 0xFF)
ACCENT_LIGHT = (0x86, 0x78, 0xFF)
ACCENT_DARK = (0x52, 0x44, 0xD8)
CYAN = (0x4F, 0xB8, 0xFF)
TEXT_GREY = (0xB8, 0xB8, 0xBA)
WHITE = (0xFF, 0xFF, 0xFF)
AMBER = (0xFF, 0xB0, 0x2E)
GREEN = (0x2B, 0xC4, 0x8A)
RED = (0xFF, 0x5A, 0x4E)
FOCUS_LAVENDER = (0xB4, 0xAC, 0xFF)


def rgba(colour, alpha=255):
    return tuple(colour[:3]) + (alpha,)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    """A drawing surface in logical pixels; `finish` gives the image at the requested scale."""

    def __init__(self, width, height, scale):
        self.width, self.height, self.scale = width, height, scale
        self.k = scale * SUPERSAMPLE
        self.image = Image.new("RGBA", (width * self.k, height * self.k), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    def box(self, x0, y0, x1, y1):
        k = self.k
        return [round(x0 * k), round(y0 * k), round(x1 * k) - 1, round(y1 * k) - 1]

    def rounded(self, x0, y0, x1, y1, radius, fill=None, outline=None, width=1.0):
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=round(radius * self.k),
                                    fill=fill, outline=outline,
                                    width=max(1, round(width * self.k)) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.draw.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                          width=max(1, round(width * self.k)) if outline else 0)

    def line(self, points, fill, width):
        k = self.k
        pts = [(x * k, y * k) for x, y in points]
        w = max(1, round(width * k))
        self.draw.line(pts, fill=fill, width=w, joint="curve")
        for x, y in (pts[0], pts[-1]):  # round caps
            self.draw.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=fill)

    def polygon(self, points, fill):
        k = self.k
        self.draw.polygon([(x * k, y * k) for x, y in points], fill=fill)

    def paste_gradient(self, x0, y0, x1, y1, radius, top, bottom, horizontal=False):
        """A rounded rectangle filled with a two-colour gradient (colours may carry alpha)."""
        box = self.box(x0, y0, x1, y1)
        w, h = box[2] - box[0] + 1, box[3] - box[1] + 1
        steps = w if horizontal else h
        gradient = Image.new("RGBA", (w, h))
        gd = ImageDraw.Draw(gradient)
        top, bottom = rgba(top, top[3] if len(top) > 3 else 255), rgba(bottom, bottom[3] if len(bottom) > 3 else 255)
        for i in range(steps):
            t = i / max(1, steps - 1)
            c = tuple(round(top[j] + (bottom[j] - top[j]) * t) for j in range(4))
            gd.line([(i, 0), (i, h)] if horizontal else [(0, i), (w, i)], fill=c)
        mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, w - 1, h - 1], radius=round(radius * self.k), fill=255)
        alpha = Image.composite(gradient.getchannel("A"), Image.new("L", (w, h), 0), mask)
        gradient.putalpha(alpha)
        self.image.alpha_composite(gradient, (box[0], box[1]))

    def finish(self):
        return self.image.resize((self.width * self.scale, self.height * self.scale), Image.LANCZOS)


def shadow_image(width, height, inset, radius, blur, strength, fill=None, offset_y=0, fill_inset=None, fill_radius=None):
    """A soft drop shadow around a rounded rectangle `inset` (l, t, r, b) from the edges; with `fill`, an
    opaque rounded rectangle `fill_inset` (default `inset`) on top, where the window's content shows."""
    def draw(scale):
        img = Image.new("RGBA", (width * scale, height * scale), (0, 0, 0, 0))
        mask = Image.new("L", img.size, 0)
        l, t, r, b = inset
        ImageDraw.Draw(mask).rounded_rectangle(
            [l * scale, (t + offset_y) * scale, (width - r) * scale - 1, (height - b + offset_y) * scale - 1],
            radius=radius * scale, fill=strength)
        mask = mask.filter(ImageFilter.GaussianBlur(blur * scale))
        img.putalpha(mask)
        if fill is not None:
            fl, ft, fr, fb = inset if fill_inset is None else fill_inset
            c = Canvas(width, height, scale)
            c.rounded(fl, ft, width - fr, height - fb, radius if fill_radius is None else fill_radius, fill=rgba(fill))
            img.alpha_composite(c.finish())
        return img
    return draw


def box_background(title, body, title_height=34, radius=6, size=(80, 90)):
    """Popup background: title colour on top, body colour below, rounded corners."""
    def draw(scale):
        w, h = size
        c = Canvas(w, h, scale)
        c.rounded(0, 0, w, h, radius, fill=rgba(body))
        c.rounded(0, 0, w, title_height + radius, radius, fill=rgba(title))
        c.draw.rectangle(c.box(0, title_height, w, title_height + radius), fill=rgba(body))
        c.draw.rectangle(c.box(0, title_height - 0.01, w, title_height + 1 / c.scale), fill=rgba(mix(title, WHITE, 0.06)))
        return c.finish()
    return draw


def button(fill_top, fill_bottom, border, size=(32, 32), radius=5):
    def draw(scale):
        w, h = size
        c = Canvas(w, h, scale)
        c.paste_gradient(0, 0, w, h, radius, fill_top, fill_bottom)
        if border:
            c.rounded(0, 0, w, h, radius, outline=rgba(border), width=1)
        return c.finish()
    return draw


def check_box(state, round_box=False):
    def draw(scale):
        c = Canvas(16, 16, scale)
        shape = c.ellipse if round_box else (lambda *a, **kw: c.rounded(*a, 3.5, **kw))
        selected = state.startswith("selected")
        if state == "disable":
            shape(1, 1, 15, 15, fill=rgba((0x22, 0x22, 0x2A)), outline=rgba((0x3A, 0x3A, 0x44)), width=1)
        elif selected:
            colour = {"selected": ACCENT, "selected_hover": ACCENT_LIGHT,
                      "selected_disable": (0x4A, 0x46, 0x70)}[state]
            shape(1, 1, 15, 15, fill=rgba(colour))
            c.line([(4.6, 8.2), (7, 10.6), (11.4, 5.6)], fill=rgba(WHITE, 170 if state.endswith("disable") else 255), width=1.6)
        else:
            border = ACCENT_LIGHT if state == "hover" else (0x6E, 0x6E, 0x7C)
            shape(1, 1, 15, 15, fill=rgba((0x1E, 0x1E, 0x28)), outline=rgba(border), width=1.1)
        return c.finish()
    return draw


def cross(size, arm, colour, width):
    def draw(scale):
        c = Canvas(size, size, scale)
        m = size / 2
        c.line([(m - arm, m - arm), (m + arm, m + arm)], fill=rgba(colour), width=width)
        c.line([(m - arm, m + arm), (m + arm, m - arm)], fill=rgba(colour), width=width)
        return c.finish()
    return draw


def minimise(scale):
    c = Canvas(34, 34, scale)
    c.line([(12, 17.5), (22, 17.5)], fill=rgba((0xC8, 0xC8, 0xD0)), width=1.4)
    return c.finish()


def round_icon(colour, glyph, size=48):
    def draw(scale):
        c = Canvas(size, size, scale)
        u = size / 48
        c.ellipse(2 * u, 2 * u, 46 * u, 46 * u, fill=rgba(colour, 40))
        c.ellipse(7 * u, 7 * u, 41 * u, 41 * u, fill=rgba(colour))
        white = rgba(WHITE)
        if glyph == "notice":
            c.rounded(22 * u, 14 * u, 26 * u, 28 * u, 2 * u, fill=white)
            c.ellipse(21.7 * u, 30.5 * u, 26.3 * u, 35.1 * u, fill=white)
        elif glyph == "ok":
            c.line([(16 * u, 24.5 * u), (21.5 * u, 30 * u), (32 * u, 18.5 * u)], fill=white, width=3.4 * u)
        elif glyph == "error":
            for a, b in (((18, 18), (30, 30)), ((18, 30), (30, 18))):
                c.line([(a[0] * u, a[1] * u), (b[0] * u, b[1] * u)], fill=white, width=3.4 * u)
        return c.finish()
    return draw


def app_icon(size):
    def draw(scale):
        c = Canvas(size, size, scale)
        u = size / 96
        c.paste_gradient(4 * u, 4 * u, 92 * u, 92 * u, 22 * u, rgba(ACCENT_LIGHT), rgba((0x3C, 0x7C, 0xFF)))
        # a stylised "V" made of two strokes, the right one carrying a play notch
        c.polygon([(26 * u, 30 * u), (38 * u, 30 * u), (49 * u, 60 * u), (43 * u, 72 * u)], fill=rgba(WHITE, 235))
        c.polygon([(58 * u, 30 * u), (70 * u, 30 * u), (52 * u, 72 * u), (46 * u, 60 * u)], fill=rgba(WHITE))
        c.polygon([(64 * u, 48 * u), (76 * u, 55 * u), (64 * u, 62 * u)], fill=rgba(CYAN))
        return c.finish()
    return draw


def chevron(up):
    def draw(scale):
        c = Canvas(12, 12, scale)
        ys = (7.5, 4.5) if up else (4.5, 7.5)
        c.line([(3, ys[0]), (6, ys[1]), (9, ys[0])], fill=rgba(TEXT_GREY), width=1.3)
        return c.finish()
    return draw


def edit_frame(border, fill):
    def draw(scale):
        c = Canvas(24, 24, scale)
        c.rounded(0, 0, 24, 24, 5, fill=rgba(fill), outline=rgba(border), width=1)
        return c.finish()
    return draw


def focus_ring(size, inset, radius, colour, alpha, width, circle=False):
    """The keyboard-focus ring drawn over a control: a rounded outline `inset` from the edges of a
    `size` (w, h) image, stretched over the control by its corners."""
    def draw(scale):
        w, h = size
        c = Canvas(w, h, scale)
        shape = c.ellipse if circle else (lambda *a, **kw: c.rounded(*a, radius, **kw))
        shape(inset, inset, w - inset, h - inset, outline=rgba(colour, alpha), width=width)
        return c.finish()
    return draw


def progress_track(scale):
    c = Canvas(16, 6, scale)
    c.rounded(0, 0, 16, 6, 3, fill=rgba((0x2C, 0x2C, 0x3C)))
    return c.finish()


def progress_fill(scale):
    c = Canvas(64, 6, scale)
    c.paste_gradient(0, 0, 64, 6, 3, rgba(ACCENT), rgba(CYAN), horizontal=True)
    return c.finish()


def spinner_frame(index):
    """Frame `index` (1-12) of the loading spinner: a comet arc turning 30 degrees per frame."""
    def draw(scale):
        c = Canvas(48, 48, scale)
        c.ellipse(8, 8, 40, 40, outline=rgba(WHITE, 28), width=3.2)
        start = (index - 1) * 30 - 90
        steps = 40
        for i in range(steps):
            t = i / (steps - 1)
            a0 = math.radians(start + t * 240)
            a1 = math.radians(start + (i + 1.2) / (steps - 1) * 240)
            colour = rgba(mix(ACCENT, CYAN, t), round(30 + 225 * t))
            c.line([(24 + 16 * math.cos(a0), 24 + 16 * math.sin(a0)),
                    (24 + 16 * math.cos(a1), 24 + 16 * math.sin(a1))], fill=colour, width=3.2)
        return c.finish()
    return draw


def main_background(scale):
    w, h = 640, 400
    img = Image.new("RGBA", (w * scale, h * scale), rgba(CONTENT))
    # two soft glows behind the product icon, in the accent colours
    for cx, cy, r, colour, strength in ((250, 80, 230, ACCENT, 90), (430, 150, 200, CYAN, 48)):
        glow = Image.new("L", img.size, 0)
        ImageDraw.Draw(glow).ellipse([(cx - r) * scale, (cy - r) * scale, (cx + r) * scale, (cy + r) * scale],
                                     fill=strength)
        glow = glow.filter(ImageFilter.GaussianBlur(90 * scale))
        layer = Image.new("RGBA", img.size, rgba(colour))
        layer.putalpha(glow)
        img.alpha_composite(layer)
    # a faint dot grid that fades towards the bottom
    grid = Image.new("RGBA", img.size, (0, 0, 0, 0))
    gd = ImageDraw.Draw(grid)
    step = 16
    for y in range(step // 2, 260, step):
        alpha = round(26 * (1 - y / 260))
        for x in range(step // 2, w, step):
            gd.ellipse([(x - 0.8) * scale, (y - 0.8) * scale, (x + 0.8) * scale, (y + 0.8) * scale],
                       fill=(255, 255, 255, alpha))
    img.alpha_composite(grid)
    return img


def bottom_mask(scale):
    """The lower part of the start page fades into the content colour."""
    w, h = 640, 200
    img = Image.new("RGBA", (w * scale, h * scale), rgba(CONTENT, 0))
    d = ImageDraw.Draw(img)
    for y in range(h * scale):
        t = y / (h * scale - 1)
        d.line([(0, y), (w * scale, y)], fill=rgba(CONTENT, round(255 * min(1.0, t * t * 1.6))))
    return img


def finish_icon(scale):
    return round_icon(GREEN, "ok", 72)(scale)


def transparent_frame(scale):
    c = Canvas(120, 120, scale)
    c.rounded(0, 0, 120, 120, 9, fill=rgba(CONTENT))
    return c.finish()


def images():
    states = {"normal": 0, "hover": 1, "pushed": 2, "disable": 3}
    table = {}
    sure = {"normal": ((0x78, 0x6A, 0xFF), (0x5C, 0x4C, 0xF0), None), "hover": (ACCENT_LIGHT, ACCENT, None),
            "pushed": (ACCENT_DARK, (0x48, 0x3A, 0xC4), None), "disable": ((0x3E, 0x3A, 0x62), (0x38, 0x34, 0x58), None)}
    cancel = {"normal": ((0x40, 0x40, 0x4C), (0x38, 0x38, 0x44), (0x50, 0x50, 0x5E)),
              "hover": ((0x4C, 0x4C, 0x5A), (0x44, 0x44, 0x52), (0x64, 0x64, 0x74)),
              "pushed": ((0x30, 0x30, 0x3A), (0x2C, 0x2C, 0x36), (0x44, 0x44, 0x50)),
              "disable": ((0x2C, 0x2C, 0x34), (0x2A, 0x2A, 0x32), (0x36, 0x36, 0x40))}
    for state in states:
        top, bottom, border = sure[state]
        table[f"common9/btn_sure_{state}.png"] = button(top, bottom, border)
        top, bottom, border = cancel[state]
        table[f"common9/btn_cancel_{state}.png"] = button(top, bottom, border)
        top, bottom, _ = sure[state]
        table[f"common/btn_install_{state}.png"] = button(top, bottom, None, size=(48, 48), radius=24)
    for state in ("normal", "hover", "selected", "selected_hover", "disable", "selected_disable"):
        table[f"common9/check_{state}.png"] = check_box(state)
        table[f"common/opt_{state}.png"] = check_box(state, round_box=True)
    edit = {"normal": ((0x3A, 0x3A, 0x48), (0x1E, 0x1E, 0x28)), "hover": ((0x5A, 0x5A, 0x6E), (0x1E, 0x1E, 0x28)),
            "focus": (ACCENT, (0x1A, 0x1A, 0x24)), "disable": ((0x2C, 0x2C, 0x36), (0x1A, 0x1A, 0x20))}
    for state, (border, fill) in edit.items():
        table[f"common/edit_{state}.png"] = edit_frame(border, fill)
    for i in range(1, 13):
        table[f"loading/{i}.png"] = spinner_frame(i)
    table.update({
        "close.png": cross(34, 4.6, (0xD0, 0xD0, 0xD8), 1.4),
        "common/close.png": cross(24, 4.6, (0xD0, 0xD0, 0xD8), 1.4),
        "common/min.png": minimise,
        "common/msg_noice48.png": round_icon(AMBER, "notice"),
        "common/msg_ok48.png": round_icon(GREEN, "ok"),
        "common/msg_error48.png": round_icon(RED, "error"),
        "common/finish72.png": finish_icon,
        "icon.png": app_icon(96),
        "common/logo.png": app_icon(20),
        # Focus rings: inside the install pill and the boxes' buttons, around the title-bar icons,
        # the text links and the licence option's circle.
        "common/focus_pill.png": focus_ring((48, 48), 3, 21, WHITE, 235, 1.6),
        "common9/focus_button.png": focus_ring((32, 32), 2.5, 3.5, WHITE, 225, 1.4),
        "common/focus_icon.png": focus_ring((34, 34), 3, 6, FOCUS_LAVENDER, 255, 1.5),
        "common/focus_link.png": focus_ring((16, 16), 0.5, 4, FOCUS_LAVENDER, 255, 1.2),
        "common/focus_option.png": focus_ring((20, 20), 0.75, 0, FOCUS_LAVENDER, 255, 1.5, circle=True),
        "common/arrow_down.png": chevron(False),
        "common/arrow_up.png": chevron(True),
        "common/progress_bk.png": progress_track,
        "common/progress_fore.png": progress_fill,
        "common/main_bg.png": main_background,
        "common/main_bg_mask.png": bottom_mask,
        # popups: 436 x 220 window, 400 x 184 content at 16,16 -> shadow margins 16/16/20/20
        # The message boxes' window alpha: the shadow, and opaque where "rootLayout" lies (16 px from
        # the left and top, 20 px from the right and bottom of the 436 x 220 window), or the whole
        # box would show through at the shadow's strength.
        "common/shadow_bottom.png": shadow_image(80, 80, (16, 14, 16, 18), 8, 7, 150, offset_y=2,
                                                 fill=POPUP_BODY, fill_inset=(16, 16, 20, 20), fill_radius=6),
        "common/shadow_top.png": box_background(TOOLBAR, POPUP_BODY),
        # main window: 49 px left and right, 41 above, 57 below within the shadow frame
        "common/mainframe_shadow.png": shadow_image(200, 200, (49, 41, 49, 57), 12, 16, 130, offset_y=4),
        "common/mainfram_noshadow.png": transparent_frame,
    })
    return table


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_images.py OUTPUT_DIR")
    out = sys.argv[1]
    for name, draw in sorted(images().items()):
        for scale, folder in ((1, ""), (2, "enlarge200")):
            path = os.path.join(out, folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            draw(scale).save(path, optimize=True)


if __name__ == "__main__":
    main()
