"""The data folder, found the same way the desktop shell finds it."""

import os


def data_dir(demo: bool) -> str:
    home = os.environ.get("HOME", "/")
    chosen = os.environ.get("TOVIN_DATA")
    if chosen is not None:
        if chosen == "~":
            return home
        if chosen.startswith("~/"):
            return os.path.join(home, chosen[2:])
        return chosen
    name = "Tovin Demo" if demo else "Tovin"
    return os.path.join(home, "Library", "Application Support", name)


def socket_path(demo: bool) -> str:
    return os.path.join(data_dir(demo), "control.sock")
