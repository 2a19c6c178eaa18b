#!/usr/bin/python3
"""A Secret Service on the session bus that answers every search late.

Enough of the org.freedesktop.Secret API for libsecret's password lookup, store and clear: plain sessions,
one collection (also reachable as the "default" alias), items with attributes. SearchItems answers after
the delay given in milliseconds as the first argument, with the items found when it was asked, as a keyring
behind an unlock prompt would. test.FakeKeyring.Searches tells how many searches have arrived;
test.FakeKeyring.Hold(true) keeps every later search unanswered until Hold(false), as an unlock prompt that
nobody answers would.

Usage: fake_keyring.py DELAY_MS READY_FILE  (writes "ready" to READY_FILE once it owns the name)
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE_PATH = "/org/freedesktop/secrets"
COLLECTION_PATH = SERVICE_PATH + "/collection/login"
ALIAS_PATH = SERVICE_PATH + "/aliases/default"
SESSION_PATH = SERVICE_PATH + "/session/1"
SECRET = "org.freedesktop.Secret."
PROPERTIES = "org.freedesktop.DBus.Properties"
CONTROL = "test.FakeKeyring"
NO_PROMPT = dbus.ObjectPath("/")


class Item(dbus.service.Object):
    def __init__(self, keyring, path, attributes, label, secret):
        super().__init__(keyring.bus, path)
        self.keyring = keyring
        self.path = path
        self.attributes = attributes
        self.label = label
        self.secret = secret

    @dbus.service.method(SECRET + "Item", in_signature="", out_signature="o")
    def Delete(self):
        self.keyring.items.remove(self)
        self.remove_from_connection()
        return NO_PROMPT

    @dbus.service.method(SECRET + "Item", in_signature="o", out_signature="(oayays)")
    def GetSecret(self, session):
        return self.keyring.secret_struct(self)

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "Attributes": dbus.Dictionary(self.attributes, signature="ss"),
            "Label": self.label,
            "Locked": False,
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }


class Collection(dbus.service.Object):
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True

    def __init__(self, keyring):
        super().__init__()
        self.keyring = keyring
        self.add_to_connection(keyring.bus, COLLECTION_PATH)
        self.add_to_connection(keyring.bus, ALIAS_PATH)

    @dbus.service.method(SECRET + "Collection", in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        attributes = {str(k): str(v) for k, v in properties.get(SECRET + "Item.Attributes", {}).items()}
        label = str(properties.get(SECRET + "Item.Label", ""))
        value = bytes(secret[2])
        if replace:
            for item in self.keyring.items:
                if item.attributes == attributes:
                    item.secret = value
                    item.label = label
                    return dbus.ObjectPath(item.path), NO_PROMPT
        self.keyring.serial += 1
        path = "%s/%d" % (COLLECTION_PATH, self.keyring.serial)
        self.keyring.items.append(Item(self.keyring, path, attributes, label, value))
        return dbus.ObjectPath(path), NO_PROMPT

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "Items": dbus.Array([item.path for item in self.keyring.items], signature="o"),
            "Label": "login",
            "Locked": False,
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }


class Service(dbus.service.Object):
    def __init__(self, bus, delay_ms):
        super().__init__(bus, SERVICE_PATH)
        self.bus = bus
        self.delay_ms = delay_ms
        self.items = []
        self.serial = 0
        self.searches = 0
        self.held = False
        self.held_answers = []
        self.collection = Collection(self)

    def secret_struct(self, item):
        return (dbus.ObjectPath(SESSION_PATH), dbus.ByteArray(b""), dbus.ByteArray(item.secret), "text/plain")

    @dbus.service.method(SECRET + "Service", in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, argument):
        if algorithm != "plain":
            raise dbus.exceptions.DBusException(
                "only plain sessions", name="org.freedesktop.DBus.Error.NotSupported")
        return dbus.String("", variant_level=1), dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(SECRET + "Service", in_signature="a{ss}", out_signature="aoao",
                         async_callbacks=("reply", "fail"))
    def SearchItems(self, attributes, reply, fail):
        self.searches += 1
        wanted = {str(k): str(v) for k, v in attributes.items()}
        found = [dbus.ObjectPath(item.path) for item in self.items
                 if all(item.attributes.get(k) == v for k, v in wanted.items())]

        def answer():
            reply(dbus.Array(found, signature="o"), dbus.Array([], signature="o"))
            return False

        if self.held:
            self.held_answers.append(answer)
        else:
            GLib.timeout_add(self.delay_ms, answer)

    @dbus.service.method(SECRET + "Service", in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        return objects, NO_PROMPT

    @dbus.service.method(SECRET + "Service", in_signature="ao", out_signature="aoo")
    def Lock(self, objects):
        return objects, NO_PROMPT

    @dbus.service.method(SECRET + "Service", in_signature="aoo", out_signature="a{o(oayays)}")
    def GetSecrets(self, paths, session):
        by_path = {item.path: item for item in self.items}
        return dbus.Dictionary({p: self.secret_struct(by_path[p]) for p in paths if p in by_path},
                               signature="o(oayays)")

    @dbus.service.method(SECRET + "Service", in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(COLLECTION_PATH if name == "default" else "/")

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"Collections": dbus.Array([COLLECTION_PATH], signature="o")}

    @dbus.service.method(CONTROL, in_signature="", out_signature="u")
    def Searches(self):
        return self.searches

    @dbus.service.method(CONTROL, in_signature="b", out_signature="")
    def Hold(self, held):
        self.held = bool(held)
        if not self.held:
            answers, self.held_answers = self.held_answers, []
            for answer in answers:
                answer()


class Session(dbus.service.Object):
    @dbus.service.method(SECRET + "Session", in_signature="", out_signature="")
    def Close(self):
        pass


def main():
    delay_ms, ready_file = int(sys.argv[1]), sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Service(bus, delay_ms)
    Session(bus, SESSION_PATH)
    name = dbus.service.BusName("org.freedesktop.secrets", bus, do_not_queue=True)
    with open(ready_file, "w") as ready:
        ready.write("ready\n")
    GLib.MainLoop().run()
    del name, service


if __name__ == "__main__":
    main()
