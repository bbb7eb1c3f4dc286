"""The town's landmarks: the great mosque by the town square, the market, the bus terminal, the
petrol station, the funfair with its ferris wheel, the ferry terminal, the railway station, and
the wind turbines on the hills. Moving parts (the wheel, the carousel, the rotors) are separate
objects turned by RotateGameObject; their meshes are a small model file of their own."""
import math

import buildings as b
import geom as g
from buildings import Plot
from meshes import Mesh
from scene import obj

WHITE = (0.96, 0.96, 0.94)
GREEN = (0.12, 0.5, 0.32)
GOLD = (0.85, 0.68, 0.25)
STEEL = (0.62, 0.64, 0.68)
RED = (0.8, 0.15, 0.12)


class Landmarks:
    def __init__(self, em, props, ground_at, rnd):
        self.em = em
        self.props = props          # the Props placer: trees, parked cars
        self.ground_at = ground_at
        self.rnd = rnd
        self.objects = []           # scene objects with moving parts
        self.models = {}            # model file name -> {mesh name: Mesh}

    def m(self, material, p, collide=False):
        return self.em.m(material, p, collide)

    def pad(self, x0, z0, x1, z1, material='concrete', y=0.03):
        """A paved area, level with the road."""
        m = self.em.get('road', material, ((x0 + x1) / 2, (z0 + z1) / 2), True)
        ids = [m.vertex((x, y, z), (0, 1, 0), (x / 4, z / 4)) for x, z in
               ((x0, z0), (x1, z0), (x1, z1), (x0, z1))]
        m.quad(ids[0], ids[1], ids[2], ids[3], (0, 1, 0))

    def build_all(self):
        self.town_square()
        self.mosque()
        self.market()
        self.bus_terminal()
        self.petrol_station()
        self.funfair()
        self.ferry_terminal()
        self.railway_station()
        self.wind_turbines()

    # --- the town square and the great mosque --------------------------------------------------
    def town_square(self):
        self.pad(-60, 95, 60, 205, 'lawn', 0.04)
        # paved paths across, and round the middle
        for x0, z0, x1, z1 in ((-60, 147, 60, 153), (-3, 95, 3, 205)):
            self.pad(x0, z0, x1, z1, 'paving', 0.06)
        self.props.tree((0, 150), 0.06, 2.6, 'broad')   # the old banyan in the middle
        for dx, dz in ((-30, 122), (30, 122), (-30, 178), (30, 178)):
            self.props.tree((dx, dz), 0.04, 1.3, 'broad')
        props = self.m('props', (0, 150))
        for x in (-20, -12, 12, 20):
            for z in (144.5, 155.5):
                props.box((x, 0.45, z), (1.8, 0.1, 0.5), 0, (0.5, 0.32, 0.18))
                props.box((x, 0.22, z), (1.6, 0.4, 0.1), 0, (0.3, 0.3, 0.3), faces=b.OPEN_BOTTOM)

    def mosque(self):
        cx, cz = -125.0, 150.0
        hall = Plot('mosque', (cx, cz), math.pi / 2, 34, 34, 3, WHITE, 0.0, style=0)
        top = b.facade_box(self.em, hall, 'mosque', 4.0, 3, top_extra=0.8)
        b.flat_roof(self.em, hall, top, 0.0)
        b.collision_box(self.em, hall, top)
        props = self.m('props', (cx, cz))
        props.cylinder((cx, top, cz), 10.0, 3.0, 20, WHITE + (1.0,), top=False)
        props.blob((cx, top + 3.0, cz), 10.5, GREEN + (1.0,), rings=8, sectors=20, squash=0.9)
        props.cylinder((cx, top + 12.0, cz), 0.35, 2.5, 6, GOLD + (1.0,), radius_top=0.05)
        for dx in (-13, 13):
            for dz in (-13, 13):
                props.cylinder((cx + dx, top, cz + dz), 2.0, 2.0, 10, WHITE + (1.0,), top=False)
                props.blob((cx + dx, top + 2.0, cz + dz), 2.1, GREEN + (1.0,), rings=4, sectors=10)
        # the minaret
        mx, mz = -178.0, 196.0
        props.cylinder((mx, 0, mz), 2.2, 30.0, 12, WHITE + (1.0,), top=False, radius_top=1.8)
        props.cylinder((mx, 24.0, mz), 2.8, 1.2, 12, GREEN + (1.0,))
        props.cylinder((mx, 30.0, mz), 1.9, 3.0, 12, WHITE + (1.0,), top=False)
        props.cone((mx, 33.0, mz), 2.0, 5.0, 12, GREEN + (1.0,))
        props.cylinder((mx, 38.0, mz), 0.15, 2.0, 6, GOLD + (1.0,))
        solid = self.em.get('solid', 'collision', (mx, mz), True)
        solid.box((mx, 15, mz), (4.4, 30, 4.4), faces=b.OPEN_BOTTOM)
        # courtyard with a low wall along the streets, and the sign at the gate
        self.pad(-190, 97, -70, 203, 'paving', 0.05)
        for x0, z0, x1, z1 in ((-190, 97, -190, 203), (-190, 203, -70, 203), (-190, 97, -70, 97)):
            mid = ((x0 + x1) / 2, (z0 + z1) / 2)
            length = max(abs(x1 - x0), abs(z1 - z0))
            yaw = 0.0 if x0 == x1 else math.pi / 2
            props.box((mid[0], 0.6, mid[1]), (0.4, 1.2, length), yaw, WHITE, faces=b.OPEN_BOTTOM)
        gate = Plot('gate', (-72, 150), math.pi / 2, 10, 1, 1, WHITE)
        b.sign_board(self.em, gate, 19, 3.2, 8.0, 1.6, 0.1)
        for dz in (-5, 5):
            props.box((-72, 2.2, 150 + dz), (0.8, 4.4, 0.8), 0, WHITE, faces=b.OPEN_BOTTOM)

    # --- the market ---------------------------------------------------------------------------
    def market(self):
        cx, cz = -90.0, -350.0
        self.pad(-160, -440, -20, -395, 'asphalt', 0.03)
        hall = Plot('market', (cx, cz), math.pi, 90, 52, 1, (0.9, 0.85, 0.72), 0.0, style=1)
        top = b.facade_box(self.em, hall, 'ruko', 4.5, 1)
        b.gable_roof(self.em, hall, top + 1.2, 0.28, 1.5, 'roof_metal', (0.3, 0.55, 0.45))
        b.sign_board(self.em, hall, 16, top + 0.4, 18, 2.2, 0.4)
        b.collision_box(self.em, hall, top + 6)
        props = self.m('props', (cx, cz))
        # the roof stands on columns above the low hall; awnings of the stalls round it
        for k in range(10):
            x = -130 + k * 9
            for z in (-375.5, -324.5):
                props.box((x, top + 0.6, z), (0.4, 1.2, 0.4), 0, (0.85, 0.85, 0.82))
        colours = [(0.85, 0.25, 0.2), (0.2, 0.45, 0.75), (0.9, 0.7, 0.2), (0.3, 0.6, 0.3)]
        for k in range(12):
            x = -142 + k * 10.5
            props.box((x, 2.4, -378.8), (9.5, 0.1, 3.0), 0, colours[k % 4], faces=('top', 'bottom', 'front'))
        for k in range(10):
            x = -140 + k * 11
            h = math.pi * (self.rnd.random() * 0.1)
            self.props.parked_car((x, -408.0), h, 0.03)

    # --- the bus terminal --------------------------------------------------------------------
    def bus_terminal(self):
        self.pad(-420, -440, -240, -322, 'concrete', 0.03)
        bld = Plot('terminal', (-330, -336), math.pi, 60, 14, 2, (0.92, 0.9, 0.82), 0.0, style=2, sign=17)
        top = b.facade_box(self.em, bld, 'ruko', 4.5, 2, top_extra=1.0)
        b.flat_roof(self.em, bld, top + 1.0, 0.0)
        b.sign_board(self.em, bld, 17, top - 0.2, 16, 1.6, 0.3)
        b.collision_box(self.em, bld, top + 1)
        props = self.m('props', (-330, -380))
        # a canopy over four bus bays, on two rows of columns
        props.box((-330, 6.0, -380), (72, 0.4, 30), 0, (0.9, 0.92, 0.94))
        props.box((-330, 6.45, -380), (72.4, 0.5, 0.3), 0, (0.15, 0.35, 0.7), faces=b.OPEN_BOTTOM)
        for x in range(-362, -297, 12):
            for z in (-366, -394):
                props.box((x, 3.0, z), (0.5, 6.0, 0.5), 0, (0.8, 0.8, 0.8), faces=b.OPEN_BOTTOM)
        for k, x in enumerate((-355, -338, -321, -304)):
            props.box((x, 0.12, -380), (3.0, 0.24, 26), 0, (0.7, 0.7, 0.68), faces=b.OPEN_BOTTOM)
            if k < 3:
                self.props.parked_vehicle((x + 6.5, -380), 0.0, 0.03, self.rnd.choice((11, 12)),
                                          (2.5, 2.8, 11.0))

    # --- the petrol station --------------------------------------------------------------------
    def petrol_station(self):
        self.pad(422, -330, 475, -262, 'asphalt', 0.03)
        props = self.m('props', (448, -296))
        props.box((447, 5.6, -296), (16, 0.5, 24), 0, (0.96, 0.96, 0.96))
        props.box((447, 6.1, -296), (16.2, 0.6, 24.2), 0, RED, faces=b.OPEN_BOTTOM)
        for dx in (-5, 5):
            for dz in (-9, 9):
                props.box((447 + dx, 2.8, -296 + dz), (0.5, 5.6, 0.5), 0, WHITE, faces=b.OPEN_BOTTOM)
        for dz in (-7, 0, 7):
            props.box((447, 0.15, -296 + dz), (1.4, 0.3, 4.5), 0, (0.75, 0.75, 0.72), faces=b.OPEN_BOTTOM)
            for dd in (-1.2, 1.2):
                props.box((447, 1.0, -296 + dz + dd), (0.6, 1.6, 0.5), 0, (0.85, 0.2, 0.15), faces=b.OPEN_BOTTOM)
        kiosk = Plot('kiosk', (432, -318), math.pi / 2, 12, 9, 1, WHITE, 0.0, style=3)
        top = b.facade_box(self.em, kiosk, 'ruko', 4.5, 1, top_extra=0.6)
        b.flat_roof(self.em, kiosk, top + 0.6, 0.0)
        b.collision_box(self.em, kiosk, top)
        # the tall sign by the road
        props.box((470, 4.5, -270), (0.4, 9.0, 0.4), 0, STEEL, faces=b.OPEN_BOTTOM)
        pole = Plot('sign', (470, -270), math.pi / 2, 4, 0.4, 1, WHITE)
        b.sign_board(self.em, pole, 18, 7.0, 3.6, 1.8, 0.2)
        solid = self.em.get('solid', 'collision', (447, -296), True)
        for dx in (-5, 5):
            for dz in (-9, 9):
                solid.box((447 + dx, 2.8, -296 + dz), (0.5, 5.6, 0.5), faces=b.OPEN_BOTTOM)
        for k in range(2):
            self.props.parked_car((447, -302 + k * 14), 0.0, 0.03)

    # --- the funfair ----------------------------------------------------------------------------
    def funfair(self):
        self.pad(330, 402, 470, 490, 'paving', 0.05)
        x, z = 405.0, 462.0
        r = 15.0
        hub = 18.0
        props = self.m('props', (x, z))
        for side in (-1.6, 1.6):
            for dx in (-7, 7):
                a = (x + dx, 0.0, z + side)
                top = (x, hub, z + side)
                _beam(props, a, top, 0.35, STEEL)
        wheel = Mesh()
        for k in range(16):
            a0 = 2 * math.pi * k / 16
            a1 = 2 * math.pi * (k + 1) / 16
            for side in (-1.2, 1.2):
                p0 = (math.sin(a0) * r, math.cos(a0) * r, side)
                p1 = (math.sin(a1) * r, math.cos(a1) * r, side)
                _beam(wheel, p0, p1, 0.18, (0.9, 0.3, 0.3))
                _beam(wheel, (0, 0, side), p0, 0.08, (0.95, 0.95, 0.95))
        wheel.cylinder((0, -0.0, -1.6), 0.7, 3.2, 10, STEEL + (1.0,))
        gondola = Mesh()
        gondola.box((0, -1.5, 0), (1.8, 1.6, 1.6), 0, (0.2, 0.55, 0.85))
        gondola.box((0, -0.5, 0), (2.0, 0.15, 1.8), 0, (0.95, 0.85, 0.3))
        gondola.box((0, -0.2, 0), (0.1, 0.6, 0.1), 0, STEEL)
        self.models['fun'] = {'Wheel': wheel, 'Gondola': gondola}
        # the wheel turns about its own z axis (its axle); each gondola turns back so it hangs
        speed = 6.0
        gondolas = []
        for k in range(12):
            a = 2 * math.pi * k / 12
            gondolas.append(obj('Gondola%d' % k, (math.sin(a) * r, math.cos(a) * r, 0),
                                components=_renderer('town/models/fun#Gondola') + [
                                    {'type': 'RotateGameObject', 'rot_speed_z': -speed, 'local': True}]))
        self.objects.append(obj('Bianglala', (x, hub, z), (0, 0, 0),
                                components=_renderer('town/models/fun#Wheel') + [
                                    {'type': 'RotateGameObject', 'rot_speed_z': speed, 'local': True}],
                                children=gondolas))
        # a carousel
        cx, cz = 360.0, 430.0
        carousel = Mesh()
        carousel.cylinder((0, 0.0, 0), 6.0, 0.5, 16, (0.9, 0.85, 0.7, 1.0))
        carousel.cone((0, 3.6, 0), 6.6, 2.4, 16, (0.85, 0.2, 0.25, 1.0))
        carousel.cylinder((0, 0.5, 0), 0.4, 3.1, 8, (0.95, 0.8, 0.3, 1.0), top=False)
        for k in range(8):
            a = 2 * math.pi * k / 8
            px, pz = math.sin(a) * 4.8, math.cos(a) * 4.8
            carousel.cylinder((px, 0.5, pz), 0.06, 3.1, 4, (0.95, 0.85, 0.4, 1.0), top=False)
            carousel.box((px, 1.4, pz), (0.45, 0.8, 1.2), a, [(1, 1, 1), (0.3, 0.3, 0.3),
                                                              (0.6, 0.4, 0.25)][k % 3])
        self.models['fun']['Carousel'] = carousel
        self.objects.append(obj('Komidi Putar', (cx, 0.05, cz), components=_renderer(
            'town/models/fun#Carousel') + [{'type': 'RotateGameObject', 'rot_speed_y': 20}]))
        solid = self.em.get('solid', 'collision', (cx, cz), True)
        solid.cylinder((cx, 0, cz), 6.0, 3.5, 10)
        for k, (sx, sz) in enumerate(((345, 470), (360, 478), (440, 420), (455, 432))):
            stall = Plot('stall', (sx, sz), math.pi, 6, 4, 1, (0.95, 0.9, 0.8), 0.05, style=k % 4)
            topy = b.facade_box(self.em, stall, 'ruko', 4.5, 1)
            b.gable_roof(self.em, stall, topy, 0.4, 0.4, 'roof_metal',
                         [(0.85, 0.2, 0.2), (0.2, 0.5, 0.8), (0.95, 0.75, 0.2)][k % 3])

    # --- the ferry terminal and the station -----------------------------------------------------
    def ferry_terminal(self):
        self.pad(-380, 422, -323, 488, 'concrete', 0.03)
        shed = Plot('shed', (-356, 466), math.pi / 2, 36, 16, 3, (0.8, 0.86, 0.92), 0.0, style=1)
        top = b.facade_box(self.em, shed, 'shed', 6.0, 3)
        b.gable_roof(self.em, shed, top, 0.22, 0.8, 'roof_metal', (0.2, 0.45, 0.7))
        b.sign_board(self.em, shed, 21, top - 2.6, 12, 1.8, 0.2)
        b.collision_box(self.em, shed, top + 2)
        for k in range(5):
            self.props.parked_car((-372 + k * 0.0, 432 + k * 3.2), math.pi / 2, 0.03)

    def railway_station(self):
        props = self.m('props', (-530, 5))
        # the platform along the track's south side, its canopy, and the station house
        props.box((-530, 0.45, 16.0), (110, 0.9, 4.4), 0, (0.78, 0.76, 0.72), faces=b.OPEN_BOTTOM)
        props.box((-530, 0.91, 17.7), (110, 0.02, 0.25), 0, (0.95, 0.85, 0.2))
        props.box((-530, 4.6, 15.2), (70, 0.25, 5.5), 0, (0.55, 0.2, 0.15))
        for x in range(-562, -497, 8):
            props.box((x, 2.7, 14.4), (0.25, 3.6, 0.25), 0, (0.9, 0.9, 0.9), faces=b.OPEN_BOTTOM)
        solid = self.em.get('solid', 'collision', (-530, 14), True)
        solid.box((-530, 0.45, 16.0), (110, 0.9, 4.4), faces=b.OPEN_BOTTOM)
        house = Plot('station', (-530, -4), math.pi, 40, 14, 1, (0.95, 0.92, 0.82), 0.0, style=2)
        top = b.facade_box(self.em, house, 'house', 3.0, 1)
        b.gable_roof(self.em, house, top, 0.45, 0.9, 'roof_tile', (1.0, 0.95, 0.9))
        b.sign_board(self.em, house, 22, top - 1.2, 10, 1.3, 0.25)
        b.collision_box(self.em, house, top + 3)

    # --- wind turbines on the hills -----------------------------------------------------------
    def wind_turbines(self):
        tower = Mesh()
        tower.cylinder((0, -2, 0), 1.6, 50, 12, (0.95, 0.95, 0.95, 1.0), top=False, radius_top=0.9)
        tower.box((0, 49, -0.8), (2.2, 2.4, 6.0), 0, (0.95, 0.95, 0.95))
        rotor = Mesh()
        rotor.blob((0, 0, 0), 1.0, (0.95, 0.95, 0.95, 1.0), rings=4, sectors=8)
        for k in range(3):
            a = 2 * math.pi * k / 3
            d = (math.sin(a), math.cos(a))
            tip = (d[0] * 20, d[1] * 20, 0.3)
            root = (d[0] * 0.9, d[1] * 0.9, 0)
            side = (d[1] * 0.9, -d[0] * 0.9)
            for front in (1, -1):
                n = (0, 0, -front)
                ids = [rotor.vertex((root[0] + side[0], root[1] + side[1], 0), n, (0, 0)),
                       rotor.vertex(tip, n, (0, 0)),
                       rotor.vertex((root[0] - side[0], root[1] - side[1], 0), n, (0, 0))]
                rotor.tri(ids[0], ids[1], ids[2], n)
        self.models['turbine'] = {'Tower': tower, 'Rotor': rotor}
        spots = [(-430, -1060), (-270, -1110), (-110, -1160), (240, -1150), (400, -1090),
                 (560, -1030), (720, -980), (-590, -1000)]
        facing = 200.0   # the wind comes off the sea: rotors face north-north-east
        for k, (x, z) in enumerate(spots):
            y = self.ground_at(x, z) - 0.5
            self.objects.append(obj('KincirAngin%d' % k, (x, y, z), (0, facing, 0),
                                    components=_renderer('town/models/turbine#Tower'),
                                    children=[obj('Rotor', (0, 49, 2.6), components=_renderer(
                                        'town/models/turbine#Rotor') + [
                                        {'type': 'RotateGameObject', 'rot_speed_z': 14 + k * 1.5,
                                         'local': True}])]))


def _renderer(mesh, material='town/mat/props'):
    return [{'type': 'MeshFilter', 'mesh': mesh},
            {'type': 'MeshRenderer', 'materials': [material]}]


def _beam(m, a, b, w, colour):
    """A square beam from a to b (3D points)."""
    d = [b[k] - a[k] for k in range(3)]
    L = math.sqrt(sum(v * v for v in d))
    mid = tuple((a[k] + b[k]) / 2 for k in range(3))
    yaw = math.atan2(d[0], d[2])
    pitch = math.atan2(d[1], math.hypot(d[0], d[2]))
    m.box(mid, (w, w, L), yaw, colour, pitch=pitch)
