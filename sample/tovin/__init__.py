"""A small stand-in for the Tovin product's Python package.

It offers the two entry points the desktop shell starts: the local service
(``python -m tovin.cli serve``) and the web gateway (``python -m tovin.web``).
Standard library only.
"""

__version__ = "0.3.1"
