#!/usr/bin/python3
"""Draws the program icon (a stack of photos on a blue tile) as PNG files
in data/icons/. Run from the source tree: scripts/make_icon.py"""
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "icons")


def draw(size):
    s = 4 * size  # drawn large, scaled down for smooth edges
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    u = s / 64.0
    # tile with a vertical gradient
    tile = Image.new("RGBA", (s, s))
    td = ImageDraw.Draw(tile)
    for y in range(s):
        t = y / s
        td.line([(0, y), (s, y)], fill=(int(40 + 30 * t), int(110 - 40 * t), int(200 - 60 * t), 255))
    mask = Image.new("L", (s, s), 0)
    ImageDraw.Draw(mask).rounded_rectangle([2 * u, 2 * u, 62 * u, 62 * u], radius=12 * u, fill=255)
    img.paste(tile, (0, 0), mask)
    # the photo behind, tilted by offset
    d.rounded_rectangle([17 * u, 10 * u, 55 * u, 40 * u], radius=2 * u, fill=(235, 235, 235, 255))
    # the photo in front: white frame, sky, sun and hills
    d.rounded_rectangle([9 * u, 20 * u, 49 * u, 52 * u], radius=2 * u, fill=(255, 255, 255, 255))
    d.rectangle([12 * u, 23 * u, 46 * u, 49 * u], fill=(135, 200, 245, 255))
    d.ellipse([35 * u, 26 * u, 42 * u, 33 * u], fill=(255, 200, 40, 255))
    d.polygon([(12 * u, 49 * u), (22 * u, 34 * u), (30 * u, 44 * u), (35 * u, 38 * u), (46 * u, 49 * u)],
              fill=(60, 150, 70, 255))
    # the converting arrow
    d.polygon([(44 * u, 46 * u), (56 * u, 46 * u), (56 * u, 42 * u), (62 * u, 50 * u), (56 * u, 58 * u),
               (56 * u, 54 * u), (44 * u, 54 * u)], fill=(255, 140, 0, 255), outline=(255, 255, 255, 255))
    return img.resize((size, size), Image.LANCZOS)


for size in (48, 128, 256):
    draw(size).save(os.path.join(OUT, "kestrelle-pictaro-%d.png" % size))
print("icons written to", os.path.normpath(OUT))
