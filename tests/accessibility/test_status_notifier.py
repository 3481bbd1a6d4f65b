"""The tray as a keyboard and screen-reader user meets it on a desktop with a
StatusNotifierItem host (KDE Plasma, GNOME's AppIndicator extension, XFCE, ...):
the real program registers its item with the watcher on the session bus, the
item's D-Bus menu holds the tray menu's entries, and activating the item or an
entry does what a click does.

A minimal watcher stands in for the desktop's: it owns the watcher's name,
says a host is registered, and records the items that register.

Usage: test_status_notifier.py RAVELOND   (inside a session bus and an X
session, as the accessibility CTest label runs it)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from gi.repository import Gio, GLib

import screen_reader as reader

PROGRAM = None

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


class Watcher:
    """Owns the watcher's name on the session bus and records registrations
    as (the registering connection, the service it named)."""

    def __init__(self):
        self.items = []
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        interface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        self.bus.register_object("/StatusNotifierWatcher", interface, self.on_call, self.on_property, None)
        self.owned = False
        Gio.bus_own_name_on_connection(self.bus, WATCHER, Gio.BusNameOwnerFlags.NONE, self.on_owned, None)
        reader.iterate_until(lambda: self.owned, "the watcher's name")

    def on_owned(self, connection, name):
        self.owned = True

    def on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            self.items.append((sender, parameters.unpack()[0]))
        invocation.return_value(None)

    def on_property(self, connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [service for _, service in self.items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def call(self, service, path, interface, method, arguments=None, reply=None):
        return self.bus.call_sync(service, path, interface, method, arguments,
                                  GLib.VariantType.new(reply) if reply else None, Gio.DBusCallFlags.NONE,
                                  int(reader.PATIENCE * 1000), None)


def menu_entries(layout):
    """The labels of a dbusmenu layout's visible entries, separators left out."""
    _, _, children = layout
    entries = []
    for child in children:
        _, properties, _ = child
        if properties.get("type") == "separator" or not properties.get("visible", True):
            continue
        entries.append((properties.get("label", ""), child[0]))
    return entries


def visible_window(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


class StatusNotifierTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.watcher = Watcher()
        cls.home = tempfile.mkdtemp(prefix="ravelond-sni-")
        environment = dict(os.environ, HOME=cls.home, QT_QPA_PLATFORM="xcb")
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            environment.pop(name, None)
        cls.program = subprocess.Popen([PROGRAM], env=environment, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        sender, service = reader.iterate_until(lambda: cls.watcher.items and cls.watcher.items[0],
                                               "the item's registration")
        # The spec lets an item name its service or its path; Qt names its service.
        cls.item = service if not service.startswith("/") else sender

    @classmethod
    def tearDownClass(cls):
        if cls.program.poll() is None:
            cls.program.terminate()
            cls.program.wait(timeout=60)
        shutil.rmtree(cls.home, ignore_errors=True)

    def property(self, name):
        return self.watcher.call(self.item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                 GLib.Variant("(ss)", (ITEM, name)), "(v)").unpack()[0]

    def entries(self):
        path = self.property("Menu")
        self.watcher.call(self.item, path, MENU, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")
        layout = self.watcher.call(self.item, path, MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])),
                                   "(u(ia{sv}av))").unpack()[1]
        return path, menu_entries(layout)

    def test_1_the_item_is_registered_instead_of_an_xembed_icon(self):
        self.assertEqual(self.watcher.items[0][1], self.item)
        windows = subprocess.run(["xdotool", "search", "--classname", "ravelond"], capture_output=True,
                                 text=True).stdout.split()
        sizes = [subprocess.run(["xdotool", "getwindowgeometry", "--shell", each], capture_output=True,
                                text=True).stdout for each in windows]
        self.assertFalse([size for size in sizes if "WIDTH=" in size and int(size.split("WIDTH=")[1].split()[0]) <= 64],
                         "no icon window docked in the XEmbed tray as well")
        self.assertEqual(self.property("Title"), "Ravelond")
        self.assertTrue(self.property("ToolTip")[2].startswith("Ravelond"))

    def test_2_its_menu_holds_the_tray_menus_entries(self):
        _, entries = self.entries()
        self.assertEqual([label for label, _ in entries], ["Capture Text", "Settings…", "Quit Ravelond"])

    def test_3_activating_the_item_opens_the_panel(self):
        self.assertIsNone(visible_window("Ravelond"))
        self.watcher.call(self.item, "/StatusNotifierItem", ITEM, "Activate", GLib.Variant("(ii)", (0, 0)))
        reader.iterate_until(lambda: visible_window("Ravelond"), "the panel")

    def test_4_the_settings_entry_opens_the_settings(self):
        path, entries = self.entries()
        settings = dict(entries)["Settings…"]
        self.watcher.call(self.item, path, MENU, "Event",
                          GLib.Variant("(isvu)", (settings, "clicked", GLib.Variant("i", 0), 0)))
        reader.iterate_until(lambda: visible_window("Ravelond Settings"), "the settings window")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
