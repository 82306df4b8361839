#!/usr/bin/env python3
"""Cuts each font down to the characters the page can show.

The web view fetches every font through the plug-in's message thread, and
JUCE's Linux bridge ships each byte as a number in a JSON array, so the full
fonts would keep the host's user interface busy for a noticeable time. The
page draws only a small alphabet; everything else in the fonts is dead weight.

The alphabet is read from the page itself, so a new label cannot lose its
glyphs: every character in the file, the characters its HTML and JavaScript
escapes stand for, the other letter case of each letter (style sheets and
scripts change case), and all of printable ASCII (numbers, values and names
the page builds at run time). Hinting goes too: the web view rasterises
without a font's own instructions, and they are a fifth of the bytes.
Outlines, variation axes, the layout features a browser applies by default
and the licence entries of the name table stay as they are. A cut font is a modified font under the Open Font
Licence, which forbids a modified font to carry a reserved font name, so the
names a font presents (family, style link, full and PostScript names) become a
neutral one; the page names its families itself in its @font-face rules.

usage: subset-fonts.py PAGE OUTPUT_DIR FONT...
"""

import hashlib
import html
import re
import sys
from pathlib import Path

from fontTools import subset

# Text the browser itself may insert: a non-breaking space and the ellipsis
# of overflowing text.
BROWSER_CHARACTERS = "\u00a0\u2026"


def page_characters(page_text):
    characters = set(page_text)
    characters.update(html.unescape(page_text))

    for escape in re.findall(r"\\u\{([0-9a-fA-F]{1,6})\}|\\u([0-9a-fA-F]{4})", page_text):
        characters.add(chr(int(escape[0] or escape[1], 16)))

    characters.update(chr(c) for c in range(0x20, 0x7F))
    characters.update(BROWSER_CHARACTERS)
    characters.update({c.swapcase() for c in characters if len(c.swapcase()) == 1})
    return {c for c in characters if c.isprintable() or c == " "}


# The name records that present a font to users and programs.
PRESENTED_NAME_IDS = (1, 3, 4, 6, 16, 18, 21)


def rename(font, original_name):
    tag = hashlib.sha1(original_name.encode("utf-8")).hexdigest()[:8]
    # Unique and PostScript names (3, 6) take no spaces.
    spaced, postscript = f"Tavro Cut {tag}", f"TavroCut-{tag}"
    # Style names (2, 17) say only "Regular" or "Italic" and stay.
    for record in font["name"].names:
        if record.nameID in PRESENTED_NAME_IDS:
            record.string = postscript if record.nameID in (3, 6) else spaced


def subset_options():
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    options.recalc_timestamp = False
    options.hinting = False
    return options


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)

    page, output_dir, fonts = Path(argv[1]), Path(argv[2]), [Path(f) for f in argv[3:]]
    unicodes = sorted(ord(c) for c in page_characters(page.read_text(encoding="utf-8")))
    output_dir.mkdir(parents=True, exist_ok=True)

    for font_path in fonts:
        options = subset_options()
        font = subset.load_font(str(font_path), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=unicodes)
        subsetter.subset(font)
        rename(font, font_path.name)
        subset.save_font(font, str(output_dir / font_path.name), options)


if __name__ == "__main__":
    main(sys.argv)
