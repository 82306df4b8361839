#!/usr/bin/env python3
"""Cuts each font down to what its face draws on the page.

The web view fetches every font through the plug-in's message thread, and
JUCE's Linux bridge ships each byte as a number in a JSON array, so every
kilobyte keeps the host's user interface busy for about a millisecond. Each
face sets only a few texts, so each is cut to those: the texts the style
sheet sets in it, plus the characters its changing texts can hold (digits and
signs for readouts, the room and garnish names, which are read from the
page's own tables). The web-view tests check that every character the page
draws is in the face that draws it.

Hinting goes (the web view rasterises without a font's own instructions), and
so do the layout tables (substitutions and positioning a few glyphs do not
need), the outline of the missing-glyph box (the browser draws a character a
face lacks in another face, never as that box) and every name record but the
copyright and the names a font presents:
the licences ship beside the fonts, in resources/fonts/licences. A cut font is
a modified font under the Open Font Licence, which forbids a modified font to
carry a reserved font name, so the names a font presents (family, style link,
full and PostScript names) become a neutral one; the page names its families
itself in its @font-face rules.

usage: subset-fonts.py PAGE OUTPUT_DIR FONT...
"""

import hashlib
import json
import re
import sys
from pathlib import Path

from fontTools import subset

DIGITS = "0123456789"
# Every face sets words apart.
SPACE = " "

# What each face draws: literal texts, and the names of the page's tables
# whose entries it shows (in either letter case where the style sheet
# transforms them).
FACE_TEXTS = {
    "Monoton-Regular.ttf": ["THE TAVRO"],
    "BodoniModa-Italic.ttf": ["by Zembrolin"],
    "Orbitron-Bold.ttf": ["PEAK BYPASS FONT LICENCE NO BROWSER FOUND FLANGER ALGORITHM TAP",
                          "TEMPO ONLY: NO EFFECT ON THE SOUND", ("ALGORITHMS", str.upper)],
    "PressStart2P-Regular.ttf": [DIGITS, "<>AB"],
    "Limelight-Regular.ttf": [("ROOM_NAMES", str)],
    "SpecialElite-Regular.ttf": [("ROOM_NAMES", str), ("GARNISHES", str)],
    "YesevaOne-Regular.ttf": ["Shape Colour Switches"],
    "UnifrakturMaguntia-Regular.ttf": ["Hyper"],
    "Cinzel-Regular.ttf": [("SLIDERS", str.upper)],
    # Readouts: "45%", "x1.40", "-6.0 dB", "+12.0 dB", "--- BPM", "120 BPM".
    "VT323-Regular.ttf": [DIGITS, "%x.+- dB", "BPM"],
    "PinyonScript-Regular.ttf": ["Garnish"],
}

# Copyright, family, style, unique, full, version and PostScript names.
KEPT_NAME_IDS = [0, 1, 2, 3, 4, 5, 6]
# The records that present a font to users and programs.
PRESENTED_NAME_IDS = (1, 3, 4, 6)


def page_table(page_text, name):
    """The strings of one of the page's tables, written `const NAME = [...]`.

    Rows may be arrays, whose first string that is not an identifier is the
    text shown (for example ["plate", "Plate"] shows "Plate")."""
    match = re.search(r"const " + name + r" = (\[.*?\]);\n", page_text, re.S)
    if match is None:
        sys.exit(f"subset-fonts.py: the page has no table {name}")
    rows = json.loads(match.group(1))
    return [row if isinstance(row, str) else row[1] for row in rows]


def face_characters(page_text, texts):
    characters = set(SPACE)
    for text in texts:
        if isinstance(text, tuple):
            table, transform = text
            for entry in page_table(page_text, table):
                characters.update(transform(entry))
        else:
            characters.update(text)
    return "".join(sorted(characters))


def rename(font, original_name):
    tag = hashlib.sha1(original_name.encode("utf-8")).hexdigest()[:8]
    # Unique and PostScript names (3, 6) take no spaces.
    spaced, postscript = f"Tavro Cut {tag}", f"TavroCut-{tag}"
    # Style names (2) say only "Regular" or "Italic" and stay.
    for record in font["name"].names:
        if record.nameID in PRESENTED_NAME_IDS:
            record.string = postscript if record.nameID in (3, 6) else spaced


def subset_options():
    options = subset.Options()
    options.name_IDs = KEPT_NAME_IDS
    options.name_languages = [0x409]
    options.name_legacy = False
    options.notdef_outline = False
    options.recalc_timestamp = False
    options.hinting = False
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "STAT", "gasp"]
    return options


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)

    page, output_dir, fonts = Path(argv[1]), Path(argv[2]), [Path(f) for f in argv[3:]]
    page_text = page.read_text(encoding="utf-8")
    output_dir.mkdir(parents=True, exist_ok=True)

    for font_path in fonts:
        if font_path.name not in FACE_TEXTS:
            sys.exit(f"subset-fonts.py: nothing says what {font_path.name} draws")

        options = subset_options()
        font = subset.load_font(str(font_path), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=face_characters(page_text, FACE_TEXTS[font_path.name]))
        subsetter.subset(font)
        rename(font, font_path.name)
        subset.save_font(font, str(output_dir / font_path.name), options)


if __name__ == "__main__":
    main(sys.argv)
