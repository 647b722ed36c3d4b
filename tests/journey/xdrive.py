"""A user at a test display, from outside the program: a private Xvfb, real
key and pointer events through the XTEST extension (as a person's keyboard
and mouse reach the X server), the windows' titles, and screenshots."""
import ctypes
import ctypes.util
import os
import struct
import subprocess
import tempfile
import time
import zlib

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                    ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_void_p)]
_x11.XCreateWindow.restype = ctypes.c_ulong
_x11.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                               ctypes.c_ulong, ctypes.c_void_p]
_x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XConvertSelection.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                   ctypes.c_ulong]
_x11.XCheckTypedWindowEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_void_p]


class _XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormaps", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
# A window can go between listing it and asking for its attributes (a
# splash, a closing menu); Xlib's default handler would end this process on
# that error, so errors are ignored and the window's attributes read as unmapped.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ERROR_HANDLER(lambda display, event: 0)
_x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
_x11.XSetErrorHandler.restype = ctypes.c_void_p
_x11.XSetErrorHandler(_ignore_errors)

_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]

# Characters typed through their keysym names (the rest are letters and digits).
_NAMES = {" ": "space", ".": "period", "/": "slash", "-": "minus", "_": "underscore", ":": "colon", "@": "at",
          "[": "bracketleft", "]": "bracketright", ";": "semicolon", ",": "comma"}
_SHIFTED = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ_:@")


