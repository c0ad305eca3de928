#!/usr/bin/env python3
"""Writes the widget gallery's layouts: gallery.ini (the test's own drawn pictures under
gallery_art/) and gallery_kit.ini (the game's generated UI kit under kit/, the build's data
tree), plus the key-frame files of the AnimWnd row. Run it here after changing the layout."""

STATES = ("ignore", "normal", "active", "press")
COLS = [140, 265, 390, 515]


def own_art(role, state=None):
    a = "gallery_art/"
    s = STATES.index(state) if state else 0
    return {
        "background": a + "bg.tga", "picture": a + "btn%d.tga" % s,
        "button_l": a + "ie_l%d.tga" % s, "button_c": a + "ie_c%d.tga" % s,
        "button_r": a + "ie_r%d.tga" % s, "edit_l": a + "ed_l%d.tga" % s,
        "edit_c": a + "ed_c%d.tga" % s, "edit_r": a + "ed_r%d.tga" % s,
        "hint_l": a + "hint_l.tga", "hint_c": a + "hint_c.tga", "hint_r": a + "hint_r.tga",
        "mover": a + "blossom%d.tga" % s, "track": a + "track.tga", "fill": a + "fill.tga",
        "knob": a + "knob%d.tga" % s, "frame_l": a + "frame_l.tga",
        "frame_c": a + "frame_c.tga", "frame_r": a + "frame_r.tga",
        "arrow_l": a + "arrow_l%d.tga" % s, "arrow_r": a + "arrow_r%d.tga" % s,
        "item": a + "btn%d.tga" % s,
    }[role]


def kit_art(role, state=None):
    k = "kit/ui/"
    s = state or "normal"
    return {
        "background": k + "bg_menu.jpg", "picture": k + "arrow_right_%s.tga" % s,
        "button_l": k + "button_left_%s.tga" % s, "button_c": k + "button_center_%s.tga" % s,
        "button_r": k + "button_right_%s.tga" % s, "edit_l": k + "edit_left_%s.tga" % s,
        "edit_c": k + "edit_center_%s.tga" % s, "edit_r": k + "edit_right_%s.tga" % s,
        "hint_l": k + "edit_left_ignore.tga", "hint_c": k + "edit_center_ignore.tga",
        "hint_r": k + "edit_right_ignore.tga", "mover": "kit/elements/pieces/lamp1.tga",
        "track": k + "slider_track.tga", "fill": k + "slider_fill.tga",
        "knob": k + "slider_knob_%s.tga" % s, "frame_l": k + "frame_left.tga",
        "frame_c": k + "frame_center.tga", "frame_r": k + "frame_right.tga",
        "arrow_l": k + "arrow_left_%s.tga" % s, "arrow_r": k + "arrow_right_%s.tga" % s,
        "item": None,
    }[role]


