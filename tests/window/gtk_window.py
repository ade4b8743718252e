#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A GTK 3 window with one of each control the window pick reads: a menu with a shortcut, a
# label, a button, a one-line field and a multi-line box. Prints "ready" once it shows.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

texts = dict(arg.split("=", 1) for arg in sys.argv[1:])

window = Gtk.Window(title=texts.get("title", "Notes"))
window.set_default_size(360, 260)
window.move(int(texts.get("x", "40")), int(texts.get("y", "60")))
window.connect("destroy", Gtk.main_quit)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=4)
window.add(box)

accelerators = Gtk.AccelGroup()
window.add_accel_group(accelerators)
bar = Gtk.MenuBar()
file_item = Gtk.MenuItem.new_with_mnemonic(texts.get("menu", "_File"))
menu = Gtk.Menu()
open_item = Gtk.MenuItem.new_with_mnemonic(texts.get("item", "_Open"))
open_item.add_accelerator("activate", accelerators, ord("o"), Gdk.ModifierType.CONTROL_MASK,
                          Gtk.AccelFlags.VISIBLE)
menu.append(open_item)
file_item.set_submenu(menu)
bar.append(file_item)
box.pack_start(bar, False, False, 0)

box.pack_start(Gtk.Label(label=texts.get("label", "Name")), False, False, 0)
box.pack_start(Gtk.Button(label=texts.get("button", "Save")), False, False, 0)
entry = Gtk.Entry()
entry.set_text(texts.get("entry", "house"))
box.pack_start(entry, False, False, 0)
view = Gtk.TextView()
view.get_buffer().set_text(texts.get("document", "boat\nhouse"))
box.pack_start(view, True, True, 0)

window.show_all()
GLib.idle_add(lambda: print("ready", flush=True) and False)
Gtk.main()