class Display:
    """A private Xvfb; the programs started with env() draw on it."""

    def __init__(self, folder):
        self.folder = folder
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp", "-ardelay", "60000"], pass_fds=(write,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("no test display")
        self.name = ":" + number
        self.dpy = _x11.XOpenDisplay(self.name.encode())
        if not self.dpy:
            raise RuntimeError("cannot open the test display " + self.name)
        self.root = _x11.XDefaultRootWindow(self.dpy)
        self.net_wm_name = _x11.XInternAtom(self.dpy, b"_NET_WM_NAME", 0)

    def close(self):
        _x11.XCloseDisplay(self.dpy)
        self.server.terminate()
        self.server.wait()

    def env(self):
        # GTK's own theme at its own scale and the window tests' fonts,
        # whatever the caller's desktop and fonts are: the journey clicks
        # where it finds things at that size.
        env = dict(os.environ, DISPLAY=self.name, LC_ALL="C.UTF-8", GDK_BACKEND="x11", NO_AT_BRIDGE="1",
                   GSETTINGS_BACKEND="memory", GTK_THEME="Adwaita", GDK_SCALE="1", GDK_DPI_SCALE="1",
                   FONTCONFIG_FILE=self._fonts())
        for name in ("WAYLAND_DISPLAY", "GTK_MODULES", "GTK2_RC_FILES", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"):
            env.pop(name, None)
        return env

    def _fonts(self):
        """A fontconfig file of DejaVu's core faces only, at 96 dpi, as the
        window tests' main writes it (platform/ui/testing)."""
        path = os.path.join(self.folder, "fonts.conf")
        if os.path.exists(path):
            return path
        folder = "/usr/share/fonts/truetype/dejavu"
        faces = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                 "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"]
        alias = "".join('  <alias binding="same"><family>%s</family><prefer><family>%s</family></prefer></alias>\n'
                        % pair for pair in [("sans-serif", "DejaVu Sans"), ("Sans", "DejaVu Sans"),
                                            ("serif", "DejaVu Serif"), ("Serif", "DejaVu Serif"),
                                            ("monospace", "DejaVu Sans Mono"), ("Monospace", "DejaVu Sans Mono")])
        rendering = "".join('    <edit name="%s" mode="assign">%s</edit>\n' % pair for pair in [
            ("antialias", "<bool>true</bool>"), ("hinting", "<bool>true</bool>"),
            ("hintstyle", "<const>hintslight</const>"), ("autohint", "<bool>false</bool>"),
            ("rgba", "<const>none</const>"), ("lcdfilter", "<const>lcdnone</const>"),
            ("embeddedbitmap", "<bool>false</bool>")])
        cache = os.path.join(self.folder, "fontcache")
        os.makedirs(cache, exist_ok=True)
        text = ('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n'
                "  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n" % (folder, cache) +
                "  <selectfont>\n    <rejectfont><glob>%s/*</glob></rejectfont>\n    <acceptfont>\n" % folder +
                "".join("      <glob>%s/%s</glob>\n" % (folder, face) for face in faces) +
                "    </acceptfont>\n  </selectfont>\n" + alias +
                '  <match target="pattern"><edit name="family" mode="append_last"><string>DejaVu Sans</string>'
                "</edit></match>\n"
                '  <match target="pattern"><edit name="dpi" mode="assign"><double>96</double></edit></match>\n'
                '  <match target="font">\n' + rendering + "  </match>\n"
                '  <match target="font">\n    <test name="slant"><const>roman</const></test>\n'
                '    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>\n'
                '    <edit name="matrix" mode="assign"><times><name>matrix</name><matrix><double>1</double>'
                "<double>0.2</double><double>0</double><double>1</double></matrix></times></edit>\n"
                '    <edit name="slant" mode="assign"><const>oblique</const></edit>\n  </match>\n'
                "</fontconfig>\n")
        with open(path, "w") as f:
            f.write(text)
        return path

    # Windows

    def windows(self):
        """The mapped top windows (and their children once down): (title, x, y, width, height)."""
        found = []
        self._walk(self.root, 0, 0, found, 2)
        return found

    def toplevels(self):
        """Every mapped window on the root, titled or not: (id, x, y, width, height)."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not _x11.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        found = []
        for i in range(count.value):
            a = _XWindowAttributes()
            if _x11.XGetWindowAttributes(self.dpy, children[i], ctypes.byref(a)) and a.map_state == 2:
                found.append((children[i], a.x, a.y, a.width, a.height))
        if children:
            _x11.XFree(children)
        return found

    def _walk(self, window, ox, oy, found, depth):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not _x11.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return
        kids = [children[i] for i in range(count.value)]
        if children:
            _x11.XFree(children)
        for kid in kids:
            a = _XWindowAttributes()
            if not _x11.XGetWindowAttributes(self.dpy, kid, ctypes.byref(a)) or a.map_state != 2:  # IsViewable
                continue
            title = self._title(kid)
            if title:
                found.append((title, ox + a.x, oy + a.y, a.width, a.height))
            elif depth > 1:
                self._walk(kid, ox + a.x, oy + a.y, found, depth - 1)

    def _title(self, window):
        """The window's _NET_WM_NAME (UTF-8), as toolkits set it."""
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if _x11.XGetWindowProperty(self.dpy, window, self.net_wm_name, 0, 1024, 0, 0, ctypes.byref(kind),
                                   ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(left),
                                   ctypes.byref(data)) != 0 or not data.value:
            return ""
        text = ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
        _x11.XFree(data)
        return text

    def wait_window(self, contains, seconds=30, gone=False, least=(0, 0)):
        """The topmost window whose title holds contains and whose size is at
        least least (width, height): a program's splash may bear its frame's
        title, and floats above it while both are up."""
        end = time.time() + seconds
        while time.time() < end:
            hits = [w for w in self.windows() if contains in w[0] and w[3] >= least[0] and w[4] >= least[1]]
            if hits and not gone:
                return hits[-1]
            if gone and not hits:
                return True
            time.sleep(0.2)
        return None

    # Events

    def _code(self, keysym_name):
        sym = _x11.XStringToKeysym(keysym_name.encode())
        code = _x11.XKeysymToKeycode(self.dpy, sym)
        if not code:
            raise RuntimeError("no key for " + keysym_name)
        return code

    def key(self, combo):
        """A key with its modifiers pressed, as "ctrl+s", "alt+t", "Return"."""
        parts = combo.split("+")
        names = {"ctrl": "Control_L", "alt": "Alt_L", "shift": "Shift_L"}
        held = [self._code(names[p.lower()]) for p in parts[:-1]]
        for code in held:
            _xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        last = self._code(parts[-1])
        _xtst.XTestFakeKeyEvent(self.dpy, last, 1, 0)
        _xtst.XTestFakeKeyEvent(self.dpy, last, 0, 0)
        for code in reversed(held):
            _xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        _x11.XSync(self.dpy, 0)
        time.sleep(0.05)

    def type(self, text):
        for ch in text:
            name = _NAMES.get(ch, ch.lower() if ch in _SHIFTED else ch)
            self.key(("shift+" if ch in _SHIFTED else "") + name)

    def move(self, x, y):
        _xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        _x11.XSync(self.dpy, 0)
        time.sleep(0.05)

    def click(self, x, y, button=1, double=False):
        self.move(x, y)
        for _ in range(2 if double else 1):
            _xtst.XTestFakeButtonEvent(self.dpy, button, 1, 0)
            _xtst.XTestFakeButtonEvent(self.dpy, button, 0, 0)
            _x11.XSync(self.dpy, 0)
            time.sleep(0.05)
        time.sleep(0.1)

    def active(self):
        """The window the window manager says has the focus (its client's
        title), or "" without one."""
        atom = _x11.XInternAtom(self.dpy, b"_NET_ACTIVE_WINDOW", 0)
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if _x11.XGetWindowProperty(self.dpy, self.root, atom, 0, 1, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                                   ctypes.byref(count), ctypes.byref(left), ctypes.byref(data)) != 0 \
                or not data.value:
            return ""
        window = ctypes.c_ulong.from_address(data.value).value if count.value else 0
        _x11.XFree(data)
        return self._title(window) if window else ""

    def selection(self, seconds=5):
        """The text of the PRIMARY selection (what a user selected last), as
        its owner gives it, or None."""
        primary = _x11.XInternAtom(self.dpy, b"PRIMARY", 0)
        utf8 = _x11.XInternAtom(self.dpy, b"UTF8_STRING", 0)
        prop = _x11.XInternAtom(self.dpy, b"NUV_SELECTION", 0)
        attrs = _XSetWindowAttributes()
        attrs.override_redirect = 1
        window = _x11.XCreateWindow(self.dpy, self.root, -10, -10, 1, 1, 0, 0, 1, None, 1 << 9,
                                    ctypes.byref(attrs))
        try:
            _x11.XConvertSelection(self.dpy, primary, utf8, prop, window, 0)
            _x11.XSync(self.dpy, 0)
            event = ctypes.create_string_buffer(192)
            end = time.time() + seconds
            while time.time() < end:
                if _x11.XCheckTypedWindowEvent(self.dpy, window, 31, event):  # SelectionNotify
                    break
                time.sleep(0.02)
            else:
                return None
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            if _x11.XGetWindowProperty(self.dpy, window, prop, 0, 1 << 20, 1, 0, ctypes.byref(kind),
                                       ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(left),
                                       ctypes.byref(data)) != 0 or not data.value:
                return None
            text = ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
            _x11.XFree(data)
            return text
        finally:
            _x11.XDestroyWindow(self.dpy, window)
            _x11.XSync(self.dpy, 0)

    def repaints(self, x, y, width, height, seconds=10):
        """Whether the program under (x, y, width, height) paints it again:
        a window of ours is put over the area in a colour of its own and
        taken away, which leaves the area to the program's painting; true
        once the area shows what it showed before (once it kept still)."""
        before = self.picture(x, y, width, height)
        end = time.time() + 3
        while time.time() < end:
            time.sleep(0.1)
            now = self.picture(x, y, width, height)
            if now == before:
                break
            before = now
        attrs = _XSetWindowAttributes()
        attrs.override_redirect = 1
        attrs.background_pixel = 0xFF00FF
        window = _x11.XCreateWindow(self.dpy, self.root, x, y, width, height, 0, 0, 1, None,
                                    (1 << 9) | (1 << 1), ctypes.byref(attrs))
        _x11.XMapRaised(self.dpy, window)
        _x11.XSync(self.dpy, 0)
        end = time.time() + seconds
        while time.time() < end and self.pixel(x + width // 2, y + height // 2) != (255, 0, 255):
            time.sleep(0.02)
        covered = self.picture(x, y, width, height)
        _x11.XDestroyWindow(self.dpy, window)
        _x11.XSync(self.dpy, 0)
        while time.time() < end:
            now = self.picture(x, y, width, height)
            if now == before and now != covered:
                return True
            time.sleep(0.05)
        return False

    # Pictures

    def pixel(self, x, y):
        """The colour at (x, y) as (red, green, blue)."""
        image = _x11.XGetImage(self.dpy, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)
        if not image:
            return (0, 0, 0)
        im = _XImage.from_address(image)
        b, g, r = im.data[0], im.data[1], im.data[2]
        _x11.XFree(im.data)
        _x11.XFree(image)
        return (r, g, b)

    def selected_at(self, x, y):
        """Whether (x, y) shows the theme's selection (white text on blue)."""
        r, g, b = self.pixel(x, y)
        return b > 150 and r < 120

    def picture(self, x, y, width, height):
        """The pixels of a region, to see whether it changed."""
        image = _x11.XGetImage(self.dpy, self.root, x, y, width, height, 0xFFFFFFFF, 2)
        if not image:
            return b""
        im = _XImage.from_address(image)
        raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        _x11.XFree(im.data)
        _x11.XFree(image)
        return zlib.crc32(raw)

    def screenshot(self, path):
        image = _x11.XGetImage(self.dpy, self.root, 0, 0, 1280, 1024, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return
        im = _XImage.from_address(image)
        width, height, stride = im.width, im.height, im.bytes_per_line
        raw = ctypes.string_at(im.data, stride * height)
        _x11.XFree(im.data)
        _x11.XFree(image)
        rows = []
        for y in range(height):
            line = raw[y * stride:y * stride + width * 4]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(b"\0" + bytes(rgb))
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)
