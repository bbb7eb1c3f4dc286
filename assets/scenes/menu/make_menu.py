#!/usr/bin/env python3
"""Writes the menu scene, one include file per part, and assets/scenes/Menu.json that puts them
together:

    showroom.json   the studio: camera, lights, turntable and the spot the shown car stands on
    manager.json    MenuManager with the garage's cars, names, prices and materials
    home.json       the start screen: title, play, garage, settings, the maker's pages
    topbar.json     the balance and the free-money button, over every panel
    garage.json     the showroom's controls: previous and next car, buy or drive, customise
    custom.json     the customisation panel: liveries, the five body-kit kinds, camber; the shop
    tracks.json     the track choice: free drive and Track1 … Track5 with their best laps
    settings.json   control scheme, graphics and traffic levels
    popups.json     not enough money, reset confirmation, the gallery picker
    loading.json    the loading panel with its progress bar
    fade.json       the overlay that fades in at menu start

Other features add their own include files to INCLUDES. Run: python3 assets/scenes/menu/make_menu.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.dirname(HERE)

# Include files of other features, put after the menu's own.
INCLUDES = ["scenes/menu/media.json", "scenes/options/settings_screen.json",
            "scenes/menu/settings_more.json"]

CARS = [  # name, price; the car index is the position here (assets/vehicles/Vehicle<i>)
    ("Kancil Hatchback", 4000),
    ("Sedan Raya", 6000),
    ("Pikap Tani", 15000),
    ("Angkot Minibus", 25000),
    ("Bus Antarkota", 45000),
    ("Truk Muatan", 60000),
]

# The alternatives of each kind (names as the tabs show them) and their prices, the same for
# every car; alternative 0 is what a car comes with.
KITS = [
    ("FrontBumper", "FRONT BUMPER", "front_bumper", "Front",
     [("Stock", 300), ("Splitter", 1200), ("Bull bar", 1800), ("Rally lamps", 2500)]),
    ("RearBumper", "REAR BUMPER", "rear_bumper", "Rear",
     [("Stock", 300), ("Diffuser", 1000), ("Tow step", 1500), ("Sport", 2200)]),
    ("SideSkirt", "SIDE SKIRTS", "side_skirt", "Skirts",
     [("Stock sill", 300), ("Body skirt", 900), ("Running boards", 1400), ("Aero stripe", 2000)]),
    ("Spoiler", "SPOILER", "spoiler", "Spoiler",
     [("None", 300), ("Ducktail", 600), ("Mid wing", 1000), ("GT wing", 1500),
      ("Roof blade", 2500)]),
    ("Rims", "RIMS", "rims", "Rims",
     [("Steel", 300), ("Five-spoke", 800), ("Deep dish", 1200), ("Gold mesh", 1600),
      ("Turbine", 2400)]),
]
SELECTION = {"FrontBumper": ("T_FrontBumperSelection", "SelectFrontBumper"),
             "RearBumper": ("T_RearBumperSelection", "SelectRearBumper"),
             "SideSkirt": ("T_SideSkirtSelection", "SelectSideSkirt"),
             "Spoiler": ("T_SpoilerSelection", "SelectSpoiler"),
             "Rims": ("T_RingSelection", "SelectRing")}
TRACKS = 5
TRACK_NAMES = [("Town circuit", 3), ("Coastal road", 2), ("Hill climb", 3), ("Figure eight", 3),
               ("Oval", 5)]
LIVERIES = 50

# Colours of the interface.
PANEL = [0.06, 0.08, 0.11, 0.88]
CARD = [0.15, 0.18, 0.23, 0.96]
ORANGE = [0.96, 0.58, 0.1, 1]
GREEN = [0.18, 0.66, 0.34, 1]
BLUE = [0.2, 0.48, 0.88, 1]
RED = [0.76, 0.2, 0.2, 1]
WHITE = [1, 1, 1, 1]
DIM = [0.7, 0.74, 0.8, 1]
GOLD = [1, 0.8, 0.3, 1]
BACKDROP = [0, 0, 0, 0.6]


# --- building blocks -------------------------------------------------------------------------

def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, stretch=None):
    """A RectTransform; `stretch` = (min, max) anchors filling that part of the parent."""
    if stretch:
        return {"type": "RectTransform", "anchorMin": list(stretch[0]),
                "anchorMax": list(stretch[1]), "anchoredPosition": list(pos),
                "sizeDelta": list(size)}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot or anchor), "anchoredPosition": list(pos), "sizeDelta": list(size)}


FILL = dict(stretch=((0, 0), (1, 1)), size=(0, 0))


def image(sprite=None, color=WHITE, raycast=True, **more):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if sprite in ("ui/button", "ui/panel"):
        c["border"] = 18  # the rounded corners keep their shape
    if sprite == "ui/slider_track" and "fillMethod" not in more:
        c["border"] = 7
    if not raycast:
        c["raycastTarget"] = False
    c.update(more)
    return c


def text(value, size=24, color=WHITE, align="MiddleCenter", bold=False):
    t = {"type": "Text", "text": value, "fontSize": size, "color": color, "raycastTarget": False}
    if align != "MiddleCenter":
        t["alignment"] = align
    if bold:
        t["bold"] = True
    return t


def obj(name, components, children=None, oid=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if oid:
        o["id"] = oid
    if not active:
        o["active"] = False
    return o


def call(target, method, arg=None):
    b = {"target": "#" + target, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


CLICK = call("menu", "PlayAudio")


def label(name, value, r, size=24, color=WHITE, align="MiddleCenter", bold=False, oid=None):
    return obj(name, [r, text(value, size, color, align, bold)], oid=oid)


def icon(sprite, r, color=WHITE):
    return obj("Icon", [r, image(sprite, color, raycast=False, preserveAspect=True)])


def button(name, r, caption, on_click, color=CARD, sprite_icon=None, size=26, oid=None,
           children=(), active=True, icon_color=WHITE):
    """A rounded button with an optional icon at its left and a caption."""
    kids = []
    w, h = r["sizeDelta"]
    if sprite_icon:
        side = min(h * 0.6, 56)
        kids.append(icon(sprite_icon, rect((h * 0.2 + 6, 0), (side, side), (0, 0.5)), icon_color))
    if caption:
        left = h * 0.8 + 8 if sprite_icon else 0
        align = "MiddleLeft" if sprite_icon else "MiddleCenter"
        kids.append(label("Label", caption, rect((left / 2 + 4, 0), (w - left - 16, h)), size,
                          bold=True, align=align))
    return obj(name, [r, image("ui/button", color), {"type": "Button", "onClick": on_click}],
               kids + list(children), oid=oid, active=active)


def round_button(name, r, sprite_icon, on_click, color=CARD, oid=None):
    w, h = r["sizeDelta"]
    return obj(name, [r, image("ui/circle", color), {"type": "Button", "onClick": on_click}],
               [icon(sprite_icon, rect((0, 0), (w * 0.56, h * 0.56)))], oid=oid)


def canvas(name, order, children, oid=None, active=True, components=()):
    return obj(name, [{"type": "Canvas", "referenceResolution": [1280, 720],
                       "sortingOrder": order}] + list(components), children, oid=oid,
               active=active)


def header(title, back_method):
    return [
        round_button("Back", rect((24, -20), (68, 68), (0, 1)), "menu/back",
                     [call("menu", back_method)]),
        label("Title", title, rect((108, -20), (600, 68), (0, 1)), 44, bold=True,
              align="MiddleLeft"),
    ]


def window(name, size, title, children, oid, active=False):
    """A centred window over a dimmed screen that takes every press behind it."""
    w, h = size
    body = obj("Window", [rect((0, 0), size), image("ui/panel", [0.1, 0.12, 0.16, 0.98])],
               [label("Title", title, rect((0, -18), (w - 40, 56), (0.5, 1)), 34, bold=True)] +
               children)
    return obj(name, [rect(**FILL), image(None, BACKDROP), {"type": "Popup"}], [body], oid=oid,
               active=active)


def write(name, objects, include=None):
    doc = {"objects": objects}
    if include:
        doc = {"include": include, "objects": objects}
    with open(os.path.join(HERE, name), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# --- the studio ------------------------------------------------------------------------------

def showroom():
    def mesh(name, shape, size, pos, material, segments=None, collider=None):
        m = {"type": "ProceduralMesh", "shape": shape, "size": size}
        if segments:
            m["segments"] = segments
        comps = [m, {"type": "MeshRenderer", "materials": [material]}]
        if collider:
            comps.append({"type": "BoxCollider", "size": collider})
        return {"name": name, "position": pos, "components": comps}

    def spot(name, pos, rot, intensity, angle, color=(1, 0.96, 0.9, 1)):
        return {"name": name, "position": pos, "rotation": rot,
                "components": [{"type": "Light", "lightType": "Spot", "range": 30,
                                "spotAngle": angle, "intensity": intensity,
                                "color": list(color)}]}

    m = "scenes/menu/"
    return [
        {"name": "Sun", "rotation": [55, 160, 0],
         "components": [{"type": "Light", "lightType": "Directional", "intensity": 0.45,
                         "color": [0.85, 0.9, 1, 1]}]},
        mesh("Floor", "Box", [80, 1, 80], [0, -0.5, 0], m + "floor", collider=[80, 1, 80]),
        mesh("Cyclorama", "Cylinder", [44, 16, 44], [0, 7.5, 0], m + "wall", segments=64),
        mesh("GlowRing", "Cylinder", [9.6, 0.05, 9.6], [0, 0.025, 0], m + "glow", segments=64),
        mesh("Turntable", "Cylinder", [9.2, 0.16, 9.2], [0, 0.08, 0], m + "turntable",
             segments=64, collider=[8, 0.16, 8]),
        mesh("Stripe", "Cylinder", [7.2, 0.01, 7.2], [0, 0.165, 0], m + "stripe", segments=64),
        mesh("Disc", "Cylinder", [7.0, 0.012, 7.0], [0, 0.168, 0], m + "turntable", segments=64),
        {"id": "RespawnPoint", "name": "RespawnPoint", "position": [0, 0.6, 0],
         "rotation": [0, 0, 0]},
        {"id": "showTarget", "name": "ShowroomTarget", "position": [0, 1.1, 0]},
        spot("KeyLight", [-7, 9, 7], [45, 135, 0], 2.2, 50),
        spot("FillLight", [8, 6, 4], [35, -115, 0], 1.2, 55, (0.8, 0.88, 1, 1)),
        spot("RimLight", [0, 8, -9], [40, 0, 0], 1.6, 50, (1, 0.85, 0.7, 1)),
        {"id": "ShowroomCamera", "name": "ShowroomCamera", "tag": "MainCamera", "position": [6.5, 3.0, 6.5],
         "rotation": [12, 225, 0],
         "components": [
             {"type": "Camera", "fieldOfView": 50, "clearFlags": "SolidColor",
              "backgroundColor": [0.05, 0.06, 0.08, 1]},
             {"type": "AudioListener"},
             {"type": "CameraMenu", "target": "#showTarget", "distance": 9.5, "distanceMin": 5,
              "distanceMax": 16, "smoothTime": 2, "AutoRotate": True, "orbitingSpeed": 0.12},
             {"type": "WheelPinch"},
             {"type": "ShowroomFraming", "cameraMenu": "#ShowroomCamera", "aimHeight": 0.15,
              "perMetre": 1.0, "slideWhile": "#CanvasCustom"}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    ]


def manager():
    return [{
        "id": "menu", "name": "MenuManager",
        "components": [
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "MenuManager",
             "CanvasHome": "#CanvasHome", "CanvasSettings": "#CanvasSettings",
             "CanvasGarage": "#CanvasGarage", "CanvasCustom": "#CanvasCustom",
             "CanvasMap": "#CanvasMap", "CanvasLoading": "#CanvasLoading",
             "Uang": "#Uang", "Judul": "#Judul", "Play": "#Play", "Buy": "#Buy", "Shop": "#Shop",
             "vehicleNameText": "#vehicleNameText", "vehiclePriceText": "#vehiclePriceText",
             "screenFade": "#screenFade", "kliksound": "sounds/click",
             "loadingBar": "#loadingBar", "LoadingText": "#LoadingText",
             "RespawnPoint": "#RespawnPoint",
             "vehicleNames": [n for n, _ in CARS], "Values": [p for _, p in CARS],
             "vehicles": ["vehicles/Vehicle%d" % i for i in range(len(CARS))],
             "vehicleMaterial": ["vehicles/materials/Body%d" % i for i in range(len(CARS))],
             "vehicleRims": ["vehicles/materials/Rim%d" % i for i in range(len(CARS))],
             "vehicleLivery": ["vehicles/materials/Paint%d" % i for i in range(len(CARS))],
             "picker": "#RimColour", "LiveryShop": "#LiveryShop",
             "gallery": "#GalleryGrid", "HomeExtras": ["#menuMediaCanvas"]}]}]


# --- panels ----------------------------------------------------------------------------------

def home():
    links = [("Rate", "menu/star", "TombolRate", ORANGE), ("More", "menu/more", "TombolMore", CARD),
             ("Instagram", "menu/instagram", "TombolInstagram", [0.72, 0.25, 0.55, 1]),
             ("Youtube", "menu/video", "TombolYoutube", [0.8, 0.15, 0.15, 1])]
    return [canvas("Home", 10, [
        label("Judul", "JALAN", rect((64, -40), (640, 120), (0, 1)), 104, bold=True,
              align="MiddleLeft", oid="Judul"),
        obj("Accent", [rect((68, -168), (240, 8), (0, 1)), image("ui/panel", ORANGE, False)]),
        label("Subtitle", "DRIVING SIMULATOR", rect((68, -186), (600, 40), (0, 1)), 28, DIM,
              "MiddleLeft", bold=True),
        button("PlayButton", rect((64, 10), (400, 96), (0, 0.5)), "PLAY",
               [call("menu", "TombolMap")], ORANGE, "menu/play", 40),
        button("GarageButton", rect((64, -102), (400, 96), (0, 0.5)), "GARAGE",
               [call("menu", "TombolGarage")], CARD, "menu/garage", 40),
        button("SettingsButton", rect((64, -214), (400, 96), (0, 0.5)), "SETTINGS",
               [call("menu", "TombolSettings")], CARD, "menu/settings", 40),
        label("Hint", "Drag to turn around the car, mouse wheel to zoom",
              rect((-30, 30), (560, 36), (1, 0)), 20, DIM, "MiddleRight"),
    ] + [round_button(n, rect((64 + 84 * i, 30), (68, 68), (0, 0)), ic, [call("menu", m)], c)
         for i, (n, ic, m, c) in enumerate(links)], oid="CanvasHome")]


def topbar():
    return [canvas("TopBar", 20, [
        obj("Balance", [rect((-24, -20), (300, 68), (1, 1)), image("ui/button", PANEL)], [
            icon("hud/coin", rect((14, 0), (48, 48), (0, 0.5)), GOLD),
            label("Uang", "10,000", rect((-20, 0), (220, 60), (1, 0.5)), 38, WHITE,
                  "MiddleRight", True, oid="Uang")]),
        round_button("FreeMoneyButton", rect((-338, -20), (68, 68), (1, 1)), "menu/plus",
                     [call("menu", "FreeMoney"), CLICK], GREEN),
    ])]


def garage():
    buy = button("Buy", rect((0, 22), (300, 72), (0.5, 0)), "BUY", [call("menu", "BuyCar"), CLICK],
                 GREEN, "hud/coin", 32, oid="Buy", active=False)
    play = obj("Play", [rect(**FILL)], [
        button("DriveButton", rect((-160, 22), (300, 72), (0.5, 0)), "DRIVE",
               [call("menu", "SelectCar")], ORANGE, "menu/play", 32),
        button("CustomButton", rect((160, 22), (300, 72), (0.5, 0)), "CUSTOMISE",
               [call("menu", "TombolCustom")], CARD, "menu/livery", 28),
    ], oid="Play", active=False)
    info = obj("CarInfo", [rect((0, 24), (660, 226), (0.5, 0)), image("ui/panel", PANEL)], [
        label("vehicleNameText", "", rect((0, -14), (620, 60), (0.5, 1)), 46, bold=True,
              oid="vehicleNameText"),
        icon("hud/coin", rect((-50, -80), (36, 36), (0.5, 1)), GOLD),
        label("vehiclePriceText", "", rect((74, -76), (200, 44), (0.5, 1)), 32, GOLD, "MiddleLeft",
              True, oid="vehiclePriceText"),
        buy, play,
    ])
    return [canvas("Garage", 10, header("GARAGE", "TombolHome") + [
        round_button("PrevCar", rect((40, 30), (104, 104), (0, 0.5)), "hud/arrow_left",
                     [call("menu", "PrevCar")]),
        round_button("NextCar", rect((-40, 30), (104, 104), (1, 0.5)), "hud/arrow_right",
                     [call("menu", "NextCar")]),
        info,
        button("ResetButton", rect((24, 24), (220, 60), (0, 0)), "RESET",
               [call("ResetConfirm", "Show"), CLICK], [0.35, 0.14, 0.14, 0.95], "menu/reset", 24),
        button("FreeMoney", rect((-24, 24), (250, 60), (1, 0)), "+500 FREE",
               [call("menu", "FreeMoney"), CLICK], BLUE, "menu/video", 24),
    ], oid="CanvasGarage", active=False)]


def livery_tab(offer):
    cells = []
    cols, cell, gap = 7, 50, 6
    width = cols * cell + (cols - 1) * gap
    for n in range(LIVERIES):
        r, c = divmod(n, cols)
        x = -width / 2 + cell / 2 + c * (cell + gap)
        y = -64 - r * (cell + gap)
        cells.append(obj("Livery%d" % n, [
            rect((x, y), (cell, cell), (0.5, 1), (0.5, 1)),
            image("Livery/Livery-%d" % n),
            {"type": "Button", "onClick": [call("menu", "PasangLivery", n), CLICK]}]))
    return obj("LiveryTab", [rect(**FILL)], [
        label("Title", "LIVERY", rect((0, -10), (380, 46), (0.5, 1)), 30, bold=True)] + cells + [
        button("Gallery", rect((-98, 16), (186, 54), (0.5, 0)), "GALLERY",
               [call("menu", "CariGambarBody"), CLICK], BLUE, "menu/gallery", 22),
        button("ResetLivery", rect((98, 16), (186, 54), (0.5, 0)), "PAINT",
               [call("menu", "ResetLivery"), CLICK], CARD, "menu/reset", 22),
        offer,
    ], oid="LiveryTab")


def kit_tab(kind, title, alternatives):
    cls, select = SELECTION[kind]
    rims = kind == "Rims"
    h = 62 if rims else 84
    cards = []
    for i, (name, _) in enumerate(alternatives):
        y = -62 - i * (h + 8)
        cards.append(obj("Alternative%d" % i, [
            rect((0, y), (384, h), (0.5, 1), (0.5, 1)), image("ui/button", CARD),
            {"type": "Button", "onClick": [call(kind + "Tab", select, i), CLICK]}], [
            label("Number", str(i + 1), rect((16, 0), (40, h), (0, 0.5)), 30, ORANGE, bold=True),
            label("Name", name, rect((62, 0), (200, h), (0, 0.5)), 24, WHITE, "MiddleLeft", True),
            icon("hud/coin", rect((-122, 0), (26, 26), (1, 0.5)), GOLD),
            label("Price", "", rect((-56, 0), (70, h), (1, 0.5)), 22, GOLD, "MiddleRight",
                  oid="%sPrice%d" % (kind, i)),
            obj("Lock", [rect((-14, 0), (30, 30), (1, 0.5)), image("menu/lock", WHITE, False,
                                                                   preserveAspect=True)],
                oid="%sLock%d" % (kind, i)),
        ]))
    extra = []
    if rims:
        extra = [obj("RimColour", [rect((26, 20), (150, 150), (0, 0)),
                                  {"type": "ColorPicker", "value": [0.78, 0.79, 0.81, 1]}],
                     oid="RimColour"),
                 label("RimColourLabel", "RIM COLOUR\nring: the hue\nsquare: the shade",
                       rect((196, 40), (190, 110), (0, 0)), 20, DIM, "MiddleLeft")]
    return obj(kind + "Tab", [rect(**FILL), {"type": cls, "tShop": "#Shop_"}],
               [label("Title", title, rect((0, -10), (380, 46), (0.5, 1)), 30, bold=True)] +
               cards + extra, oid=kind + "Tab", active=False)


def slider_row(name, caption, y, low, high, factor, suffix, decimals, oid):
    track = obj(name, [
        rect((0, y - 44), (300, 34), (0.5, 1), (0.5, 1)), image("ui/slider_track", [0.3, 0.33, 0.4, 1]),
        {"type": "Slider", "minValue": low, "maxValue": high, "value": 0,
         "fillRect": "#%sFill" % oid, "handleRect": "#%sHandle" % oid}], [
        obj("Area", [rect(stretch=((0, 0), (1, 1)), size=(-30, 0))], [
            obj("Fill", [rect(stretch=((0, 0), (1, 1)), size=(0, 0)),
                         image("ui/slider_track", ORANGE, False)], oid=oid + "Fill"),
            obj("Handle", [rect(size=(34, 34)), image("ui/circle", WHITE, False)],
                oid=oid + "Handle")])], oid=oid)
    return [
        label(name + "Label", caption, rect((-20, y), (260, 36), (0.5, 1), (0.5, 1)), 24, WHITE,
              "MiddleLeft", True),
        obj(name + "Value", [rect((140, y), (100, 36), (0.5, 1), (0.5, 1)),
                             text("0", 24, GOLD, "MiddleRight", True),
                             {"type": "SliderValue", "slider": "#" + oid, "suffix": suffix,
                              "factor": factor, "decimals": decimals}]),
        track,
    ]


def camber_tab():
    rows = (slider_row("Front", "Front camber", -70, -12, 12, 1, "°", 1, "FrontSlider") +
            slider_row("Rear", "Rear camber", -180, -12, 12, 1, "°", 1, "RearSlider") +
            slider_row("Height", "Ride height", -290, -0.15, 0.12, 100, " cm", 0, "HeightSlider"))
    return obj("CamberTab", [rect(**FILL), {"type": "CamberManager", "menuManager": "#menu",
                                            "airSusSlider": "#HeightSlider",
                                            "frontChamberSlider": "#FrontSlider",
                                            "rearChamberSlider": "#RearSlider"}],
               [label("Title", "CAMBER", rect((0, -10), (380, 46), (0.5, 1)), 30, bold=True)] +
               rows + [
                   button("SaveCamber", rect((0, 24), (240, 64), (0.5, 0)), "SAVE",
                          [call("CamberTab", "SaveCamber"), CLICK], ORANGE, "menu/save", 28)],
               oid="CamberTab", active=False)


def custom():
    tabs = [("Livery", "menu/livery", "TombolLivery")] + \
           [(short, "menu/" + ic, "Tombol" + kind) for kind, _, ic, short, _ in KITS] + \
           [("Camber", "menu/camber", "TombolCamber")]
    tab_ids = ["LiveryTab"] + [kind + "Tab" for kind, _, _, _, _ in KITS] + ["CamberTab"]
    tab_buttons = []
    for i, (caption, ic, method) in enumerate(tabs):
        binds = [call("CanvasCustom", method), call("Shop_", "ShowWindow", False), CLICK]
        if method == "TombolRims":
            binds.append(call("menu", "StartPaint"))
        b = button("Tab" + caption, rect((24, 230 - i * 80), (176, 70), (0, 0.5)), caption, binds,
                   CARD, ic, 22)
        b["components"].append({"type": "OptionHighlight", "shown": "#" + tab_ids[i],
                                "otherColor": CARD})
        tab_buttons.append(b)
    # In the livery tab, so it goes with the tab; placed beside the car like the part shop.
    livery_shop = obj("LiveryShop", [rect((-592, -10), (560, 110), (0, 0)),
                                     image("ui/panel", [0.1, 0.12, 0.16, 0.96]), {"type": "Popup"}], [
        label("Offer", "Keep this livery? 2,000 $", rect((20, -10), (520, 40), (0, 1), (0, 1)), 24,
              WHITE, "MiddleLeft", True),
        button("BuyLivery", rect((20, 12), (200, 54), (0, 0)), "BUY",
               [call("menu", "BeliLivery"), CLICK], GREEN, "hud/coin", 24),
        button("VideoLivery", rect((232, 12), (240, 54), (0, 0)), "WATCH VIDEO",
               [call("menu", "AdsLivery"), CLICK], BLUE, "menu/video", 20),
        round_button("CloseLivery", rect((-14, 14), (52, 52), (1, 0)), "menu/close",
                     [call("LiveryShop", "Hide"), CLICK]),
    ], oid="LiveryShop", active=False)
    content = obj("Content", [rect((-24, -36), (420, 580), (1, 0.5)), image("ui/panel", PANEL)],
                  [livery_tab(livery_shop)] +
                  [kit_tab(k, t, alts) for k, t, _, _, alts in KITS] + [camber_tab()])
    shop_fields = {"type": "T_Shop", "shopWindow": "#ShopWindow", "tMoney": "#Money_",
                   "windowText": "#ShopWindowText"}
    for kind, _, _, _, alts in KITS:
        shop_fields[kind + "Price"] = [p for _, p in alts]
        shop_fields[kind + "Locks"] = ["#%sLock%d" % (kind, i) for i in range(len(alts))]
        shop_fields[kind + "PriceTexts"] = ["#%sPrice%d" % (kind, i) for i in range(len(alts))]
    # Beside the car, not over it: the part is already shown on the car.
    shop_window = obj("ShopWindow", [rect((-116, 24), (560, 110), (0.5, 0)),
                                     image("ui/panel", [0.1, 0.12, 0.16, 0.96])], [
        label("ShopWindowText", "", rect((20, -10), (330, 40), (0, 1), (0, 1)), 24, GOLD,
              "MiddleLeft", True, oid="ShopWindowText"),
        label("WalletLabel", "you have", rect((-20, -10), (90, 40), (1, 1), (1, 1)), 18, DIM,
              "MiddleRight"),
        label("Wallet", "", rect((-20, -44), (160, 30), (1, 1), (1, 1)), 20, WHITE, "MiddleRight",
              oid="WalletText"),
        button("BuyPart", rect((20, 12), (200, 54), (0, 0)), "BUY", [call("Shop_", "BuyItem")],
               GREEN, "hud/coin", 24),
        button("CancelPart", rect((232, 12), (200, 54), (0, 0)), "CANCEL",
               [call("Shop_", "ShowWindow", False), CLICK], CARD, "menu/close", 22),
    ], oid="ShopWindow", active=False)
    return [canvas("Custom", 10, header("CUSTOMISE", "TombolGarage") + tab_buttons + [
        content, shop_window,
        obj("PartShop", [rect((0, 0), (1, 1)), shop_fields], oid="Shop_"),
        obj("PartMoney", [rect((0, 0), (1, 1)), {"type": "AudioSource", "playOnAwake": False},
                      {"type": "T_Money", "totalMoneyText": "#WalletText",
                       "showOfferWindow": "#Shop", "buyClip": "sounds/purchase",
                       "errorClip": "sounds/refusal"}], oid="Money_"),
    ], oid="CanvasCustom", active=False, components=[
        {"type": "CustomCar", "Livery": "#LiveryTab", "FrontBumper": "#FrontBumperTab",
         "RearBumper": "#RearBumperTab", "SideSkirt": "#SideSkirtTab", "Spoiler": "#SpoilerTab",
         "Rims": "#RimsTab", "Camber": "#CamberTab"}])]


def tracks():
    def card(name, i, binding, kids):
        r, c = divmod(i, 3)
        return obj(name, [rect((-380 + 380 * c, 80 - 230 * r), (360, 210)), image("ui/button", CARD),
                          {"type": "Button", "onClick": [binding, CLICK]}], kids)

    objects = [card("FreeDrive", 0, call("menu", "TombolFreePractice", "Drive"), [
        icon("menu/traffic", rect((24, 0), (120, 120), (0, 0.5)), ORANGE),
        label("Title", "FREE DRIVE", rect((164, -22), (190, 40), (0, 1)), 28, WHITE, "MiddleLeft",
              True),
        label("Name", "The town", rect((164, -62), (190, 30), (0, 1)), 20, DIM, "MiddleLeft"),
        label("What", "traffic, jobs\nand the ferry", rect((164, -112), (190, 60), (0, 1)), 18,
              ORANGE, "MiddleLeft")])]
    for n, (title, laps) in enumerate(TRACK_NAMES, 1):
        best = "Best%d" % n
        objects.append(card("Track%d" % n, n, call("menu", "TombolPlay", "Track%d" % n), [
            obj("Map", [rect((14, 0), (150, 150), (0, 0.5)),
                        image("tracks/Track%d/map" % n, WHITE, False, preserveAspect=True)]),
            label("Title", "TRACK %d" % n, rect((176, -18), (176, 40), (0, 1)), 28, WHITE,
                  "MiddleLeft", True),
            label("Name", title, rect((176, -56), (176, 30), (0, 1)), 20, DIM, "MiddleLeft"),
            label("Laps", "%d laps, one opponent" % laps, rect((176, -84), (176, 28), (0, 1)), 16,
                  ORANGE, "MiddleLeft"),
            icon("menu/clock", rect((176, 20), (28, 28), (0, 0)), GOLD),
            obj(best, [rect((212, 18), (140, 32), (0, 0)), text("", 22, GOLD, "MiddleLeft", True),
                       {"type": "TextPlaceholder", "placeholder": "no lap yet"}], oid=best)]))
    return [canvas("Tracks", 10, header("CHOOSE A DRIVE", "TombolHome") + objects,
                   oid="CanvasMap", active=False,
                   components=[{"type": "TrackManager", **{"Best%d" % n: "#Best%d" % n
                                                           for n in range(1, TRACKS + 1)}}])]


def settings():
    rows = [("CONTROLS", "Setir", [("Buttons", "menu/buttons", "KontrolTombol", "Tombol", True),
                                   ("Tilt", "menu/tilt", "KontrolTilt", "Tilt", False),
                                   ("Wheel", "menu/steering", "KontrolSetir", "Setir", False)]),
            ("GRAPHICS", "Graphic", [("Low", "menu/graphics", "GraphicLow", "Low", False),
                                     ("Medium", "menu/graphics", "GraphicMedium", "Medium", True),
                                     ("High", "menu/graphics", "GraphicHigh", "High", False)]),
            ("TRAFFIC", "Traffic", [("Low", "menu/traffic", "TrafficLow", "Low", False),
                                    ("Medium", "menu/traffic", "TrafficMedium", "Medium", True),
                                    ("High", "menu/traffic", "TrafficHigh", "High", False)])]
    objects = []
    for r, (title, key, options) in enumerate(rows):
        y = 150 - r * 150
        objects.append(label(title, title, rect((-330, y), (260, 60)), 32, DIM, "MiddleLeft",
                             True))
        for c, (caption, ic, method, value, fallback) in enumerate(options):
            b = button(method, rect((-80 + c * 250, y), (230, 84)), caption,
                       [call("menu", method)], CARD, ic, 28)
            b["components"].append({"type": "OptionHighlight", "key": key, "value": value,
                                    "fallback": fallback})
            objects.append(b)
    panel = obj("Panel", [rect((0, -30), (1000, 480)), image("ui/panel", PANEL)], objects)
    return [canvas("Settings", 10, header("SETTINGS", "TombolHome") + [panel],
                   oid="CanvasSettings", active=False)]


def popups():
    shop = window("Shop", (560, 290), "NOT ENOUGH MONEY", [
        label("Text", "Watch a short video and earn 500 $.", rect((0, -90), (500, 60), (0.5, 1)),
              24, DIM),
        button("Watch", rect((-130, 28), (240, 66), (0.5, 0)), "WATCH",
               [call("menu", "FreeMoney"), CLICK], BLUE, "menu/video", 28),
        button("Close", rect((130, 28), (240, 66), (0.5, 0)), "CLOSE", [call("Shop", "Hide"), CLICK],
               CARD, "menu/close", 28),
    ], "Shop")
    reset = window("ResetConfirm", (620, 300), "ERASE ALL PROGRESS?", [
        label("Text", "Cars, parts, liveries, settings and money go back to the start.",
              rect((0, -100), (560, 70), (0.5, 1)), 22, DIM),
        button("Yes", rect((-140, 28), (250, 66), (0.5, 0)), "ERASE",
               [call("menu", "Hapus"), call("ResetConfirm", "Hide"), CLICK], RED, "menu/reset", 28),
        button("No", rect((140, 28), (250, 66), (0.5, 0)), "KEEP", [call("ResetConfirm", "Hide"),
                                                                      CLICK], CARD, "menu/check", 28),
    ], "ResetConfirm")
    gallery_body = obj("Window", [rect((0, 0), (1060, 640)), image("ui/panel", [0.1, 0.12, 0.16, 0.98])], [
        label("Title", "CHOOSE A PICTURE", rect((0, -14), (1000, 56), (0.5, 1)), 34, bold=True),
        obj("Grid", [rect((0, -76), (1000, 450), (0.5, 1)),
                     {"type": "GalleryPicker", "color": [0.04, 0.05, 0.07, 1],
                      "window": "#GalleryWindow", "message": "#GalleryMessage"}],
            oid="GalleryGrid"),
        label("Message", "", rect((30, 84), (740, 60), (0, 0)), 20, [1, 0.7, 0.5, 1],
              "MiddleLeft", oid="GalleryMessage"),
        button("Cancel", rect((-30, 24), (220, 64), (1, 0)), "CANCEL",
               [call("GalleryGrid", "Close"), CLICK], CARD, "menu/close", 26),
    ])
    gallery = obj("GalleryWindow", [rect(**FILL), image(None, BACKDROP)], [gallery_body],
                  oid="GalleryWindow", active=False)
    return [canvas("Popups", 30, [shop, reset]), canvas("Gallery", 35, [gallery])]


def loading():
    return [canvas("Loading", 40, [
        obj("Backdrop", [rect(**FILL), image(None, [0.04, 0.05, 0.07, 1])]),
        label("Title", "LOADING", rect((0, 80), (800, 100)), 72, WHITE, bold=True),
        obj("Track", [rect((0, -20), (820, 28)), image("ui/slider_track", [0.2, 0.22, 0.27, 1])], [
            obj("Bar", [rect(stretch=((0, 0), (1, 1)), size=(-14, -10)),
                        image(None, ORANGE, False, fillMethod="Horizontal", fillAmount=0)],
                oid="loadingBar")]),
        label("LoadingText", "", rect((0, -70), (800, 40)), 24, DIM, oid="LoadingText"),
        label("Tip", "Tip: C changes the camera while you drive, Tab hides the controls",
              rect((0, 40), (1100, 40), (0.5, 0)), 20, DIM),
    ], oid="CanvasLoading", active=False)]


def fade():
    return [canvas("Fade", 50, [
        obj("screenFade", [rect(**FILL), image(None, [0, 0, 0, 0], raycast=False)],
            oid="screenFade")])]


PARTS = [("showroom.json", showroom), ("manager.json", manager), ("home.json", home),
         ("topbar.json", topbar), ("garage.json", garage), ("custom.json", custom),
         ("tracks.json", tracks), ("settings.json", settings), ("popups.json", popups),
         ("loading.json", loading), ("fade.json", fade)]


def materials():
    mats = {"floor": {"color": [0.13, 0.14, 0.16, 1]},
            "wall": {"color": [0.09, 0.1, 0.13, 1], "doubleSided": True},
            "turntable": {"color": [0.22, 0.23, 0.26, 1]},
            "stripe": {"color": [0.3, 0.31, 0.35, 1]},
            "glow": {"color": [0.5, 0.3, 0.06, 1], "colors": {"_EmissionColor": [0.45, 0.24, 0.03, 1]}}}
    for name, m in mats.items():
        with open(os.path.join(HERE, name + ".mat.json"), "w") as f:
            json.dump(m, f)
            f.write("\n")


def main():
    materials()
    for name, make in PARTS:
        write(name, make())
    with open(os.path.join(SCENES, "Menu.json"), "w") as f:
        json.dump({"include": ["scenes/menu/" + n for n, _ in PARTS] + INCLUDES}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