def layout(art, title, anim_prefix, kit):
    out = ["# " + title, "# Each section's page and state keys tell the gallery where and how to show it.", ""]

    def sec(_name, **kv):
        out.append("[%s]" % _name)
        for k, v in kv.items():
            if v is not None:
                out.append("%s=%s" % (k, v))
        out.append("")

    def states(role):
        return {st: art(role, st) for st in STATES}

    def pieces(prefix):
        d = {}
        for st in STATES:
            d[st] = art(prefix + "_c", st)
            d["left" + st] = art(prefix + "_l", st)
            d["right" + st] = art(prefix + "_r", st)
        return d

    def headers(page):
        for i, n in enumerate(("Disabled", "Normal", "Active", "Pressed")):
            sec("head%d_%d" % (page, i), type="text", page=page, state=0, select=1, x=COLS[i],
                y=14, xs=110, name=n.upper())

    def label(page, key, y, text):
        sec("label_%s" % key, type="text", page=page, state=0, select=1, x=12, y=y, xs=120,
            xalign=-1, name=text)

    sec("main", normal=art("background"))
    headers(1)
    y = 44
    label(1, "sprite", y + 13, "SPRITE")
    for s in range(4):
        sec("sprite%d" % s, type="sprite", page=1, state=s, x=COLS[s] + (40 if kit else 0), y=y,
            name=None if kit else "Tea", **states("picture"))
    y = 104
    label(1, "button", y + 13, "BUTTON")
    for s in range(4):
        sec("button%d" % s, type="ieButton", page=1, state=s, x=COLS[s], y=y, xs=110,
            name="Play", prompt="hint%d" % s, sndNormalActive="hover", sndActivePress="press",
            **pieces("button"))
        sec("hint%d" % s, x=COLS[s] + 5, y=y + 34, xs=100, name="Begin" if kit else "New game",
            ignore=art("hint_c"), leftignore=art("hint_l"), rightignore=art("hint_r"))
    y = 190
    label(1, "edit", y + 13, "EDITOR")
    for s in range(4):
        sec("edit%d" % s, type="ieEdit", page=1, state=s, x=COLS[s], y=y, xs=110,
            name="Mei Lin", **pieces("edit"))
    y = 250
    label(1, "text", y + 6, "TEXT")
    for s in range(4):
        sec("text%d" % s, type="text", page=1, state=s, x=COLS[s], y=y + 6, xs=40 if kit else 96,
            xalign=-1, name="Warm tea" if kit else "Steam rises from the cup of jasmine")
    y = 330
    label(1, "anim", y + 30, "KEY FRAMES")
    for s in range(4):
        sec("anim%d" % s, type="AnimWnd", page=1, state=s, x=COLS[s], y=y,
            animkey="gallery/%s%d.ini" % (anim_prefix, s), **states("mover"))

    headers(2)
    y = 50
    label(2, "switch", y + 13, "SWITCH")
    for s in range(4):
        sec("switch%d" % s, type="switch", page=2, state=s, x=COLS[s], y=y, xs=110, ys=26,
            sndActivePress="press", **{"0": "easy", "1": "normal", "2": "hard"})
    for n, cap in (("easy", "Easy"), ("normal", "Normal"), ("hard", "Hard")):
        sec(n, name=cap, **({st: art("item", st) for st in STATES} if art("item") else {}))
    y = 130
    label(2, "slider", y + 10, "SLIDER")
    for s in range(4):
        sec("slider%d" % s, type="progress", page=2, state=s, x=COLS[s], y=y, xs=110, ys=20,
            **{"0": "track", "1": "fill", "2": "knob"})
    # The tracks are as wide as their slider, whatever the width of their pictures.
    for prefix, w in (("", 110), ("f", 94)):
        sec(prefix + "track", xs=w, **{st: art("track") for st in STATES})
        sec(prefix + "fill", xs=w, **{st: art("fill") for st in STATES})
    sec("knob", **states("knob"))
    y = 210
    label(2, "framed", y + 10, "FRAMED")
    for s in range(4):
        sec("framed%d" % s, type="progress2", page=2, state=s, x=COLS[s] + 8, y=y, xs=94, ys=20,
            frameleft=art("frame_l"), framecenter=art("frame_c"), frameright=art("frame_r"),
            **{"0": "ftrack", "1": "ffill", "2": "knob"})
    y = 290
    label(2, "select", y + 13, "SELECTOR")
    for s in range(4):
        sec("select%d" % s, type="switchselect", page=2, state=s, x=COLS[s], y=y, xs=110,
            **pieces("button"), **{"0": "tea_green", "1": "tea_black", "2": "tea_white"})
    sec("left", x=0, y=0, **states("arrow_l"))
    sec("right", x=0, y=0, **states("arrow_r"))
    for n, cap in (("tea_green", "Green"), ("tea_black", "Black"), ("tea_white", "White")):
        sec(n, name=cap)
    return "\n".join(out)


def key_frames(x0):
    return ("[0]\ntime=0\nx=%d\ny=330\nvisible=1\n[1]\ntime=1000\nx=%d\ny=366\nvisible=1\n"
            "[2]\ntime=1800\nx=%d\ny=330\nvisible=0\n[3]\ntime=2000\nx=%d\ny=330\nvisible=0\n"
            % (x0, x0 + 90, x0, x0))


if __name__ == "__main__":
    with open("gallery.ini", "w") as f:
        f.write(layout(own_art, "The widget gallery on the test's own pictures: every widget "
                       "class in every state, on two pages.", "anim", False))
    with open("gallery_kit.ini", "w") as f:
        f.write(layout(kit_art, "The widget gallery on the game's generated UI kit.", "anim", True))
    for s, x0 in enumerate(COLS):
        with open("anim%d.ini" % s, "w") as f:
            f.write(key_frames(x0))
